// The table operations of CTableManager: creation and removal from the
// definition files, and load and unload of table data files.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include <unistd.h>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/IDBInfo.h"
#include "platform/IDBInfoSource.h"
#include "platform/MAdoHelper.h"
#include "schema/CDBObjectFactory.h"
#include "schema/CTableManager.h"
#include "schema/ICalendarYears.h"
#include "schema/MTableDataFile.h"
#include "utilities/MLeftoverFiles.h"
#include "utilities/MReplaceFile.h"
#include "vb/Cp1252.h"
#include "vb/Information.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

const char* const kCrLf = "\r\n";

// Ends a folder with a separator so that callers can append a file name directly: "data" becomes
// "data/", while "data/" stays as it is. An empty path stays empty, which makes the file name
// relative to the current folder instead of the root.
std::string FolderText(const std::string& path) {
    if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
    return path + "/";
}

// What LoadOneTable knows about one header field. A field that matches no column still gets an
// entry, with found False, so that position i in the plan is position i in a data record.
struct PlannedColumn {
    std::string name;  // the table's own spelling
    int type = 0;
    bool found = false;
};

}  // namespace

void CTableManager::Status(const std::string& Msg) const {
    if (statusMessage_) statusMessage_(Msg);
}

// Asked of the configuration object at each call and not kept here, so a reference set later takes
// effect at once. Null without a configuration object.
std::shared_ptr<IDBInfo> CTableManager::Dialect() const {
    return config_ ? config_->DBInfo() : nullptr;
}

std::string CTableManager::Prefix() const {
    std::shared_ptr<IDBInfo> db = Dialect();
    return db ? db->ObjectPrefix() : std::string();
}

// A vb::RuntimeError is joined with the errors the connection has collected, if there is a
// connection; another exception gives just its own text.
std::string CTableManager::ErrorText(const std::exception& Error) const {
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&Error);
    if (!runtime) return Error.what();
    return MAdoHelper::BuildErrorMessage(runtime, conn_ ? &conn_->Errors() : nullptr);
}

// Items that round to 0 are dropped along with text, so "7,x,0,12" gives {7, 12}. As the loop lets
// no zero through, a leading 0 in the result means that no id was found, and the script functions
// test for it.
std::vector<long> CTableManager::ParseTableIdList(const std::string& Text) {
    std::vector<long> ids;
    for (const std::string& item : vb::Split(Text, ",")) {
        if (!vb::IsNumericText(item)) continue;
        const long id = vb::CLng(vb::Variant(item));
        if (id != 0) ids.push_back(id);
    }
    if (ids.empty()) ids.push_back(0);
    return ids;
}

// ---- Creation and removal ----------------------------------------------------

bool CTableManager::LoadDefinition(const std::string& Name, std::shared_ptr<IDBObject>& Object,
                                   std::string& Error) const {
    CDBObjectFactory factory;
    factory.SetAdoConnectionRef(conn_);
    factory.SetConfigSettingsRef(config_);
    const fs::path file =
        fs::current_path() / "DBObjects" / "Standard" / ("TAVOTbl_" + Name + ".xml");
    std::shared_ptr<IDBInfo> db = Dialect();
    const std::string id = db ? db->DBTypeIdentifier() : std::string();
    if (factory.LoadFromXMLFile(id, EDBObjectTypes_Table, file.string(), Object)) return true;
    Error = factory.LastErrorMessage();
    return false;
}

