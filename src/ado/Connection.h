#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComError.h"
#include "Errors.h"
#include "IProvider.h"
#include "Properties.h"
#include "Recordset.h"

namespace tavo::ado {

class SharedSession;
class AsyncExecution;

/// Where a connection's recordsets keep their rows.
enum CursorLocationEnum : long {
    adUseServer = 2,
    adUseClient = 3,
};

/// Access mode of a connection (flags).
enum ConnectModeEnum : long {
    adModeUnknown = 0,
    adModeRead = 1,
    adModeWrite = 2,
    adModeReadWrite = 3,
};

/// State of a connection or recordset (flags).
enum ObjectStateEnum : long {
    adStateClosed = 0,
    adStateOpen = 1,
    adStateConnecting = 2,
    adStateExecuting = 4,
    adStateFetching = 8,
};

/// Options of Execute (flags; one command type plus execute options).
enum ExecuteOptionEnum : long {
    adOptionUnspecified = -1,
    adCmdText = 1,
    adAsyncExecute = 0x10,
    adExecuteNoRecords = 0x80,
};

/// The outcome of an asynchronous Execute, delivered by Poll on the caller's thread.
struct ExecuteResult {
    bool Succeeded = false;
    bool Cancelled = false;
    /// The statement gave up waiting for a lock another program holds when
    /// the slice of AsyncLockWaitSlice had passed; its caller may run it
    /// again.
    bool LockWaitEnded = false;
    long RecordsAffected = -1;
    /// The result rows (all fetched), or nullptr for a statement without rows
    /// or with adExecuteNoRecords.
    std::shared_ptr<Recordset> Records;
    /// The error of a failed execution.
    std::optional<ComError> Error;
};

/// A connection to a database over the provider layer (ODBC by default).
///
/// Every call that reaches the database first clears Errors(), then keeps one
/// Error per diagnostic record; a failed call throws ComError as well. Connection
/// strings are the library's (OLE DB provider forms as well as ODBC ones) and
/// are translated to ODBC inside Open.
///
/// Connections that one process opens to the same SQLite database file share
/// one underlying session; BeginTrans on a connection nests as a savepoint
/// when a transaction is already open on that session (on its own or on
/// another Connection), so they never wait for each other. A connection
/// opened after that session was lost (IsLost) gets a new one.
///
/// Meant to be held by std::shared_ptr (the recordsets it returns keep a
/// reference to it as their ActiveConnection).
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Opens `connectionString` (or the one set before, when empty). A non-empty
    /// `userId`/`password` replace those of the string. Raises ComError (E_FAIL
    /// with the driver's records in Errors) when it cannot connect, and
    /// adErrObjectOpen when already open. A string whose DSN is registered
    /// with FakeProvider::Register, or whose Provider is "TavoFake", opens on
    /// that fake provider.
    void Open(const std::string& connectionString = {}, const std::string& userId = {},
              const std::string& password = {});
    /// Opens on a given provider (tests: a FakeProvider).
    void OpenWithProvider(std::shared_ptr<IProvider> provider,
                          const std::string& connectionString = {});
    /// Closes: cancels and waits for an asynchronous execution, rolls back
    /// this connection's open transaction levels, releases the session. Closing
    /// a closed connection does nothing.
    void Close();
    /// adStateClosed, adStateOpen, or adStateOpen | adStateExecuting while an
    /// asynchronous execution has not been delivered by Poll.
    long State() const;

    /// Runs a statement. Returns its rows (all fetched; a closed recordset for
    /// a statement without a result set), or nullptr with adExecuteNoRecords
    /// or adAsyncExecute. `recordsAffected` gets the driver's count (-1 when
    /// unknown). With adAsyncExecute the statement runs on a worker thread;
    /// the result comes from Poll. Raises ComError on failure (the statement's
    /// records in Errors), adErrStillExecuting while an asynchronous one runs.
    std::shared_ptr<Recordset> Execute(const std::string& commandText,
                                       long* recordsAffected = nullptr,
                                       long options = adOptionUnspecified);
    /// Execute with values bound to the "?" markers of `commandText` (Command::Execute).
    std::shared_ptr<Recordset> ExecuteWithParameters(const std::string& commandText,
                                                     const std::vector<Parameter>& params,
                                                     long* recordsAffected = nullptr,
                                                     long options = adOptionUnspecified);

