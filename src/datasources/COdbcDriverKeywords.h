#pragma once

#include <string>
#include <vector>

namespace tavo {

/// One keyword an ODBC driver reads from a data source's entry in odbc.ini.
struct TOdbcDriverKeyword {
    std::string name;          ///< as the driver spells it, e.g. "Servername"
    std::string defaultValue;  ///< what the driver uses when the entry has none; "" for none
    std::string meaning;       ///< one line for the user
    bool secret = false;       ///< a password: shown masked
};

/// The keywords of the entry of a data source on `driver` (an installed
/// driver's name as odbcinst.ini spells it), in the order a user fills them:
/// psqlODBC ("PostgreSQL Unicode", "PostgreSQL ANSI") reads server, port,
/// database, user name, password and SSL mode; the SQLite drivers read the
/// database file; MDBTools reads the database file as DBQ. Empty for a driver
/// not known here. Debian's psqlODBC ships no setup library that could name
/// them, so the list is kept here.
std::vector<TOdbcDriverKeyword> OdbcDriverKeywords(const std::string& driver);

/// Whether an entry's `keyword` holds a password (Password, PWD; any letter case).
bool IsOdbcSecretKeyword(const std::string& keyword);

}  // namespace tavo
