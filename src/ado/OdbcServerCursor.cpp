/*
 * Streams a query's rows through a cursor declared on the server, so that the client asks for one
 * batch at a time instead of the whole result. Construction declares the cursor and fetches a
 * first batch, which supplies the fields; Fetch then drains the current batch and requests the
 * next until one comes back short. Every statement, the closing one included, passes through Run,
 * which applies the timeout and the answer watch and reports failures to the connection.
 */
#include "OdbcServerCursor.h"

#include <atomic>
#include <cctype>

#include "AnswerWatch.h"
#include "ComError.h"
#include "Errors.h"
#include "LostFailures.h"
#include "OdbcCursor.h"

namespace tavo::ado {

namespace {
// The atomic counter keeps names distinct across the process, so cursors open side by side on one
// connection do not collide, whichever threads create them.
std::string NextCursorName() {
    static std::atomic<unsigned long> counter{0};
    return "tavo_stream_" + std::to_string(++counter);
}

/// `sql` without the blanks and ";" that end it.
std::string WithoutTerminator(const std::string& sql) {
    // The query is embedded in a DECLARE statement, where a trailing ";" would be out of place:
    // "SELECT 1 ; " becomes "SELECT 1".
    std::size_t end = sql.size();
    while (end > 0 && (std::isspace(static_cast<unsigned char>(sql[end - 1])) || sql[end - 1] == ';'))
        --end;
    return sql.substr(0, end);
}

// `word` must be in upper case, since only the text is folded. The character after it must not
// continue an identifier: "select(" matches SELECT, "selected" and "select_1" do not.
bool StartsWithWord(const std::string& sql, std::size_t at, const char* word) {
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (at + i >= sql.size()) return false;
        if (std::toupper(static_cast<unsigned char>(sql[at + i])) != word[i]) return false;
    }
    if (at + i == sql.size()) return true;
    const unsigned char next = static_cast<unsigned char>(sql[at + i]);
    return !std::isalnum(next) && next != '_';
}
}  // namespace

bool OdbcServerCursor::IsQuery(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const unsigned char ch = static_cast<unsigned char>(sql[i]);
        if (std::isspace(ch) || ch == '(') {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            i = sql.find('\n', i);
            if (i == std::string::npos) return false;
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i + 2);
            if (i == std::string::npos) return false;
            i += 2;
        } else {
            break;
        }
    }
    for (const char* word : {"SELECT", "WITH", "VALUES", "TABLE"}) {
        if (StartsWithWord(sql, i, word)) return true;
    }
    return false;
}

OdbcServerCursor::OdbcServerCursor(std::shared_ptr<odbc::ConnectionHandle> connection,
                                   std::string driver, const std::string& query, bool inTransaction,
                                   std::size_t batchRows, long timeoutSeconds, Errors& errors,
                                   std::shared_ptr<AnswerWatch> watch, AnswerWait answerWait)
    : connection_(std::move(connection)),
      driver_(std::move(driver)),
      name_(NextCursorName()),
      batchRows_(batchRows == 0 ? 1 : batchRows),
      timeoutSeconds_(timeoutSeconds),
      watch_(std::move(watch)),
      answerWait_(answerWait) {
    // Outside a transaction the cursor needs WITH HOLD, or it would vanish as soon as the DECLARE
    // statement's own transaction ended.
    Run("DECLARE " + name_ + " NO SCROLL CURSOR " + (inTransaction ? "" : "WITH HOLD ") + "FOR " +
            WithoutTerminator(query),
        errors);
    open_ = true;
    try {
        // The destructor does not run for a constructor that throws, so the cursor just declared
        // is closed here by hand.
        NextBatch(errors);
    } catch (const ComError&) {
        CloseOnServer();
        throw;
    }
    fields_ = batch_->Fields();
}

// The batch goes first, which frees its statement before CLOSE is sent on the same connection.
OdbcServerCursor::~OdbcServerCursor() {
    batch_.reset();
    CloseOnServer();
}

const std::vector<FieldInfo>& OdbcServerCursor::Fields() const {
    return fields_;
}

odbc::StatementHandle OdbcServerCursor::Run(const std::string& sql, Errors& errors) {
    odbc::StatementHandle stmt(connection_->get(), driver_, errors);
    if (timeoutSeconds_ > 0) {
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(timeoutSeconds_), 0);
    }
    // The watch covers just the execution: it starts right before and is stopped right after,
    // before the return code is judged.
    if (watch_) watch_->Start(answerWait_);
    SQLRETURN rc = SQLExecDirect(
        stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    // This wait or one before it the watch ended: the first record says why.
    const bool unanswered = watch_ && (watch_->Stop() || watch_->Closed());
    if (unanswered && rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA)
        watch_->AddRecord(driver_, errors);
    try {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get(), "SQLExecDirect", driver_, errors);
    } catch (const ComError&) {
        // An unanswered statement's session counts as lost (its watch closed
        // the connection); the text of the failure is known as one of a lost
        // connection. Either way the session hears of the failure.
        if (unanswered) {
            AnswerWatch::DropUntrueRecords(errors);
            NoteFailureOfLostConnection(connection_, errors);
        }
        connection_->NoteFailure(errors);
        throw;
    }
    return stmt;
}

void OdbcServerCursor::NextBatch(Errors& errors) {
    // The statement of the batch before is freed first: the driver keeps its rows.
    batch_.reset();
    batchRead_ = 0;
    odbc::StatementHandle stmt =
        Run("FETCH FORWARD " + std::to_string(batchRows_) + " FROM " + name_, errors);
    batch_ = std::make_unique<OdbcCursor>(connection_, std::move(stmt), driver_, errors);
}

// With batches of 100 and `maxRows` 150, this takes 100 rows, fetches the next batch and takes 50
// more. A true result promises no further rows, only that the end has not been seen.
bool OdbcServerCursor::Fetch(std::size_t maxRows, RowStore& rows, Errors& errors) {
    std::size_t appended = 0;
    while (!done_ && appended < maxRows) {
        if (!batch_) NextBatch(errors);  // the fetch of the batch failed before
        const std::size_t before = rows.Count();
        const bool more = batch_->Fetch(maxRows - appended, rows, errors);
        const std::size_t read = rows.Count() - before;
        appended += read;
        batchRead_ += read;
        if (more) continue;
        // A short batch proves the end: 250 rows in batches of 100 stop at the third, which holds
        // 50. Exactly 200 rows need a third, empty batch to show it.
        if (batchRead_ < batchRows_) {
            done_ = true;
            CloseOnServer();
            break;
        }
        NextBatch(errors);
    }
    return !done_;
}

void OdbcServerCursor::CloseOnServer() {
    if (!open_) return;
    // Cleared before the attempt, so CLOSE is sent at most once even if it fails and the
    // destructor calls again.
    open_ = false;
    // Fails harmlessly when the transaction that held the cursor has ended.
    Errors ignored;
    try {
        Run("CLOSE " + name_, ignored);
    } catch (const ComError&) {
    }
}

}  // namespace tavo::ado
