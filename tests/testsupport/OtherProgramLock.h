#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tavo::ado {
class Connection;
}

namespace tavo::test {

class SqliteWriter;
class TestDatabase;

/// A lock another program holds on a test database, which a statement of the
/// library that needs `table` waits for: on SQLite the file's write lock
/// (BEGIN IMMEDIATE on a libsqlite3 connection of its own); on PostgreSQL
/// ACCESS EXCLUSIVE on `table` in an open transaction of a connection of its
/// own. Taken when made (the test fails when it cannot), held until Release(),
/// ReleaseAfter(), ReleaseOnceWaitedFor() or the end of the object.
class OtherProgramLock {
  public:
    OtherProgramLock(const TestDatabase& db, const std::string& table);
    ~OtherProgramLock();
    OtherProgramLock(const OtherProgramLock&) = delete;
    OtherProgramLock& operator=(const OtherProgramLock&) = delete;

    bool Holds() const { return holds_; }
    /// Lets go of the lock now (from any thread but the releaser's).
    void Release();
    /// Lets go of the lock from another thread after `milliseconds`, unless
    /// Release comes first.
    void ReleaseAfter(int milliseconds);
    /// Lets go of the lock from another thread once a statement of this
    /// process waits for it (see WaitUntilThisProcessWaits: at most a minute
    /// later), unless Release comes first.
    void ReleaseOnceWaitedFor();

  private:
    void End();

    std::unique_ptr<SqliteWriter> writer_;
    std::shared_ptr<ado::Connection> connection_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::atomic<bool> holds_{false};
    std::thread releaser_;
};

}  // namespace tavo::test
