#include "testsupport/SqliteWriter.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace tavo::test {

SqliteWriter::SqliteWriter(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + file.string() + ": " + why);
    }
}

SqliteWriter::~SqliteWriter() {
    Release();
    sqlite3_close(db_);
}

bool SqliteWriter::Take() {
    if (releaser_.joinable()) releaser_.join();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (holds_) return true;
    holds_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    return holds_;
}

void SqliteWriter::Release() {
    if (releaser_.joinable()) releaser_.join();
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

void SqliteWriter::ReleaseAfter(int milliseconds) {
    if (releaser_.joinable()) releaser_.join();
    releaser_ = std::thread([this, milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        EndTransaction();
    });
}

}  // namespace tavo::test
