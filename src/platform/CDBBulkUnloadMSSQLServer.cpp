/*
 * Copies the rows of a SELECT or of a table into a bulk copy data file or stream, or hands them to
 * a row reader. The public calls check their arguments and lead to CopyQueryRows, by way of
 * ReadTableRows for a table and of CopyToFile where there is output to write; CopyFetchedRows
 * turns fetched values into field texts and gives them to a RowTarget. The RowTarget keeps one row
 * count across pages, so row numbers in messages and the progress steps run on. Table reads add
 * checks that stop the copy at a value that was not read as stored or is too long to restore.
 * Failures end as false with a text in lastError_.
 */
#include "platform/CDBBulkUnloadMSSQLServer.h"

#include <cctype>
#include <charconv>
#include <exception>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CBCPDataFile.h"
#include "platform/CBCPFormatFile.h"
#include "platform/CDBBulkLoadRows.h"
#include "platform/IDBInfo.h"
#include "platform/MBulkCopy.h"
#include "utilities/MAppYield.h"
#include "vb/Decimal.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

// Serves both as the fetch block size given to the streaming recordsets and as the number of rows
// between two progress reports.
constexpr long ProgressRows = 1000;
// Least time in milliseconds between two readings of the output size; progress reports in between
// repeat the last size.
constexpr double SizeReadingMs = 2000.0;

/// True for one SELECT statement: it begins with SELECT and holds no ";".
bool IsOneSelect(const std::string& sql) {
    // Leading white space is skipped, but a leading comment, a bracket or WITH makes the test
    // fail.
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    // Seven characters are enough to see the keyword and what follows it: "SELECT*" and "select a"
    // pass, "SELECTED" does not. When the text is all blanks, `i` equals its size and substr gives
    // an empty head.
    std::string head = sql.substr(i, 7);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool select =
        head.rfind("SELECT", 0) == 0 &&
        (head.size() == 6 || std::isspace(static_cast<unsigned char>(head[6])) || head[6] == '*');
    // The search takes no account of quotes, so a ";" inside a literal or at the very end refuses
    // the query too.
    return select && sql.find(';') == std::string::npos;
}

/// The whole number a key column holds (a number, or its text); nothing for
/// anything else.
std::optional<int64_t> KeyOf(const vb::Variant& value) {
    // The integer widths are tried one by one because std::get_if matches the exact alternative
    // held. A floating-point or decimal value matches none of them and gives no key.
    const auto& raw = value.Raw();
    if (const auto* v = std::get_if<int64_t>(&raw)) return *v;
    if (const auto* v = std::get_if<int32_t>(&raw)) return *v;
    if (const auto* v = std::get_if<int16_t>(&raw)) return *v;
    if (const auto* text = std::get_if<std::string>(&raw)) {
        int64_t key = 0;
        const char* end = text->data() + text->size();
        // The whole text must be used up: "42" and "-7" give keys, while "42 ", "+42", "4.0" and a
        // number beyond 64 bits give none.
        const auto [at, ec] = std::from_chars(text->data(), end, key);
        if (ec == std::errc() && at == end && !text->empty()) return key;
    }
    return std::nullopt;
}

/// The text of a floating-point value that the driver handed over rounded as
/// `value`, made from `exact`, a text of the stored double that reads back as
/// it: the shortest text that reads back as that double, in the form of the
/// driver's type (a decimal's digits, where a decimal holds them).
CBCPDataFile::FieldText ExactRealText(const vb::Variant& value, const vb::Variant& exact) {
    // For example, "0.10000000000000001" parses to the double nearest 0.1, whose shortest text is
    // "0.1". Reading it into a double first is what drops the surplus digits.
    const std::string text = vb::CStr(exact);
    double stored = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, stored);
    // A text with anything left over after the number throws; the callers' handlers turn that into
    // an error text.
    if (ec != std::errc() || at != end)
        throw vb::RuntimeError(vb::ErrTypeMismatch, "'" + text + "' is not a number");
    const CBCPDataFile::FieldText shortest = CBCPDataFile::ToText(vb::Variant(stored));
    // A decimal column gets plain decimal digits instead of the double's own notation. If Parse
    // cannot take the text, the shortest text is used as it is.
    if (std::holds_alternative<vb::Decimal>(value.Raw()))
        if (const auto digits = vb::Decimal::Parse(*shortest)) return digits->ToString();
    return shortest;
}

