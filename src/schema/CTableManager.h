#pragma once

#include <string>
#include <vector>

#include "schema/EAdminTables.h"

namespace tavo {

/// The registry of the library's tables: turns a table id into its physical
/// name (without the object prefix, which callers put in front), into the base
/// name of its default-data file and into a display name. Creating an instance
/// reads nothing and needs no references, so every data-access class takes a
/// fresh one for its names.
class CTableManager {
public:
    /// "TAVO" + the table's name; ids 29 and 30 share "TAVOReport" and 35 is
    /// "TAVOResourceUtilization". An id outside 1..52 shows "Internal:
    /// GetTableName: Unknown table <id>" in a critical message box and gives "".
    std::string GetTableName(long tableId) const;
    /// The base name of the table's default-data file: the physical name, except
    /// id 30, "TAVOReportReportingServices". Unknown ids as GetTableName, with
    /// the text "Internal: GetInputFileName: Unknown FileName <id>".
    std::string GetInputFileName(long tableId) const;
    /// Display names of the ids in array order (repeats kept) joined by ", ";
    /// ids without one are skipped; "No tables" when none is left.
    std::string TableListDescriptive(const std::vector<long>& tableList) const;

    /// The reason of the last failure, followed by the step and the statement it
    /// stood at. A statement longer than 80 characters is put on the clipboard
    /// (on every read) and the text says so.
    std::string LastErrorMessage() const;

    /// Physical name without message box; "" for an unknown id.
    static std::string PhysicalName(long tableId);
    /// Display name; "" for ids without one (0, 30, unknown).
    static std::string DisplayName(long tableId);

protected:
    std::string lastError_;
    std::string lastFunction_;
    std::string lastSql_;
};

}  // namespace tavo
