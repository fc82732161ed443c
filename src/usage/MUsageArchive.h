#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace tavo::ado {
class Recordset;
}

namespace tavo {
class ICBSDetailRecord;
}

/// Writing a load's usage rows back out as feed records, shared by the detail
/// and the resource-utilisation archives.
namespace tavo::MUsageArchive {

/// The system and work ids of the detail lines (detail id, line).
using LineIds = std::map<std::pair<int32_t, int32_t>, std::pair<std::string, std::string>>;

/// The query of the SYSTEM_ID and WORK_ID values (names in any letter case)
/// of every line of load `LoadTrackingUID` of `UsageTable`; of several ident
/// loads of a line the newest one counts (rows ordered by their load).
std::string LineIdsQuery(const std::string& DetailIdentTable, const std::string& IdentTable,
                         const std::string& UsageTable, int32_t LoadTrackingUID);
/// Reads the rows of LineIdsQuery.
LineIds ReadLineIds(ado::Recordset& Rows);

/// Walks the usage rows (ordered by DetailUID, DetailLine) into records: a
/// record per detail id and line, one resource per row, a further record with
/// the same header fields after 99 resources. `Write` writes the filled
/// record (false ends the walk); `AccountingDates` copies the two accounting
/// dates.
bool WriteRecords(ado::Recordset& Rows, const LineIds& Ids, ICBSDetailRecord& Record,
                  bool AccountingDates, const std::function<bool()>& Write);

/// Gives the finished `Temporary` (MReplaceFile::MakeTemporary of `Name`)
/// the place of `Name`, or removes it when `Written` is false. False with the
/// reason when it cannot replace `Name` (a name that is a symbolic link is
/// written through it).
bool Finish(const std::string& Temporary, const std::string& Name, bool Written,
            std::string& Error);

}  // namespace tavo::MUsageArchive