/// The start of a text about the value of the table's column `index` (0 for
/// the first) in row `row`: its row, and its field where `format` has one.
std::string ValueHolder(const CBCPFormatFile& format, long row, long index,
                        const std::string& name) {
    // `index` counts from 0 and ServerOrder from 1, so index 2 looks for the field with
    // ServerOrder 3. If no field has it, the loop ends at the size and the message names the
    // column alone.
    std::size_t field = 0;
    while (field < format.Fields.size() && format.Fields[field].ServerOrder != index + 1) ++field;
    return "Row " + std::to_string(row) + ", " +
           (field < format.Fields.size() ? "field " + std::to_string(field + 1) + " (" + name + ")"
                                         : "column " + name) +
           ": the database holds ";
}

// Picks the columns for which an exact text is fetched beside the value. Currency and the decimal
// types count as well as the two floating-point ones.
bool IsRealType(ado::DataTypeEnum type) {
    switch (type) {
        case ado::adSingle:
        case ado::adDouble:
        case ado::adCurrency:
        case ado::adDecimal:
        case ado::adNumeric:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Describes the table's columns and builds the extra select expressions that let a read be
// checked. The expressions in Columns are exact texts first, in table order, then the misfit flag
// if there is one; CopyFetchedRows finds them by that order.
void CDBBulkUnloadMSSQLServer::StoredValueChecksOf(const std::shared_ptr<ado::Connection>& conn,
                                                   const IDBInfo& dialect, const std::string& table,
                                                   const std::string& where,
                                                   StoredValueChecks& checks) {
    checks = {};
    // The condition is never true, so the result brings the column descriptions and no rows.
    auto shape = conn->Execute("SELECT * FROM " + table + " WHERE 1=0");
    const long columns = shape->Fields().Count();
    for (long c = 0; c < columns; ++c) {
        checks.Names.push_back(shape->Fields(c).Name());
        checks.TextLimits.push_back(CDBBulkLoadRows::TextLimitOf(shape->Fields(c)));
    }
    // "c" is a dummy column name: an empty answer means that the dialect has no expression for
    // exact texts.
    const bool reals = !dialect.FormatExactRealText("c").empty();
    const std::string flag = MStoredValues::MisfitFlag(shape->Fields(), dialect);
    // Names and TextLimits are filled by now, so the length check still works for a table that
    // needs no extra expressions.
    if (!reals && flag.empty()) return;
    // One entry per table column, -1 for no exact text, else the position in Columns. With columns
    // id, price, name, rate, where price and rate are doubles, it becomes -1, 0, -1, 1.
    checks.ExactTextOf.assign(static_cast<std::size_t>(columns), -1);
    for (long c = 0; reals && c < columns; ++c) {
        const ado::Field& field = shape->Fields(c);
        if (!IsRealType(field.Type())) continue;
        checks.ExactTextOf[static_cast<std::size_t>(c)] = static_cast<long>(checks.Columns.size());
        checks.Columns.push_back(
            dialect.FormatExactRealText(dialect.FormatReservedWord(field.Name())));
    }
    if (flag.empty()) return;
    // The flag has to be added last, since CopyFetchedRows reads it from the last column of the
    // result.
    checks.Columns.push_back(flag);
    checks.Flagged = true;
    MStoredValues::MisfitColumns(shape->Fields(), dialect, checks.Tests, checks.Tested);
    // Just the address is kept, so the dialect must outlive `checks`.
    checks.Dialect = &dialect;
    checks.Table = table;
    checks.Where = where;
}

// Runs the exact tests on the one row with `key`. False means that the row was not found again;
// true with `column` left null means that every test passed, so the flag was a false alarm.
bool CDBBulkUnloadMSSQLServer::MisfitInRow(const std::shared_ptr<ado::Connection>& conn,
                                           const StoredValueChecks& checks, int64_t key,
                                           const MStoredValues::Column*& column,
                                           std::string& misfit) {
    column = nullptr;
    misfit.clear();
    // The one row after the key before it: the row itself, its key and its
    // tests only (a value the driver cannot read is not fetched).
    ado::Recordset rs;
    // Asking for one row after key - 1 gives the row itself: for key 42, the first row after 41.
    rs.Open(
        checks.Dialect->FormatKeysetColumns(checks.Table, checks.Where, key - 1, 1, checks.Tests),
        conn);
    // If the row has gone or no longer meets the condition, the next one may come back instead,
    // say 45 for 42, and comparing the keys catches that.
    if (rs.Eof() || KeyOf(rs.Fields().Item(0L).Value()) != key) return false;
    for (std::size_t t = 0; t < checks.Tested.size(); ++t) {
        // Column 0 is the key and test t stands at 1 + t. A null result means that the value
        // passed.
        const vb::Variant value = rs.Fields().Item(1 + static_cast<long>(t)).Value();
        if (value.IsNull()) continue;
        column = &checks.Tested[t];
        misfit = MStoredValues::MisfitText(*column, value);
        return true;
    }
    return true;
}

// Repeats the page that failed, from the same key on, but selects only the key and the tests. An
// empty return means that no misfit was found, and CopyQueryRows then reports the fetch's own
// failure.
std::string CDBBulkUnloadMSSQLServer::FirstMisfitAfter(const std::shared_ptr<ado::Connection>& conn,
                                                       const StoredValueChecks& checks,
                                                       std::optional<int64_t> after, long taken,
                                                       const CBCPFormatFile& format) const {
    ado::Recordset rs;
    rs.Open(checks.Dialect->FormatKeysetColumns(checks.Table, checks.Where, after, pageRows_,
                                                checks.Tests),
            conn, ado::FetchMode::Streaming, ProgressRows);
    // Numbering goes on from the rows already taken: after 2500 rows, the first one here is row
    // 2501.
    for (long row = taken + 1; !rs.Eof(); rs.MoveNext(), ++row) {
        for (std::size_t t = 0; t < checks.Tested.size(); ++t) {
            const vb::Variant value = rs.Fields().Item(1 + static_cast<long>(t)).Value();
            if (value.IsNull()) continue;
            const MStoredValues::Column& column = checks.Tested[t];
            return ValueHolder(format, row, column.Index, column.Name) +
                   MStoredValues::MisfitText(column, value) + ".";
        }
    }
    return {};
}

// Hands the row to the reader if there is one, else to the file. Rows grows only on success, so it
// is the number of rows taken, and the next row's number is Rows + 1.
bool CDBBulkUnloadMSSQLServer::RowTarget::Put(const std::vector<CBCPDataFile::FieldText>& row,
                                              std::string& error) {
    if (Reader != nullptr) {
        if (!(*Reader)(row, error)) return false;
    } else if (!File->WriteRow(row)) {
        error = File->LastErrorMessage();
        return false;
    }
    ++Rows;
    return true;
}

bool CDBBulkUnloadMSSQLServer::CopyQueryRows(const std::shared_ptr<ado::Connection>& conn,
                                             const std::string& query, const CBCPFormatFile& format,
                                             RowTarget& target, std::string& error, long keyColumns,
                                             std::optional<int64_t>* lastKey,
                                             const StoredValueChecks* checks) {
    try {
        return CopyFetchedRows(conn, query, format, target, error, keyColumns, lastKey, checks);
    } catch (const std::exception&) {
        // A value the driver cannot read (a date before the year 100) fails
        // the fetch of its block of rows: the exact tests, which do not read
        // the table's columns, find the row after the last one taken.
        // A search that fails itself leaves the fetch's own failure.
        if (checks == nullptr || !checks->Flagged || keyColumns == 0 || lastKey == nullptr) throw;
        // Kept before the search starts, because inside the inner handler a plain rethrow would
        // pass on the search's exception instead of this one.
        const std::exception_ptr fetch = std::current_exception();
        try {
            error = FirstMisfitAfter(conn, *checks, *lastKey, target.Rows, format);
        } catch (const std::exception&) {
            std::rethrow_exception(fetch);
        }
        // The inner handler is over at this point, so the plain rethrow passes on the fetch's
        // exception again.
        if (error.empty()) throw;
        return false;
    }
}

bool CDBBulkUnloadMSSQLServer::CopyFetchedRows(const std::shared_ptr<ado::Connection>& conn,
                                               const std::string& query,
                                               const CBCPFormatFile& format, RowTarget& target,
                                               std::string& error, long keyColumns,
                                               std::optional<int64_t>* lastKey,
                                               const StoredValueChecks* checks) {
    ado::Recordset rs;
    rs.Open(query, conn, ado::FetchMode::Streaming, ProgressRows);
    // The result is laid out as key columns, table columns, then the check columns. With 1 key, 4
    // table columns, 2 exact texts and the flag, the count is 8, `columns` is 8 - 1 - 3 = 4, the
    // exact texts stand at 5 and 6 and the flag at 7.
    const long more = checks != nullptr ? static_cast<long>(checks->Columns.size()) : 0;
    const long columns = rs.Fields().Count() - keyColumns - more;
    // Checked before any row is read, so that the value lookups by ServerOrder below stay inside
    // the table's columns and never reach a check column.
    for (const TBCPFormatField& f : format.Fields) {
        if (f.ServerOrder > columns) {
            error = "Field " + std::to_string(f.HostOrder) + " (" + f.Name + ") names column " +
                    std::to_string(f.ServerOrder) + "; the query gives " + std::to_string(columns) +
                    ".";
            return false;
        }
    }
    // One buffer serves all rows; the field loop below sets every element again, so nothing is
    // left over from the row before.
    std::vector<CBCPDataFile::FieldText> row(format.Fields.size());
    bool sizeRead = false;
    double lastReading = 0;
    vb::Currency size;
    for (; !rs.Eof(); rs.MoveNext()) {
        const long number = target.Rows + 1;
        // A flagged row is read again with the exact tests; one that cannot
        // be is not taken unchecked.
        if (checks != nullptr && checks->Flagged &&
            !rs.Fields().Item(keyColumns + columns + more - 1).Value().IsNull()) {
            const std::string unchecked =
                "Row " + std::to_string(number) + " may hold a value that is not read as stored; ";
            // Without a key column, as for a table read with a single SELECT, a flagged row cannot
            // be looked up and the copy ends here.
            const std::optional<int64_t> key =
                keyColumns > 0 ? KeyOf(rs.Fields().Item(0L).Value()) : std::nullopt;
            if (!key) {
                error = unchecked +
                        "it has no key by which it can be read again to be tested, so it was "
                        "not taken.";
                return false;
            }
            const MStoredValues::Column* tested = nullptr;
            std::string misfit;
            if (!MisfitInRow(conn, *checks, *key, tested, misfit)) {
                error = unchecked +
                        "it was not found again when it was read to be tested, so it was not "
                        "taken.";
                return false;
            }
            // When no test confirms the flag, the row is copied like any other.
            if (tested != nullptr) {
                error = ValueHolder(format, number, tested->Index, tested->Name) + misfit + ".";
                return false;
            }
        }
        for (std::size_t i = 0; i < format.Fields.size(); ++i) {
            const long order = format.Fields[i].ServerOrder;
            // ServerOrder 0 marks a field that no column fills; it is given as null.
            if (order == 0) {
                row[i] = std::nullopt;
                continue;
            }
            const vb::Variant value = rs.Fields().Item(keyColumns + order - 1).Value();
            const long at =
                more > 0 && static_cast<std::size_t>(order) <= checks->ExactTextOf.size()
                    ? checks->ExactTextOf[static_cast<std::size_t>(order - 1)]
                    : -1;
            if (at >= 0) {
                const vb::Variant stored = rs.Fields().Item(keyColumns + columns + at).Value();
                // A null exact text, as a NULL value would give, falls through to the plain
                // conversion of the value itself.
                if (!stored.IsNull()) {
                    row[i] = ExactRealText(value, stored);
                    continue;
                }
            }
            row[i] = CBCPDataFile::ToText(value);
        }
        // A text longer than its column's size, which a restore refuses,
        // counted as the restore counts it.
        for (std::size_t i = 0; checks != nullptr && i < format.Fields.size(); ++i) {
            // For ServerOrder 0 the subtraction gives -1, which becomes a huge unsigned number, so
            // the bounds test below skips the field.
            const auto index = static_cast<std::size_t>(format.Fields[i].ServerOrder - 1);
            const std::vector<long>& limits = checks->TextLimits;
            if (!row[i] || index >= limits.size() || limits[index] < 0 ||
                row[i]->size() <= static_cast<std::size_t>(limits[index]))
                continue;
            // The size in bytes was compared first because a UTF-8 text never has more characters
            // than bytes; only longer ones need counting. With a limit of 10, a text of 12 bytes
            // and 8 characters passes.
            const std::size_t length = CDBBulkLoadRows::CharacterCount(*row[i]);
            if (length <= static_cast<std::size_t>(limits[index])) continue;
            error = ValueHolder(format, number, static_cast<long>(index), checks->Names[index]) +
                    "a text of " + std::to_string(length) + " characters; the column holds " +
                    std::to_string(limits[index]) + ", so a restore of it would be refused.";
            return false;
        }
        // The key is noted for each row, not just at the end of a page, so that the next page, or
        // the search after a failed fetch, starts behind the last row handled.
        if (lastKey != nullptr) {
            const std::optional<int64_t> key = KeyOf(rs.Fields().Item(0L).Value());
            if (!key) {
                error = "Row " + std::to_string(number) + ": its key is no whole number.";
                return false;
            }
            *lastKey = key;
        }
        if (!target.Put(row, error)) return false;
        // Rows counts over all pages, so a report comes at each multiple of 1000 even when pages
        // are shorter.
        if (target.Rows % ProgressRows != 0) continue;
        MAppYield::YieldIfInputPending(false);
        const double now = host::ClockService().Milliseconds();
        // The first report always reads the size, so no report shows one that was never read.
        if (!sizeRead || now - lastReading > SizeReadingMs) {
            // Currency holds a scaled whole number, so the byte count is multiplied by Scale to
            // stand for that many units.
            size = vb::Currency{static_cast<int64_t>(target.Bytes()) * vb::Currency::Scale};
            lastReading = now;
            sizeRead = true;
        }
        // Set anew for each report: with no handler, or one that leaves it alone, the copy goes
        // on.
        bool cancel = false;
        if (UnloadProgress) UnloadProgress(size, cancel);
        if (cancel) {
            error = "User cancelled during database unload.";
            return false;
        }
    }
    rs.Close();
    return true;
}

// Opens its own connection and closes it again. File names are resolved within folder_, and the
// query and the format file are checked before connecting, so a mistake there costs no connection.
bool CDBBulkUnloadMSSQLServer::UnloadFromQuery(
    const std::string& DataSourceName, const std::string& DataSourceUserID,
    const std::string& DataSourcePassword, const std::string& SQLQuery,
    const std::string& FormatFilename, const std::string& OutputFileName, long& NumberOfRecords) {
    NumberOfRecords = 0;
    lastError_.clear();
    std::filesystem::path formatPath, outputPath;
    if (!MBulkCopy::FileInFolder(folder_, FormatFilename, formatPath, lastError_) ||
        !MBulkCopy::FileInFolder(folder_, OutputFileName, outputPath, lastError_))
        return false;
    if (!IsOneSelect(SQLQuery)) {
        lastError_ = "UnloadFromQuery: the query must be one SELECT statement.";
        return false;
    }
    CBCPFormatFile format;
    if (!format.Read(formatPath)) {
        lastError_ = format.LastErrorMessage();
        return false;
    }
    auto conn = std::make_shared<ado::Connection>();
    // If connecting fails, CopyToFile is not called and the output path is left untouched.
    bool opened = false;
    try {
        MBulkCopy::OpenDataSource(*conn, DataSourceName, DataSourceUserID, DataSourcePassword);
        opened = true;
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn.get());
    }
    const bool ok = opened && CopyToFile(
                                  conn,
                                  [&](CBCPDataFile& data, std::string& error) {
                                      RowTarget target{&data};
                                      return CopyQueryRows(conn, SQLQuery, format, target, error);
                                  },
                                  format, outputPath, NumberOfRecords);
    try {
        conn->Close();
    } catch (const std::exception&) {
        // The rows were only read.
    }
    return ok;
}

// Opens the output, lets `copy` fill it and settles the result. With a stream given, `outputPath`
// is only passed on as its name, and no file is opened or removed here.
bool CDBBulkUnloadMSSQLServer::CopyToFile(
    const std::shared_ptr<ado::Connection>& conn,
    const std::function<bool(CBCPDataFile&, std::string&)>& copy, const CBCPFormatFile& format,
    const std::filesystem::path& outputPath, long& NumberOfRecords, std::ostream* stream) {
    CBCPDataFile data;
    bool ok = false;
    try {
        const bool opened = stream != nullptr
                                ? data.OpenForWrite(*stream, format, outputPath.string())
                                : data.OpenForWrite(outputPath, format);
        if (!opened) {
            lastError_ = data.LastErrorMessage();
        } else {
            ok = copy(data, lastError_);
        }
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn.get());
        ok = false;
    }
    const long written = data.RowCount();
    // Closing can fail too, and rows that were not stored make the whole call fail. An error from
    // the copy itself comes first and is not overwritten.
    const bool stored = data.Close();
    if (ok && !stored) {
        lastError_ = data.LastErrorMessage();
        ok = false;
    }
    if (!ok) {
        // A partly written file is removed, after the close above. The error code keeps a failed
        // removal from throwing and hiding the real reason.
        std::error_code ec;
        if (stream == nullptr) std::filesystem::remove(outputPath, ec);
        return false;
    }
    NumberOfRecords = written;
    return true;
}

