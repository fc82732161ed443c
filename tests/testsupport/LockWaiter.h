#pragma once

#include <sys/types.h>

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

/// Whether, at this moment, a program waits for a lock that the open
/// transaction of `holder` holds: on PostgreSQL a session of the server that
/// `holder`'s session blocks; on SQLite the process `waiter` asleep in the
/// engine's wait for a busy database (the caller knows that it sleeps for
/// nothing else then).
bool WaitsForLock(DbKind kind, ado::Connection& holder, pid_t waiter);

}  // namespace tavo::test
