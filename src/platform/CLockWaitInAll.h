#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ado/SharedLockWait.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

/// While it lives, every statement this thread runs on an SQLite database,
/// whichever connection runs it (a window's, the settings' own), waits for
/// other programs' locks once in all (ado::SharedLockWait) as long as
/// `LockWaitOf` gives for the connection: a piece of work of many statements
/// (a removal of several rows with the refill after it) gives up after one
/// wait, not after one per statement. Nothing is served during the wait.
/// Inside a wait already in force on the thread the object joins it rather
/// than starting a new one. Nothing changes on other products.
class CLockWaitInAll {
  public:
    explicit CLockWaitInAll(const std::shared_ptr<ado::Connection>& Conn);
    CLockWaitInAll(const CLockWaitInAll&) = delete;
    CLockWaitInAll& operator=(const CLockWaitInAll&) = delete;

    /// `Reason` unless it says that a statement gave up waiting for another
    /// program's lock (MAdoHelper::SaysDatabaseIsBusy); then "Another program
    /// kept the database locked for writing longer than " + what was waited
    /// + "; " + `Outcome`.
    std::string Reason(const std::string& Reason, const std::string& Outcome) const;
    /// Reason of a read that failed: `Reason`, or, where it gave up waiting
    /// for another program's lock, the sentence that says so, that `What`
    /// ("the clients") could not be read, and to try again when that program
    /// has finished.
    std::string Unread(const std::string& Reason, const std::string& What) const;

    /// How long the statements of `Conn` wait for other programs' locks in
    /// all, in milliseconds: on SQLite the data source's timeout, or the
    /// command time-out of `Conn` when that is shorter; -1 on other products
    /// and when it cannot be told (each statement then waits as the database
    /// has it). `WaitName` gets what the user is told was waited ("the data
    /// source's timeout", "the command time-out of 30 seconds").
    static long LockWaitOf(const std::shared_ptr<ado::Connection>& Conn, std::string& WaitName);
    /// Whether `Conn` is open on SQLite, whose statements the wait concerns.
    static bool OnSqlite(const std::shared_ptr<ado::Connection>& Conn);

  private:
    std::optional<ado::SharedLockWait> wait_;
    std::string waitName_ = "the data source's timeout";
};

}  // namespace tavo
