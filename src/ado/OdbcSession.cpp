/*
 * Carries statements, catalog calls and transactions over one ODBC connection handle and judges
 * what the driver answers. A plain statement passes from Execute through the shared lock wait to
 * ExecuteOnce, which marks it as running, executes it and hands the return code to CheckRun; a
 * result leaves as a cursor that owns the statement handle. Failures go through NoteLost, which
 * decides whether the connection is gone and keeps that verdict in lost_. Running must be called
 * around the execution and before CheckRun, because the flags for a cancel and for a missing
 * answer pass between them. SQLite and PostgreSQL take branches of their own for lock waits, and
 * SQLite also for transactions.
 */
#include "OdbcSession.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <sys/stat.h>

#include "AnswerWatch.h"
#include "ComError.h"
#include "Errors.h"
#include "LostFailures.h"
#include "OdbcCursor.h"
#include "OdbcDiagnostics.h"
#include "OdbcParameterArrays.h"
#include "OdbcServerCursor.h"
#include "OdbcStatement.h"
#include "Properties.h"
#include "SharedLockWait.h"

namespace tavo::ado {

// The product flags rest on the name read here, so an empty answer from Info leaves them all false
// and the session on its general paths. The flags must be set before RememberSqliteFile is
// considered.
OdbcSession::OdbcSession(SQLHDBC dbc)
    : connection_(std::make_shared<odbc::ConnectionHandle>(dbc)), dbc_(dbc) {
    driver_ = Info(SQL_DRIVER_NAME);
    dbms_ = Info(SQL_DBMS_NAME);
    datesAsText_ = dbms_ == "SQLite";
    sqlite_ = dbms_ == "SQLite";
    postgres_ = dbms_ == "PostgreSQL";
    if (sqlite_) RememberSqliteFile();
    // A cursor's fetch that fails on a connection the database ended marks
    // the session lost, as a statement's failure does.
    connection_->OnFailure([this](const Errors& errors) { NoteLost(errors); });
}

OdbcSession::~OdbcSession() {
    // The cursors made on the handle may outlive the session.
    connection_->OnFailure(nullptr);
}

void OdbcSession::WatchAnswers(std::shared_ptr<AnswerWatch> watch) {
    watch_ = std::move(watch);
}

// A failed call gives an empty string. SQL_SUCCESS_WITH_INFO is accepted too: a value too long for
// the buffer comes back cut off but still terminated.
std::string OdbcSession::Info(SQLUSMALLINT infoType) const {
    char buffer[1024] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(dbc_, infoType, buffer, sizeof buffer, &length);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return {};
    return std::string(buffer);
}

// Leaves sqliteFile_ empty for a database without a name or in memory, or when the file cannot be
// read by stat; Lost then skips its file check. The path is made absolute now, so a later change
// of the working directory does not point the check at another file.
void OdbcSession::RememberSqliteFile() {
    const std::string name = Info(SQL_DATABASE_NAME);
    if (name.empty() || name == ":memory:") return;
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(name, ec);
    struct stat st {};
    if (ec || ::stat(file.c_str(), &st) != 0) return;
    sqliteFile_ = file.string();
    sqliteDevice_ = st.st_dev;
    sqliteInode_ = st.st_ino;
}

bool OdbcSession::EndedConnection(const Error& error) const {
    // With position 0, rfind can match only at the very start, which makes this and the loop below
    // prefix tests.
    if (error.SQLState().rfind("08", 0) == 0) return true;
    // The words of libpq and psqlODBC, which begin the record they write; a
    // server's message begins with its severity instead.
    const std::string& text = error.Description();
    for (const char* words :
         {"server closed the connection unexpectedly", "could not send data to server",
          "could not receive data from server", "no connection to the server",
          "The connection has been lost", "The connection is down"})
        if (text.rfind(words, 0) == 0) return true;
    return false;
}

bool OdbcSession::DriverReportsDead() const {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr) == SQL_SUCCESS &&
           dead == SQL_CD_TRUE;
}

