/*
 * Decides how long a thread's SQLite statements wait for other programs' locks in all, and words
 * the failure when that time runs out. The constructor asks LockWaitOf for the limit and starts a
 * shared wait with it, and Reason later uses the name of that limit in its sentence.
 */
#include "platform/CLockWaitInAll.h"

#include <exception>

#include "ado/Connection.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"

namespace tavo {

CLockWaitInAll::CLockWaitInAll(const std::shared_ptr<ado::Connection>& Conn) {
    std::string name;
    const long limit = LockWaitOf(Conn, name);
    if (!name.empty()) waitName_ = name;
    // The name is kept even when a wait in force is joined, so the messages can still say what was
    // waited for.
    if (limit < 0 || ado::SharedLockWait::Current() != nullptr) return;
    wait_.emplace(nullptr);
    wait_->Limit(limit);
}

std::string CLockWaitInAll::Reason(const std::string& Reason, const std::string& Outcome) const {
    if (!MAdoHelper::SaysDatabaseIsBusy(Reason)) return Reason;
    return MAdoHelper::OtherProgramsLockSentence(waitName_, Outcome);
}

std::string CLockWaitInAll::Unread(const std::string& Reason, const std::string& What) const {
    return this->Reason(Reason,
                        What + " could not be read. Try again when that program has finished.");
}

bool CLockWaitInAll::OnSqlite(const std::shared_ptr<ado::Connection>& Conn) {
    if (!MAdoHelper::IsConnectionOpen(Conn)) return false;
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(Conn, dialect, false);
    return dialect && dialect->DBType() == EDBType_SQLite;
}

long CLockWaitInAll::LockWaitOf(const std::shared_ptr<ado::Connection>& Conn,
                                std::string& WaitName) {
    if (!OnSqlite(Conn)) return -1;
    long limitMs = -1;
    try {
        limitMs = Conn->LockWaitLimit();
    } catch (const std::exception&) {
        return -1;
    }
    const long commandSeconds = Conn->CommandTimeout();
    const long commandMs = commandSeconds * 1000;
    // A command time-out of 0 sets no limit here. With 30 seconds against a data source timeout of
    // 60000 ms, 30000 is returned; when both are equal, the data source's timeout is named.
    if (commandMs > 0 && (limitMs < 0 || commandMs < limitMs)) {
        WaitName = "the command time-out of " + std::to_string(commandSeconds) +
                   (commandSeconds == 1 ? " second" : " seconds");
        return commandMs;
    }
    WaitName = "the data source's timeout";
    return limitMs;
}

}  // namespace tavo
