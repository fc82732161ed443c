#pragma once

#include <string>
#include <vector>

/// The rules of the rate code picker that need no widgets: which rows the
/// caller's exclusion pairs leave out, and which rows a fill selects.
namespace tavo::MRatePicker {

/// One pair of the exclusion list, as the caller gave it.
struct ExclusionPair {
    std::string rateTable;
    std::string rateCode;
};

/// True when a pair leaves out the row of `rateTable` and `rateCode`. A pair
/// with a rate table matches that table's code, or every code of the table
/// when its code is empty; a pair with an empty rate table matches its code
/// in every table. Comparisons are exact (case and leading blanks count)
/// but for trailing blanks, which a CHAR column pads values with: "CPU" and
/// "CPU     " are one code, as the database compares them.
bool Matches(const ExclusionPair& pair, const std::string& rateTable, const std::string& rateCode);
/// True when any pair of the list leaves the row out.
bool Excluded(const std::vector<ExclusionPair>& pairs, const std::string& rateTable,
              const std::string& rateCode);

/// The rows a fill of `count` rows selects, in order: the first row, then
/// the row that was selected before the fill (`remembered`, -1 when none or
/// gone). With single selection the remembered row takes over; with multiple
/// selection both stay selected. Nothing for an empty list.
std::vector<int> RowsToSelect(int count, int remembered, bool multiSelect);

}  // namespace tavo::MRatePicker
