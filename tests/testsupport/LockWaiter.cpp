#include "testsupport/LockWaiter.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "vb/Strings.h"

namespace tavo::test {

namespace {

bool Ended(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

/// Whether a session of the server waits for a lock `holder`'s session holds
/// (read from the lock table, which unlike the activity view is not kept
/// as first read for the rest of the holder's transaction).
bool Blocks(ado::Connection& holder) {
    auto rs = holder.Execute(
        "SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pg_backend_pid() = ANY "
        "(pg_blocking_pids(pid))");
    return vb::CLng(rs->Fields(0L).Value()) > 0;
}

/// The number of sessions of the server that wait for a lock `holder`'s
/// session holds, or for a session that waits so.
long SessionsHeldBack(ado::Connection& holder) {
    auto rs = holder.Execute(
        "WITH RECURSIVE waiting(pid) AS (SELECT pid FROM pg_locks WHERE NOT granted AND "
        "pg_backend_pid() = ANY (pg_blocking_pids(pid)) UNION SELECT l.pid FROM pg_locks l "
        "JOIN waiting w ON w.pid = ANY (pg_blocking_pids(l.pid)) WHERE NOT l.granted) "
        "SELECT COUNT(*) FROM waiting");
    return vb::CLng(rs->Fields(0L).Value());
}

}  // namespace

bool WaitUntilAllWaitingOrEnded(DbKind kind, ado::Connection& holder,
                                const std::vector<pid_t>& children) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        long running = 0;
        bool allAsleep = true;
        for (pid_t child : children) {
            if (Ended(child)) continue;
            ++running;
            allAsleep = allAsleep && AsleepInSqliteLockWait(child);
        }
        if (kind == DbKind::SQLite ? allAsleep : SessionsHeldBack(holder) >= running) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool WaitUntilWaitingOrEnded(DbKind kind, ado::Connection& holder, pid_t child) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        if (Ended(child)) return true;
        if (WaitsForLock(kind, holder, child)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

namespace {

/// Whether the task whose /proc folder is `folder` is asleep in a timed sleep.
bool AsleepInTimedSleep(const std::string& folder) {
    std::ifstream in(folder + "/syscall");
    long call = -1;
    if (!(in >> call)) return false;
    return call == SYS_clock_nanosleep || call == SYS_nanosleep;
}

}  // namespace

bool AsleepInSqliteLockWait(pid_t process) {
    return AsleepInTimedSleep("/proc/" + std::to_string(process));
}

bool ThisProcessAsleepInSqliteLockWait() {
    const std::string self = std::to_string(::syscall(SYS_gettid));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
        if (task.path().filename() != self && AsleepInTimedSleep(task.path().string())) return true;
    return false;
}

bool ThisProcessWaits(DbKind kind, ado::Connection* holder) {
    return kind == DbKind::SQLite ? ThisProcessAsleepInSqliteLockWait() : Blocks(*holder);
}

bool WaitUntilThisProcessWaits(DbKind kind, ado::Connection* holder) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        if (ThisProcessWaits(kind, holder)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool WaitsForLock(DbKind kind, ado::Connection& holder, pid_t waiter) {
    return kind == DbKind::SQLite ? AsleepInSqliteLockWait(waiter) : Blocks(holder);
}

}  // namespace tavo::test
