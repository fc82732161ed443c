#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

struct sqlite3;

namespace tavo::test {

/// A second writer of a SQLite database file, as another program would be:
/// its own connection through libsqlite3, outside the ODBC driver and the
/// sessions the library shares within the process. Take() holds the write
/// lock (BEGIN IMMEDIATE) until Release(), ReleaseAfter() or the end of the
/// object.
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
    /// Ends the write transaction (nothing written in it).
    void Release();
    /// Releases the lock from another thread after `milliseconds`.
    void ReleaseAfter(int milliseconds);

  private:
    sqlite3* db_ = nullptr;
    std::atomic<bool> holds_{false};
    std::thread releaser_;
};

}  // namespace tavo::test