// Refuses a path that is already taken, because CopyToFile removes the output file when a copy
// fails and would delete one that was there before.
bool CDBBulkUnloadMSSQLServer::CheckLentOutput(const std::shared_ptr<ado::Connection>& conn,
                                               const std::filesystem::path& outputPath) {
    if (!conn) {
        lastError_ = "UnloadFromQuery: no connection.";
        return false;
    }
    std::error_code ec;
    // symlink_status does not follow links, so a link to a missing target counts as existing. A
    // status that cannot be read is refused as well, since it is not not_found.
    if (std::filesystem::symlink_status(outputPath, ec).type() !=
        std::filesystem::file_type::not_found) {
        lastError_ =
            "UnloadFromQuery: the output file '" + outputPath.string() + "' already exists.";
        return false;
    }
    return true;
}

bool CDBBulkUnloadMSSQLServer::UnloadFromQuery(const std::shared_ptr<ado::Connection>& Conn,
                                               const std::string& SQLQuery,
                                               const CBCPFormatFile& Format,
                                               const std::filesystem::path& OutputPath,
                                               long& NumberOfRecords) {
    NumberOfRecords = 0;
    lastError_.clear();
    // A null connection skips this test so that CheckLentOutput reports it first.
    if (Conn && !IsOneSelect(SQLQuery)) {
        lastError_ = "UnloadFromQuery: the query must be one SELECT statement.";
        return false;
    }
    if (!CheckLentOutput(Conn, OutputPath)) return false;
    // The connection belongs to the caller and stays open, whatever the result.
    return CopyToFile(
        Conn,
        [&](CBCPDataFile& data, std::string& error) {
            RowTarget target{&data};
            return CopyQueryRows(Conn, SQLQuery, Format, target, error);
        },
        Format, OutputPath, NumberOfRecords);
}

