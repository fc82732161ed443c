#include "schema/CDBObject_DBUpgrade.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/MAdoHelper.h"

namespace tavo {
namespace {

constexpr long kErrorsOccurred = 265946;
/// How long a wait for the running statement blocks before it asks about a
/// cancel and lets the window handle its events (the host runs them at most
/// this often anyway).
constexpr long kWaitSliceMs = 50;
/// How long a statement waits for another program's lock before the step is
/// undone, asks about a cancel and runs again.
constexpr long kLockSliceMs = 250;

using Clock = std::chrono::steady_clock;

/// The connection's lock waits in slices for the life of the object; its own
/// slice (none, as a rule) afterwards.
class LockWaitSlice {
  public:
    LockWaitSlice(ado::Connection& Conn, long Milliseconds)
        : conn_(Conn), before_(Conn.AsyncLockWaitSlice()) {
        conn_.AsyncLockWaitSlice(Milliseconds);
    }
    ~LockWaitSlice() { conn_.AsyncLockWaitSlice(before_); }
    LockWaitSlice(const LockWaitSlice&) = delete;
    LockWaitSlice& operator=(const LockWaitSlice&) = delete;

  private:
    ado::Connection& conn_;
    long before_;
};

}  // namespace

bool CDBObject_DBUpgrade::PassesOverInCreate(const ado::Error& Item, bool Reported) const {
    const EDBType type = Dialect()->DBType();
    switch (Item.Number()) {
        case ado::DB_E_ERRORSINCOMMAND:
            // A statement whose errors are not reported is one that a rerun of
            // a broken-off step finds done: the column it adds is there, or the
            // column it reads or drops is gone. Nothing else proves that; a
            // locked or busy database in particular fails the step.
            if (!Reported) return SaysAlreadyExists(Item, type) || SaysColumnIsMissing(Item, type);
            if (type == EDBType_DB2 || type == EDBType_Oracle) return false;
            return SaysAlreadyExists(Item, type);
        case ado::DB_E_NOTABLE:
            return true;
        case kErrorsOccurred:
            return type == EDBType_Oracle;
        default:
            return false;
    }
}

bool CDBObject_DBUpgrade::HasTransactionalDdl() const {
    const EDBType type = Dialect()->DBType();
    return type == EDBType_SQLite || type == EDBType_PostgreSQL;
}

bool CDBObject_DBUpgrade::CreateObjectInDB(bool DropIfExists) {
    announced_ = 0;
    if (!HasReferences() || !HasTransactionalDdl())
        return CDBObjectBase::CreateObjectInDB(DropIfExists);
    // Where the database keeps its schema changes in a transaction, the step
    // is one: a step that stops on any statement leaves the database as it
    // found it, and the next run starts it again from the first statement.
    // A statement waits for another program's lock in slices, between which
    // the step is undone and a cancel is asked about.
    waitingSince_.reset();
    const LockWaitSlice slice(*conn_, kLockSliceMs);
    for (;;) {
        const Clock::time_point runStart = Clock::now();
        if (CreateInTransaction(DropIfExists)) return true;
        if (!lockWaitEnded_ || !WaitToRunAgain(runStart)) return false;
    }
}

bool CDBObject_DBUpgrade::CreateInTransaction(bool DropIfExists) {
    lockWaitEnded_ = false;
    try {
        // On SQLite the begin takes the write lock. It waits for it on this
        // thread, so only as long as the window may go unserved; the rest of
        // the step's slice is waited out between runs, serving the window.
        const LockWaitSlice beginSlice(*conn_, kWaitSliceMs);
        stepLevel_ = conn_->BeginTrans();
    } catch (const vb::RuntimeError& e) {
        lastError_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
        lockWaitEnded_ = conn_->LockWaitEnded();
        return false;
    }
    // psqlODBC undoes a failed statement alone (rolling back to a savepoint of
    // its own) only once the transaction has run a statement other than a
    // savepoint; where the first one fails, it rolls back the whole
    // transaction and the step's savepoints with it, so that an error passed
    // over could not be undone. A statement that cannot fail comes first.
    bool ok = true;
    try {
        conn_->Execute("SELECT 1", nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    } catch (const vb::RuntimeError& e) {
        lastError_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
        ok = false;
    }
    inTransaction_ = true;
    ok = ok && CDBObjectBase::CreateObjectInDB(DropIfExists);
    inTransaction_ = false;
    if (ok) {
        try {
            conn_->CommitTrans();
        } catch (const vb::RuntimeError& e) {
            lastError_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
            ok = false;
        }
    }
    if (ok) return true;
    // A failed step is undone whole: the savepoint of the statement that
    // failed (when it is still open) and the step's transaction. A rollback
    // that fails after it has ended its level goes on with the next one; one
    // that fails before (a statement of the connection still running) would
    // fail again, so the step stops there and says so.
    while (conn_->TransactionLevel() >= stepLevel_) {
        const long level = conn_->TransactionLevel();
        try {
            conn_->RollbackTrans();
        } catch (const vb::RuntimeError& e) {
            if (conn_->TransactionLevel() < level) continue;
            lastError_ += "\r\nThe upgrade step could not be undone: " +
                          MAdoHelper::BuildErrorMessage(&e, &conn_->Errors()) +
                          "\r\nClose the program before you run the upgrade again: nothing of the "
                          "step is kept once its connection to the database is closed.";
            lockWaitEnded_ = false;
            return false;
        }
    }
    if (!lockWaitEnded_) lastError_ = WithBusyExplained(lastError_);
    return false;
}

bool CDBObject_DBUpgrade::WaitToRunAgain(Clock::time_point RunStart) {
    if (!waitingSince_) {
        waitingSince_ = RunStart;
        try {
            lockWaitLimit_ = conn_->LockWaitLimit();
        } catch (const vb::RuntimeError& e) {
            lastError_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
            return false;
        }
        if (lockWait_) lockWait_();
    }
    if (lockWaitLimit_ >= 0 &&
        Clock::now() - *waitingSince_ >= std::chrono::milliseconds(lockWaitLimit_)) {
        lastError_ = WithBusyExplained(lastError_);
        return false;
    }
    // A run that the database ended at once (SQLite does so where waiting
    // could not end: this connection holds a lock the other program waits
    // for) waits out its slice here, so that the step does not spin.
    const Clock::time_point until = RunStart + std::chrono::milliseconds(kLockSliceMs);
    do {
        if (cancelCheck_) cancelCheck_(cancelFlag_);
        if (cancelFlag_) {
            lastError_ = "Cancelled by user";
            return false;
        }
        host::Yield();
        const auto left = until - Clock::now();
        if (left > Clock::duration::zero())
            std::this_thread::sleep_for(
                std::min<Clock::duration>(left, std::chrono::milliseconds(kWaitSliceMs)));
    } while (Clock::now() < until);
    return true;
}

void CDBObject_DBUpgrade::RaiseProgress(long Number, const CDBObjectStatement& Statement) {
    // A step run again after a wait for a lock does not announce its
    // statements a second time.
    if (Number <= announced_) return;
    announced_ = Number;
    CDBObjectBase::RaiseProgress(Number, Statement);
}

std::string CDBObject_DBUpgrade::WithBusyExplained(const std::string& Text) const {
    if (!MAdoHelper::SaysDatabaseIsBusy(Text)) return Text;
    return "Another program is writing to the database; the upgrade step was undone and the "
           "database version was kept. Run the upgrade again when the other program has "
           "finished. (" +
           Text + ")";
}

bool CDBObject_DBUpgrade::WaitForCompletion() {
    // Each wait blocks on the statement (a statement that waits for another
    // program's lock costs no processor time); between two waits the client is
    // asked about a cancel and the window handles its events.
    while (!conn_->WaitForCompletion(kWaitSliceMs)) {
        if (cancelCheck_) cancelCheck_(cancelFlag_);
        if (cancelFlag_) {
            lastError_ = "Cancelled by user";
            // The cancelled statement must end before the connection can run another;
            // the cancel is repeated because the statement may not have reached the
            // driver yet when it was first asked.
            do {
                conn_->Cancel();
                host::Yield();
            } while (!conn_->WaitForCompletion(kWaitSliceMs));
            return false;
        }
        host::Yield();
    }
    return true;
}

bool CDBObject_DBUpgrade::RunCreateStatement(long, const CDBObjectStatement& Statement,
                                             const std::string& Sql) {
    // Inside the step's transaction each statement has a savepoint of its own,
    // so that an error that is passed over leaves the transaction usable.
    std::optional<vb::RuntimeError> raised;
    try {
        if (inTransaction_) conn_->BeginTrans();
        conn_->Execute(Sql, nullptr,
                       ado::adCmdText | ado::adAsyncExecute | ado::adExecuteNoRecords);
    } catch (const vb::RuntimeError& e) {
        raised = e;
    }
    if (!raised) {
        if (!WaitForCompletion()) return false;
        const ado::ExecuteResult& result = conn_->AsyncResult();
        if (result.Error) raised = *result.Error;
        // Never work done: the step is run again once the lock is free.
        lockWaitEnded_ = result.LockWaitEnded;
    }
    if (!raised) return EndSavepoint(true);
    const ado::Error* item = FirstFailure();
    lastError_ = MAdoHelper::BuildErrorMessage(&*raised, &conn_->Errors());
    if (lockWaitEnded_ || !item || !PassesOverInCreate(*item, Statement.ReportError()))
        return false;
    // An error passed over whose statement cannot be undone alone (the driver
    // ended the step's transaction with it) stops the step with that error,
    // not with the undo's.
    const std::string statementError = lastError_;
    if (EndSavepoint(false)) {
        lastError_.clear();
        return true;
    }
    lastError_ = statementError;
    return false;
}

bool CDBObject_DBUpgrade::EndSavepoint(bool Keep) {
    if (!inTransaction_ || conn_->TransactionLevel() <= stepLevel_) return true;
    try {
        if (Keep) {
            conn_->CommitTrans();
        } else {
            conn_->RollbackTrans();
        }
    } catch (const vb::RuntimeError& e) {
        lastError_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
        return false;
    }
    return true;
}

}  // namespace tavo
