#pragma once

#include <sys/types.h>

#include <vector>

#include "testsupport/Database.h"

namespace tavo::ado {
class Connection;
}

namespace tavo::test {

/// Waits until the test child `child` waits for a lock that the open
/// transaction of `holder` holds, or has ended (it is not reaped): on
/// PostgreSQL a session of the server that `holder`'s session blocks; on
/// SQLite the child asleep in the engine's wait for a busy database (the only
/// sleep of a child that waits for nothing else). False when neither came
/// within a minute.
bool WaitUntilWaitingOrEnded(DbKind kind, ado::Connection& holder, pid_t child);

/// Waits until each of the test children `children` waits for a lock or has
/// ended (none is reaped), while the open transaction of `holder` holds
/// them back: on PostgreSQL until as many sessions of the server wait for a
/// lock of `holder`'s session, or for a session that waits so, as children
/// have not ended; on SQLite until each child that has not ended is asleep
/// in the engine's wait for a busy database. False when that did not come
/// within a minute.
bool WaitUntilAllWaitingOrEnded(DbKind kind, ado::Connection& holder,
                                const std::vector<pid_t>& children);

/// Whether the main thread of `process` is asleep in a timed sleep, as the
/// SQLite engine sleeps between its tries of a busy database (the caller
/// knows that it sleeps for nothing else then).
bool AsleepInSqliteLockWait(pid_t process);

/// Whether a thread of this process other than the calling one is asleep in
/// a timed sleep, as the SQLite engine sleeps between its tries of a busy
/// database (the caller knows that none sleeps for anything else then).
bool ThisProcessAsleepInSqliteLockWait();

/// Whether, at this moment, a statement of this process, run by a thread
/// other than the calling one, waits for a lock that another program holds:
/// on PostgreSQL a session of the server that the open transaction of
/// `holder` blocks; on SQLite (`holder` unused) that thread asleep in the
/// engine's wait for a busy database (ThisProcessAsleepInSqliteLockWait).
bool ThisProcessWaits(DbKind kind, ado::Connection* holder);

/// Waits (at most a minute) until ThisProcessWaits; False when that did not
/// come.
bool WaitUntilThisProcessWaits(DbKind kind, ado::Connection* holder);

/// Whether, at this moment, a program waits for a lock that the open
/// transaction of `holder` holds: on PostgreSQL a session of the server that
/// `holder`'s session blocks; on SQLite the process `waiter` asleep in the
/// engine's wait for a busy database (the caller knows that it sleeps for
/// nothing else then).
bool WaitsForLock(DbKind kind, ado::Connection& holder, pid_t waiter);

}  // namespace tavo::test
