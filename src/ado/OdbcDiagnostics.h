#pragma once

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <mutex>
#include <string>

namespace tavo::ado {

class Errors;

/// ODBC handles, diagnostics and their mapping to the layer's Errors. Private
/// to the layer.
namespace odbc {

/// The process's ODBC environment (ODBC 3 behaviour), made on first use.
SQLHENV Environment();

/// The HRESULT of a failed call's record: DB_E_NOTABLE for a missing table or
/// view, DB_E_ABORTLIMITREACHED for a time-out, DB_E_CANCELED for a cancelled
/// statement, E_FAIL while connecting, DB_E_ERRORSINCOMMAND otherwise.
long FailureNumber(const std::string& sqlState, const std::string& text, bool connecting);

/// Adds the diagnostic records of `handle` to `errors`: with failure numbers
/// when `failed`, else with Number 0. Returns the number of records added.
int AddRecords(SQLSMALLINT handleType, SQLHANDLE handle, bool failed, bool connecting,
               const std::string& driver, Errors& errors);

/// Judges a return code: SQL_SUCCESS and SQL_NO_DATA pass silently;
/// SQL_SUCCESS_WITH_INFO keeps its records (Number 0); any other code adds the
/// records (one of its own when the driver gave none) and throws ComError.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what,
           const std::string& driver, Errors& errors, bool connecting = false);

/// An owned, connected connection handle: disconnected and freed with the
/// last owner (the session, and the cursors and prepared statements made on it).
class ConnectionHandle {
  public:
    explicit ConnectionHandle(SQLHDBC dbc) : handle_(dbc) {}
    ~ConnectionHandle();
    ConnectionHandle(const ConnectionHandle&) = delete;
    ConnectionHandle& operator=(const ConnectionHandle&) = delete;

    SQLHDBC get() const { return handle_; }

    /// Who hears of the failed calls of the cursors made on the handle (the
    /// session, which knows from them a connection the database ended);
    /// nullptr for nobody.
    void OnFailure(std::function<void(const Errors&)> listener);
    /// Tells the listener the records of a failed call, if there is one.
    void NoteFailure(const Errors& errors) const;

  private:
    SQLHDBC handle_;
    mutable std::mutex listenerMutex_;
    std::function<void(const Errors&)> listener_;
};

/// An owned statement handle.
class StatementHandle {
  public:
    StatementHandle() = default;
    /// Allocates a statement on `dbc`; throws ComError when it cannot.
    StatementHandle(SQLHDBC dbc, const std::string& driver, Errors& errors);
    ~StatementHandle();
    StatementHandle(StatementHandle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = SQL_NULL_HSTMT;
    }
    StatementHandle& operator=(StatementHandle&& other) noexcept;
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;

    SQLHSTMT get() const { return handle_; }

  private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

}  // namespace odbc
}  // namespace tavo::ado