// The verdict is sticky: this method raises lost_ and does not clear it. The file is looked at
// only while the session still counts as alive, and a file put back under the same path is noticed
// because its device or inode differs.
bool OdbcSession::Lost() const {
    if (watch_ && watch_->Closed()) lost_ = true;
    if (lost_ || sqliteFile_.empty()) return lost_;
    struct stat st {};
    if (::stat(sqliteFile_.c_str(), &st) != 0 || st.st_dev != sqliteDevice_ ||
        st.st_ino != sqliteInode_)
        lost_ = true;
    return lost_;
}

// Judges the records first, then the driver's own flag, and only then asks the server by a probe.
// Records with number 0 are passed over. CheckRun and CheckConnectionCall come here with the
// failed call's records already in `errors`.
void OdbcSession::NoteLost(const Errors& errors) {
    if (std::any_of(errors.begin(), errors.end(),
                    [this](const Error& record) {
                        return record.Number() != 0 && EndedConnection(record);
                    }) ||
        DriverReportsDead())
        lost_ = true;
    if (!Lost() && !probing_ && SaysServerEnds(errors)) {
        // The server's record of the end can come before the driver knows
        // it: a probe finds out now, before a call that succeeds without the
        // server (the driver's own modes) could pass for the session going on.
        const bool cancelled = cancelled_;
        // The probe runs a statement of its own, whose failure comes back to NoteLost through
        // CheckRun; the flag stops that inner call from probing again. The probe's records go to a
        // list of their own, so the caller sees only those of the failure it met.
        probing_ = true;
        Errors probed;
        Probe(lastTimeoutSeconds_, probed);
        probing_ = false;
        // Running cleared cancelled_ when the probe started. CheckRun reads the flag after
        // NoteLost returns, so without this a cancelled statement would be told as an ordinary
        // failure.
        cancelled_ = cancelled;
    }
    if (Lost()) NoteFailureOfLostConnection(connection_, errors);
}

// The length is tested before the fifth character is read. "57P03" passes, while "57P00" and
// "57014" do not.
bool OdbcSession::SaysServerEnds(const Errors& errors) {
    return std::any_of(errors.begin(), errors.end(), [](const Error& record) {
        const std::string& state = record.SQLState();
        return record.Number() != 0 && state.size() == 5 && state.rfind("57P0", 0) == 0 &&
               state[4] >= '1' && state[4] <= '5';
    });
}

// Reports by `errors` and Lost, not by throwing a ComError: on a session already lost it adds a
// record without asking the server, and a failing query is caught here after CheckRun has noted
// it.
void OdbcSession::Probe(long timeoutSeconds, Errors& errors) {
    if (Lost()) {
        const std::string text =
            sqliteFile_.empty()
                ? std::string("The database has ended this connection.")
                : "The database file '" + sqliteFile_ +
                      "' is no longer the file this connection opened: it was removed, or "
                      "another file took its place.";
        errors.Add(Error(E_FAIL, text, driver_ + " (08003)", "08003", -1));
        NoteLost(errors);
        return;
    }
    if (sqlite_) return;
    const char* query = "SELECT 1";
    if (dbms_.rfind("Oracle", 0) == 0) query = "SELECT 1 FROM DUAL";
    if (dbms_.rfind("DB2", 0) == 0) query = "VALUES 1";
    try {
        long affected = -1;
        Execute(query, {}, timeoutSeconds, affected, errors);
    } catch (const ComError&) {
        // Whether the failure ended the connection, Lost tells.
    }
}

// The order matters: the watch's record goes in before Check adds the driver's, and the untrue
// records are dropped before NoteLost passes the list on.
void OdbcSession::CheckConnectionCall(SQLRETURN rc, const char* what, Errors& errors) {
    const bool unanswered = AddUnansweredRecord(rc, errors);
    try {
        odbc::Check(rc, SQL_HANDLE_DBC, dbc_, what, driver_, errors);
    } catch (const ComError&) {
        if (unanswered) AnswerWatch::DropUntrueRecords(errors);
        NoteLost(errors);
        throw;
    }
}

// The result tells whether the watch closed the connection, even when this call succeeded; the
// record is added only for a failing code, and SQL_NO_DATA does not count as one.
bool OdbcSession::AddUnansweredRecord(SQLRETURN rc, Errors& errors) const {
    if (!watch_ || !watch_->Closed()) return false;
    // The first record says why; the driver's, about the socket, follow.
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA)
        watch_->AddRecord(driver_, errors);
    return true;
}

