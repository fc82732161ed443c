#include "OdbcProvider.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "AnswerWatch.h"
#include "ComError.h"
#include "ConnectionString.h"
#include "Errors.h"
#include "OdbcDiagnostics.h"
#include "OdbcSession.h"

namespace tavo::ado {

namespace {
std::string ValueOf(const std::vector<ConnectionStringPair>& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs) {
        if (EqualsNoCase(k, key)) return v;
    }
    return {};
}

std::string DsnSetting(const std::string& dsn, const std::string& key) {
    char buffer[1024] = {};
    SQLGetPrivateProfileString(dsn.c_str(), key.c_str(), "", buffer, sizeof buffer, "odbc.ini");
    return buffer;
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
    auto it = std::search(
        text.begin(), text.end(), part.begin(), part.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    return it != text.end();
}

/// The driver a connection string reaches: its Driver, else its DSN's.
std::string DriverOf(const std::vector<ConnectionStringPair>& pairs) {
    std::string driver = ValueOf(pairs, "Driver");
    const std::string dsn = ValueOf(pairs, "DSN");
    if (driver.empty() && !dsn.empty()) driver = DsnSetting(dsn, "Driver");
    return driver;
}

/// Whether `driver` (a name of odbcinst.ini or a library path) is psqlODBC.
bool IsPsqlOdbc(const std::string& driver) {
    if (driver.empty()) return false;
    char library[1024] = {};
    SQLGetPrivateProfileString(driver.c_str(), "Driver", "", library, sizeof library,
                               "odbcinst.ini");
    return ContainsNoCase(driver, "postgres") || ContainsNoCase(driver, "psqlodbc") ||
           ContainsNoCase(library, "psqlodbc");
}

/// psqlODBC's "Protocol" value: the V3 protocol with the rollback level
/// "statement". The driver sets a savepoint before each statement inside a
/// transaction and rolls back to it when the statement fails, so a failed
/// statement is undone and the transaction goes on, as on the other database
/// products. The other levels lose work silently: "transaction" (1) rolls the
/// whole transaction back and lets the next statement start a new one, and
/// "nothing" (0) leaves the transaction aborted, whose commit then reports
/// success while the server rolls it back.
constexpr const char* kPsqlOdbcProtocol = "7.4-2";

/// The connection string as psqlODBC reads it: Protocol set to
/// kPsqlOdbcProtocol (whatever the string or its data source says), and the
/// user id written as it stands, because psqlODBC takes the braces of a
/// braced user id as part of the name (it unbraces only the password). A
/// user id holding ";" cannot be written so and is refused.
std::string PsqlOdbcConnectionString(const std::vector<ConnectionStringPair>& pairs,
                                     Errors& errors) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (EqualsNoCase(key, "Protocol")) continue;
        if (EqualsNoCase(key, "UID") || EqualsNoCase(key, "Username")) {
            if (value.find(';') != std::string::npos) {
                const std::string text =
                    "The PostgreSQL driver cannot take a user id that holds \";\".";
                errors.Add(Error(E_FAIL, text, "ODBC (HY000)", "HY000", -1));
                throw ComError(E_FAIL, text, "ODBC");
            }
            out += key + "=" + value + ";";
            continue;
        }
        out += key + "=" + QuoteOdbcValue(value) + ";";
    }
    return out + "Protocol=" + kPsqlOdbcProtocol;
}

/// Whether `driver` (a name of odbcinst.ini or a library path) is the SQLite 3 driver.
bool IsSqlite3Odbc(const std::string& driver) {
    if (driver.empty()) return false;
    char library[1024] = {};
    SQLGetPrivateProfileString(driver.c_str(), "Driver", "", library, sizeof library,
                               "odbcinst.ini");
    return ContainsNoCase(driver, "sqlite3") || ContainsNoCase(library, "sqlite3");
}

/// The wait for another connection's lock that a SQLite data source asks for,
/// in milliseconds, as its driver reads it: the string's Timeout, else its
/// data source's, else 100000; 0 or less waits as long as the lock is held
/// (-1).
long SqliteLockWait(const std::vector<ConnectionStringPair>& pairs) {
    std::string value = ValueOf(pairs, "Timeout");
    const std::string dsn = ValueOf(pairs, "DSN");
    if (value.empty() && !dsn.empty()) value = DsnSetting(dsn, "Timeout");
    char* end = nullptr;
    const long wait = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || end == value.c_str() || *end != '\0') return 100000;
    return wait > 0 ? wait : -1;
}

