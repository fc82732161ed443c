/*
 * Turns ODBC return codes and diagnostic records into the layer's Errors, and owns connection and
 * statement handles. Check is the centre: it sorts a return code, has AddRecords copy the handle's
 * records, with failures numbered by FailureNumber, and throws ComError when the call failed. The
 * handle classes release what they own when destroyed.
 */
#include "OdbcDiagnostics.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "ComError.h"
#include "Errors.h"

namespace tavo::ado::odbc {

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool IsMissingTable(const std::string& sqlState, const std::string& text) {
    if (sqlState == "42S02" || sqlState == "S0002" || sqlState == "42P01") return true;
    const std::string t = Lower(text);
    if (t.find("no such table") != std::string::npos || t.find("no such view") != std::string::npos)
        return true;
    // "does not exist" can concern other objects, such as a function, so the text has to name a
    // relation, table or view too.
    return t.find("does not exist") != std::string::npos &&
           (t.find("relation") != std::string::npos || t.find("table") != std::string::npos ||
            t.find("view") != std::string::npos);
}
}  // namespace

SQLHENV Environment() {
    // The static initialiser runs once, even when threads race for it. The version has to be set
    // before a connection handle is allocated on the environment.
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h);
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

long FailureNumber(const std::string& sqlState, const std::string& text, bool connecting) {
    if (IsMissingTable(sqlState, text)) return DB_E_NOTABLE;
    if (sqlState == "HYT00" || sqlState == "HYT01" || sqlState == "S1T00")
        return DB_E_ABORTLIMITREACHED;
    // Precedes the cancel tests, so a record with HY008 whose text names a statement timeout
    // counts as a time-out.
    if (Lower(text).find("statement timeout") != std::string::npos) return DB_E_ABORTLIMITREACHED;
    if (sqlState == "HY008" || sqlState == "S1008") return DB_E_CANCELED;
    if (Lower(text).find("canceling statement due to user request") != std::string::npos)
        return DB_E_CANCELED;
    return connecting ? E_FAIL : DB_E_ERRORSINCOMMAND;
}

int AddRecords(SQLSMALLINT handleType, SQLHANDLE handle, bool failed, bool connecting,
               const std::string& driver, Errors& errors) {
    int added = 0;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[2048] = {};
        SQLSMALLINT textLen = 0;
        SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, i, state, &native, text, sizeof text, &textLen);
        // SQL_SUCCESS_WITH_INFO means that the text was cut to fit, and the record is still used;
        // SQL_NO_DATA after the last record ends the loop.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        std::string sqlState(reinterpret_cast<char*>(state));
        std::string message(reinterpret_cast<char*>(text));
        long number = failed ? FailureNumber(sqlState, message, connecting) : 0;
        // A failure never shows native code 0: it becomes -1.
        long nativeError = failed && native == 0 ? -1 : static_cast<long>(native);
        errors.Add(Error(number, message, driver + " (" + sqlState + ")", sqlState, nativeError));
        ++added;
    }
    return added;
}

void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what,
           const std::string& driver, Errors& errors, bool connecting) {
    if (rc == SQL_SUCCESS || rc == SQL_NO_DATA) return;
    if (rc == SQL_SUCCESS_WITH_INFO) {
        AddRecords(handleType, handle, /*failed=*/false, connecting, driver, errors);
        return;
    }
    const std::string fallback =
        std::string(what) + " failed (return code " + std::to_string(rc) + ").";
    // An invalid handle has no records to read, so the fallback below takes their place.
    int added = rc == SQL_INVALID_HANDLE
                    ? 0
                    : AddRecords(handleType, handle, /*failed=*/true, connecting, driver, errors);
    if (added == 0 || !errors.HasFailure()) {
        errors.Add(Error(connecting ? E_FAIL : DB_E_ERRORSINCOMMAND, fallback, driver + " (HY000)",
                         "HY000", -1));
    }
    throw ComError::FromErrors(errors, fallback);
}

ConnectionHandle::~ConnectionHandle() {
    // ODBC does not free a connection handle that is still connected, so this comes first.
    SQLDisconnect(handle_);
    SQLFreeHandle(SQL_HANDLE_DBC, handle_);
}

void ConnectionHandle::OnFailure(std::function<void(const Errors&)> listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void ConnectionHandle::NoteFailure(const Errors& errors) const {
    // Held during the call, so once OnFailure(nullptr) returns, the old listener is no longer
    // running. The listener must not call OnFailure or NoteFailure on this handle, since the mutex
    // is not recursive.
    std::lock_guard lock(listenerMutex_);
    if (listener_) listener_(errors);
}

StatementHandle::StatementHandle(SQLHDBC dbc, const std::string& driver, Errors& errors) {
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) handle_ = SQL_NULL_HSTMT;
    // A failed allocation leaves its records on the connection, hence SQL_HANDLE_DBC.
    Check(rc, SQL_HANDLE_DBC, dbc, "SQLAllocHandle", driver, errors);
}

StatementHandle::~StatementHandle() {
    if (handle_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

StatementHandle& StatementHandle::operator=(StatementHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
        handle_ = other.handle_;
        other.handle_ = SQL_NULL_HSTMT;
    }
    return *this;
}

}  // namespace tavo::ado::odbc