// Called in pairs: with the handle just before execution and with SQL_NULL_HSTMT right after it.
// The second call must come before the statement handle is freed, or Cancel could use a dead
// handle.
void OdbcSession::Running(SQLHSTMT stmt, long timeoutSeconds) {
    {
        std::lock_guard lock(runningMutex_);
        // Cleared only at the start of a statement, so that CheckRun can still see after the end
        // that a cancel came. Clearing it under the lock keeps it in step with running_.
        if (stmt != SQL_NULL_HSTMT) cancelled_ = false;
        running_ = stmt;
    }
    if (stmt != SQL_NULL_HSTMT) lastTimeoutSeconds_ = timeoutSeconds;
    if (!watch_) return;
    if (stmt != SQL_NULL_HSTMT) {
        unanswered_ = false;
        watch_->Start(AnswerWaitOf(timeoutSeconds));
    } else {
        // Kept for CheckRun, which takes the value and resets it.
        unanswered_ = watch_->Stop();
    }
}

// A statement's own time-out goes first: 30 gives {30, 0}. Without one, the bound set by
// BoundAnswersUnderLockWaits holds, if there is any.
AnswerWait OdbcSession::AnswerWaitOf(long timeoutSeconds) const {
    if (timeoutSeconds > 0) return {timeoutSeconds, 0};
    return untimed_;
}

// A negative lock wait counts as 0 here: (10, 30) gives {30, 10} and (-1, 30) gives {30, 0}. A
// time-out of 0 or less takes the bound away again.
void OdbcSession::BoundAnswersUnderLockWaits(long lockWaitSeconds, long timeoutSeconds) {
    untimed_ = timeoutSeconds > 0 ? AnswerWait{timeoutSeconds, std::max(0L, lockWaitSeconds)}
                                  : AnswerWait{};
}

// May come from another thread while the statement runs. The lock is held across SQLCancel, so the
// running thread cannot get past Running(SQL_NULL_HSTMT) and free the handle in the meantime.
void OdbcSession::Cancel() {
    std::lock_guard lock(runningMutex_);
    if (running_ == SQL_NULL_HSTMT) return;
    cancelled_ = true;
    SQLCancel(running_);
}

// Uses ExecuteOnce and not Execute, because UnderSharedLockWait itself sets the busy timeout
// through this method and would otherwise be entered again. No result, no row and no column all
// give "".
std::string OdbcSession::FirstValue(const std::string& sql, Errors& errors) {
    long affected = -1;
    std::unique_ptr<IProviderCursor> cursor = ExecuteOnce(sql, {}, 0, affected, errors);
    if (!cursor) return {};
    RowStore rows(cursor->Fields().size());
    if (!cursor->Fetch(1, rows, errors) || rows.Empty() || rows.Width() == 0) return {};
    return vb::NzStr(rows.Row(0)[0]);
}

void OdbcSession::SetSqliteBusyTimeout(long milliseconds, Errors& errors) {
    // Half for each of the driver's two runs of a statement that met "busy".
    const long value =
        milliseconds < 0 ? INT_MAX : std::min<long>(milliseconds / 2 + milliseconds % 2, INT_MAX);
    FirstValue("PRAGMA busy_timeout = " + std::to_string(value), errors);
    sqliteBusyMs_ = milliseconds;
}

void OdbcSession::Run(const std::string& sql, Errors& errors) {
    long affected = -1;
    Execute(sql, {}, 0, affected, errors);
}

void OdbcSession::RunOnce(const std::string& sql, Errors& errors) {
    long affected = -1;
    ExecuteOnce(sql, {}, 0, affected, errors);
}