    /// Runs a procedure call escape with `params` bound by their direction
    /// (Command::Execute of a stored procedure): the first result set, read
    /// whole (a closed recordset when there was none); output values are
    /// stored in `params`. Raises ComError.
    std::shared_ptr<Recordset> ExecuteProcedure(const std::string& callText,
                                                std::vector<Parameter>& params);

    /// Delivers a finished asynchronous execution on the calling thread: keeps
    /// its records in Errors, stores AsyncResult and calls the OnExecuteComplete
    /// handler. Returns true when no execution is pending any more.
    bool Poll();
    /// !Poll(): true while an asynchronous execution runs.
    bool StillExecuting() { return !Poll(); }
    /// Poll after blocking until the running asynchronous execution has
    /// finished, for at most `milliseconds`: a wait that uses no processor.
    bool WaitForCompletion(long milliseconds);
    /// Asks the running asynchronous statement to stop (SQLCancel); its
    /// completion reports Cancelled. Does nothing when none runs.
    void Cancel();
    /// Waits for locks in slices: with `milliseconds` > 0, an asynchronous
    /// statement that waits for a lock another program holds gives up after
    /// about that long with AsyncResult().LockWaitEnded, and so does the
    /// begin of a transaction that waits for one (SQLite, see BeginTrans;
    /// LockWaitEnded tells), so that its caller can ask about a cancel
    /// between slices and run it again; 0 (the default) leaves the session's
    /// own wait. Products without such a setting wait as before.
    void AsyncLockWaitSlice(long milliseconds) { lockWaitSlice_ = milliseconds; }
    long AsyncLockWaitSlice() const { return lockWaitSlice_; }
    /// The longest a statement of this connection waits for a lock another
    /// program holds, in milliseconds, by the session's own setting and
    /// CommandTimeout; -1 when it waits as long as the lock is held. Raises
    /// ComError.
    long LockWaitLimit();
    /// True when the last call failed because it gave up waiting for a lock
    /// another program holds (its records say so: SQLite's "database is
    /// locked", PostgreSQL's lock_not_available).
    bool LockWaitEnded() const;
    /// How many calls of this process's connections (Execute,
    /// ExecuteProcedure, the begin and end of transactions) have given up
    /// waiting for a lock another program holds after a wait of their own
    /// (LockWaitEnded): the waits for other programs that ran out. A call
    /// that failed at once because the thread's SharedLockWait was spent
    /// before it, an asynchronous statement and a begin that waited one
    /// slice of its caller's own (AsyncLockWaitSlice) are not counted.
    static long LockWaitsGivenUp();
    /// True when the database has ended this connection under it: the
    /// server closed it (it shut down or restarted, or ended the session), or
    /// the database file it was opened on has been removed or replaced.
    /// State still says open, but nothing runs on it again: Close it and Open
    /// a new one.
    bool IsLost() const;
    /// Finds out whether the database still holds this connection, as the
    /// next call would find it, at the least cost (a query of one constant;
    /// on SQLite the check of its file): True when it does, False when the
    /// database has ended it (IsLost from then on; Errors then holds a
    /// failure record that says so, which ShowsFailureOfLostConnection knows)
    /// or the connection is closed. A failure that leaves the connection
    /// usable counts as held.
    /// While an asynchronous execution runs nothing is asked. Raises nothing.
    bool Probe();
    /// Called by Poll when an asynchronous execution has finished.
    void OnExecuteComplete(std::function<void(const ExecuteResult&)> handler);
    /// The last delivered asynchronous outcome.
    const ExecuteResult& AsyncResult() const;

    /// Begins a transaction and returns its nesting level (1 for the outer
    /// one). A level inside an open transaction is a savepoint.
    ///
    /// On SQLite the outer level takes the database's write lock as it
    /// begins (BEGIN IMMEDIATE): it waits for another program that holds it
    /// as long as the data source's Timeout (a slice with
    /// AsyncLockWaitSlice), and then nothing it writes can meet another
    /// program's lock, whatever it read first. (A transaction that read first
    /// would otherwise fail at once where it wants to write while another
    /// program writes: SQLite lets no such transaction wait.) Raises ComError
    /// when the wait ends without the lock.
    long BeginTrans();
    /// Commits (releases) this connection's innermost level; raises
    /// adErrNoTransaction when it has none.
    void CommitTrans();
    /// Rolls back this connection's innermost level.
    void RollbackTrans();
    /// This connection's open transaction levels.
    long TransactionLevel() const;
    /// True when a transaction is open on the session (on this connection or,
    /// for a shared SQLite session, on another one).
    bool InTransaction() const;

