#include "OdbcProvider.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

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
}  // namespace

std::shared_ptr<OdbcProvider> OdbcProvider::Instance() {
    static auto instance = std::make_shared<OdbcProvider>();
    return instance;
}

std::string OdbcProvider::ShareKey(const std::string& odbcConnectionString) const {
    const auto pairs = ParseConnectionString(odbcConnectionString);
    const std::string dsn = ValueOf(pairs, "DSN");
    std::string driver = ValueOf(pairs, "Driver");
    if (driver.empty() && !dsn.empty()) driver = DsnSetting(dsn, "Driver");
    if (!ContainsNoCase(driver, "sqlite")) return {};
    std::string database = ValueOf(pairs, "Database");
    if (database.empty() && !dsn.empty()) database = DsnSetting(dsn, "Database");
    if (database.empty() || database == ":memory:") return {};
    std::error_code ec;
    auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(database, ec), ec);
    return "sqlite:" + (ec ? database : path.string());
}

std::unique_ptr<IProviderSession> OdbcProvider::Connect(const std::string& odbcConnectionString,
                                                        Errors& errors) {
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &dbc);
    odbc::Check(rc, SQL_HANDLE_ENV, odbc::Environment(), "SQLAllocHandle", "ODBC", errors,
                /*connecting=*/true);
    SQLCHAR out[1024] = {};
    SQLSMALLINT outLength = 0;
    rc = SQLDriverConnect(
        dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(odbcConnectionString.c_str())),
        SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    try {
        odbc::Check(rc, SQL_HANDLE_DBC, dbc, "SQLDriverConnect", "ODBC", errors,
                    /*connecting=*/true);
    } catch (const ComError&) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw;
    }
    return std::make_unique<OdbcSession>(dbc);
}

}  // namespace tavo::ado