// Without a limited SharedLockWait this is a plain call of `attempt`. With one, the engine's wait
// is set to what is left of the limit before each run, cut to kSliceMs when further runs are
// allowed, and a run that ended on a lock is repeated as long as Waited agrees.
void OdbcSession::UnderSharedLockWait(bool again, Errors& errors,
                                      const std::function<void()>& attempt) {
    SharedLockWait* wait = sqliteBusyTimeout_ ? SharedLockWait::Current() : nullptr;
    if (wait == nullptr || !wait->Limited()) {
        attempt();
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto busyTimeout = [this](long milliseconds) {
        if (sqliteBusyMs_ == milliseconds) return;
        // The records of the statement are the ones told.
        Errors ignored;
        try {
            SetSqliteBusyTimeout(milliseconds, ignored);
        } catch (const ComError&) {
        }
    };
    // The session's own wait comes back after the statement, however it ends.
    struct StandingWait {
        const decltype(busyTimeout)& set;
        long milliseconds;
        // A destructor does this so that it happens on return and on throw alike; `set` swallows a
        // ComError, which must not leave a destructor. When the engine's wait was unknown
        // (LONG_MIN), the data source's wait is put in place.
        ~StandingWait() { set(milliseconds); }
    } standing{busyTimeout, sqliteBusyMs_ == LONG_MIN ? sqliteLockWaitMs_ : sqliteBusyMs_.load()};
    // Put back before each repeat, so the records of a run that only met a lock do not pile up,
    // while those that were there before the call stay.
    const Errors before = errors;
    for (;;) {
        const long left = wait->LeftMs();
        busyTimeout(again ? std::min(left, SharedLockWait::kSliceMs) : left);
        const Clock::time_point start = Clock::now();
        try {
            attempt();
            return;
        } catch (const ComError&) {
            const bool locked =
                std::any_of(errors.begin(), errors.end(), [this](const Error& record) {
                    return record.Number() != 0 && EndedLockWait(record);
                });
            const long waited = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                    .count());
            // Only a lock failure is charged to the shared wait, since `locked` is tested first.
            // When the failure is passed on, the last run's records are still in `errors`.
            if (!locked || !wait->Waited(waited, again)) throw;
            errors = before;
        }
    }
}

void OdbcSession::UseSqliteLockWait(long milliseconds, Errors& errors) {
    if (!sqlite_) return;
    sqliteLockWaitMs_ = milliseconds;
    SetSqliteBusyTimeout(milliseconds, errors);
    sqliteBusyTimeout_ = true;
}

// On PostgreSQL an empty postgresLockTimeout_ means that no slice is in force. The first slice
// saves the setting and later ones leave the saved value alone: with "5s" before, slices of 200
// and 300 followed by 0 end at "5s" again. The quotes are needed because SHOW gives the value with
// its unit.
bool OdbcSession::SliceLockWaits(long milliseconds, Errors& errors) {
    if (sqliteBusyTimeout_) {
        SetSqliteBusyTimeout(milliseconds > 0 ? milliseconds : sqliteLockWaitMs_, errors);
        return true;
    }
    if (!postgres_) return false;
    if (milliseconds <= 0) {
        if (postgresLockTimeout_.empty()) return true;
        const std::string before = std::exchange(postgresLockTimeout_, {});
        FirstValue("SET lock_timeout = '" + before + "'", errors);
        return true;
    }
    if (postgresLockTimeout_.empty())
        postgresLockTimeout_ = FirstValue("SHOW lock_timeout", errors);
    FirstValue("SET lock_timeout = " + std::to_string(milliseconds), errors);
    return true;
}

bool OdbcSession::EndedLockWait(const Error& error) const {
    if (sqliteBusyTimeout_) return error.NativeError() == 5;
    return postgres_ && error.SQLState() == "55P03";
}

// A negative limit means none: -1 with a lock_timeout of 3000 gives 3000, and 30000 with 5000
// gives 5000. The setting is read from pg_settings because it is a bare number there; atol would
// turn the "5s" of SHOW into 5.
long OdbcSession::LockWaitLimit(long timeoutSeconds, Errors& errors) {
    if (sqliteBusyTimeout_) return sqliteLockWaitMs_;
    long limit = IProviderSession::LockWaitLimit(timeoutSeconds, errors);
    if (!postgres_) return limit;
    // In milliseconds, 0 for none.
    const long lockTimeout = std::atol(
        FirstValue("SELECT setting FROM pg_settings WHERE name = 'lock_timeout'", errors).c_str());
    if (lockTimeout > 0 && (limit < 0 || lockTimeout < limit)) limit = lockTimeout;
    return limit;
}

