/*
 * Holds SQLite's write lock on a connection of its own and ends it by rollback, from the caller or
 * from a polling thread. mutex_ guards the transaction and holds_, while releasing_ tells the
 * polling thread to stop.
 */
#include "testsupport/SqliteWriter.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "testsupport/LockWaiter.h"

namespace tavo::test {

SqliteWriter::SqliteWriter(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open can still leave a handle to close, and the destructor does not run when
        // the constructor throws. The message is copied first because it belongs to the handle.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + file.string() + ": " + why);
    }
}

SqliteWriter::~SqliteWriter() {
    Release();
    sqlite3_close(db_);
}

bool SqliteWriter::Take() {
    // A pending releaser finishes first; otherwise Take could report a lock that the thread lets
    // go a moment later.
    if (releaser_.joinable()) releaser_.join();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (holds_) return true;
    holds_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    return holds_;
}

void SqliteWriter::Release() {
    // Set before the join so that the polling thread stops at its next check, and cleared after it
    // so that a later ReleaseOnceWaitedFor can poll again.
    releasing_ = true;
    if (releaser_.joinable()) releaser_.join();
    releasing_ = false;
    EndTransaction();
}

void SqliteWriter::EndTransaction() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!holds_) return;
    // A rollback always lets go of the lock (a commit could be refused as busy).
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    holds_ = false;
}

bool SqliteWriter::Write(const std::string& sql) {
    if (releaser_.joinable()) releaser_.join();
    const std::lock_guard<std::mutex> lock(mutex_);
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteWriter::ReleaseOnceWaitedFor() {
    if (releaser_.joinable()) releaser_.join();
    releaser_ = std::thread([this] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!releasing_ && std::chrono::steady_clock::now() < end) {
            if (ThisProcessAsleepInSqliteLockWait()) {
                EndTransaction();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(releasing_) << "nothing waited for the lock";
    });
}

}  // namespace tavo::test
