/*
 * Hands out provider sessions and turns nested transaction levels into one real transaction with
 * savepoints inside it. Open looks the share key up in a process-wide registry of weak pointers,
 * so the connections, not the registry, keep a session alive. Begin and End move `depth_`, which
 * the holders of a session share; the destructor rolls back what is still open and sweeps the
 * registry.
 */
#include "SharedSession.h"

#include <map>
#include <mutex>

#include "ComError.h"
#include "Errors.h"
#include "Properties.h"

namespace tavo::ado {

namespace {
// Never destroyed: connections held in static objects may close after the
// other statics of the process are gone.
std::mutex& RegistryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<std::string, std::weak_ptr<SharedSession>>& Registry() {
    static auto* sessions = new std::map<std::string, std::weak_ptr<SharedSession>>;
    return *sessions;
}

std::string SavepointName(long level) {
    return "tavo_sp" + std::to_string(level);
}
}  // namespace

std::shared_ptr<SharedSession> SharedSession::Open(const std::shared_ptr<IProvider>& provider,
                                                   const std::string& odbcString,
                                                   long loginTimeoutSeconds, Errors& errors) {
    std::string key = provider->ShareKey(odbcString);
    if (key.empty()) {
        // Without a share key the session belongs to this caller alone and never enters the
        // registry.
        return std::shared_ptr<SharedSession>(
            new SharedSession(provider->Connect(odbcString, loginTimeoutSeconds, errors)));
    }
    // Held across the connect too, so that two threads asking for one key do not both open a
    // session.
    std::lock_guard lock(RegistryMutex());
    auto& slot = Registry()[key];
    // A lost session stays with the connections that hold it; the database
    // is reached anew.
    if (auto existing = slot.lock(); existing && !existing->Session().Lost()) return existing;
    auto session =
        std::shared_ptr<SharedSession>(new SharedSession(provider->Connect(odbcString, loginTimeoutSeconds, errors)));
    slot = session;
    return session;
}

SharedSession::SharedSession(std::unique_ptr<IProviderSession> session)
    : session_(std::move(session)) {
    Properties properties;
    session_->ReadProperties(properties);
    const Property* dbms = properties.Find("DBMS Name");
    const std::string name = dbms ? vb::NzStr(dbms->Value()) : std::string();
    if (name.find("SQL Server") != std::string::npos) {
        savepoints_ = {"SAVE TRANSACTION ", "", "ROLLBACK TRANSACTION ", ""};
    } else if (name.rfind("Oracle", 0) == 0) {
        savepoints_.release.clear();
    } else if (name.rfind("DB2", 0) == 0) {
        savepoints_.saveTail = " ON ROLLBACK RETAIN CURSORS";
    }
}

// Turns autocommit back on whether or not the end succeeds; after a failure its messages go to a
// separate collection, so `errors` keeps those of the failed end.
void IProviderSession::FinishTransaction(bool commit, long timeoutSeconds, Errors& errors) {
    try {
        EndTransaction(commit, timeoutSeconds, errors);
    } catch (const ComError&) {
        Errors ignored;
        SetAutoCommit(true, ignored);
        throw;
    }
    SetAutoCommit(true, errors);
}

SharedSession::~SharedSession() {
    // The last Connection has gone: a transaction still open here is rolled back.
    if (depth_ > 0) {
        Errors ignored;
        try {
            session_->FinishTransaction(/*commit=*/false, /*timeoutSeconds=*/0, ignored);
        } catch (const ComError&) {
        }
    }
    std::lock_guard lock(RegistryMutex());
    // This session's own entry has expired by now, unless a successor took its slot after a loss;
    // a live successor stays.
    for (auto it = Registry().begin(); it != Registry().end();) {
        it = it->second.expired() ? Registry().erase(it) : std::next(it);
    }
}

void SharedSession::Run(const std::string& sql, long timeoutSeconds, Errors& errors) {
    long affected = 0;
    session_->Execute(sql, {}, timeoutSeconds, affected, errors);
}

long SharedSession::Begin(long timeoutSeconds, long lockWaitSliceMs, Errors& errors) {
    if (depth_ == 0) {
        session_->BeginTransaction(lockWaitSliceMs, errors);
    } else {
        // At depth 1 this sets `tavo_sp1` and Begin returns level 2, so level n rests on savepoint
        // n - 1.
        Run(savepoints_.save + SavepointName(depth_) + savepoints_.saveTail, timeoutSeconds,
            errors);
    }
    return ++depth_;
}

void SharedSession::End(long level, bool commit, long timeoutSeconds, Errors& errors) {
    if (level < 1 || level > depth_) {
        throw ComError(adErrNoTransaction, "No transaction is active.", "ADODB.Connection");
    }
    if (level == 1) {
        // Set before the call: if that throws, the destructor does not try to end the transaction
        // again.
        depth_ = 0;
        session_->FinishTransaction(commit, timeoutSeconds, errors);
        return;
    }
    const std::string name = SavepointName(level - 1);
    depth_ = level - 1;
    // Rolling back to a savepoint leaves it defined, so the release follows a rollback as well as
    // a commit.
    if (!commit) Run(savepoints_.rollback + name, timeoutSeconds, errors);
    if (!savepoints_.release.empty()) Run(savepoints_.release + name, timeoutSeconds, errors);
}

}  // namespace tavo::ado
