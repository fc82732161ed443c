#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "schema/CDBObjectBase.h"

namespace tavo {

/// Handler of the CancelCheck event: setting the flag True cancels the step.
using CancelCheckHandler = std::function<void(bool& CancelFlag)>;
/// Handler of the LockWait event.
using LockWaitHandler = std::function<void()>;

/// One step of the database upgrade: its Version is the database version the
/// step brings and its create statements are the step's SQL. A step is not an
/// object of the catalog: it never exists and has no owner.
///
/// Each create statement runs asynchronously; the step blocks on it in short
/// waits that use no processor time, between which it raises CancelCheck and
/// yields to the host. A handler that sets the flag ends the step with
/// "Cancelled by user" (the running statement is cancelled, the later ones do
/// not run). A failing statement is passed over when it only
/// says that its object is already there: on SQL Server by the native errors
/// 2714, 2705, 2729 and 1913, on Oracle and DB2 never, elsewhere by its text; a
/// missing table is always passed over. A statement whose ReportError is False
/// is one that a rerun of a broken-off step may find done: it is passed over
/// as well when its error says that the object or column it makes is there
/// (on every product) or that the column it reads or drops is gone; any other
/// error of it, a locked or busy database above all, fails the step.
///
/// On SQLite and PostgreSQL, whose schema changes are transactional, the step
/// runs in one transaction (each statement in a savepoint of its own): a step
/// that fails or is cancelled leaves nothing of itself behind; when its
/// transaction cannot be rolled back (a statement of the connection still
/// running), the step says so rather than trying again. There a statement
/// waits for another program's lock in slices of a quarter second: a slice
/// that ends without the lock undoes the step, raises LockWait once (the
/// first time in the step), asks about a cancel and runs the step again from
/// its first statement (releasing every lock the step held, which the other
/// program may be waiting for); statements already announced are not
/// announced again. A cancel so ends the wait within about a slice. Once the
/// wait has lasted as long as the data source waits for a lock
/// (Connection::LockWaitLimit), the step stops as a busy database stops it.
/// Drop and alter run synchronously, without an existence test and without
/// events.
class CDBObject_DBUpgrade : public CDBObjectBase {
  public:
    CDBObject_DBUpgrade() : CDBObjectBase(EDBObjectTypes_DBUpgrade, "Database Upgrade") {}

    std::string ObjectOwner() override { return ""; }
    bool CreateObjectInDB(bool DropIfExists = false) override;

    /// CancelCheck: raised again and again while a create statement runs.
    void OnCancelCheck(CancelCheckHandler Handler) { cancelCheck_ = std::move(Handler); }
    /// LockWait: raised when the step begins to wait for a lock another
    /// program holds.
    void OnLockWait(LockWaitHandler Handler) { lockWait_ = std::move(Handler); }

  protected:
    void BeginCreate() override { cancelFlag_ = false; }
    void RaiseProgress(long Number, const CDBObjectStatement& Statement) override;
    bool RunCreateStatement(long Number, const CDBObjectStatement& Statement,
                            const std::string& Sql) override;
    bool DropTestsExistence() const override { return false; }

  private:
    bool PassesOverInCreate(const ado::Error& Item, bool Reported) const;
    bool HasTransactionalDdl() const;
    /// Ends the running statement's savepoint (kept or undone); False with
    /// LastErrorMessage set when that fails.
    bool EndSavepoint(bool Keep);
    /// `Text`, led by a plain sentence when it says that another program
    /// holds the database.
    std::string WithBusyExplained(const std::string& Text) const;
    /// Waits for the running statement; False when the step was cancelled.
    bool WaitForCompletion();
    /// One run of the step in its transaction, undone when it fails.
    bool CreateInTransaction(bool DropIfExists);
    /// After a run that a lock another program holds ended: says so once,
    /// asks about a cancel until a slice has passed since `RunStart` and
    /// answers whether to run the step again (False with LastErrorMessage).
    bool WaitToRunAgain(std::chrono::steady_clock::time_point RunStart);

    CancelCheckHandler cancelCheck_;
    LockWaitHandler lockWait_;
    bool cancelFlag_ = false;
    bool inTransaction_ = false;
    long stepLevel_ = 0;
    /// The run ended because a statement gave up waiting for a lock.
    bool lockWaitEnded_ = false;
    /// When the wait for the lock began (the first such run of the step).
    std::optional<std::chrono::steady_clock::time_point> waitingSince_;
    /// Milliseconds the step may wait for the lock; -1: without limit.
    long lockWaitLimit_ = -1;
    /// The highest statement number announced in this step.
    long announced_ = 0;
};

}  // namespace tavo
