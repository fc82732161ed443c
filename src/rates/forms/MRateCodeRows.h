#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QStringList>

#include "utilities/forms/CKeyedList.h"
#include "vb/Variant.h"

class QComboBox;

namespace tavo {
class CTableRate;
namespace vb {
class VariantArray;
}
}  // namespace tavo

/// The rows of the rate code lists (the list window and the picker), as
/// `CTableRate::GetRateCodeList` returns them.
namespace tavo::MRateCodeRows {

/// "Rate Table", "Rate Group", "Rate Code", "Index", "Value", "Description".
std::vector<CKeyedList::Column> Columns();

/// The cells of row `row` of a rate code list: its table, its group's long
/// title, code, index as "0000" formats it (7 as 0007, wider numbers whole),
/// value and description.
QStringList Texts(const vb::VariantArray& rows, long row);

/// What a rate code list shows: the rate tables and the codes of the one
/// chosen.
struct Listing {
    /// Every rate table, in order.
    std::vector<std::string> tables;
    /// The combo entry chosen: 0 for "All", else the table's place from 1.
    int chosen = 0;
    /// The codes as `CTableRate::GetRateCodeList` returns them, and their count.
    vb::Variant codes;
    long count = 0;
};

/// Reads the rate tables, chooses `select` (compared exactly) or else "All"
/// (the only table when there is just one), and reads the codes of the
/// chosen table (every table's for "All", or a table named "All" in any
/// case). False, with `listing` unchanged, after a critical box with the
/// prefix of the read that failed and the reason.
bool Read(CTableRate& rates, const std::string& select, Listing& listing,
          const std::string& tablesFailurePrefix, const std::string& codesFailurePrefix);

/// Refills a rate-table combo: "All" first, then every rate table, the one
/// read chosen.
void FillRateTables(QComboBox& combo, const Listing& listing);

/// Adds the codes read to a fill, each keyed "R#" + table + code padded to 8
/// and keeping its exact table and code; the rows `leaveOut` is true for
/// are left out.
void AddRateCodes(
    CKeyedList::Fill& fill, const Listing& listing,
    const std::function<bool(const std::string& table, const std::string& code)>& leaveOut = {});

}  // namespace tavo::MRateCodeRows