    /// Seconds a statement may run (SQL_ATTR_QUERY_TIMEOUT), 0 for no limit;
    /// 30 by default.
    long CommandTimeout() const { return commandTimeout_; }
    void CommandTimeout(long seconds) { commandTimeout_ = seconds; }

    /// How long a statement that runs without a time-out of its own waits
    /// for the server's answer (see BoundAnswersUnderLockWaits).
    struct AnswerBound {
        long LockWaitSeconds = 0;
        long TimeoutSeconds = 0;  // 0: no bound
    };
    /// While the server itself ends a statement's wait for another
    /// program's lock after `lockWaitSeconds` and the statements run with
    /// CommandTimeout 0, so that this wait is the one that ends
    /// (MAdoHelper::LockWaitLimit), their wait for the server's answer stays
    /// bounded where the session can tell a server that stopped answering
    /// (PostgreSQL over a socket): by that lock wait, `timeoutSeconds` (the
    /// time-out they ran with before) and the watch's margin; a statement
    /// without an answer by then fails with a text that says so, and the
    /// connection is lost. `timeoutSeconds` 0 ends the bound (the default:
    /// a statement without a time-out waits as long as the answer takes).
    /// Holds for the open session.
    void BoundAnswersUnderLockWaits(long lockWaitSeconds, long timeoutSeconds);
    const AnswerBound& AnswerBoundUnderLockWaits() const { return answerBound_; }

    /// Seconds Open waits for the login (SQL_ATTR_LOGIN_TIMEOUT), 0 for the
    /// driver's own limit; 15 by default. Takes effect at the next Open.
    long ConnectionTimeout() const { return connectionTimeout_; }
    void ConnectionTimeout(long seconds) { connectionTimeout_ = seconds < 0 ? 0 : seconds; }
    /// adUseClient: the layer reads the rows of Execute into memory.
    long CursorLocation() const { return adUseClient; }
    /// adModeUnknown: the layer sets no access mode, as a new connection reports.
    long Mode() const { return adModeUnknown; }
    /// The layer's version text.
    static std::string Version();
    /// The driver's current catalog (database) of the open session; "" when
    /// closed or when the driver has none.
    std::string DefaultDatabase();

    /// The connection string as given to Open (not translated).
    const std::string& ConnectionString() const { return connectionString_; }
    /// Sets the string used by the next Open; raises adErrObjectOpen when open.
    void ConnectionString(const std::string& connectionString);
    /// The provider's name: "MSDASQL" for ODBC connections, or the one a fake reports.
    std::string Provider() const;
    /// Dynamic properties read when the connection opened ("DBMS Name", ...).
    const ado::Properties& Properties() const { return properties_; }
    /// The records of the last call.
    const ado::Errors& Errors() const { return errors_; }
    ado::Errors& Errors() { return errors_; }

    /// The open session (for Command and Recordset); raises adErrObjectClosed when closed.
    IProviderSession& Session();
    /// Identifies the open session, for what is prepared on it; nullptr when closed.
    std::shared_ptr<const void> SessionIdentity() const;

  private:
    void RequireOpen() const;
    void RequireIdle();
    void EndLevel(bool commit);
    /// Runs `call`, a call of this connection that may wait for another
    /// program's lock, counting it in LockWaitsGivenUp when it raises after
    /// such a wait of its own (`sliced`: one slice of its caller's).
    template <class Call>
    decltype(auto) CountingLockWaits(bool sliced, Call&& call);
    void OpenSession(std::shared_ptr<IProvider> provider, const std::string& odbcString);

    std::string connectionString_;
    long commandTimeout_ = 30;
    long connectionTimeout_ = 15;
    long lockWaitSlice_ = 0;
    AnswerBound answerBound_;
    std::shared_ptr<IProvider> provider_;
    std::shared_ptr<SharedSession> session_;
    std::vector<long> levels_;  // this connection's transaction levels on the session
    ado::Properties properties_;
    ado::Errors errors_;
    std::unique_ptr<AsyncExecution> async_;
    std::function<void(const ExecuteResult&)> onComplete_;
    ExecuteResult asyncResult_;
};

}  // namespace tavo::ado
