#pragma once

#include <string>
#include <vector>

#include "SchemaModel.h"

namespace tavo::schemagen {

/// The database products a definition file carries statement lists for.
enum class Product { SQLite, PostgreSQL, SQLServer, Oracle, DB2LUW, DB2zOS, Unknown };

/// Every product, in the order of the lists inside a definition file.
const std::vector<Product>& AllProducts();

/// The list id of a product: "SQLITE", "POSTGRESQL", "MSSQLSERVER", "ORACLE",
/// "DB2LUW", "DB2ZOS" or "UNKNOWN".
std::string ProductId(Product product);

/// One SQL statement with its progress text.
struct Statement {
    std::string sql;
    std::string description;
    bool reportError = true;
};

/// CREATE TABLE, the initial row (when the table has one) and the indexes.
std::vector<Statement> CreateTableStatements(Product product, const Table& table,
                                             const std::string& latestVersion);
/// DROP TABLE; on PostgreSQL with CASCADE, so that the view on a table does
/// not stop the table's removal.
std::vector<Statement> DropTableStatements(Product product, const Table& table);

std::vector<Statement> CreateViewStatements(Product product, const View& view);
std::vector<Statement> DropViewStatements(Product product, const View& view);

/// The statements of an upgrade step: each added column as ALTER TABLE ... ADD,
/// with its error not reported (the column may already be there); each
/// retyped column changed in place or through a new column (see the source).
std::vector<Statement> UpgradeStatements(Product product, const Schema& schema,
                                         const UpgradeStep& step);

}  // namespace tavo::schemagen
