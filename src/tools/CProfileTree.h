#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/IDBInfo.h"

namespace tavo {

namespace ado {
class Catalog;
class Connection;
}  // namespace ado

/// The rows of the database profile: the connection's settings and
/// properties, on SQL Server the database's general facts and space use, and
/// the product's tables (names beginning "TAVO" in any letter case) with their
/// dates, columns, indexes, keys and properties. Every row has a key unique in
/// the tree, a text and its parent's key ("" for the roots "Database" and
/// "Tables"); rows stand in the order they are added, each after its parent.
/// A reading that fails leaves its row out and the build goes on; a failed
/// reading of the catalog or the database is reported to the caller, so that
/// what was not read is not shown as missing.
class CProfileTree {
  public:
    struct Node {
        std::string Key;
        std::string Text;
        std::string Parent;
        /// The two roots are shown expanded.
        bool Expanded = false;
    };
    /// A name/value list of a SQL Server query.
    using NameValues = std::vector<std::pair<std::string, std::string>>;

    /// Builds the profile of `connection` for the product `dbType` from
    /// `catalog` (made on that connection). `status` receives "Refreshing ...",
    /// "Refreshing table '<name>'..." per listed table and "" at the end.
    /// `failure` (when given) receives the error text of the first reading
    /// of the catalog or the database that failed (the table list, the
    /// current schema, a table's columns, indexes or keys), else "".
    static std::vector<Node> Build(ado::Connection& connection, EDBType dbType,
                                   ado::Catalog& catalog,
                                   const std::function<void(const std::string&)>& status = {},
                                   std::string* failure = nullptr);

    static std::string CursorLocationText(long cursorLocation);
    static std::string ModeText(long mode);
    static std::string DataTypeText(long adoType);
    static std::string SortOrderText(long sortOrder);
    /// True when the first four characters of `name`, upper-cased, are "TAVO".
    static bool IsProductTable(const std::string& name);

    /// The row of "sp_helpdb" for `databaseName` (the name bound as a
    /// parameter): each field's name and value, trimmed. False when the product
    /// is not SQL Server or anything fails (a Null value of the row included);
    /// True with an empty list when no row names the database.
    static bool GetSqlServerDbInfo(ado::Connection& connection, EDBType dbType,
                                   const std::string& databaseName, NameValues& list);
    /// The first row of "sp_spaceused" for `schema`.`table` (bound as a
    /// parameter, each part quoted), or for the database when `table` is empty.
    static bool GetSqlServerSpaceUsed(ado::Connection& connection, EDBType dbType,
                                      const std::string& schema, const std::string& table,
                                      NameValues& list);
};

}  // namespace tavo
