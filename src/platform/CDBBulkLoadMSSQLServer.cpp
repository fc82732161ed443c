/*
 * Copies a data file laid out by a bulk-copy format file into a table, and sets the options with
 * which the shared own-connection loader runs for SQL Server. Both LoadFromFile overloads check
 * the input file and the table name first, then hand over to the copy routines. The overload that
 * takes a data source name holds the copy in a transaction it commits itself; the other leaves
 * commit and rollback to the caller. The reason for a failure travels back in `error`, which the
 * public methods store as the last error message. A cancel leaves the INSERT loop as a thrown
 * Stopped, but the typed copy as a plain false.
 */
#include "platform/CDBBulkLoadMSSQLServer.h"

#include <algorithm>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "platform/CBCPDataFile.h"
#include "platform/CBCPFormatFile.h"
#include "platform/CDBBulkLoadADO.h"
#include "platform/CDBBulkLoadRows.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MBulkCopy.h"
#include "utilities/MAppYield.h"

namespace tavo {

namespace {

// Rows the INSERT loop collects before it sends them, and the number of rows between two progress
// calls in the typed copy.
constexpr std::size_t FileArrayRows = 1000;

/// Why a copy stopped early: the text is already in `error`.
struct Stopped {};

}  // namespace

// Since AbortLoad does nothing here, an aborted loader keeps its connection and refuses a new
// Initialize until Finish has run or the loader is destroyed.
CDBBulkLoadMSSQLServer::CDBBulkLoadMSSQLServer()
    : CDBBulkLoadOwnConnection(TBulkLoadProduct{
          .DBType = EDBType_SQLServer,
          .Name = "SQL Server",
          .ArraySize = 1000,
          .TableHint = " WITH (TABLOCK) ",
          .Blanks = EBulkLoadBlanks::AsZeroOrEmptyText,
          .RefuseSecondInitialize = true,
          .AbortRollsBack = false,
          .NeedsServerName = false,
          .FinishFailurePrefix = "Bulk Inserts failed; ",
      }) {}

// Reads the format file before the table is queried, so an unreadable one fails without touching
// the database. The file name is passed on for use in messages.
bool CDBBulkLoadMSSQLServer::CopyFileRows(ado::Connection& conn,
                                          const std::filesystem::path& formatPath,
                                          const std::filesystem::path& inputPath,
                                          const std::string& tableName, long& copied,
                                          std::string& error) {
    CBCPFormatFile format;
    if (!format.Read(formatPath)) {
        error = format.LastErrorMessage();
        return false;
    }
    return CopyFileRows(conn, format, formatPath.filename().string(), inputPath, tableName, copied,
                        error);
}

// Prepares `insert` from the fields that map to a column, then reads the file and sends the rows
// in batches. `insert` serves both as the one-row statement and as the pattern for the parameters
// of the multi-row ones. `copied` is added to, not set, so the caller passes it in as 0. Errors of
// the database are not caught here; they reach the catch blocks of LoadFromFile.
bool CDBBulkLoadMSSQLServer::CopyFileRows(ado::Connection& conn, const CBCPFormatFile& format,
                                          const std::string& formatName,
                                          const std::filesystem::path& inputPath,
                                          const std::string& tableName, long& copied,
                                          std::string& error) {
    // The table's columns in table order; field k goes to column ServerOrder.
    auto shape = conn.Execute("SELECT * FROM " + tableName + " WHERE 1=0");
    // Gives for each parameter the index of its field in the file. With server orders 2, 0, 1 it
    // becomes {0, 2}, and the INSERT names the second column, then the first.
    std::vector<std::size_t> fieldOfParam;
    ado::Command insert(conn.shared_from_this());
    std::string names, markers;
    for (std::size_t f = 0; f < format.Fields.size(); ++f) {
        const long order = format.Fields[f].ServerOrder;
        // A field with order 0 gets no parameter but keeps its place in the row texts, which is
        // why values are later looked up by field index and not by parameter index.
        if (order == 0) continue;
        // ServerOrder counts from 1 and Item from 0: in a table of five columns, order 5 is the
        // last one accepted and reads Item(4).
        if (order > shape->Fields().Count()) {
            error = "Field " + std::to_string(f + 1) + " of " + formatName + " names column " +
                    std::to_string(order) + "; " + tableName + " has " +
                    std::to_string(shape->Fields().Count()) + ".";
            return false;
        }
        const ado::Field& column = shape->Fields().Item(order - 1);
        // The name goes into the SQL text unquoted, so only a plain identifier can be used.
        if (!MAdoHelper::IsSqlIdentifier(column.Name())) {
            error = "Column " + std::to_string(order) + " of " + tableName +
                    " does not have a plain name.";
            return false;
        }
        names += (names.empty() ? "" : ",") + column.Name();
        markers += markers.empty() ? "?" : ",?";
        insert.AppendParameter(column.Name(), column.Type(), column.DefinedSize());
        fieldOfParam.push_back(f);
    }
    // Past this point there is at least one parameter, which the division by `width` below relies
    // on.
    if (fieldOfParam.empty()) {
        error = "The format file " + formatName + " maps no field to a column.";
        return false;
    }
    insert.CommandText("INSERT INTO " + tableName + " (" + names + ") VALUES (" + markers + ")");
    insert.ArraySize(FileArrayRows);

    CBCPDataFile data;
    if (!data.OpenForRead(inputPath, format)) {
        error = data.LastErrorMessage();
        return false;
    }
    std::vector<ado::Row> rows;
    std::vector<CBCPDataFile::FieldText> texts;
    // On SQLite and PostgreSQL rows go as INSERTs of many rows each (their
    // drivers run a parameter array row by row), within the drivers' limits.
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(conn.shared_from_this(), dialect, false);
    const std::size_t width = fieldOfParam.size();
    const std::size_t limit = CDBBulkLoadRows::StatementParameterLimit(dialect->DBType());
    // The limit is 0 for databases that take no multi-row statement, so this is false for them, as
    // it is for a row with more fields than the limit. Both cases use the one-row INSERT with a
    // parameter array.
    const bool oneStatement = width <= limit;
    // With 20 fields PostgreSQL gets 7500 / 20 = 375 rows per statement; SQLite could take 30000 /
    // 20 = 1500, which the batch size cuts to 1000.
    const std::size_t statementRows = oneStatement ? std::min(FileArrayRows, limit / width) : 1;
    // Writes one marker group per row and repeats the parameters of `insert` as often. Two fields
    // and three rows give "(?,?),(?,?),(?,?)" and six parameters, in the order in which sendRows
    // lines up the values.
    auto statementOf = [&](ado::Command& command, std::size_t rowCount) {
        std::string values = "(" + markers + ")";
        for (std::size_t r = 1; r < rowCount; ++r) values += ",(" + markers + ")";
        command.CommandText("INSERT INTO " + tableName + " (" + names + ") VALUES " + values);
        for (std::size_t r = 0; r < rowCount; ++r)
            for (const ado::Parameter& p : insert.Parameters())
                command.AppendParameter(p.Name(), p.Type(), p.Size());
    };
    // Built once and used again for each group of full size. Without multi-row statements it stays
    // empty and is not executed.
    ado::Command full(conn.shared_from_this());
    if (oneStatement) statementOf(full, statementRows);
    // Joins the rows from `begin` up to, but not including, `end` into one long parameter row. The
    // values are moved out, so the same rows cannot be sent a second time.
    auto sendRows = [&](std::size_t begin, std::size_t end) {
        ado::Row values;
        values.reserve((end - begin) * width);
        for (std::size_t r = begin; r < end; ++r)
            for (vb::Variant& v : rows[r]) values.push_back(std::move(v));
        // The marker count is fixed in the SQL text, so a shorter last group needs a statement of
        // its own. At 375 rows per statement, a batch of 1000 goes out as 375, 375 and 250.
        if (end - begin == statementRows) {
            full.ExecuteArray({std::move(values)});
        } else {
            ado::Command last(conn.shared_from_this());
            statementOf(last, end - begin);
            last.ExecuteArray({std::move(values)});
        }
        // Counts table rows, since the database call was given the whole group as a single
        // parameter row.
        copied += static_cast<long>(end - begin);
    };
    auto send = [&]() {
        // A file of exactly 2000 rows is fully sent inside the read loop; the closing call then
        // finds nothing and raises no further progress.
        if (rows.empty()) return;
        if (!oneStatement) {
            copied += insert.ExecuteArray(rows);
        } else {
            for (std::size_t begin = 0; begin < rows.size(); begin += statementRows)
                sendRows(begin, std::min(rows.size(), begin + statementRows));
        }
        rows.clear();
        MAppYield::YieldIfInputPending(false);
        bool cancel = false;
        if (LoadFromFileProgress) LoadFromFileProgress(cancel);
        if (cancel) {
            error = "User cancelled during database load.";
            // A lambda without a result cannot make CopyFileRows return, so the cancel is thrown
            // through it to LoadFromFile.
            throw Stopped{};
        }
    };
    for (bool atEnd = false;;) {
        // ReadRow gives false both at the end of the file and on a bad row; `atEnd` tells the two
        // apart.
        if (!data.ReadRow(texts, atEnd)) {
            if (atEnd) break;
            error = data.LastErrorMessage();
            return false;
        }
        ado::Row row;
        for (std::size_t p = 0; p < fieldOfParam.size(); ++p) {
            const std::size_t f = fieldOfParam[p];
            try {
                // Converts by the type of the table's column. On failure the rows still waiting in
                // this batch are dropped, while earlier batches stay in the open transaction until
                // it is rolled back.
                row.push_back(CBCPDataFile::FromText(texts[f], insert.Parameters()[p].Type()));
            } catch (const vb::RuntimeError& e) {
                error = "Row " + std::to_string(data.RowCount()) + " of " +
                        inputPath.filename().string() + ", field " + std::to_string(f + 1) + " (" +
                        format.Fields[f].Name + "): " + e.Description;
                return false;
            }
        }
        rows.push_back(std::move(row));
        if (rows.size() >= FileArrayRows) send();
    }
    // Sends the last rows, fewer than 1000. Progress is raised for them too, so a cancel at this
    // point still stops the load.
    send();
    return true;
}

// Has three outcomes: true with `used` false means that nothing was written and the INSERT loop
// should take over; true with `used` true means that all rows are stored; false gives the reason
// in `error`.
bool CDBBulkLoadMSSQLServer::CopyFileRowsTyped(ado::Connection& conn, const CBCPFormatFile& format,
                                               const std::filesystem::path& inputPath,
                                               const std::string& tableName, long& copied,
                                               std::string& error, bool& used) {
    used = false;
    // The table's columns in table order; field k goes to column ServerOrder.
    auto shape = conn.Execute("SELECT * FROM " + tableName + " WHERE 1=0");
    struct Target {
        std::size_t field;
        ado::DataTypeEnum type;
    };
    std::vector<Target> targets;
    std::vector<TBulkLoadColumn> columns;
    for (std::size_t f = 0; f < format.Fields.size(); ++f) {
        const long order = format.Fields[f].ServerOrder;
        if (order == 0) continue;
        if (order > shape->Fields().Count()) return true;  // the INSERT loop gives the text
        const ado::Field& column = shape->Fields().Item(order - 1);
        const ado::DataTypeEnum type = CDBBulkLoadRows::LoaderTypeOf(column.Type());
        // adEmpty marks a column type the loader does not take. A name that is not a plain
        // identifier also goes to the INSERT loop, which words the refusal.
        if (type == ado::adEmpty || !MAdoHelper::IsSqlIdentifier(column.Name())) return true;
        // Both lists grow together, so the values taken in the order of `targets` match the order
        // in which the columns are declared to the loader.
        columns.push_back({column.Name(), type, CDBBulkLoadRows::TextLimitOf(column)});
        targets.push_back({f, type});
    }
    if (targets.empty()) return true;
    // Set before the first step that can write: a later failure then ends the load, and the caller
    // does not start the file again on top of rows already sent.
    used = true;
    CBCPDataFile data;
    if (!data.OpenForRead(inputPath, format)) {
        error = data.LastErrorMessage();
        return false;
    }
    CDBBulkLoadADO loader;
    if (!loader.Initialize(conn.shared_from_this(), tableName, static_cast<long>(columns.size()))) {
        error = loader.LastErrorMessage();
        return false;
    }
    for (const TBulkLoadColumn& column : columns) {
        if (!loader.AddColumnDefinition(column.Name, column.Type, column.Size)) {
            error = loader.LastErrorMessage();
            return false;
        }
    }
    std::vector<CBCPDataFile::FieldText> texts;
    long pending = 0;
    for (bool atEnd = false;;) {
        if (!data.ReadRow(texts, atEnd)) {
            if (atEnd) break;
            error = data.LastErrorMessage();
            return false;
        }
        loader.StartNewRow();
        for (const Target& target : targets) {
            const CBCPDataFile::FieldText& text = texts[target.field];
            bool added = false;
            // A field without a value is stored as NULL; an empty text is a value and goes on to
            // the other branches.
            if (!text) {
                added = loader.AddTypedValue(TBulkValue::Null());
            } else if (target.type == ado::adChar || target.type == ado::adVarChar) {
                added = loader.AddTypedValue(TBulkValue::Text(*text));
            } else {
                try {
                    added = loader.AddRowValue(CBCPDataFile::FromText(text, target.type));
                } catch (const vb::RuntimeError& e) {
                    error = "Row " + std::to_string(data.RowCount()) + " of " +
                            inputPath.filename().string() + ", field " +
                            std::to_string(target.field + 1) + " (" +
                            format.Fields[target.field].Name + "): " + e.Description;
                    return false;
                }
            }
            if (!added) {
                error = "Row " + std::to_string(data.RowCount()) + " of " +
                        inputPath.filename().string() + ": " + loader.LastErrorMessage();
                return false;
            }
        }
        if (!loader.CommitRow()) {
            error = loader.LastErrorMessage();
            return false;
        }
        // Raises progress only for full thousands: a file of 2500 rows raises it twice here, but
        // three times in the INSERT loop, which also reports the last 500.
        if (++pending < static_cast<long>(FileArrayRows)) continue;
        pending = 0;
        MAppYield::YieldIfInputPending(false);
        bool cancel = false;
        if (LoadFromFileProgress) LoadFromFileProgress(cancel);
        if (cancel) {
            error = "User cancelled during database load.";
            return false;
        }
    }
    // Rows the loader may still hold count as stored only once this succeeds, so `copied` is set
    // after it and stays untouched on failure.
    if (!loader.Finish()) {
        error = loader.LastErrorMessage();
        return false;
    }
    copied = data.RowCount();
    return true;
}

// Checks names and files before it opens a connection, so a wrong argument costs no database work.
// NumberOfRecords is set after the commit and is therefore 0 on each failure.
bool CDBBulkLoadMSSQLServer::LoadFromFile(const std::string& DataSourceName,
                                          const std::string& DataSourceUserID,
                                          const std::string& DataSourcePassword,
                                          const std::string& FormatFilename,
                                          const std::string& InputFilename,
                                          const std::string& TableName, long& NumberOfRecords) {
    NumberOfRecords = 0;
    std::string error;
    std::filesystem::path formatPath, inputPath;
    if (!MBulkCopy::FileInFolder(folder_, FormatFilename, formatPath, error) ||
        !MBulkCopy::FileInFolder(folder_, InputFilename, inputPath, error)) {
        SetLastErrorMessage(error);
        return false;
    }
    std::error_code ec;
    // With an error code the check does not throw; a path that cannot be examined is reported like
    // a missing file.
    if (!std::filesystem::is_regular_file(formatPath, ec)) {
        SetLastErrorMessage("Unable to locate format file '" + FormatFilename + "'");
        return false;
    }
    if (!std::filesystem::is_regular_file(inputPath, ec)) {
        SetLastErrorMessage("Unable to locate input file '" + InputFilename + "'");
        return false;
    }
    if (!CDBBulkLoadRows::IsTableName(TableName)) {
        SetLastErrorMessage("LoadFromFile: '" + TableName + "' is not a table name.");
        return false;
    }
    auto conn = std::make_shared<ado::Connection>();
    long copied = 0;
    try {
        MBulkCopy::OpenDataSource(*conn, DataSourceName, DataSourceUserID, DataSourcePassword);
        conn->BeginTrans();
        // A false result falls through to the Close below, the same way out that the caught
        // exceptions take.
        if (CopyFileRows(*conn, formatPath, inputPath, TableName, copied, error)) {
            conn->CommitTrans();
            conn->Close();
            NumberOfRecords = copied;
            SetLastErrorMessage({});
            return true;
        }
    } catch (const Stopped&) {
        // `error` says why.
    } catch (const std::exception& e) {
        // The text is made with the help of the connection, so this has to come before the
        // connection is closed.
        error = MBulkCopy::ErrorText(e, conn.get());
    }
    // Has its own try block so that a failing Close cannot hide the reason already held in
    // `error`.
    try {
        conn->Close();  // rolls back the rows copied so far
    } catch (const std::exception&) {
        // Nothing was committed either way.
    }
    SetLastErrorMessage(error);
    return false;
}

// Tries the typed copy first and uses the INSERT loop only if the typed one declined before
// writing anything. The caller's connection stays open on success and on failure.
bool CDBBulkLoadMSSQLServer::LoadFromFile(ado::Connection& Conn, const CBCPFormatFile& Format,
                                          const std::filesystem::path& InputPath,
                                          const std::string& TableName, long& NumberOfRecords) {
    NumberOfRecords = 0;
    std::string error;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(InputPath, ec)) {
        SetLastErrorMessage("Unable to locate input file '" + InputPath.filename().string() + "'");
        return false;
    }
    if (!CDBBulkLoadRows::IsTableName(TableName)) {
        SetLastErrorMessage("LoadFromFile: '" + TableName + "' is not a table name.");
        return false;
    }
    long copied = 0;
    try {
        // The typed rows of the ADO loader (PostgreSQL: the array insert)
        // where every column takes one; the INSERT loop otherwise.
        bool typed = false;
        if (CopyFileRowsTyped(Conn, Format, InputPath, TableName, copied, error, typed) && typed) {
            NumberOfRecords = copied;
            SetLastErrorMessage({});
            return true;
        }
        // The typed copy had begun and failed, so falling back could store rows twice.
        if (typed) {
            SetLastErrorMessage(error);
            return false;
        }
        // The format comes as an object without a path, so messages get this general wording in
        // place of a file name.
        if (CopyFileRows(Conn, Format, "the format file", InputPath, TableName, copied, error)) {
            NumberOfRecords = copied;
            SetLastErrorMessage({});
            return true;
        }
    } catch (const Stopped&) {
        // `error` says why.
    } catch (const std::exception& e) {
        error = MBulkCopy::ErrorText(e, &Conn);
    }
    SetLastErrorMessage(error);
    return false;
}

}  // namespace tavo