bool CDBBulkUnloadMSSQLServer::UnloadFromTable(const std::shared_ptr<ado::Connection>& Conn,
                                               const IDBInfo& Dialect, const std::string& Table,
                                               const std::string& Where,
                                               const CBCPFormatFile& Format,
                                               const std::filesystem::path& OutputPath,
                                               long& NumberOfRecords) {
    NumberOfRecords = 0;
    lastError_.clear();
    if (!CheckLentOutput(Conn, OutputPath)) return false;
    return CopyTableRows(Conn, Dialect, Table, Where, Format, OutputPath, nullptr, NumberOfRecords);
}

bool CDBBulkUnloadMSSQLServer::UnloadFromTable(const std::shared_ptr<ado::Connection>& Conn,
                                               const IDBInfo& Dialect, const std::string& Table,
                                               const std::string& Where,
                                               const CBCPFormatFile& Format, std::ostream& Output,
                                               const std::string& OutputName,
                                               long& NumberOfRecords) {
    NumberOfRecords = 0;
    lastError_.clear();
    if (!Conn) {
        lastError_ = "UnloadFromQuery: no connection.";
        return false;
    }
    return CopyTableRows(Conn, Dialect, Table, Where, Format, OutputName, &Output, NumberOfRecords);
}

bool CDBBulkUnloadMSSQLServer::CopyTableRows(const std::shared_ptr<ado::Connection>& conn,
                                             const IDBInfo& dialect, const std::string& table,
                                             const std::string& where, const CBCPFormatFile& format,
                                             const std::filesystem::path& outputPath,
                                             std::ostream* stream, long& NumberOfRecords) {
    const auto copy = [&](CBCPDataFile& data, std::string& error) {
        RowTarget target{&data};
        return ReadTableRows(conn, dialect, table, where, format, target, error);
    };
    return CopyToFile(conn, copy, format, outputPath, NumberOfRecords, stream);
}