/// The connection string as the SQLite driver gets it: its own wait for a
/// lock (Timeout) one millisecond, the least it keeps, so that the engine's
/// busy timeout the session sets (OdbcSession::UseSqliteLockWait) is the
/// wait, which a statement can shorten. (Left to itself the driver waits its
/// Timeout once in the engine and once more in a loop of its own, and no
/// cancel ends either wait. With one millisecond its loop runs a statement
/// that met "busy" once more, which UseSqliteLockWait counts in.)
std::string SqliteOdbcConnectionString(const std::vector<ConnectionStringPair>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs)
        if (!EqualsNoCase(key, "Timeout")) out += key + "=" + QuoteOdbcValue(value) + ";";
    return out + "Timeout=1";
}
}  // namespace

std::shared_ptr<OdbcProvider> OdbcProvider::Instance() {
    static auto instance = std::make_shared<OdbcProvider>();
    return instance;
}

std::string OdbcProvider::ShareKey(const std::string& odbcConnectionString) const {
    const auto pairs = ParseConnectionString(odbcConnectionString);
    const std::string dsn = ValueOf(pairs, "DSN");
    const std::string driver = DriverOf(pairs);
    if (!ContainsNoCase(driver, "sqlite")) return {};
    std::string database = ValueOf(pairs, "Database");
    if (database.empty() && !dsn.empty()) database = DsnSetting(dsn, "Database");
    if (database.empty() || database == ":memory:") return {};
    std::error_code ec;
    auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(database, ec), ec);
    return "sqlite:" + (ec ? database : path.string());
}

std::unique_ptr<IProviderSession> OdbcProvider::Connect(const std::string& connectionString,
                                                        long loginTimeoutSeconds, Errors& errors) {
    const auto pairs = ParseConnectionString(connectionString);
    const std::string driver = DriverOf(pairs);
    const bool postgres = IsPsqlOdbc(driver);
    const bool sqlite = !postgres && IsSqlite3Odbc(driver);
    const std::string odbcConnectionString =
        postgres ? PsqlOdbcConnectionString(pairs, errors)
                 : (sqlite ? SqliteOdbcConnectionString(pairs) : connectionString);
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &dbc);
    odbc::Check(rc, SQL_HANDLE_ENV, odbc::Environment(), "SQLAllocHandle", "ODBC", errors,
                /*connecting=*/true);
    if (loginTimeoutSeconds > 0) {
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)),
                          SQL_IS_UINTEGER);
    }
    SQLCHAR out[1024] = {};
    SQLSMALLINT outLength = 0;
    // The connection's socket is the one the connect adds: one PostgreSQL
    // connect at a time, so that another of the process's adds none meanwhile.
    static std::mutex connecting;
    std::unique_lock oneAtATime(connecting, std::defer_lock);
    AnswerWatch::Sockets before;
    if (postgres) {
        oneAtATime.lock();
        before = AnswerWatch::OpenSockets();
    }
    rc = SQLDriverConnect(
        dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(odbcConnectionString.c_str())),
        SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    std::shared_ptr<AnswerWatch> watch;
    if (postgres && (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO))
        watch = AnswerWatch::OfNewSocket(before, AnswerWatch::OpenSockets());
    if (oneAtATime.owns_lock()) oneAtATime.unlock();
    try {
        odbc::Check(rc, SQL_HANDLE_DBC, dbc, "SQLDriverConnect", "ODBC", errors,
                    /*connecting=*/true);
    } catch (const ComError&) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw;
    }
    auto session = std::make_unique<OdbcSession>(dbc);
    if (session->IsPostgreSQL()) session->WatchAnswers(std::move(watch));
    // Backslashes in string literals are ordinary characters, as the SQL
    // standard (and every quoting routine of the library) has them, whatever
    // the server's or the database's default.
    if (session->IsPostgreSQL()) {
        long affected = -1;
        session->Execute("SET standard_conforming_strings = on", {}, 0, affected, errors);
    }
    if (sqlite) session->UseSqliteLockWait(SqliteLockWait(pairs), errors);
    return session;
}

}  // namespace tavo::ado
