#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace tavo::test {

/// A second writer of a SQLite database file, as another program would be:
/// its own connection through libsqlite3, outside the ODBC driver and the
/// sessions the library shares within the process. Take() holds the write
/// lock (BEGIN IMMEDIATE) until Release(), ReleaseOnceWaitedFor() or the end
/// of the object.
class SqliteWriter {
  public:
    explicit SqliteWriter(const std::filesystem::path& file);
    ~SqliteWriter();
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    /// Takes the write lock without waiting; False when another connection
    /// holds it.
    bool Take();
    bool Holds() const { return holds_; }
    /// Ends the write transaction (nothing written in it). A release that
    /// ReleaseOnceWaitedFor has set going stops waiting first: the lock is let
    /// go once, by one thread.
    void Release();
    /// Releases the lock from another thread once a thread of this process
    /// waits for it (see ThisProcessAsleepInSqliteLockWait; at most a minute
    /// later), unless Release comes first.
    void ReleaseOnceWaitedFor();
    /// Runs `sql` without waiting for a lock: inside the transaction Take()
    /// holds, or else as a transaction of its own. False when it failed
    /// (another connection holds a lock it needs).
    bool Write(const std::string& sql);

  private:
    void EndTransaction();

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::atomic<bool> holds_{false};
    std::atomic<bool> releasing_{false};
    std::thread releaser_;
};

}  // namespace tavo::test