// Reads the table in key order, page by page, or with a single SELECT where the dialect gives no
// page statement. `table` and `where` go into the SQL as they are, so `where` must be a complete
// condition.
bool CDBBulkUnloadMSSQLServer::ReadTableRows(const std::shared_ptr<ado::Connection>& conn,
                                             const IDBInfo& dialect, const std::string& table,
                                             const std::string& where, const CBCPFormatFile& format,
                                             RowTarget& target, std::string& error) {
    // A trial call: an empty statement means that this table cannot be read by key.
    if (dialect.FormatKeysetPage(table, where, std::nullopt, pageRows_).empty()) {
        StoredValueChecks checks;
        StoredValueChecksOf(conn, dialect, table, where, checks);
        std::string select = "SELECT *";
        for (const std::string& column : checks.Columns) select += ", " + column;
        // The check columns follow "*", as CopyFetchedRows expects. With no key column and no last
        // key, CopyQueryRows cannot search for a misfit after a failed fetch and passes the
        // failure on.
        return CopyQueryRows(conn, select + " FROM " + table + " WHERE " + where, format, target,
                             error, 0, nullptr, &checks);
    }
    // Page after page in key order, each after the last key of the one
    // before; one transaction keeps them to the rows of one moment.
    std::optional<ado::Transaction> tx;
    if (pagesInOneTransaction_) tx.emplace(*conn);
    // Floating-point values come as exact texts too where the driver rounds
    // them, and each row with the flag of the values not read as stored.
    StoredValueChecks checks;
    StoredValueChecksOf(conn, dialect, table, where, checks);
    std::optional<int64_t> after;
    for (;;) {
        const long before = target.Rows;
        // Copied because CopyQueryRows moves `after` on while it reads the page.
        const std::optional<int64_t> from = after;
        if (!CopyQueryRows(conn,
                           dialect.FormatKeysetPage(table, where, after, pageRows_, checks.Columns),
                           format, target, error, 1, &after, &checks))
            return false;
        // A page that is not full is the last. With pages of 500, a table of 1000 rows takes three
        // reads: 500, 500 and 0.
        if (target.Rows - before < pageRows_) break;
        if (from && *after <= *from) {  // a page must move on, or the read never ends
            error = "The keys of the rows read did not increase.";
            return false;
        }
    }
    // Reached only after the last page; a failed read leaves the function without the commit.
    if (tx) tx->commit();
    return true;
}

// Gives the rows to `Reader` instead of a file, through the same checks and paging. On failure
// NumberOfRecords stays 0, although the reader may already have received rows.
bool CDBBulkUnloadMSSQLServer::ReadFromTable(const std::shared_ptr<ado::Connection>& Conn,
                                             const IDBInfo& Dialect, const std::string& Table,
                                             const std::string& Where, const CBCPFormatFile& Format,
                                             const RowReader& Reader, long& NumberOfRecords) {
    NumberOfRecords = 0;
    lastError_.clear();
    if (!Conn) {
        lastError_ = "UnloadFromQuery: no connection.";
        return false;
    }
    RowTarget target;
    target.Reader = &Reader;
    try {
        if (!ReadTableRows(Conn, Dialect, Table, Where, Format, target, lastError_)) return false;
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, Conn.get());
        return false;
    }
    NumberOfRecords = target.Rows;
    return true;
}

}  // namespace tavo
