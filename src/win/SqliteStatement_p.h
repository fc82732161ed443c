#pragma once

// The small libsqlite3 wrapper shared by the stores of this folder (registry
// hives, event log). Each store turns a SQLite result code into its own
// failure: `Failure` is a callable taking the code and throwing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace tavo::win::detail {

template <class Failure>
class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, const char* sql) {
        Check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr));
    }
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int i, int64_t v) {
        Check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    SqliteStatement& Bind(int i, std::string_view text) {
        Check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    SqliteStatement& BindBlob(int i, const void* data, std::size_t size) {
        // A zero-length blob must not bind as NULL.
        Check(size == 0
                  ? sqlite3_bind_zeroblob(stmt_, i, 0)
                  : sqlite3_bind_blob(stmt_, i, data, static_cast<int>(size), SQLITE_TRANSIENT));
        return *this;
    }
    SqliteStatement& BindBlob(int i, const std::vector<uint8_t>& v) {
        return BindBlob(i, v.data(), v.size());
    }

    /// True when a row is ready.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Failure{}(rc);
        return false;
    }

    int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    /// The column's bytes (text or blob) as a string.
    std::string Bytes(int col) const {
        const void* p = sqlite3_column_blob(stmt_, col);
        int n = sqlite3_column_bytes(stmt_, col);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string();
    }
    std::vector<uint8_t> Blob(int col) const {
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
        return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(stmt_, col))
                 : std::vector<uint8_t>();
    }

  private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) Failure{}(rc);
    }
    sqlite3_stmt* stmt_ = nullptr;
};

/// Runs statements without results; a failure goes through `Failure`.
template <class Failure>
void SqliteExec(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Failure{}(rc);
}

}  // namespace tavo::win::detail
