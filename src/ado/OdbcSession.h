#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sys/types.h>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "AnswerWatch.h"
#include "Errors.h"
#include "IProvider.h"
#include "OdbcDiagnostics.h"

namespace tavo::ado {

/// An ODBC connection handle and the calls on it. Private to the layer.
class OdbcSession : public IProviderSession {
  public:
    /// The smallest batch a server-side cursor fetches at once.
    static constexpr std::size_t kMinServerBatchRows = 1024;
    /// Takes over a connected handle.
    explicit OdbcSession(SQLHDBC dbc);
    ~OdbcSession() override;

    /// On SQLite, under the thread's SharedLockWait (see UnderSharedLockWait);
    /// so is CatalogQuery.
    std::unique_ptr<IProviderCursor> Execute(const std::string& sql,
                                             const std::vector<Parameter>& params,
                                             long timeoutSeconds, long& rowsAffected,
                                             Errors& errors) override;
    /// On PostgreSQL a query is read through an OdbcServerCursor in batches
    /// of at least kMinServerBatchRows rows.
    std::unique_ptr<IProviderCursor> ExecuteStreaming(const std::string& sql, std::size_t batchRows,
                                                      long timeoutSeconds, Errors& errors) override;
    std::unique_ptr<IProviderStatement> Prepare(const std::string& sql,
                                                const std::vector<Parameter>& params,
                                                Errors& errors) override;
    void Cancel() override;
    /// SQLite: by the engine's busy timeout, so that a statement waits about
    /// the slice before "database is locked" (see UseSqliteLockWait).
    /// PostgreSQL: by lock_timeout, whose value before the slice comes back
    /// with 0.
    bool SliceLockWaits(long milliseconds, Errors& errors) override;
    /// SQLite's "database is locked" (SQLITE_BUSY, 5); PostgreSQL's
    /// lock_not_available (55P03).
    bool EndedLockWait(const Error& error) const override;
    /// A connection exception (SQLSTATE class 08, such as 08S01 and 08003),
    /// or a record whose text begins with the client library's or driver's
    /// own words for a connection the server closed ("server closed the
    /// connection unexpectedly", "could not send data to server", ...; the
    /// driver's "The connection is down" when it could not send a statement,
    /// which may carry the state of the server's last message, 57P01 when the
    /// server ended an idle session, while it does not report the connection
    /// dead yet). A server's message starts with its severity ("ERROR:
    /// ..."), so one that quotes those words (a trigger's 'audit: could not
    /// send data to ...') is no such record, and neither is a server's
    /// SQLSTATE of another class (a trigger can raise admin_shutdown, 57P01,
    /// with a message of its own): whether the server ended the session then,
    /// the driver's own state of the connection tells (see Lost).
    bool EndedConnection(const Error& error) const override;
    /// A failed call marks the session lost when one of its records ended the
    /// connection, or when the driver reports the connection dead after it
    /// (SQL_ATTR_CONNECTION_DEAD: psqlODBC does once the server ended the
    /// session with a FATAL message, as at pg_terminate_backend, a restart or
    /// a shutdown). On SQLite the session is lost also when its database file
    /// is no longer the file it opened (removed, or another put in its
    /// place): the engine keeps reading the file it opened and refuses every
    /// write to it. A session whose statement got no answer in time (see
    /// WatchAnswers) is lost too.
    bool Lost() const override;
    /// SQLite: the file check of Lost alone (the engine answers a query
    /// without the file). Other products: a query of one constant, in the
    /// form the product takes. A session found lost leaves a failure record
    /// that says so (SQLSTATE 08003; on SQLite naming the file), kept as a
    /// failure of a lost connection.
    void Probe(long timeoutSeconds, Errors& errors) override;
    /// SQLite: the data source's lock wait (its Timeout; the driver takes no
    /// statement time-out). PostgreSQL: the shorter of lock_timeout and the
    /// statement's time-out.
    long LockWaitLimit(long timeoutSeconds, Errors& errors) override;
    /// SQLite: a statement waits up to `milliseconds` (-1: as long as the
    /// lock is held) for another connection's lock, by the engine's busy
    /// timeout. The provider connects to the SQLite driver with a wait of its
    /// own of one millisecond, the least it keeps (0 would wait for ever), so
    /// that the engine's wait is the one SliceLockWaits can shorten. With
    /// that wait the driver runs a statement the engine ended with "busy"
    /// once more, 10 ms later, and no more: the engine waits half of
    /// `milliseconds` for each of the two runs, so that the statement waits
    /// `milliseconds` in all, once.
    void UseSqliteLockWait(long milliseconds, Errors& errors);
    /// Watched by the session's answer watch (WatchAnswers).
    void BoundAnswersUnderLockWaits(long lockWaitSeconds, long timeoutSeconds) override;
    void SetAutoCommit(bool autoCommit, Errors& errors) override;
    /// A rollback is watched as a statement run with `timeoutSeconds`
    /// (WatchAnswers); a commit waits for the answer.
    void EndTransaction(bool commit, long timeoutSeconds, Errors& errors) override;
    /// SQLite: "BEGIN IMMEDIATE", which takes the database's write lock at
    /// once, waiting for another connection that holds it as long as the
    /// session's wait (`lockWaitSliceMs` when > 0); the driver stays in its
    /// autocommit mode, whose lazy deferred BEGIN would take the lock only at
    /// the first write. Other products: the manual-commit mode.
    void BeginTransaction(long lockWaitSliceMs, Errors& errors) override;
    /// SQLite: "COMMIT" (a commit that fails is rolled back, so that no
    /// transaction stays open under the autocommit mode) or "ROLLBACK" (a
    /// transaction the engine has rolled back already counts as rolled back).
    void FinishTransaction(bool commit, long timeoutSeconds, Errors& errors) override;
    void ReadProperties(Properties& properties) override;
    std::unique_ptr<IProviderCursor> CatalogQuery(CatalogFunction function,
                                                  const std::vector<CatalogArgument>& args,
                                                  Errors& errors) override;
    /// SQL_ATTR_CURRENT_CATALOG, read now.
    std::string CurrentCatalog() override;
    /// Binds every parameter as text (SQL_C_CHAR) of its declared SQL type;
    /// output buffers hold Size() characters (8,000 when 0).
    std::unique_ptr<IProviderCursor> ExecuteProcedure(const std::string& callText,
                                                      std::vector<Parameter>& params,
                                                      long timeoutSeconds, Errors& errors) override;