// Takes the report folders from the parent of the current folder: run in "/srv/app/Client", the
// standard one becomes "/srv/app/Server/Reports/Standard/". The UPDATE has no WHERE clause and
// sets every row of the table. A failure leaves as an exception, which CreateTables catches, so
// the result is True whenever the function returns.
bool CTableManager::WriteReportFolders(const std::string& Name) {
    const fs::path base = fs::current_path().parent_path() / "Server" / "Reports";
    const std::string standard = (base / "Standard").string() + "/";
    const std::string custom = (base / "Custom").string() + "/";
    const std::string published = (base / "Published").string() + "/";
    lastSql_ = "UPDATE " + Prefix() + Name + " SET LocationStandardReports='" +
               MAdoHelper::QuoteSqlString(standard) + "', LocationCustomReports='" +
               MAdoHelper::QuoteSqlString(custom) + "', LocationSavedReports='" +
               MAdoHelper::QuoteSqlString(published) + "'";
    conn_->Execute(lastSql_, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    config_->Reload();
    return true;
}

// Adds eleven years around host::Today(): in 2024 those from 2019 to 2029. A missing calendar is
// not a failure, but a year that cannot be added stops the loop with the calendar's text, and the
// years added before it are not taken back here.
bool CTableManager::AddCalendarYears() {
    if (!calendar_) {
        Status("No calendar years were added: no calendar is available.");
        return true;
    }
    const int year = vb::Year(host::Today());
    for (int y = year - 5; y <= year + 5; ++y) {
        if (calendar_->AddYear(y)) continue;
        lastError_ = calendar_->LastErrorMessage();
        return false;
    }
    return true;
}

void CTableManager::BeginAction() {
    lastError_.clear();
    lastFunction_.clear();
    lastSql_.clear();
}

// Opens no transaction: tables created before a failure are not dropped again here, and a second
// call passes over those that exist. The calendar years and the report folders are written right
// after their own table is created.
bool CTableManager::CreateTables(std::vector<long>& TableList) {
    BeginAction();
    if (!conn_ || !Dialect()) {
        lastError_ = "The database connection is not valid";
        return false;
    }
    std::sort(TableList.begin(), TableList.end());
    try {
        for (long id : TableList) {
            Status("Creating table '" + Prefix() + GetTableName(id) + "'");
            const std::string name = GetTableName(id);
            // GetTableName has already told the user of an unknown id; the other tables are still
            // handled.
            if (name.empty()) continue;
            lastFunction_ = "Table Manager - CreateTables - " + name;
            std::shared_ptr<IDBObject> table;
            std::string error;
            if (!LoadDefinition(name, table, error)) {
                lastError_ = "Error loading database object for table '" + name + "': " + error;
                return false;
            }
            // An existing table is left as it is, whatever its structure. The continue also skips
            // the calendar and report folder steps below, so existing calendar rows and folders
            // set by hand are not overwritten.
            if (table->ObjectExists()) continue;
            if (!table->CreateObjectInDB(/*DropIfExists=*/false)) {
                lastError_ = "Error creating table '" + name + "': " + table->LastErrorMessage();
                return false;
            }
            if (id == EAdminTable_Calendar && !AddCalendarYears()) return false;
            if (id == EAdminTable_Config) WriteReportFolders(name);
            host::Yield();
        }
    } catch (const std::exception& e) {
        lastError_ = ErrorText(e);
        return false;
    }
    Status("Table creation complete.");
    return true;
}

bool CTableManager::DropTables(std::vector<long>& TableList) {
    BeginAction();
    if (!conn_ || !Dialect()) {
        lastError_ = "The database connection is not valid";
        Status(lastError_);
        return false;
    }
    std::sort(TableList.begin(), TableList.end(), std::greater<>());
    try {
        // The early returns below need no rollback call: tx goes out of scope uncommitted, which
        // undoes the drops made before them.
        ado::Transaction tx(*conn_);
        for (long id : TableList) {
            const std::string name = GetTableName(id);
            if (name.empty()) continue;
            lastFunction_ = "Table Manager - Drop Tables - " + name;
            std::shared_ptr<IDBObject> table;
            std::string error;
            if (!LoadDefinition(name, table, error)) {
                lastError_ = "Error loading database objects: " + error;
                return false;
            }
            if (!table->DropObjectInDB()) {
                lastError_ = "Error dropping table '" + name + "': " + table->LastErrorMessage();
                return false;
            }
            host::Yield();
            Status("Dropping table '" + table->ObjectName() + "'");
        }
        tx.commit();
    } catch (const std::exception& e) {
        lastError_ = ErrorText(e);
        return false;
    }
    Status("Table dropping complete.");
    return true;
}

// ---- Loading table data files ----------------------------------------------

bool CTableManager::LoadOneTable(const std::string& Folder, long Id, int& LastPercent, long& Rows) {
    // The table and the file can differ in name: id 30 reads "TAVOReportReportingServices.txt"
    // into the same table as id 29.
    const std::string name = GetTableName(Id);
    const std::string base = GetInputFileName(Id);
    const std::string table = Prefix() + name;
    const std::string file = Folder + base + ".txt";
    Status("Loading table '" + table + "' from '" + file + "'");
    if (name.empty()) return true;
    lastFunction_ = "Table Manager - Load Tables - " + name;

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        lastError_ = "Unable to open file '" + file + "': The file could not be opened.";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::vector<std::size_t> ends;
    MTableDataFile::ReadLines(bytes, lines, ends);

    // No row can satisfy 1=0, so this fetches no data and still tells the names and types of the
    // columns.
    lastSql_ = "SELECT * FROM " + table + " WHERE 1=0";
    ado::Recordset columns;
    columns.Open(lastSql_, conn_);
    if (columns.State() != ado::adStateOpen) {
        lastError_ = "Unable to get a list of fields for table '" + name + "'";
        return false;
    }

    std::vector<PlannedColumn> plan;
    // Blank records at the start are passed over; the first one with fields is the header.
    std::size_t line = 0;
    while (line < lines.size() && MTableDataFile::DecodeRecord(lines[line]).empty()) ++line;
    if (line == lines.size()) return true;  // an empty file leaves the table empty
    bool anyFound = false;
    for (const std::string& header : MTableDataFile::DecodeRecord(lines[line])) {
        PlannedColumn column;
        // Compares without case and with the header's outer spaces removed, and keeps the table's
        // spelling and type. Without a match the entry stays at its defaults, found False.
        for (long f = 0; f < columns.Fields().Count(); ++f) {
            const ado::Field& field = columns.Fields().Item(f);
            if (vb::UCase(field.Name()) != vb::UCase(vb::Trim(header))) continue;
            column = {field.Name(), static_cast<int>(field.Type()), true};
            break;
        }
        anyFound = anyFound || column.found;
        plan.push_back(column);
    }
    columns.Close();
    // One match is enough, and header fields that name no column are ignored. With none, the
    // column list would be empty and no INSERT could be built.
    if (!anyFound) {
        lastError_ = "The header of '" + file + "' names no column of table '" + table + "'.";
        return false;
    }
    // Example: a header with the fields id, Foo and name, for a table with the columns Id and
    // Name, gives "Id,Name", and fields 0 and 2 of the records supply the values.
    std::string columnList;
    for (const PlannedColumn& c : plan)
        if (c.found) columnList += (columnList.empty() ? "" : ",") + c.name;

    for (++line; line < lines.size(); ++line) {
        const std::vector<std::string> fields = MTableDataFile::DecodeRecord(lines[line]);
        if (fields.empty()) continue;
        std::string values;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            if (!plan[i].found) continue;
            std::string literal;
            // A record shorter than the header is filled up with empty fields; fields beyond the
            // header are not looked at.
            const std::string field = i < fields.size() ? fields[i] : std::string();
            const MTableDataFile::LiteralResult made =
                MTableDataFile::SqlLiteral(field, plan[i].type, *Dialect(), literal);
            if (made == MTableDataFile::LiteralResult::NoLiteralForType) {
                lastError_ = "Internal Error: Unknown field type '" + std::to_string(plan[i].type) +
                             "' of column '" + plan[i].name + "' in table '" + table + "'";
                return false;
            }
            if (made == MTableDataFile::LiteralResult::NumberTooLong) {
                lastError_ = "Line " + std::to_string(line + 1) + " of '" + file +
                             "': the number in column '" + plan[i].name + "' is longer than " +
                             std::to_string(MTableDataFile::kMaxNumberLength) + " characters.";
                return false;
            }
            values += (values.empty() ? "" : ",") + literal;
        }
        // Kept in lastSql_ before it runs, since the handler in LoadTables quotes the statement
        // that failed.
        lastSql_ = "INSERT INTO " + table + " (" + columnList + ") VALUES (" + values + ")";
        conn_->Execute(lastSql_, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        if (++Rows % 250 == 0) host::Yield();
        // The share of the file's bytes up to the end of this record: 50 of 200 bytes give 25.
        // Counting bytes needs no row total, and the comparison below raises a message when the
        // whole number changes, not for every row.
        const int percent = bytes.empty() ? 100 : static_cast<int>(ends[line] * 100 / bytes.size());
        if (percent != LastPercent) {
            LastPercent = percent;
            if (progressMessage_)
                progressMessage_("Loading table '" + name + "' from '" + file + "' (" +
                                 std::to_string(percent) + "%)");
            host::Yield();
        }
    }
    return true;
}

// Works in two passes inside one transaction. The deletes are all done before the first insert,
// which matters for ids 29 and 30: they share a table, and a delete between their files would
// remove the rows just loaded.
bool CTableManager::LoadTables(std::vector<long>& TableList, const std::string& LoadPath) {
    BeginAction();
    if (!config_) {
        lastError_ = "The Config Settings reference has not been set.";
        return false;
    }
    lastFunction_ = "Table Manager - Load Tables - Open Database Connection";
    if (!conn_) {
        lastError_ = "The ADO Connection reference has not been set.";
        return false;
    }
    const std::string folder = FolderText(LoadPath);
    std::string current;
    long rows = 0;
    try {
        // A return or an exception before the commit gives the tables back the rows they had.
        ado::Transaction tx(*conn_);
        std::sort(TableList.begin(), TableList.end(), std::greater<>());
        for (long id : TableList) {
            const std::string name = GetTableName(id);
            Status("Removing all data in table '" + name + "'");
            if (name.empty()) continue;
            current = name;
            lastFunction_ = "Table Manager - Load Tables - " + name;
            lastSql_ = "DELETE FROM " + Prefix() + name;
            conn_->Execute(lastSql_, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        }
        std::sort(TableList.begin(), TableList.end());
        int lastPercent = 0;
        for (long id : TableList) {
            current = GetTableName(id);
            rows = 0;
            if (!LoadOneTable(folder, id, lastPercent, rows)) return false;
        }
        tx.commit();
    } catch (const std::exception& e) {
        // A reason already set is more exact than the general text, so it is kept. Otherwise the
        // text gathers the table, the number of rows inserted so far and the last statement.
        if (lastError_.empty())
            lastError_ = "Error while loading table: " + current + kCrLf +
                         "Error on row: " + std::to_string(rows) + kCrLf +
                         "SQL Statement: " + lastSql_ + kCrLf + kCrLf + ErrorText(e);
        return false;
    }
    Status("Table loading complete.");
    return true;
}

bool CTableManager::LoadTableByName(const std::string& TableName, const std::string& LoadPath) {
    BeginAction();
    if (vb::UCase(TableName) != "CLIENT") {
        lastError_ = "Unknown table name: " + TableName;
        return false;
    }
    std::vector<long> list{EAdminTable_Client};
    return LoadTables(list, LoadPath);
}

bool CTableManager::LoadTablesFromScript(const std::string& Tables, const std::string& FolderPath) {
    std::vector<long> list = ParseTableIdList(Tables);
    // A 0 in front is ParseTableIdList's mark for a list without ids.
    if (list.front() == 0) return false;
    return LoadTables(list, FolderPath);
}

// ---- Unloading -----------------------------------------------------------------

std::string CTableManager::UnloadRefusal(const fs::path& File) {
    // Asks MReplaceFile first, then tests the folder of the file that will really be written,
    // which for a symbolic link is the folder of its target.
    if (std::string refused = MReplaceFile::Refusal(File.string()); !refused.empty())
        return refused;
    std::string target, ignored;
    MReplaceFile::TargetOf(File.string(), target, ignored);
    fs::path folder = fs::path(target).parent_path();
    // A bare name such as "out.txt" has no parent path, and access() fails on an empty one.
    if (folder.empty()) folder = ".";
    // Making a file in a folder takes both write and search permission on that folder; the
    // permissions of the existing file do not decide it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "Unable to write file '" + File.string() + "': " + std::strerror(errno) + ".";
    return {};
}

// Collects the folders in a set first, so that fifty tables exported to one folder cause one
// search of it. The folders come from the temporary names, not from the files, because that is
// where leftovers lie.
void CTableManager::RemoveLeftovers(const std::vector<UnloadFile>& Files) {
    std::set<fs::path> folders;
    for (const UnloadFile& f : Files) {
        if (!f.write) continue;
        folders.insert(fs::path(MReplaceFile::TemporaryName(f.file.string())).parent_path());
    }
    for (const fs::path& folder : folders)
        MLeftoverFiles::RemoveWhatEndedProgramsLeft(folder.empty() ? "." : folder.string());
}

// Can be called at any stage: entries without a temporary file are skipped and handled ones are
// emptied, so a second call does nothing. A failed removal is ignored, since an exception here
// would hide the failure that led to the clean-up.
void CTableManager::RemoveTemporaries(std::vector<UnloadFile>& Files) {
    for (UnloadFile& f : Files) {
        if (f.temporary.empty()) continue;
        std::error_code ec;
        fs::remove(f.temporary, ec);
        f.temporary.clear();
    }
}

// The replacements run one after another and are not undone. With files A, B and C, a failure at B
// leaves A new, removes C's temporary file and names A in the text.
bool CTableManager::ReplaceUnloadedFiles(std::vector<UnloadFile>& Files) {
    std::string written;
    for (UnloadFile& f : Files) {
        if (f.temporary.empty()) continue;
        std::string error;
        const bool replaced = MReplaceFile::Commit(f.temporary, f.file.string(), error);
        f.temporary.clear();  // renamed, or removed by the failed commit
        if (replaced) {
            written += (written.empty() ? "'" : ", '") + f.file.string() + "'";
            continue;
        }
        RemoveTemporaries(Files);
        lastError_ = "Unable to replace '" + f.file.string() + "': " + error + "\r\n" +
                     (written.empty() ? std::string("No file was written.")
                                      : "Written before it: " + written +
                                            "; the other files were left as they were.");
        return false;
    }
    return true;
}

// Builds the queries for WriteQueryRows. A dialect that offers no test for a sample integer column
// gets the plain query and an empty Tested, so that every selected column is written. Needs a
// dialect, which UnloadTables has established through TableExists.
std::string CTableManager::TableRowsSql(const std::string& Table,
                                        std::vector<MStoredValues::Column>& Tested,
                                        std::string& TestsSql) const {
    Tested.clear();
    TestsSql.clear();
    const std::shared_ptr<IDBInfo> dialect = Dialect();
    if (dialect->FormatStoredValueMisfit("c", ado::adInteger).empty())
        return "SELECT * FROM " + Table;
    auto shape = conn_->Execute("SELECT * FROM " + Table + " WHERE 1=0");
    std::vector<std::string> tests;
    MStoredValues::MisfitColumns(shape->Fields(), *dialect, tests, Tested);
    // Each test is put behind a comma so that the list can follow the star: tests x and y on table
    // T give "SELECT *, x, y FROM T". Cutting the first two characters leaves the tests alone,
    // "SELECT x, y FROM T".
    std::string list;
    for (const std::string& test : tests) list += ", " + test;
    // Both read every column of the table, so they scan its rows alike.
    if (!list.empty()) TestsSql = "SELECT " + list.substr(2) + " FROM " + Table;
    return "SELECT *" + list + " FROM " + Table;
}

// Tries the full query and, when that raises, looks for the row at fault with the tests alone. A
// row found becomes an ordinary False with its text; otherwise the first exception goes on to the
// caller.
bool CTableManager::WriteQueryRows(const std::string& Sql, const fs::path& File,
                                   const std::string& Temporary, bool Announce,
                                   const std::vector<MStoredValues::Column>& Tested,
                                   const std::string& TestsSql) {
    try {
        return WriteFetchedRows(Sql, File, Temporary, Announce, Tested);
    } catch (const std::exception&) {
        // A value the driver cannot read (a date before the year 100) fails
        // the fetch of its block of rows; the tests, which read no column as
        // the driver converts it, find its row.
        // A search that fails itself leaves the fetch's own failure.
        if (TestsSql.empty()) throw;
        // Held for the inner handler, where a plain throw would pass on the search's exception
        // instead.
        const std::exception_ptr fetch = std::current_exception();
        try {
            ado::Recordset rs;
            rs.Open(TestsSql, conn_, ado::FetchMode::Streaming);
            // Counts from 1 as WriteFetchedRows does, so that both name a row by the same number.
            for (long row = 1; !rs.Eof(); rs.MoveNext(), ++row) {
                for (std::size_t t = 0; t < Tested.size(); ++t) {
                    const vb::Variant& misfit = rs.Fields().Item(static_cast<long>(t)).Value();
                    if (misfit.IsNull()) continue;
                    lastError_ = MisfitRowText(row, File, Tested[t], misfit);
                    return false;
                }
            }
        } catch (const std::exception&) {
            std::rethrow_exception(fetch);
        }
        // The search found nothing. The inner try has ended, so this passes on the exception of
        // the fetch.
        throw;
    }
}

std::string CTableManager::MisfitRowText(long Row, const fs::path& File,
                                         const MStoredValues::Column& Column,
                                         const vb::Variant& Misfit) {
    return "Unable to write row " + std::to_string(Row) + " of '" + File.string() + "': column '" +
           Column.Name + "' holds " + MStoredValues::MisfitText(Column, Misfit) + ".";
}

bool CTableManager::WriteFetchedRows(const std::string& Sql, const fs::path& File,
                                     const std::string& Temporary, bool Announce,
                                     const std::vector<MStoredValues::Column>& Tested) {
    lastSql_ = Sql;
    ado::Recordset rs;
    rs.Open(Sql, conn_, ado::FetchMode::Streaming);
    MTableDataFile::Writer out(Temporary);
    if (!out.IsOpen()) {
        lastError_ = "Unable to write file '" + File.string() + "': " + out.Reason() + ".";
        return false;
    }
    if (Announce) Status("Unloading query results to '" + File.string() + "'");
    std::vector<std::string> names;
    // The tests stand last and are not exported: 12 fields with 3 tests give 9 columns to write,
    // and test t is field 9 + t.
    const long count = rs.Fields().Count() - static_cast<long>(Tested.size());
    for (long f = 0; f < count; ++f) names.push_back(rs.Fields().Item(f).Name());
    // Row 0 is the header.
    auto writeRecord = [&](const std::vector<std::string>& fields, long row) {
        const std::string record =
            row == 0 ? std::string("the header") : "row " + std::to_string(row);
        switch (out.Write(MTableDataFile::EncodeRecord(fields))) {
            case MTableDataFile::Writer::Outcome::Written:
                return true;
            case MTableDataFile::Writer::Outcome::NotWritten:
                lastError_ = "Unable to write " + record + " of '" + File.string() +
                             "': " + out.Reason() + ".";
                return false;
            case MTableDataFile::Writer::Outcome::NotUtf8:
                break;
        }
        // Write has reported that some field is not UTF-8. The loop stops at the first such field
        // and needs no test of the last one: if the others pass, it must be the one.
        std::size_t column = 0;
        while (column + 1 < fields.size() && vb::IsUtf8(fields[column])) ++column;
        lastError_ = "Unable to write " + record + " of '" + File.string() + "': column '" +
                     names[column] + "' holds bytes that are not UTF-8 text.";
        return false;
    };
    if (!writeRecord(names, 0)) return false;
    std::vector<std::string> fields(names.size());
    for (long row = 1; !rs.Eof(); rs.MoveNext(), ++row) {
        for (long f = 0; f < count; ++f) {
            const ado::Field& field = rs.Fields().Item(f);
            fields[static_cast<std::size_t>(f)] =
                MTableDataFile::ValueText(field.Value(), static_cast<int>(field.Type()));
        }
        // A Null test means that the value is read as stored. The tests come before the record is
        // written, so a misfit is named instead of reaching the file.
        for (std::size_t t = 0; t < Tested.size(); ++t) {
            const vb::Variant& misfit = rs.Fields().Item(count + static_cast<long>(t)).Value();
            if (misfit.IsNull()) continue;
            lastError_ = MisfitRowText(row, File, Tested[t], misfit);
            return false;
        }
        if (!writeRecord(fields, row)) return false;
        if (row % 500 == 0) host::Yield();
    }
    rs.Close();
    // Closing can fail as well, and the callers put the file in place after a True, so the result
    // has to be checked.
    if (!out.Close()) {
        lastError_ = "Unable to write file '" + File.string() + "': " + out.Reason() + ".";
        return false;
    }
    return true;
}

bool CTableManager::UnloadTables(std::vector<long>& TableList, const std::string& UnloadPath) {
    BeginAction();
    lastFunction_ = "Table Manager - Unload Tables - Open Database Connection";
    if (!conn_) {
        lastError_ = "The ADO Connection reference has not been set.";
        return false;
    }
    const std::string folder = FolderText(UnloadPath);
    std::sort(TableList.begin(), TableList.end(), std::greater<>());
    // An export is whole or changes nothing: every table's file is checked
    // before the first one is written, the tables are written to temporary
    // files, and the files are replaced only once every table was written.
    std::vector<UnloadFile> files;
    try {
        for (long id : TableList) {
            UnloadFile f{GetTableName(id), {}, {}, false};
            if (!f.name.empty()) {
                lastFunction_ = "Table Manager - Unload Tables - " + f.name;
                f.write = TableExists(Prefix() + f.name);
                // False from TableExists can mean absent or failed. The error text is empty when
                // an iteration starts, so a text here means failure; an absent table is simply not
                // written.
                if (!lastError_.empty()) return false;
                // The existence test names itself; a refusal of the file is this step's.
                lastFunction_ = "Table Manager - Unload Tables - " + f.name;
                f.file = folder + f.name + ".txt";
                if (f.write) lastError_ = UnloadRefusal(f.file);
                if (!lastError_.empty()) return false;
            }
            files.push_back(std::move(f));
        }
        // What an export or a save killed halfway left beside these files is no one's now.
        RemoveLeftovers(files);
        for (UnloadFile& f : files) {
            Status("Unloading table '" + f.name + "' to '" + folder + f.name + ".txt'");
            if (!f.write) continue;
            lastFunction_ = "Table Manager - Unload Tables - " + f.name;
            std::string error;
            // The name goes into the entry itself, so that RemoveTemporaries finds the file
            // whatever fails later.
            if (!MReplaceFile::MakeTemporary(f.file.string(), 0, f.temporary, error)) {
                RemoveTemporaries(files);
                lastError_ = error + "\r\nNo file was written.";
                return false;
            }
            std::vector<MStoredValues::Column> tested;
            std::string testsSql;
            const std::string sql = TableRowsSql(Prefix() + f.name, tested, testsSql);
            if (!WriteQueryRows(sql, f.file, f.temporary, /*Announce=*/false, tested, testsSql)) {
                RemoveTemporaries(files);
                lastError_ += "\r\nNo file was written.";
                return false;
            }
        }
    } catch (const std::exception& e) {
        RemoveTemporaries(files);
        lastError_ = ErrorText(e) + "\r\nNo file was written.";
        return false;
    }
    // Reached with a complete temporary file for every table to be written; a failure past this
    // point can leave some files replaced.
    if (!ReplaceUnloadedFiles(files)) return false;
    Status("Table unloading complete.");
    return true;
}

bool CTableManager::UnLoadTablesFromScript(const std::string& Tables,
                                           const std::string& FolderPath) {
    std::vector<long> list = ParseTableIdList(Tables);
    if (list.front() == 0) return false;
    return UnloadTables(list, FolderPath);
}

// Uses a list of one so that clean-up and replacement are those of UnloadTables. The rows go to
// the temporary file first, so an earlier export stays intact when the query or the writing fails.
bool CTableManager::UnloadFromQuery(const std::string& SQLQuery, const std::string& FileName,
                                    const std::string& UnloadPath) {
    BeginAction();
    lastFunction_ = "Table Manager - Unload From Query - Open Database Connection";
    if (!conn_) {
        lastError_ = "The ADO Connection reference has not been set.";
        return false;
    }
    const fs::path file = FolderText(UnloadPath) + FileName + ".txt";
    // The file is checked before the query runs: a query may change data.
    if (std::string refused = UnloadRefusal(file); !refused.empty()) {
        lastError_ = std::move(refused);
        return false;
    }
    std::vector<UnloadFile> files{{FileName, file, {}, true}};
    RemoveLeftovers(files);
    if (!MReplaceFile::MakeTemporary(file.string(), 0, files.front().temporary, lastError_))
        return false;
    try {
        // No tests are given for a free query, so all its columns are written and an exception of
        // the fetch comes straight to the handler below.
        if (!WriteQueryRows(SQLQuery, file, files.front().temporary, /*Announce=*/true)) {
            RemoveTemporaries(files);
            return false;
        }
    } catch (const std::exception& e) {
        RemoveTemporaries(files);
        lastError_ = ErrorText(e);
        return false;
    }
    if (!ReplaceUnloadedFiles(files)) return false;
    Status("Query unloading complete.");
    return true;
}

}  // namespace tavo
