/*
 * Runs a command's text and parameters on a connection, as a plain statement, as a stored
 * procedure in ODBC's call syntax, or as a prepared statement executed over many rows. Execute
 * chooses between the first two by command type, while the array methods share one cached prepared
 * statement. The setters here drop that statement, and Prepared makes it again when it is missing
 * or the session has changed. Parameters are appended by hand or discovered through the catalog.
 */
#include "Command.h"

#include <algorithm>
#include <cctype>

#include "Catalog.h"
#include "ComError.h"
#include "Connection.h"
#include "Recordset.h"
#include "Transaction.h"

namespace tavo::ado {

namespace {
constexpr const char* kSource = "ADODB.Command";
}

Command::~Command() = default;

void Command::ActiveConnection(std::shared_ptr<Connection> connection) {
    connection_ = std::move(connection);
    prepared_.reset();
}

void Command::CommandText(std::string sql) {
    sql_ = std::move(sql);
    prepared_.reset();
}

Parameter& Command::AppendParameter(const std::string& name, DataTypeEnum type, long size,
                                    vb::Variant value) {
    // The parameters are passed to Prepare, so a statement prepared with the shorter list no
    // longer fits.
    prepared_.reset();
    params_.emplace_back(name, type, adParamInput, size, std::move(value));
    return params_.back();
}

void Command::CommandType(long type) {
    commandType_ = type;
    prepared_.reset();
}

// Splits a possibly quoted name into its schema, name and number. "[dbo].[My]]Proc];2" gives
// Schema "dbo", Name "My]Proc" and Number 2: a doubled closing quote stands for one character, and
// dots or semicolons inside quotes belong to the name. Of a three-part name only the last two
// parts are kept.
Command::ProcedureName Command::SplitProcedureName(const std::string& text) {
    ProcedureName out;
    std::vector<std::string> parts(1);
    char close = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (close) {
            if (c == close && i + 1 < text.size() && text[i + 1] == close) {
                parts.back() += c;
                ++i;
            } else if (c == close) {
                close = 0;
            } else {
                parts.back() += c;
            }
        } else if (c == '[') {
            close = ']';
        } else if (c == '"') {
            close = '"';
        } else if (c == '.') {
            parts.emplace_back();
        } else if (c == ';') {
            break;
        } else {
            parts.back() += c;
        }
    }
    if (i < text.size()) {
        const std::string digits = text.substr(i + 1);
        // At most eight digits are accepted, so stol cannot overflow even a 32-bit long. Anything
        // else after the semicolon leaves Number at its default.
        if (!digits.empty() && digits.size() < 9 &&
            std::all_of(digits.begin(), digits.end(),
                        [](unsigned char d) { return std::isdigit(d) != 0; }))
            out.Number = std::stol(digits);
    }
    out.Name = parts.back();
    if (parts.size() > 1) out.Schema = parts[parts.size() - 2];
    return out;
}

// Builds the call text with one marker per parameter. "p;1" with a return value and two more
// parameters gives "{? = call p(?, ?)}"; "p;2" without parameters gives "{call p;2}".
std::string Command::ProcedureCall() const {
    std::string name = sql_;
    // The text up to a ";n" suffix outside quotes; the suffix stays only for n != 1.
    char close = 0;
    for (std::size_t i = 0; i < sql_.size(); ++i) {
        const char c = sql_[i];
        if (close) {
            if (c == close) close = 0;
        } else if (c == '[') {
            close = ']';
        } else if (c == '"') {
            close = '"';
        } else if (c == ';') {
            name = sql_.substr(0, i);
            const long number = SplitProcedureName(sql_).Number;
            if (number != 1) name += ";" + std::to_string(number);
            break;
        }
    }
    std::size_t markers = params_.size();
    std::string call = "{";
    if (!params_.empty() && params_.front().Direction() == adParamReturnValue) {
        call += "? = ";
        --markers;
    }
    // Starts at 1 because a return value in front already has its marker before "call"; one
    // further back would be counted among the arguments in the parentheses.
    for (std::size_t p = 1; p < params_.size(); ++p) {
        if (params_[p].Direction() == adParamReturnValue)
            throw ComError(adErrInvalidArgument,
                           "The return value must be the first parameter of a procedure call.",
                           kSource);
    }
    call += "call " + name;
    if (markers > 0) {
        call += "(";
        for (std::size_t m = 0; m < markers; ++m) call += m == 0 ? "?" : ", ?";
        call += ")";
    }
    return call + "}";
}