    const std::string& DriverName() const { return driver_; }
    /// The connection handle, kept alive by what is made on it.
    const std::shared_ptr<odbc::ConnectionHandle>& Handle() const { return connection_; }
    /// True on SQLite, which keeps dates as "YYYY-MM-DD HH:MM:SS" text.
    bool DatesAsText() const { return datesAsText_; }
    /// True when the server is PostgreSQL.
    bool IsPostgreSQL() const { return postgres_; }
    /// Marks the statement that runs now (SQL_NULL_HSTMT when none), for
    /// Cancel, and watches its wait for the server's answer when it runs
    /// with a time-out of `timeoutSeconds`, or without one under a bound of
    /// BoundAnswersUnderLockWaits (see WatchAnswers).
    void Running(SQLHSTMT stmt, long timeoutSeconds = 0);
    /// How long the watch lets a statement run with `timeoutSeconds` wait
    /// for the server's answer.
    AnswerWait AnswerWaitOf(long timeoutSeconds) const;
    /// Judges the return code of a statement that ran: like odbc::Check, but a
    /// failure after Cancel reached the statement is DB_E_CANCELED, and one
    /// after the session's answer watch ended its wait, or an earlier one's,
    /// says that the server did not answer (the session is lost then).
    void CheckRun(SQLRETURN rc, SQLHSTMT stmt, const char* what, Errors& errors);
    /// Bounds the waits of the statements run with a time-out for the
    /// server's answer by `watch`, which knows the connection's socket: one
    /// without an answer by the time-out and AnswerWatch::kMarginSeconds
    /// fails, and the connection is gone.
    void WatchAnswers(std::shared_ptr<AnswerWatch> watch);
    /// The session's answer watch (null when none).
    const std::shared_ptr<AnswerWatch>& Watch() const { return watch_; }

