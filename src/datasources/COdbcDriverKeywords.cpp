/*
 * Picks the entry fields to offer for an ODBC driver by looking for a known fragment in its
 * lower-cased name, and tells which keywords hold passwords. It keeps no state; both functions
 * compare through Lower, so letter case does not matter.
 */
#include "datasources/COdbcDriverKeywords.h"

#include <algorithm>
#include <cctype>

namespace tavo {
namespace {

std::string Lower(std::string text) {
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which would be undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<TOdbcDriverKeyword> OdbcDriverKeywords(const std::string& driver) {
    const std::string name = Lower(driver);
    // A fragment anywhere in the name is enough, and the first match wins: "PostgreSQL Unicode"
    // becomes "postgresql unicode" and matches here.
    if (name.find("postgresql") != std::string::npos || name.find("psqlodbc") != std::string::npos)
        return {
            {"Servername", "localhost",
             "The server's host name or address, or the folder of its Unix socket", false},
            {"Port", "5432", "The server's TCP port", false},
            {"Database", "", "The database on the server", false},
            {"Username", "", "The login role", false},
            {"Password", "", "The role's password (stored in this odbc.ini in clear)", true},
            {"SSLmode", "prefer",
             "disable, allow, prefer, require, verify-ca or verify-full", false},
        };
    if (name.find("sqlite") != std::string::npos)
        return {{"Database", "", "The database file (made when it is missing)", false}};
    if (name.find("mdbtools") != std::string::npos)
        return {{"DBQ", "", "The Access database file", false}};
    return {};
}

bool IsOdbcSecretKeyword(const std::string& keyword) {
    const std::string name = Lower(keyword);
    return name == "password" || name == "pwd";
}

}  // namespace tavo
