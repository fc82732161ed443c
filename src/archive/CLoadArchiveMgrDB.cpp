/*
 * Moves loads between the usage tables and bulk data files, and keeps the load registry in step
 * when loads are purged. A load's type picks its usage table and, for some types, a companion
 * table whose rows travel with it. On SQLite, CopyLoadRows can first put the rows into temporary
 * tables, which the archive methods then read instead of the live ones; counts and digests keep
 * reading the live tables. Unloading and restoring share the cancel_ flag, which is reset at the
 * start of a run. Failures mostly come back as false with the reason in lastErrorMessage_.
 */
#include "CLoadArchiveMgrDB.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CLoadRowDigest.h"
#include "MArchiveText.h"
#include "ado/Connection.h"
#include "ado/Errors.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "clients/CTableIdent.h"
#include "platform/CBCPDataFile.h"
#include "platform/CBCPFormatFile.h"
#include "platform/CConfigSettings.h"
#include "platform/CDBBulkLoadMSSQLServer.h"
#include "platform/CDBBulkUnloadMSSQLServer.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "usage/CTableDetail.h"
#include "usage/CTableLoadTracking.h"
#include "usage/CTableResourceUtil.h"
#include "usage/CTableSummary.h"
#include "usage/MLoadTrackingHelper.h"
#include "utilities/MListSort.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

// These are positions in the table list the constructor hands to CTableFrame, so both must keep
// the same order. A table added in the middle of one list alone would make Table() name the wrong
// table.
enum {
    RegistryIndex,
    SummaryIndex,
    DetailIndex,
    IdentIndex,
    ResUtilIndex,
    SummaryLinkIndex,
    IdentNamesIndex
};

using MArchiveText::Trim;

// NULL and an unset value both read as "", so callers cannot tell a missing text from an empty
// one.
std::string TextOf(ado::Recordset& rs, const char* name) {
    const vb::Variant v = rs.Fields(name).Value();
    return v.IsNull() || v.IsEmpty() ? std::string() : vb::CStr(v);
}

// A missing date becomes NoDate, the same empty date the filter and the lists test for, because a
// NULL has no date to convert.
vb::Date DateOf(ado::Recordset& rs, const char* name) {
    const vb::Variant v = rs.Fields(name).Value();
    return v.IsNull() || v.IsEmpty() ? vb::Date::NoDate() : vb::CDate(v);
}

int32_t NumberOf(ado::Recordset& rs, const char* name) {
    const vb::Variant v = rs.Fields(name).Value();
    return v.IsNull() || v.IsEmpty() ? 0 : vb::CLng(v);
}

/// Whether a failure of SQLite says that a database it wrote is full
/// (SQLITE_FULL, "database or disk is full").
bool SaysStorageIsFull(const ado::Errors& errors) {
    return std::any_of(errors.begin(), errors.end(), [](const ado::Error& record) {
        return record.Number() != 0 && record.NativeError() == 13;
    });
}

/// The folder SQLite keeps its temporary files in, found as it finds it: the
/// first of SQLITE_TMPDIR, TMPDIR, /var/tmp, /usr/tmp and /tmp that is a
/// folder this process may write and enter; "." when none is.
std::string SqliteTemporaryFolder() {
    std::vector<std::string> folders;
    // A variable that is set but empty is passed over like one that is not set, and the search
    // goes on with the next folder.
    for (const char* variable : {"SQLITE_TMPDIR", "TMPDIR"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            folders.emplace_back(value);
    folders.insert(folders.end(), {"/var/tmp", "/usr/tmp", "/tmp"});
    for (const std::string& folder : folders) {
        struct stat st {};
        // Entering a folder needs the execute right as well as the write right, so a folder with
        // just one of them is skipped.
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            ::access(folder.c_str(), W_OK | X_OK) == 0)
            return folder;
    }
    return ".";
}

}  // namespace

CLoadArchiveMgrDB::CLoadArchiveMgrDB()
    : CTableFrame({EAdminTable_LoadTracking, EAdminTable_Summary, EAdminTable_Detail,
                   EAdminTable_DetailIdent, EAdminTable_ResourceUtil,
                   EAdminTable_SummaryToDetail, EAdminTable_Ident}) {}

// Temporary tables live as long as the connection's session, which may outlast this object, so
// they are dropped here and not left to the connection.
CLoadArchiveMgrDB::~CLoadArchiveMgrDB() {
    DropLoadRowCopies();
}

// Empty text is the answer for a type without companion rows. Callers test for it before they
// build SQL, since the result goes straight into a FROM clause.
std::string CLoadArchiveMgrDB::CompanionTableOf(const std::string& fileType) {
    const std::string type = MLoadTrackingHelper::NormalizeFileType(fileType);
    if (type == "Summary") return Table(SummaryLinkIndex);
    if (type == "Ident") return Table(IdentNamesIndex);
    return {};
}

// Identifier rows carry no load id, so they are found through the ident rows of the load: load 42
// selects every IdentNumber its rows mention. Other loads may mention the same numbers. Link rows
// name their summary load directly. The ident rows must still be in the table when this condition
// runs.
std::string CLoadArchiveMgrDB::CompanionWhere(const CLoadArchiveEntry& LoadEntry) const {
    const std::string id = std::to_string(LoadEntry.LoadTrackingUID());
    if (MLoadTrackingHelper::NormalizeFileType(LoadEntry.FileType()) == "Ident")
        return "IdentNumber IN (SELECT IdentNumber FROM " + Table(IdentIndex) +
               " WHERE LoadTrackingUID=" + id + ")";
    return "SummaryLoadTrackingUID=" + id;
}

