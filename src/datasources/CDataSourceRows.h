#pragma once

#include <string>
#include <vector>

namespace tavo {

class CWebDSN;

/// One row of the data-source lists (maintenance, selection and defaults
/// windows). The password is never part of it.
struct TDataSourceRow {
    std::string key;        ///< "W#" + id
    std::string id;         ///< the data-source id, the row's text
    std::string dsn;        ///< the ODBC data source name
    std::string typeText;   ///< "DB2", "Oracle", "SQL Server", "SQLite", "PostgreSQL" or ""
    std::string isDefault;  ///< "Yes" for the web default, else ""
    std::string userId;
    std::string parameters;
    std::string prefix;  ///< as the store lists it, with its trailing "."
};

/// The rows of the data-source windows, read from the store of its machine.
class CDataSourceRows {
  public:
    /// "W#" + id.
    static std::string KeyOf(const std::string& id);
    /// The "Database Type" text of a dialect's DBType: 1 "DB2", 2 "Oracle",
    /// 3 "SQL Server", 4 "SQLite", 5 "PostgreSQL", "" for any other.
    static std::string DBTypeText(int dbType);

    /// The store's data sources in its order: one dialect lookup per row by the
    /// driver of its DSN (as the driver manager resolves the name), and "Yes" on
    /// the row whose id equals the store's DefaultWebSiteUID without regard to
    /// letter case (the store's fallbacks included). False when the store's list
    /// cannot be read; `rows` is then empty.
    static bool Read(const CWebDSN& store, std::vector<TDataSourceRow>& rows);
    /// The ids of the store's data sources that connect through the ODBC data
    /// source `dsn` (its name compared without regard to letter case, as the
    /// driver manager finds it), in the store's order; none when the store's
    /// list cannot be read.
    static std::vector<std::string> IdsUsing(const CWebDSN& store, const std::string& dsn);
};

}  // namespace tavo