void OdbcSession::CheckRun(SQLRETURN rc, SQLHSTMT stmt, const char* what, Errors& errors) {
    // Taken and reset in one step, so one missed answer is not counted for the next statement. The
    // session is lost even if this return code says success, because the watch had ended the wait.
    if (std::exchange(unanswered_, false)) lost_ = true;
    const bool unanswered = AddUnansweredRecord(rc, errors);
    try {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt, what, driver_, errors);
    } catch (const ComError&) {
        if (unanswered) AnswerWatch::DropUntrueRecords(errors);
        // Comes before the test for a cancel, so a cancelled statement on a dead connection still
        // marks the session lost. The cancel record is added behind the driver's own.
        NoteLost(errors);
        if (!cancelled_) throw;
        errors.Add(Error(DB_E_CANCELED, "Operation cancelled.", driver_ + " (HY008)", "HY008", -1));
        throw ComError(DB_E_CANCELED, "Operation cancelled.", driver_ + " (HY008)");
    }
}

// Inside a transaction begun by BEGIN IMMEDIATE the statement is run only once; outside one it may
// be repeated after a lock. Each repeat goes through ExecuteOnce with a new statement handle.
std::unique_ptr<IProviderCursor> OdbcSession::Execute(const std::string& sql,
                                                      const std::vector<Parameter>& params,
                                                      long timeoutSeconds, long& rowsAffected,
                                                      Errors& errors) {
    std::unique_ptr<IProviderCursor> cursor;
    UnderSharedLockWait(!sqliteTransaction_, errors, [&] {
        cursor = ExecuteOnce(sql, params, timeoutSeconds, rowsAffected, errors);
    });
    return cursor;
}

std::unique_ptr<IProviderCursor> OdbcSession::ExecuteOnce(const std::string& sql,
                                                          const std::vector<Parameter>& params,
                                                          long timeoutSeconds, long& rowsAffected,
                                                          Errors& errors) {
    odbc::StatementHandle stmt(dbc_, driver_, errors);
    if (timeoutSeconds > 0) {
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(timeoutSeconds), 0);
    }
    // Declared outside the block because ODBC reads bound parameters from their buffers when the
    // statement executes; they must live until SQLExecDirect has returned.
    OdbcParameterArrays arrays;
    if (!params.empty()) {
        Row values;
        values.reserve(params.size());
        for (const Parameter& p : params) values.push_back(p.Value());
        arrays.Bind(stmt.get(), params, {values}, 0, 1, datesAsText_, driver_, errors);
    }
    Running(stmt.get(), timeoutSeconds);
    SQLRETURN rc = SQLExecDirect(
        stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    Running(SQL_NULL_HSTMT);
    CheckRun(rc, stmt.get(), "SQLExecDirect", errors);
    SQLSMALLINT columns = 0;
    // SQL_NO_DATA is what an UPDATE or DELETE that touched no row returns: it has no columns and
    // counts as 0 rows below. With columns the count is -1, and it stays -1 too if SQLRowCount
    // cannot tell.
    if (rc != SQL_NO_DATA) SQLNumResultCols(stmt.get(), &columns);
    if (columns > 0) {
        rowsAffected = -1;
        return std::make_unique<OdbcCursor>(connection_, std::move(stmt), driver_, errors);
    }
    SQLLEN count = -1;
    if (rc == SQL_NO_DATA) {
        count = 0;
    } else {
        SQLRowCount(stmt.get(), &count);
    }
    rowsAffected = static_cast<long>(count);
    return nullptr;
}

// A batch of 100 rows is raised to 1024, one of 5000 stays. Text that is not a query, and other
// products, take the ordinary way and their row count is dropped. The cursor runs its own
// statements, so it is handed the watch and the wait.
std::unique_ptr<IProviderCursor> OdbcSession::ExecuteStreaming(const std::string& sql,
                                                               std::size_t batchRows,
                                                               long timeoutSeconds,
                                                               Errors& errors) {
    if (!postgres_ || !OdbcServerCursor::IsQuery(sql)) {
        long affected = -1;
        return Execute(sql, {}, timeoutSeconds, affected, errors);
    }
    return std::make_unique<OdbcServerCursor>(
        connection_, driver_, sql, !autoCommit_, std::max(batchRows, kMinServerBatchRows),
        timeoutSeconds, errors, watch_, AnswerWaitOf(timeoutSeconds));
}