// Zero means there is nothing to take along, also for a type without a companion table; -1 means
// that the count could not be made. A caller has to keep the two apart.
long CLoadArchiveMgrDB::CountCompanionRows(const CLoadArchiveEntry& LoadEntry) {
    const std::string table = CompanionTableOf(LoadEntry.FileType());
    if (table.empty()) return 0;
    if (!conn_) return -1;
    try {
        auto rs = conn_->Execute("SELECT COUNT(*) FROM " + table + " WHERE " + CompanionWhere(LoadEntry));
        return rs && !rs->Eof() ? vb::CLng(rs->Fields(0L).Value()) : -1;
    } catch (const std::exception& e) {
        Fail(e);
        return -1;
    }
}

// Checks the format against the table before a row is written, then unloads from the temporary
// copy when CopyLoadRows made one, else from the live table. Unlike the load's own rows, an empty
// result is no failure here; RowsWritten then tells the caller.
bool CLoadArchiveMgrDB::ArchiveCompanionByEntry(const CLoadArchiveEntry& LoadEntry,
                                                const std::string& FormatFilename,
                                                const std::string& OutputFileName,
                                                long& RowsWritten) {
    RowsWritten = 0;
    const std::string table = CompanionTableOf(LoadEntry.FileType());
    CBCPFormatFile format;
    if (table.empty() || !ReadFormat(FormatFilename, format) ||
        !FormatCoversTable(format, FormatFilename, table, LoadEntry.LoadTrackingUID()))
        return false;
    CDBBulkUnloadMSSQLServer unloader;
    // The copy CopyLoadRows made holds the companion rows only.
    const std::string copy = CopyOf(table);
    // Pages of the live table are to be read in one transaction, so that rows changed by others
    // between two pages cannot mix. The copy is a temporary table of this connection, which others
    // do not write to.
    unloader.PagesInOneTransaction(copy.empty());
    try {
        if (unloader.UnloadFromTable(conn_, *Dialect(), copy.empty() ? table : copy,
                                     copy.empty() ? CompanionWhere(LoadEntry) : "1=1", format,
                                     OutputFileName, RowsWritten))
            return true;
    } catch (const std::exception& e) {
        return Fail(e);
    }
    lastErrorMessage_ = unloader.LastErrorMessage();
    // A value the data file cannot hold, or not as stored, names its row: and the load.
    if (lastErrorMessage_.rfind("Row ", 0) == 0)
        lastErrorMessage_ =
            "Load #" + std::to_string(LoadEntry.LoadTrackingUID()) + ": " + lastErrorMessage_;
    return false;
}

// Normalizes the type first, so that a spelling the helper knows leads to the same table. An
// unknown type gives empty text, which callers must test before they build SQL.
std::string CLoadArchiveMgrDB::UsageTableOf(const std::string& fileType) {
    const std::string type = MLoadTrackingHelper::NormalizeFileType(fileType);
    if (type == "Summary") return Table(SummaryIndex);
    if (type == "Detail") return Table(DetailIndex);
    if (type == "Ident") return Table(IdentIndex);
    if (type == "ResUtil") return Table(ResUtilIndex);
    return {};
}

std::string CLoadArchiveMgrDB::FilteredLoadListSql(vb::Date FilterToDateStart,
                                                   vb::Date FilterToDateEnd, bool FilterTypeSummary,
                                                   bool FilterTypeDetail, bool FilterTypeIdent,
                                                   bool FilterTypeResource,
                                                   bool FilterShowArchived) {
    std::string sql = "SELECT * FROM " + RegistryTable() + " WHERE DateDeleted IS NULL ";
    if (!FilterShowArchived) sql += " AND DateArchived IS NULL";
    // An empty start date drops the whole date condition, whatever the end date is. Otherwise it
    // is the load's EndDate that must lie within both limits, the limits included; StartDate plays
    // no part.
    if (!FilterToDateStart.IsNoDate()) {
        const auto dialect = Dialect();
        sql += " AND ((EndDate >=" + dialect->FormatDateUS(FilterToDateStart) +
               ") AND (EndDate <= " + dialect->FormatDateUS(FilterToDateEnd) + "))";
    }
    std::string types;
    const std::pair<bool, const char*> flags[] = {{FilterTypeSummary, "'Summary'"},
                                                  {FilterTypeDetail, "'Detail'"},
                                                  {FilterTypeIdent, "'Ident'"},
                                                  {FilterTypeResource, "'ResUtil'"}};
    for (const auto& [on, name] : flags)
        if (on) types += (types.empty() ? "" : ",") + std::string(name);
    // With no type chosen the list becomes IN (''), which is valid SQL and matches none of the
    // four types. Leaving the condition out would list every load instead.
    sql += " AND FileType IN (" + (types.empty() ? std::string("''") : types) + ")";
    // Loads of one group must come out side by side, because the list rows start a new group
    // whenever the group number changes. Higher group numbers come first, and ids rise within a
    // group.
    sql += " ORDER BY LoadGroupUID DESC, LoadTrackingUID ASC";
    return sql;
}

std::string CLoadArchiveMgrDB::SourceLocationListSql(bool ShowArchived) {
    std::string sql = "SELECT DISTINCT FileName FROM " + RegistryTable() + " WHERE DateDeleted IS NULL";
    if (!ShowArchived) sql += "  AND DateArchived IS NULL";
    return sql;
}

// On SQL Server the hint lets a long unload read without shared locks, so it neither waits for
// writers nor holds them up; the price is that uncommitted rows may be read. Other databases do
// not know the hint and get the plain name.
std::string CLoadArchiveMgrDB::UnloadSource(const std::string& table) {
    return Dialect()->DBType() == EDBType_SQLServer ? table + " WITH (NOLOCK)" : table;
}

std::string CLoadArchiveMgrDB::UnloadSql(const std::string& table, int32_t LoadTrackingUID) {
    return "SELECT * FROM " + UnloadSource(table) + " WHERE LoadTrackingUID=" +
           std::to_string(LoadTrackingUID);
}

