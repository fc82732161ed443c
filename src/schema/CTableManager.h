#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EAdminTables.h"
#include "platform/MStoredValues.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

class ICalendarYears;
class IDBInfo;
class IDBInfoSource;
class IDBObject;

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
    /// stood at; each table operation starts them afresh, so a refusal before
    /// any statement ran names no statement. A statement longer than 80 characters is put on the clipboard
    /// (on every read) and the text says so.
    std::string LastErrorMessage() const;

    // ---- References and events of the table operations ----------------------

    /// The connection the table operations work on; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    /// The configuration object: the dialect and its object prefix.
    void SetConfigSettingsRef(std::shared_ptr<IDBInfoSource> Config) {
        config_ = std::move(Config);
    }
    /// The calendar that fills a newly created calendar table with the years
    /// from five before to five after the current one. Without one the new
    /// table stays empty and a status text says so.
    void SetCalendarRef(std::shared_ptr<ICalendarYears> Calendar) {
        calendar_ = std::move(Calendar);
    }
    /// StatusMessage(Msg): one line of what the operation does now.
    void OnStatusMessage(std::function<void(const std::string&)> Handler) {
        statusMessage_ = std::move(Handler);
    }
    /// ProgressMessage(Msg): the percentage of a data file loaded so far.
    void OnProgressMessage(std::function<void(const std::string&)> Handler) {
        progressMessage_ = std::move(Handler);
    }

    // ---- Creation and removal from the definition files -------------------

    /// Creates the listed tables that do not exist, by ascending id, each from
    /// "DBObjects/Standard/TAVOTbl_<name>.xml" below the current folder; a new
    /// configuration table gets the report folders of this installation. The
    /// list comes back sorted ascending. True when every listed table exists
    /// at the end; without a connection False with "The database connection
    /// is not valid".
    bool CreateTables(std::vector<long>& TableList);
    /// Drops the listed tables by descending id in one transaction, rolled back
    /// at the first failure; a table that is not there counts as dropped. The
    /// list comes back sorted descending.
    bool DropTables(std::vector<long>& TableList);

    // ---- Table data files ----------------------------------------------------

    /// Replaces the content of every listed table by the rows of its data file
    /// ("<folder>/<GetInputFileName>.txt") in one transaction: deletes by
    /// descending id, then inserts by ascending id; the list comes back sorted
    /// ascending. The header's fields are matched with the table's columns
    /// without regard to case; a header that names no column fails the table.
    bool LoadTables(std::vector<long>& TableList, const std::string& LoadPath);
    /// "CLIENT" in any case loads id 7; any other name fails with "Unknown
    /// table name: " + the name.
    bool LoadTableByName(const std::string& TableName, const std::string& LoadPath);
    /// LoadTables of a comma-separated id list; False without a text when the
    /// list holds no id.
    bool LoadTablesFromScript(const std::string& Tables, const std::string& FolderPath);

    /// Writes every listed table that exists to "<folder>/<GetTableName>.txt",
    /// by descending id; the list comes back sorted descending. The export is
    /// whole or changes nothing: every file is checked before the first is
    /// written (a read-only file, a link that leads to no file, a folder that
    /// takes no file refuse it), the tables go to temporary files beside their
    /// files, and those replace the files only once every table was written
    /// ("No file was written." ends the text of a table that failed). A file
    /// that is a symbolic link is written through it (MReplaceFile). Before
    /// the first table is written, the hidden temporary files that exports
    /// and saves of programs that have ended left beside the files are
    /// removed (MLeftoverFiles).
    bool UnloadTables(std::vector<long>& TableList, const std::string& UnloadPath);
    /// UnloadTables of a comma-separated id list; False without a text when
    /// the list holds no id.
    bool UnLoadTablesFromScript(const std::string& Tables, const std::string& FolderPath);
    /// Writes the rows of a query to "<folder>/<FileName>.txt" (values as
    /// UnloadTables writes them).
    bool UnloadFromQuery(const std::string& SQLQuery, const std::string& FileName,
                         const std::string& UnloadPath);

    /// Whether the table exists, asked of the configuration object's dialect
    /// (with or without the object prefix). A failure, also a missing
    /// configuration object, is False with the error text; the last error is
    /// not cleared first. The last function becomes "Table Manager -
    /// TableExists - Exit".
    bool TableExists(const std::string& TableName);

    /// The ids of a comma-separated list: numeric items other than 0, rounded
    /// half to even; other items are skipped. {0} when none is found.
    static std::vector<long> ParseTableIdList(const std::string& Text);

    /// Physical name without message box; "" for an unknown id.
    static std::string PhysicalName(long tableId);
    /// Display name; "" for ids without one (0, 30, unknown).
    static std::string DisplayName(long tableId);

  protected:
    std::string lastError_;
    std::string lastFunction_;
    std::string lastSql_;

  private:
    void Status(const std::string& Msg) const;
    std::shared_ptr<IDBInfo> Dialect() const;
    std::string Prefix() const;
    /// Reads the definition of a table into a schema object; False with the
    /// factory's text in `Error`.
    bool LoadDefinition(const std::string& Name, std::shared_ptr<IDBObject>& Object,
                        std::string& Error) const;
    bool WriteReportFolders(const std::string& Name);
    bool AddCalendarYears();
    bool LoadOneTable(const std::string& Folder, long Id, int& LastPercent, long& Rows);
    /// One file of an export: its table (or query file) name, the file, the
    /// temporary file its rows are written to first ("" when none is left),
    /// and whether the table is written.
    struct UnloadFile {
        std::string name;
        std::filesystem::path file;
        std::string temporary;
        bool write = false;
    };
    /// Why an export cannot write `File` ("" when it can): a read-only file, a
    /// link that leads to no file, a folder in which no file can be made.
    static std::string UnloadRefusal(const std::filesystem::path& File);
    /// Writes the rows of `Sql` to `Temporary`, the temporary file of `File`
    /// (which the texts name); `Announce` raises the query's status text once
    /// the file is open. The caller removes `Temporary` when it fails. The
    /// last columns of `Sql` are the tests of `Tested` (TableRowsSql), not
    /// written: a row in which one finds a value not read as stored fails,
    /// naming the row, the column and the value. A value the driver cannot
    /// read at all fails the fetch of its rows: `TestsSql`, the tests alone
    /// over the same rows, then finds its row.
    bool WriteQueryRows(const std::string& Sql, const std::filesystem::path& File,
                        const std::string& Temporary, bool Announce,
                        const std::vector<MStoredValues::Column>& Tested = {},
                        const std::string& TestsSql = {});
    /// "Unable to write row <Row> of '<File>': column '<name>' holds " +
    /// MStoredValues::MisfitText + ".".
    static std::string MisfitRowText(long Row, const std::filesystem::path& File,
                                     const MStoredValues::Column& Column,
                                     const vb::Variant& Misfit);
    /// WriteQueryRows without the search of `TestsSql`: raises what the
    /// fetch raises.
    bool WriteFetchedRows(const std::string& Sql, const std::filesystem::path& File,
                          const std::string& Temporary, bool Announce,
                          const std::vector<MStoredValues::Column>& Tested);
    /// The query of every row of `Table` (with the prefix); on a product
    /// whose columns may hold values of any type, with a test of each column
    /// after its columns, described in `Tested`, and in `TestsSql` the query
    /// of the tests alone over the same rows ("" elsewhere).
    std::string TableRowsSql(const std::string& Table, std::vector<MStoredValues::Column>& Tested,
                             std::string& TestsSql) const;
    /// Gives every written temporary file its file's place, in order; on a
    /// failure the others are removed and the text names the files written.
    bool ReplaceUnloadedFiles(std::vector<UnloadFile>& Files);
    static void RemoveTemporaries(std::vector<UnloadFile>& Files);
    /// Removes what programs that have ended left in the folders the
    /// temporary files of `Files` go to (MLeftoverFiles).
    static void RemoveLeftovers(const std::vector<UnloadFile>& Files);
    /// Each table operation starts with no error, last function or last
    /// statement of an earlier one.
    void BeginAction();
    /// The shared error text of a caught run-time error and the connection's errors.
    std::string ErrorText(const std::exception& Error) const;

    std::shared_ptr<ado::Connection> conn_;
    std::shared_ptr<IDBInfoSource> config_;
    std::shared_ptr<ICalendarYears> calendar_;
    std::function<void(const std::string&)> statusMessage_;
    std::function<void(const std::string&)> progressMessage_;
};

}  // namespace tavo
