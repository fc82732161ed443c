#pragma once

#include <string>
#include <vector>

#include "platform/EAdminTables.h"

namespace tavo::MAdminTableNames {

/// Whether the id names a table (EAdminTable_First to EAdminTable_Last).
bool IsKnown(long tableId);
/// "TAVO" + the table's name, without the object prefix; ids 29 and 30 share
/// "TAVOReport" and 35 is "TAVOResourceUtilization". "" for an unknown id.
std::string PhysicalName(long tableId);
/// The base name of the table's default-data file: the physical name, except
/// id 30, "TAVOReportReportingServices". "" for an unknown id.
std::string InputFileName(long tableId);
/// The name shown to users; "" for ids without one (0, 30, unknown).
std::string DisplayName(long tableId);
/// Display names of the ids in array order (repeats kept) joined by ", ";
/// ids without one are skipped; "No tables" when none is left.
std::string Descriptive(const std::vector<long>& tableList);

}  // namespace tavo::MAdminTableNames