// Date, type and archived state are filtered in the SQL, the source location here, since it is
// worked out from the file name and is no column of its own. If the guarded read gives false, the
// list is emptied again, so a caller never sees half a result.
bool CLoadArchiveMgrDB::GetFilteredLoadList(const std::string& FilterSourceFileLocation,
                                            vb::Date FilterToDateStart, vb::Date FilterToDateEnd,
                                            bool FilterTypeSummary, bool FilterTypeDetail,
                                            bool FilterTypeIdent, bool FilterTypeResource,
                                            bool FilterShowArchived,
                                            std::vector<CLoadArchiveEntry>& FilterListRet) {
    FilterListRet.clear();
    if (!CheckConnection()) return false;
    const MArchiveText::LocationFilter location(FilterSourceFileLocation);
    return Guarded([&] {
        EnsureConfiguration();
        auto rs = conn_->Execute(FilteredLoadListSql(FilterToDateStart, FilterToDateEnd,
                                                     FilterTypeSummary, FilterTypeDetail,
                                                     FilterTypeIdent, FilterTypeResource,
                                                     FilterShowArchived));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            CLoadArchiveEntry e;
            e.SetFileName(TextOf(*rs, "FileName"));
            // The test needs nothing but the file name, so it runs before the other fields of a
            // row are read and converted.
            if (!location.Passes(CLoadArchiveEntry::SourceLocationOf(e.FileName()))) continue;
            e.SetArchiveLocation(TextOf(*rs, "ArchiveLocation"));
            e.SetDateArchived(DateOf(*rs, "DateArchived"));
            e.SetDateDeleted(DateOf(*rs, "DateDeleted"));
            e.SetDateLoaded(DateOf(*rs, "DateLoaded"));
            e.SetEndDate(DateOf(*rs, "EndDate"));
            e.SetFileType(MLoadTrackingHelper::NormalizeFileType(TextOf(*rs, "FileType")));
            e.SetLoadTrackingUID(NumberOf(*rs, "LoadTrackingUID"));
            e.SetSourceSystem(TextOf(*rs, "SourceSystem"));
            e.SetSourceFeed(TextOf(*rs, "SourceFeed"));
            e.SetStartDate(DateOf(*rs, "StartDate"));
            e.SetTotalRecsLoaded(NumberOf(*rs, "TotalRecsLoaded"));
            e.SetLoadGroupUID(NumberOf(*rs, "LoadGroupUID"));
            FilterListRet.push_back(std::move(e));
        }
        return true;
    }) || (FilterListRet.clear(), false);
}

// DISTINCT applies to whole file names, and several of them can come down to one location. The set
// therefore removes duplicates a second time, after the conversion. The list is sorted at the end
// and emptied on failure.
bool CLoadArchiveMgrDB::GetSourceLocationList(bool ShowArchived, std::vector<std::string>& ListRet) {
    ListRet.clear();
    if (!CheckConnection()) return false;
    return Guarded([&] {
        std::set<std::string> seen;
        auto rs = conn_->Execute(SourceLocationListSql(ShowArchived));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const vb::Variant v = rs->Fields(0L).Value();
            if (v.IsNull()) continue;
            const std::string source = CLoadArchiveEntry::SourceLocationOf(Trim(vb::CStr(v)));
            if (seen.insert(source).second) ListRet.push_back(source);
        }
        if (!ListRet.empty()) MListSort::SortStrings(ListRet, true);
        return true;
    }) || (ListRet.clear(), false);
}

// Also tests the connection, which is why callers can go on to use conn_ after a true result
// without a test of their own.
bool CLoadArchiveMgrDB::ReadFormat(const std::string& path, CBCPFormatFile& format) {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    if (format.Read(path)) return true;
    lastErrorMessage_ = format.LastErrorMessage();
    return false;
}