std::unique_ptr<IProviderStatement> OdbcSession::Prepare(const std::string& sql,
                                                         const std::vector<Parameter>& params,
                                                         Errors& errors) {
    return std::make_unique<OdbcStatement>(*this, sql, params, errors);
}

void OdbcSession::SetAutoCommit(bool autoCommit, Errors& errors) {
    SQLRETURN rc = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                         autoCommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                     SQL_IS_UINTEGER);
    CheckConnectionCall(rc, "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT)", errors);
    // Changed only after the check passed, since ExecuteStreaming takes from this flag whether a
    // transaction is open.
    autoCommit_ = autoCommit;
}

// On SQLite the slice is set before the BEGIN and the session's own wait returns on both ways out.
// The transaction flags change only after the BEGIN succeeded, so a failed one leaves the session
// outside a transaction.
void OdbcSession::BeginTransaction(long lockWaitSliceMs, Errors& errors) {
    if (!sqlite_) {
        IProviderSession::BeginTransaction(lockWaitSliceMs, errors);
        return;
    }
    const bool sliced = lockWaitSliceMs > 0 && sqliteBusyTimeout_;
    if (sliced) SetSqliteBusyTimeout(lockWaitSliceMs, errors);
    const auto ownWaitBack = [this, sliced] {
        if (!sliced) return;
        // The begin's records are the ones told.
        Errors ignored;
        try {
            SetSqliteBusyTimeout(sqliteLockWaitMs_, ignored);
        } catch (const ComError&) {
        }
    };
    try {
        // A caller that waits in slices of its own waits as it chose.
        if (sliced)
            RunOnce("BEGIN IMMEDIATE", errors);
        else
            Run("BEGIN IMMEDIATE", errors);
    } catch (const ComError&) {
        ownWaitBack();
        throw;
    }
    ownWaitBack();
    sqliteTransaction_ = true;
    autoCommit_ = false;
}

void OdbcSession::FinishTransaction(bool commit, long timeoutSeconds, Errors& errors) {
    if (!sqliteTransaction_) {
        IProviderSession::FinishTransaction(commit, timeoutSeconds, errors);
        return;
    }
    // Cleared before the statement runs, so the session counts as outside the transaction whatever
    // comes of it, and the COMMIT or ROLLBACK may itself be repeated under a shared lock wait.
    sqliteTransaction_ = false;
    autoCommit_ = true;
    if (commit) {
        try {
            Run("COMMIT", errors);
        } catch (const ComError&) {
            // The engine keeps a transaction whose commit failed (busy):
            // nothing of it is kept.
            Errors ignored;
            try {
                Run("ROLLBACK", ignored);
            } catch (const ComError&) {
            }
            throw;
        }
        return;
    }
    // Collected apart because a ROLLBACK that fails only since no transaction is active counts as
    // done, and its records must not reach the caller. In the other cases they are copied over.
    Errors own;
    try {
        Run("ROLLBACK", own);
    } catch (const ComError&) {
        // Some failures (a full disk, an interrupt) end the transaction in
        // the engine already.
        const bool ended = std::any_of(own.begin(), own.end(), [](const Error& r) {
            return r.Description().find("no transaction is active") != std::string::npos;
        });
        if (ended) return;
        for (const Error& r : own) errors.Add(r);
        throw;
    }
    for (const Error& r : own) errors.Add(r);
}

void OdbcSession::EndTransaction(bool commit, long timeoutSeconds, Errors& errors) {
    // A rollback ends as the server's own end of the session would, answered
    // or not. A commit the watch ended might have been stored all the same,
    // so it waits for the answer.
    const bool watched = watch_ && !commit;
    if (watched) watch_->Start(AnswerWaitOf(timeoutSeconds));
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
    // Noted before the return code is judged, so the session is lost even when SQLEndTran reports
    // success.
    if (watched && watch_->Stop()) lost_ = true;
    CheckConnectionCall(rc, "SQLEndTran", errors);
}