  private:
    std::string Info(SQLUSMALLINT infoType) const;
    /// Marks the session lost when a record of the failed call in `errors`
    /// ended the connection; a failure on a lost session is kept as such
    /// (NoteFailureOfLostConnection). A failure whose record says that the
    /// server ends the session (SaysServerEnds) while the driver does not
    /// know it yet is judged at once by a probe: kept too when the probe
    /// finds the session ended, and no failure of a lost connection when the
    /// session answers (a server's error of that state, as a trigger can
    /// raise, on a session that goes on).
    void NoteLost(const Errors& errors);
    /// Whether a failure record of `errors` says that the server ends the
    /// session (SQLSTATE 57P01 to 57P05).
    static bool SaysServerEnds(const Errors& errors);
    /// True when the driver reports the connection dead
    /// (SQL_ATTR_CONNECTION_DEAD); false when it does not, or cannot tell.
    bool DriverReportsDead() const;
    /// odbc::Check of a call on the connection handle, noting a lost connection.
    void CheckConnectionCall(SQLRETURN rc, const char* what, Errors& errors);
    /// Once the answer watch has closed the connection (a statement got no
    /// answer in time, this one or one before), a call that failed (`rc`)
    /// has the watch's record first, which says why, in `errors`. True when
    /// the watch closed the connection.
    bool AddUnansweredRecord(SQLRETURN rc, Errors& errors) const;
    /// SQLite: remembers which file the session opened, by device and inode.
    void RememberSqliteFile();
    /// Runs `sql` and returns the first column of its first row ("" for none).
    std::string FirstValue(const std::string& sql, Errors& errors);
    /// The engine's busy timeout for a wait of `milliseconds` in all (-1: for
    /// ever), see UseSqliteLockWait.
    void SetSqliteBusyTimeout(long milliseconds, Errors& errors);
    /// Runs `sql`, which returns no rows (RunOnce: outside the thread's
    /// SharedLockWait).
    void Run(const std::string& sql, Errors& errors);
    void RunOnce(const std::string& sql, Errors& errors);
    /// Runs `attempt`, a statement whose failure leaves its records in
    /// `errors`: on SQLite, under the thread's SharedLockWait when one is in
    /// force with a limit, as often as that lets it meet another program's
    /// lock when it may run `again` (else once, waiting what is left of it),
    /// the session's own wait back afterwards; else once.
    void UnderSharedLockWait(bool again, Errors& errors, const std::function<void()>& attempt);
    /// One run of Execute, of CatalogQuery.
    std::unique_ptr<IProviderCursor> ExecuteOnce(const std::string& sql,
                                                 const std::vector<Parameter>& params,
                                                 long timeoutSeconds, long& rowsAffected,
                                                 Errors& errors);
    std::unique_ptr<IProviderCursor> CatalogQueryOnce(CatalogFunction function,
                                                      const std::vector<CatalogArgument>& args,
                                                      Errors& errors);
    std::string dbms_;  // the driver's SQL_DBMS_NAME
    bool postgres_ = false;
    bool sqlite_ = false;
    bool sqliteTransaction_ = false;            // BEGIN IMMEDIATE ran, no COMMIT or ROLLBACK yet
    bool sqliteBusyTimeout_ = false;            // UseSqliteLockWait set the session's wait
    long sqliteLockWaitMs_ = -1;                // the data source's wait; -1: for ever
    std::atomic<long> sqliteBusyMs_{LONG_MIN};  // the wait the engine has now; LONG_MIN: unknown
    std::string postgresLockTimeout_;           // lock_timeout before a slice
    bool autoCommit_ = true;                    // false while a transaction is open

    std::shared_ptr<odbc::ConnectionHandle> connection_;
    SQLHDBC dbc_;
    std::string driver_;
    bool datesAsText_ = false;
    std::mutex runningMutex_;
    SQLHSTMT running_ = SQL_NULL_HSTMT;
    std::atomic<bool> cancelled_{false};  // Cancel reached the running statement
    std::shared_ptr<AnswerWatch> watch_;
    AnswerWait untimed_;  // the wait of a statement without a time-out (BoundAnswersUnderLockWaits)
    bool unanswered_ = false;  // the watch ended the wait of the statement that ran last
    mutable std::atomic<bool> lost_{false};
    bool probing_ = false;         // NoteLost's probe runs
    long lastTimeoutSeconds_ = 0;  // the time-out of the statement run last (NoteLost's probe)
    std::string sqliteFile_;  // the absolute path of the database file; "" when none
    dev_t sqliteDevice_ = 0;
    ino_t sqliteInode_ = 0;
};

}  // namespace tavo::ado