// Makes sure that no column of the table would be lost in the data file. A field counts when both
// its server position and its name, compared without regard to case, agree with the column. The
// text in `consequence` ends the message; when it is empty, the message says that the load was not
// archived.
bool CLoadArchiveMgrDB::FormatCoversTable(const CBCPFormatFile& format, const std::string& path,
                                          const std::string& table, int32_t LoadTrackingUID,
                                          const std::string& consequence) {
    try {
        // The condition is never true, so the query returns the columns of the table and no rows.
        auto shape = conn_->Execute("SELECT * FROM " + table + " WHERE 1=0");
        const long columns = shape->Fields().Count();
        for (long c = 0; c < columns; ++c) {
            const std::string column = shape->Fields(c).Name();
            const bool covered = std::any_of(
                format.Fields.begin(), format.Fields.end(), [&](const TBCPFormatField& f) {
                    // ServerOrder counts from 1 and c from 0: the third column (c = 2) needs a
                    // field with ServerOrder 3 and the same name. A name that matches at another
                    // position is not enough.
                    return f.ServerOrder == c + 1 &&
                           MArchiveText::Upper(f.Name) == MArchiveText::Upper(column);
                });
            if (covered) continue;
            lastErrorMessage_ = "The format file '" + path + "' has no field for column " +
                                std::to_string(c + 1) + " (" + column + ") of " + table + "; " +
                                (consequence.empty() ? "load #" + std::to_string(LoadTrackingUID) +
                                                           " was not archived."
                                                     : consequence);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

// Common part of both ArchiveLoadByEntry forms: with a stream in Output the rows go there and
// OutputName is passed along as its name, with nullptr they go to the file of that name. True with
// rows at 0 is possible, so the callers judge an empty load themselves.
bool CLoadArchiveMgrDB::UnloadLoad(const CLoadArchiveEntry& LoadEntry,
                                   const std::string& FormatFilename,
                                   const std::string& OutputName, std::ostream* Output,
                                   long& rows) {
    rows = 0;
    // A cancel left over from an earlier run would otherwise stop this one at its first progress
    // call.
    cancel_ = false;
    const std::string id = std::to_string(LoadEntry.LoadTrackingUID());
    const std::string table = UsageTableOf(LoadEntry.FileType());
    if (table.empty()) {
        lastErrorMessage_ = "Unknown file type '" + LoadEntry.FileType() + "'";
        return false;
    }
    CBCPFormatFile format;
    if (!ReadFormat(FormatFilename, format) ||
        !FormatCoversTable(format, FormatFilename, table, LoadEntry.LoadTrackingUID()))
        return false;
    std::string source;
    std::shared_ptr<IDBInfo> dialect;
    try {
        EnsureConfiguration();
        source = UnloadSource(table);
        dialect = Dialect();
    } catch (const std::exception& e) {
        return Fail(e);
    }
    CDBBulkUnloadMSSQLServer unloader;
    // The flag goes in with its present value and is stored again afterwards, so a cancel is kept
    // from one call to the next even when no ArchiveProgress is set. A handler can also take it
    // back by setting cancel to false.
    unloader.UnloadProgress = [this](vb::Currency bytes, bool& cancel) {
        cancel = cancel_;
        if (ArchiveProgress) ArchiveProgress(bytes, cancel);
        cancel_ = cancel;
    };
    std::string where = "LoadTrackingUID=" + id;
    // The copy holds just the rows of this load, so the condition on the id is replaced by one
    // that is always true. No locking hint is needed either, which is why the whole source name is
    // replaced.
    if (const std::string copy = CopyOf(table); !copy.empty()) {
        source = copy;
        where = "1=1";
        unloader.PagesInOneTransaction(false);
    }
    if (Output != nullptr ? unloader.UnloadFromTable(conn_, *dialect, source, where, format,
                                                     *Output, OutputName, rows)
                          : unloader.UnloadFromTable(conn_, *dialect, source, where, format,
                                                     OutputName, rows))
        return true;
    // A value the data file cannot hold names its row and column: and the load.
    lastErrorMessage_ = unloader.LastErrorMessage();
    // Messages about a single row start with "Row ". In front of those the load is named, as a row
    // number alone says nothing when many loads are archived in one go.
    if (lastErrorMessage_.rfind("Row ", 0) == 0)
        lastErrorMessage_ = "Load #" + id + ": " + lastErrorMessage_;
    return false;
}

// Success of the unloader is not taken as proof: the file must exist, must not be empty, and at
// least one row must have been counted. RowsWritten stays 0 unless all three hold.
bool CLoadArchiveMgrDB::ArchiveLoadByEntry(const CLoadArchiveEntry& LoadEntry,
                                           const std::string& FormatFilename,
                                           const std::string& OutputFileName, long& RowsWritten) {
    RowsWritten = 0;
    long rows = 0;
    if (!UnloadLoad(LoadEntry, FormatFilename, OutputFileName, nullptr, rows)) return false;
    const std::string id = std::to_string(LoadEntry.LoadTrackingUID());
    std::error_code ec;
    if (!std::filesystem::exists(OutputFileName, ec)) {
        lastErrorMessage_ = "Bulk unload failed to produce output file '" + OutputFileName +
                            "' for Load #" + id;
        return false;
    }
    // An empty file is removed before the failure is reported, so that it cannot be taken for the
    // load's data later. A load without rows is a failure here, not an empty archive.
    if (std::filesystem::file_size(OutputFileName, ec) == 0 || rows == 0) {
        std::filesystem::remove(OutputFileName, ec);
        lastErrorMessage_ = "Bulk unload failed write any data to output file '" + OutputFileName +
                            "' for Load #" + id;
        return false;
    }
    RowsWritten = rows;
    return true;
}

// A stream has no file to look at, so the number of rows is the one check left. What was already
// written to the stream stays there on failure, and the caller has to discard it.
bool CLoadArchiveMgrDB::ArchiveLoadByEntry(const CLoadArchiveEntry& LoadEntry,
                                           const std::string& FormatFilename, std::ostream& Output,
                                           const std::string& OutputName, long& RowsWritten) {
    RowsWritten = 0;
    long rows = 0;
    if (!UnloadLoad(LoadEntry, FormatFilename, OutputName, &Output, rows)) return false;
    if (rows == 0) {
        lastErrorMessage_ = "Bulk unload failed write any data to output file '" + OutputName +
                            "' for Load #" + std::to_string(LoadEntry.LoadTrackingUID());
        return false;
    }
    RowsWritten = rows;
    return true;
}

// Loads the rows as they are and does not look whether the load is already present;
// LoadCanBeRestored answers that and has to be asked beforehand. No transaction is opened here, so
// undoing a partial load is up to the caller.
bool CLoadArchiveMgrDB::RestoreLoadByEntry(const CLoadArchiveEntry& LoadEntry,
                                           const std::string& FormatFilename,
                                           const std::string& InputFilename, long& RowsLoaded) {
    RowsLoaded = 0;
    cancel_ = false;
    const std::string type = LoadEntry.FileType();
    // The type is compared exactly as spelled, so "detail" is refused although UsageTableOf might
    // accept it. Entries from GetFilteredLoadList already hold the normalized spelling.
    const bool known = type == "Detail" || type == "Ident" || type == "ResUtil" || type == "Summary";
    if (!known) {
        lastErrorMessage_ = "Unkown file type '" + type + "'";
        return false;
    }
    CBCPFormatFile format;
    if (!ReadFormat(FormatFilename, format)) return false;
    return LoadFile(format, InputFilename, UsageTableOf(type), RowsLoaded);
}

bool CLoadArchiveMgrDB::LoadFile(const CBCPFormatFile& format, const std::string& input,
                                 const std::string& table, long& rows) {
    CDBBulkLoadMSSQLServer loader;
    // Works like the progress handler of the unload: cancel_ is offered to RestoreProgress, and
    // its answer is kept for the next call.
    loader.LoadFromFileProgress = [this](bool& cancel) {
        cancel = cancel_;
        if (RestoreProgress) RestoreProgress(cancel);
        cancel_ = cancel;
    };
    if (!loader.LoadFromFile(*conn_, format, input, table, rows)) {
        lastErrorMessage_ = loader.LastErrorMessage();
        return false;
    }
    return true;
}

// Being asked for a type without companion rows is an error here, whereas CountCompanionRows
// answers 0 and DigestCompanionRows true. Callers should therefore come here just for loads that
// brought companion files.
bool CLoadArchiveMgrDB::RestoreCompanionByEntry(const CLoadArchiveEntry& LoadEntry,
                                                const std::string& FormatFilename,
                                                const std::string& InputFilename, long& RowsRead) {
    RowsRead = 0;
    cancel_ = false;
    const std::string table = CompanionTableOf(LoadEntry.FileType());
    CBCPFormatFile format;
    if (table.empty()) {
        lastErrorMessage_ = "Load #" + std::to_string(LoadEntry.LoadTrackingUID()) +
                            " has no rows that travel with it.";
        return false;
    }
    if (!ReadFormat(FormatFilename, format)) return false;
    // Link rows belong to one load and are simply loaded. Identifiers are shared between loads and
    // may still be in the table, so loading them all would create duplicates or break a key.
    if (table == Table(IdentNamesIndex))
        return RestoreIdentNames(LoadEntry, format, InputFilename, RowsRead);
    return LoadFile(format, InputFilename, table, RowsRead);
}

// Compares the archived identifiers with the present ones and creates those that are gone. If 7 is
// still there under the same name it is skipped, if 8 is gone it is written to a second file and
// loaded, and if 9 now has another name the restore fails, because the load's rows would then
// point to the wrong name. Nothing is inserted before every row has been compared.
bool CLoadArchiveMgrDB::RestoreIdentNames(const CLoadArchiveEntry& LoadEntry,
                                          const CBCPFormatFile& format, const std::string& input,
                                          long& rows) {
    const std::string id = std::to_string(LoadEntry.LoadTrackingUID());
    // The number of fields serves as "not found", since valid positions end one below it. Both
    // fields are needed: the number to look up and the name to compare.
    std::size_t numberField = format.Fields.size(), nameField = format.Fields.size();
    for (std::size_t f = 0; f < format.Fields.size(); ++f) {
        const std::string name = MArchiveText::Upper(format.Fields[f].Name);
        if (name == "IDENTNUMBER") numberField = f;
        if (name == "IDENTNAME") nameField = f;
    }
    if (numberField == format.Fields.size() || nameField == format.Fields.size()) {
        lastErrorMessage_ = "The identifier file of load #" + id +
                            " has no IdentNumber or no IdentName field.";
        return false;
    }
    // The identifiers as they are now.
    std::map<int32_t, std::string> current;
    if (!Guarded([&] {
            auto rs = conn_->Execute("SELECT IdentNumber, IdentName FROM " +
                                     Table(IdentNamesIndex));
            for (; rs && !rs->Eof(); rs->MoveNext()) {
                const vb::Variant name = rs->Fields(1L).Value();
                current[vb::CLng(rs->Fields(0L).Value())] =
                    name.IsNull() || name.IsEmpty() ? std::string() : vb::CStr(name);
            }
            return true;
        }))
        return false;
    // Each archived identifier: present under its name, or written to the
    // file of those created again.
    CBCPDataFile archived, missing;
    // The second file lies next to the input and uses the same format, so its rows can be passed
    // on unchanged and loaded by the same LoadFile.
    const std::string missingPath = input + ".missing";
    if (!archived.OpenForRead(input, format) || !missing.OpenForWrite(missingPath, format)) {
        lastErrorMessage_ = !archived.LastErrorMessage().empty() ? archived.LastErrorMessage()
                                                                 : missing.LastErrorMessage();
        return false;
    }
    std::vector<CBCPDataFile::FieldText> row;
    for (bool atEnd = false;;) {
        if (!archived.ReadRow(row, atEnd)) {
            // ReadRow answers false both at the end and on an error; atEnd tells the two apart.
            // Without this test a damaged file would pass as a short one.
            if (atEnd) break;
            lastErrorMessage_ = archived.LastErrorMessage();
            return false;
        }
        int32_t number = 0;
        try {
            // A missing or unreadable number cannot be matched with the table, so it ends the
            // restore with the row named instead of being taken as 0.
            number = vb::CLng(CBCPDataFile::FromText(row[numberField], ado::adInteger));
        } catch (const std::exception&) {
            lastErrorMessage_ = "The identifier file of load #" + id + " holds a row " +
                                std::to_string(archived.RowCount()) + " without a number.";
            return false;
        }
        // A NULL name is treated as empty, just as in the map read above, so that NULL and ""
        // compare as equal.
        const std::string name = row[nameField].value_or(std::string());
        const auto now = current.find(number);
        if (now == current.end()) {
            if (!missing.WriteRow(row)) {
                lastErrorMessage_ = missing.LastErrorMessage();
                return false;
            }
            current[number] = name;  // a number listed twice is created once
            continue;
        }
        // Case and outer blanks do not count: "Abc " and "ABC" are the same identifier. The
        // message shows both names as stored.
        if (MArchiveText::Upper(Trim(now->second)) != MArchiveText::Upper(Trim(name))) {
            lastErrorMessage_ = "Identifier " + std::to_string(number) + " of load #" + id +
                                " was '" + name + "' when archived; it is now '" + now->second +
                                "'.";
            return false;
        }
    }
    // Counts all archived rows that were read, including those already present, so the caller can
    // compare it with the number of rows in the archive. It is not the number of identifiers
    // created.
    rows = archived.RowCount();
    const long toCreate = missing.RowCount();
    // The file must be closed before it is loaded, as rows may still be waiting in its buffer.
    if (!missing.Close()) {
        lastErrorMessage_ = missing.LastErrorMessage();
        return false;
    }
    long created = 0;
    // With nothing to create, the empty file is not handed to the loader and the restore counts as
    // done.
    const bool ok = toCreate == 0 ||
                    LoadFile(format, missingPath, Table(IdentNamesIndex), created);
    std::error_code ec;
    // Removed whether the load succeeded or not; an error while removing it goes into ec and does
    // not change the result.
    std::filesystem::remove(missingPath, ec);
    return ok;
}

bool CLoadArchiveMgrDB::LoadCanBeRestored(const CLoadArchiveEntry& LoadEntry) {
    bool failed = false;
    return LoadCanBeRestored(LoadEntry, failed);
}

// False has two meanings: the load is still in the database, or the registry could not be read.
// QueryFailed tells them apart, so that a failed query is not reported as a load that exists. The
// shorter form above drops this difference.
bool CLoadArchiveMgrDB::LoadCanBeRestored(const CLoadArchiveEntry& LoadEntry, bool& QueryFailed) {
    QueryFailed = false;
    std::set<int32_t> live;
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    if (!registry.GetUndeletedLoadIds(live)) {
        lastErrorMessage_ = registry.LastErrorMessage();
        QueryFailed = true;
        return false;
    }
    // Just loads without a deletion date are in the set. A purged load keeps its number in the
    // registry but is not in it, and so it can be restored.
    return live.count(LoadEntry.LoadTrackingUID()) == 0;
}

// Sets the id to the value it already has: no data changes, but the database takes a write lock
// that lasts until the transaction ends. Outside a transaction the lock is gone as soon as the
// statement is done. True also when no row has that id, since the number of rows is not looked at.
bool CLoadArchiveMgrDB::LockLoad(const CLoadArchiveEntry& LoadEntry) {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    const std::string id = std::to_string(LoadEntry.LoadTrackingUID());
    try {
        conn_->Execute("UPDATE " + RegistryTable() + " SET LoadTrackingUID=" + id +
                       " WHERE LoadTrackingUID=" + id);
        return true;
    } catch (const std::exception& e) {
        Fail(e);
        return false;
    }
}

bool CLoadArchiveMgrDB::ReadOneSnapshot() {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    return Guarded([&] {
        EnsureConfiguration();
        const std::string snapshot = Dialect()->FormatOneSnapshot();
        // A dialect that gives no statement for this needs none, and the call succeeds without
        // touching the transaction.
        if (snapshot.empty()) return true;
        // Level 0 means that no transaction is open, and 2 or more that this one is nested in
        // another. In either case the statement could not cover exactly the reads that follow, so
        // the call is refused.
        if (conn_->TransactionLevel() != 1)
            throw vb::RuntimeError(vb::ErrInvalidProcedureCall,
                                   "The rows of one moment can be read only in a transaction of "
                                   "its own.");
        conn_->Execute(snapshot, nullptr, ado::adExecuteNoRecords);
        return true;
    });
}

// Feeds the rows that match the condition into Digest, field by field as the format lays them out,
// so that they can be compared with the rows of an archive. The column check comes first: a column
// without a field would be left out of the digest, and a difference in it would go unnoticed. Rows
// already added stay in Digest when reading fails.
bool CLoadArchiveMgrDB::DigestRows(const std::string& table, const std::string& where,
                                   const CBCPFormatFile& Format, const std::string& FormatName,
                                   int32_t LoadTrackingUID, CLoadRowDigest& Digest) {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    if (!FormatCoversTable(Format, FormatName, table, LoadTrackingUID,
                           "the archive does not hold every value of load #" +
                               std::to_string(LoadTrackingUID) + "."))
        return false;
    std::shared_ptr<IDBInfo> dialect;
    try {
        EnsureConfiguration();
        dialect = Dialect();
    } catch (const std::exception& e) {
        return Fail(e);
    }
    CDBBulkUnloadMSSQLServer reader;
    const CDBBulkUnloadMSSQLServer::RowReader add =
        [&Digest](const std::vector<CBCPDataFile::FieldText>& row, std::string&) {
            Digest.Add(row);
            return true;
        };
    long rows = 0;
    if (reader.ReadFromTable(conn_, *dialect, table, where, Format, add, rows)) return true;
    lastErrorMessage_ = reader.LastErrorMessage();
    return false;
}

// Reads the live usage table even while a temporary copy exists, so the digest speaks for the rows
// a purge would delete and not for the copy the archive was written from.
bool CLoadArchiveMgrDB::DigestLoadRows(const CLoadArchiveEntry& LoadEntry,
                                       const CBCPFormatFile& Format, const std::string& FormatName,
                                       CLoadRowDigest& Digest) {
    const std::string table = UsageTableOf(LoadEntry.FileType());
    if (table.empty()) {
        lastErrorMessage_ = "Unknown file type '" + LoadEntry.FileType() + "'";
        return false;
    }
    return DigestRows(table, "LoadTrackingUID=" + std::to_string(LoadEntry.LoadTrackingUID()),
                      Format, FormatName, LoadEntry.LoadTrackingUID(), Digest);
}

bool CLoadArchiveMgrDB::DigestCompanionRows(const CLoadArchiveEntry& LoadEntry,
                                            const CBCPFormatFile& Format,
                                            const std::string& FormatName, CLoadRowDigest& Digest) {
    const std::string table = CompanionTableOf(LoadEntry.FileType());
    // Without a companion table there is nothing to add: the digest stays as it is and the call
    // succeeds.
    if (table.empty()) return true;
    return DigestRows(table, CompanionWhere(LoadEntry), Format, FormatName,
                      LoadEntry.LoadTrackingUID(), Digest);
}

// Empty text means that no copy was made and the live table is to be read. The key is the table
// name exactly as UsageTableOf or CompanionTableOf gives it.
std::string CLoadArchiveMgrDB::CopyOf(const std::string& table) const {
    const auto at = copies_.find(table);
    return at == copies_.end() ? std::string() : at->second;
}

// Builds the temporary table from the column list SQLite reports and fills it with one INSERT. It
// throws on failure and leaves the clean-up to CopyLoadRows, which has listed the copy beforehand.
void CLoadArchiveMgrDB::CopyRows(const std::string& table, const std::string& where,
                                 const std::string& copy) {
    // The columns by name and declared type, so that the copy reads back as
    // the table does; no key or constraint is needed for rows already stored.
    const std::size_t dot = table.rfind('.');
    const std::string schema = dot == std::string::npos ? "main" : table.substr(0, dot);
    const std::string name = dot == std::string::npos ? table : table.substr(dot + 1);
    auto rs = conn_->Execute("PRAGMA " + schema + ".table_info(" + Literal(name) + ")");
    std::string columns;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        if (!columns.empty()) columns += ", ";
        // The quotes let a column keep a name that is also an SQL keyword or holds a blank.
        columns += "\"" + vb::CStr(rs->Fields("name").Value()) + "\" " +
                   vb::CStr(MAdoHelper::GetFieldValue(rs->Fields("type")));
    }
    if (columns.empty())
        throw vb::RuntimeError(vb::ErrInvalidProcedureCall,
                               "The table '" + table + "' has no columns to copy.");
    // Clears away a table of the same name left over in this session, which would make the CREATE
    // fail.
    conn_->Execute("DROP TABLE IF EXISTS " + copy, nullptr, ado::adExecuteNoRecords);
    // The word TEMP already picks the temporary database, so the schema is cut off:
    // "temp.TAVOArchiveRows_42" is created as "TAVOArchiveRows_42".
    conn_->Execute("CREATE TEMP TABLE " + copy.substr(copy.find('.') + 1) + " (" + columns + ")",
                   nullptr, ado::adExecuteNoRecords);
    // SELECT * fits because the copy's columns were created in the order of the table's own.
    conn_->Execute("INSERT INTO " + copy + " SELECT * FROM " + table + " WHERE " + where, nullptr,
                   ado::adExecuteNoRecords);
}

// Makes temporary copies of the load's rows and companion rows, which the archive methods then
// find through CopyOf. True with Copied false means that the database is not SQLite and the live
// tables will be read. Copies of an earlier load are dropped first, so there is one load's set at
// a time.
bool CLoadArchiveMgrDB::CopyLoadRows(const CLoadArchiveEntry& LoadEntry, bool& Copied) {
    Copied = false;
    DropLoadRowCopies();
    const std::string table = UsageTableOf(LoadEntry.FileType());
    if (table.empty() || !conn_) return false;
    try {
        EnsureConfiguration();
        if (Dialect()->DBType() != EDBType_SQLite) return true;
        const std::string id = std::to_string(LoadEntry.LoadTrackingUID());
        // Each copy is listed before it is filled, so that one that fails
        // half-way is dropped too.
        temporaryInUse_ = true;
        const std::string copy = "temp.TAVOArchiveRows_" + id;
        copies_[table] = copy;
        CopyRows(table, "LoadTrackingUID=" + id, copy);
        if (const std::string companion = CompanionTableOf(LoadEntry.FileType());
            !companion.empty()) {
            const std::string companionCopy = "temp.TAVOArchiveCompanions_" + id;
            copies_[companion] = companionCopy;
            CopyRows(companion, CompanionWhere(LoadEntry), companionCopy);
        }
    } catch (const std::exception& e) {
        // The connection's errors are read before anything else runs on it, since the drops below
        // execute further statements that may replace them.
        const bool full = SaysStorageIsFull(conn_->Errors());
        Fail(e);
        if (full)
            lastErrorMessage_ = "Load #" + std::to_string(LoadEntry.LoadTrackingUID()) +
                                " could not be archived: SQLite's temporary storage in '" +
                                SqliteTemporaryFolder() +
                                "' is full. Make room there, or start the program with "
                                "SQLITE_TMPDIR naming a folder with more room, and archive the "
                                "load again.";
        // Removes what was copied so far; otherwise CopyOf would lead the next unload to a copy
        // that is incomplete.
        DropLoadRowCopies();
        return false;
    }
    Copied = true;
    return true;
}

// Can be called again at no cost: the list is emptied before the drops, so a second call finds
// nothing to drop. One failed drop does not keep the others from being tried.
void CLoadArchiveMgrDB::DropLoadRowCopies() {
    if (!conn_) return;
    const auto copies = std::move(copies_);
    copies_.clear();
    for (const auto& [table, copy] : copies) {
        try {
            conn_->Execute("DROP TABLE IF EXISTS " + copy, nullptr, ado::adExecuteNoRecords);
        } catch (const std::exception&) {
            // The temporary database goes with the connection's session.
        }
    }
    ReleaseTemporaryStorage();
}

void CLoadArchiveMgrDB::ReleaseTemporaryStorage() {
    // SQLite refuses to change temp_store inside a transaction. temporaryInUse_ then stays set, so
    // a later call of DropLoadRowCopies outside the transaction does the work.
    if (!temporaryInUse_ || conn_->TransactionLevel() != 0) return;
    // The file of the temporary database keeps its largest size while it is
    // open, also when its tables are dropped; a change of SQLite's
    // temp_store closes it (outside a transaction), and the setting goes
    // back as it was.
    try {
        auto rs = conn_->Execute("PRAGMA temp_store");
        if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) return;
        const std::string former = vb::NzStr(rs->Fields(0L).Value());
        // The recordset is closed so that no open read on the connection stands in the way of the
        // change.
        rs->Close();
        // The value has to differ from the present one to have an effect: 1 goes to 0 and back to
        // 1, while 0 or 2 goes to 1 and back.
        conn_->Execute("PRAGMA temp_store=" + std::string(former == "1" ? "0" : "1"), nullptr,
                       ado::adExecuteNoRecords);
        conn_->Execute("PRAGMA temp_store=" + former, nullptr, ado::adExecuteNoRecords);
        temporaryInUse_ = false;
    } catch (const std::exception&) {
        // Another connection of the session is inside a transaction: the
        // next drop tries again, and the space goes with the session.
        conn_->Errors().Clear();
    }
}

// Counts in the live table, not in a copy. -1 stands for a count that could not be made and must
// not be read as an empty load, which gives 0.
long CLoadArchiveMgrDB::CountLoadRows(const CLoadArchiveEntry& LoadEntry) {
    const std::string table = UsageTableOf(LoadEntry.FileType());
    if (table.empty() || !conn_) return -1;
    try {
        auto rs = conn_->Execute("SELECT COUNT(*) FROM " + table + " WHERE LoadTrackingUID=" +
                                 std::to_string(LoadEntry.LoadTrackingUID()));
        return rs && !rs->Eof() ? vb::CLng(rs->Fields(0L).Value()) : -1;
    } catch (const std::exception& e) {
        Fail(e);
        return -1;
    }
}

// Deletes the rows through the table class of the type and then marks the load as deleted in the
// registry. It opens no transaction, so a caller must hold one; without it, a failure in the
// second step would leave a registered load without rows. The reason goes to Failure, not to
// lastErrorMessage_.
bool CLoadArchiveMgrDB::Purge(int32_t LoadTrackingUID, const std::string& FileType,
                              std::string& Failure) {
    const std::string upper = MArchiveText::Upper(FileType);
    // The table classes share no common method for removal, so the method is passed as a member
    // pointer, and the set-up and the error text are written once for all five classes.
    auto removeWith = [&](auto& table, auto member, const char* className) {
        table.SetAdoConnectionRef(conn_);
        table.SetConfigSettingsRef(settings_);
        if ((table.*member)(LoadTrackingUID)) return true;
        // A connection the database ended is no fault of the class: its
        // failure is told alone, as the lost connection's sentence.
        const std::string failure = table.LastErrorMessage();
        Failure = MAdoHelper::LostConnectionAdvice(failure).empty()
                      ? std::string(className) + ": " + failure
                      : failure;
        return false;
    };
    bool removed = false;
    if (upper == "DETAIL") {
        CTableDetail t;
        removed = removeWith(t, &CTableDetail::RemoveDetailLoad, "CTableDetail");
    } else if (upper == "IDENT") {
        CTableIdent t;
        removed = removeWith(t, &CTableIdent::RemoveDetailLoad, "CTableIdent");
    } else if (upper == "RESUTIL") {
        CTableResourceUtil t;
        removed = removeWith(t, &CTableResourceUtil::RemoveResourceUtilLoad, "CTableResourceUtil");
    } else if (upper == "SUMMARY") {
        CTableSummary t;
        removed = removeWith(t, &CTableSummary::RemoveLoad, "CTableSummary");
    } else {
        Failure = "Unknown file load type '" + FileType + "'";
        return false;
    }
    // The registry is marked after the rows are gone. Its row stays, with a deletion date, which
    // hides the load from the lists here.
    if (!removed) return false;
    CTableLoadTracking registry;
    return removeWith(registry, &CTableLoadTracking::SetLoadDateDeleted, "CTableLoadTracking");
}

// Runs Purge in one transaction, so the rows and the registry entry change together or not at all.
// Each false result comes with a reason in Failure, also when an exception ended the work.
bool CLoadArchiveMgrDB::RemoveLoad(int32_t LoadTrackingUID, const std::string& FileType,
                                   std::string& Failure) {
    Failure.clear();
    if (!conn_) {
        Failure = "The ADO Connection reference has not been set.";
        return false;
    }
    try {
        ado::Transaction tx(*conn_);
        if (!Purge(LoadTrackingUID, FileType, Failure)) return false;  // rolled back with the guard
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Fail(e);
        Failure = lastErrorMessage_;
        return false;
    }
}

// Wraps the reason from RemoveLoad in a sentence that names the type and number of the load, and
// puts it where the other methods leave their errors.
bool CLoadArchiveMgrDB::PurgeLoadByEntry(const CLoadArchiveEntry& LoadEntry) {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    std::string failure;
    if (RemoveLoad(LoadEntry.LoadTrackingUID(), LoadEntry.FileType(), failure)) return true;
    lastErrorMessage_ = "Unable to remove " + LoadEntry.FileType() + " load #" +
                        std::to_string(LoadEntry.LoadTrackingUID()) + ": " + failure;
    return false;
}

// Each load is purged in a transaction of its own, so after a cancel or a failure the loads before
// it stay purged and the rest are untouched. With three loads, PurgeProgress gets 0, 1 and 2 with
// the entry about to be purged, then 3 with nullptr.
bool CLoadArchiveMgrDB::PurgeByEntryList(std::vector<CLoadArchiveEntry>& LoadEntryList) {
    const long count = static_cast<long>(LoadEntryList.size());
    long purged = 0;
    bool cancel = false;
    for (const auto& entry : LoadEntryList) {
        if (PurgeProgress) PurgeProgress(count, purged, &entry, cancel);
        // Cancelling takes effect between two loads, before the next one is started; a purge under
        // way is not interrupted.
        if (cancel) {
            lastErrorMessage_ = "User cancelled purging of loads";
            return false;
        }
        if (!PurgeLoadByEntry(entry)) return false;
        ++purged;
    }
    // The closing call reports completion, and a cancel set in it is ignored, as no load is left.
    if (PurgeProgress) PurgeProgress(count, purged, nullptr, cancel);
    return true;
}

}  // namespace tavo