std::unique_ptr<IProviderCursor> OdbcSession::CatalogQuery(CatalogFunction function,
                                                           const std::vector<CatalogArgument>& args,
                                                           Errors& errors) {
    std::unique_ptr<IProviderCursor> cursor;
    UnderSharedLockWait(!sqliteTransaction_, errors,
                        [&] { cursor = CatalogQueryOnce(function, args, errors); });
    return cursor;
}

std::unique_ptr<IProviderCursor> OdbcSession::CatalogQueryOnce(
    CatalogFunction function, const std::vector<CatalogArgument>& args, Errors& errors) {
    odbc::StatementHandle stmt(dbc_, driver_, errors);
    std::vector<CatalogArgument> a = args;
    // Arguments the caller left out become empty, so the functions below can read up to index 5
    // without checking the size. The pointers made by `text` lead into this copy, which must not
    // change before the call.
    a.resize(6);
    auto text = [&a](std::size_t i) {
        return a[i] ? reinterpret_cast<SQLCHAR*>(const_cast<char*>(a[i]->c_str())) : nullptr;
    };
    // An argument that is not given goes as a null pointer with length 0, which in ODBC sets no
    // restriction; an empty string is passed as such and means something else, such as tables
    // without a schema.
    auto length = [&a](std::size_t i) -> SQLSMALLINT { return a[i] ? SQL_NTS : 0; };
    SQLHSTMT h = stmt.get();
    // A value of `function` that no case takes would reach CheckRun as an error and not as an
    // unset code.
    SQLRETURN rc = SQL_ERROR;
    switch (function) {
        case CatalogFunction::Tables:
            rc = SQLTables(h, text(0), length(0), text(1), length(1), text(2), length(2), text(3),
                           length(3));
            break;
        case CatalogFunction::Columns:
            rc = SQLColumns(h, text(0), length(0), text(1), length(1), text(2), length(2), text(3),
                            length(3));
            break;
        case CatalogFunction::Statistics:
            rc = SQLStatistics(h, text(0), length(0), text(1), length(1), text(2), length(2),
                               SQL_INDEX_ALL, SQL_QUICK);
            break;
        case CatalogFunction::PrimaryKeys:
            rc = SQLPrimaryKeys(h, text(0), length(0), text(1), length(1), text(2), length(2));
            break;
        case CatalogFunction::ForeignKeys:
            // The first three arguments name the table with the primary key, the last three the
            // one with the foreign keys. Giving only one side lists the keys from that side.
            rc = SQLForeignKeys(h, text(0), length(0), text(1), length(1), text(2), length(2),
                                text(3), length(3), text(4), length(4), text(5), length(5));
            break;
        case CatalogFunction::ProcedureColumns:
            rc = SQLProcedureColumns(h, text(0), length(0), text(1), length(1), text(2), length(2),
                                     text(3), length(3));
            break;
    }
    CheckRun(rc, h, CatalogFunctionName(function), errors);
    return std::make_unique<OdbcCursor>(connection_, std::move(stmt), driver_, errors);
}

// Falls back to the database name when the driver cannot give the attribute. One byte of the
// zeroed buffer is held back, so the text is terminated in any case.
std::string OdbcSession::CurrentCatalog() {
    char buffer[1024] = {};
    SQLINTEGER length = 0;
    SQLRETURN rc =
        SQLGetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer - 1, &length);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return Info(SQL_DATABASE_NAME);
    return std::string(buffer);
}

// Apart from the driver's name, kept since the constructor, the values are asked of the driver on
// each call; one it cannot give is set as an empty string.
void OdbcSession::ReadProperties(Properties& properties) {
    properties.Set("DBMS Name", Info(SQL_DBMS_NAME));
    properties.Set("DBMS Version", Info(SQL_DBMS_VER));
    properties.Set("Driver Name", driver_);
    properties.Set("Driver Version", Info(SQL_DRIVER_VER));
    properties.Set("Driver ODBC Version", Info(SQL_DRIVER_ODBC_VER));
    properties.Set("Data Source Name", Info(SQL_DATA_SOURCE_NAME));
    properties.Set("User Name", Info(SQL_USER_NAME));
    properties.Set("Current Catalog", Info(SQL_DATABASE_NAME));
    properties.Set("Server Name", Info(SQL_SERVER_NAME));
}

}  // namespace tavo::ado