void ParameterCollection::Refresh() {
    const auto& connection = owner_.ActiveConnection();
    if (!connection)
        throw ComError(adErrObjectClosed, "The command has no active connection.", kSource);
    if (owner_.CommandType() != adCmdStoredProc)
        throw ComError(adErrInvalidArgument,
                       "Parameters can be discovered for stored procedures only.", kSource);
    const Command::ProcedureName wanted = Command::SplitProcedureName(owner_.CommandText());
    Catalog catalog(connection);
    // The "%" is there for names the server lists with a number: "p%" finds "p;1" but also "px".
    // The exact comparison of name and number below drops the latter.
    for (CatalogProcedure& procedure : catalog.Procedures(wanted.Name + "%")) {
        const Command::ProcedureName found = Command::SplitProcedureName(procedure.Name);
        if (found.Name != wanted.Name || found.Number != wanted.Number) continue;
        // Without a schema in the command text, the first match in the catalog's order is taken.
        if (!wanted.Schema.empty() && procedure.Schema != wanted.Schema) continue;
        assign(procedure.Parameters.begin(), procedure.Parameters.end());
        return;
    }
    throw ComError(adErrItemNotFound,
                   "The stored procedure '" + owner_.CommandText() + "' was not found.", kSource);
}

std::shared_ptr<Recordset> Command::Execute(long* recordsAffected, long options) {
    if (!connection_)
        throw ComError(adErrObjectClosed, "The command has no active connection.", kSource);
    if (commandType_ == adCmdStoredProc) {
        // Set before the call, so a caller sees "no count" (-1) even when the procedure fails.
        if (recordsAffected) *recordsAffected = -1;
        return connection_->ExecuteProcedure(ProcedureCall(), params_);
    }
    return connection_->ExecuteWithParameters(sql_, params_, recordsAffected, options);
}

long Command::ExecuteArray(const std::vector<Row>& rows) {
    if (!connection_)
        throw ComError(adErrObjectClosed, "The command has no active connection.", kSource);
    // All rows are checked before any is sent, so a row of the wrong width leaves nothing
    // executed.
    for (const Row& row : rows) {
        if (row.size() != params_.size()) {
            throw ComError(adErrInvalidArgument,
                           "A row has " + std::to_string(row.size()) + " values for " +
                               std::to_string(params_.size()) + " parameters.",
                           kSource);
        }
    }
    connection_->Errors().Clear();
    // Prepared even when there are no rows, so an error in preparing the statement does not stay
    // hidden behind an empty list.
    IProviderStatement& prepared = Prepared();
    if (rows.empty()) return 0;
    // Inside a caller's transaction the commit is left to the caller. Otherwise one transaction
    // spans all the batches, and an exception skips its commit.
    if (connection_->InTransaction()) {
        return prepared.ExecuteArray(rows, arraySize_, connection_->CommandTimeout(),
                                     connection_->Errors());
    }
    Transaction tx(*connection_);
    long executed = prepared.ExecuteArray(rows, arraySize_, connection_->CommandTimeout(),
                                          connection_->Errors());
    tx.commit();
    return executed;
}

IProviderStatement& Command::Prepared() {
    const auto identity = connection_->SessionIdentity();
    // The weak reference yields null once the old session's identity is gone, which differs from
    // that of a live session, so a statement is not reused after a reconnect.
    if (!prepared_ || preparedOn_.lock() != identity) {
        // Released first, so that a failing Prepare leaves no outdated statement in the cache.
        prepared_.reset();
        prepared_ = connection_->Session().Prepare(sql_, params_, connection_->Errors());
        preparedOn_ = identity;
    }
    return *prepared_;
}

long Command::ExecuteRecords(const ParameterRecords& records, std::size_t begin, std::size_t end,
                             std::size_t rowsPerExecution) {
    if (!connection_)
        throw ComError(adErrObjectClosed, "The command has no active connection.", kSource);
    // With 3 fields and 2 rows per execution the command needs 6 parameters; records 0 to 10 then
    // make 5 executions, while 0 to 9 is refused because a row would be left over. The test for 0
    // must come first, as it guards the remainder against division by zero.
    if (rowsPerExecution == 0 || records.Fields().size() * rowsPerExecution != params_.size() ||
        (end - begin) % rowsPerExecution != 0 || end > records.Rows() || begin > end) {
        throw ComError(adErrInvalidArgument,
                       "The records do not match the command's " + std::to_string(params_.size()) +
                           " parameters.",
                       kSource);
    }
    connection_->Errors().Clear();
    IProviderStatement& prepared = Prepared();
    if (begin == end) return 0;
    const long timeout = connection_->CommandTimeout();
    if (connection_->InTransaction())
        return prepared.ExecuteRecords(records, begin, end, rowsPerExecution, timeout,
                                       connection_->Errors());
    Transaction tx(*connection_);
    long executed = prepared.ExecuteRecords(records, begin, end, rowsPerExecution, timeout,
                                            connection_->Errors());
    tx.commit();
    return executed;
}

}  // namespace tavo::ado
