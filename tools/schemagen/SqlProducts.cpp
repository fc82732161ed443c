#include "SqlProducts.h"

#include <algorithm>
#include <cctype>

namespace tavo::schemagen {

namespace {

constexpr const char* kPrefix = "%DBOBJECTPREFIX%";

bool IsDb2(Product product) {
    return product == Product::DB2LUW || product == Product::DB2zOS;
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

/// A column name as DDL writes it. DB2 for z/OS reserves a few of our column
/// names; there they are written as quoted upper-case identifiers, which name
/// the same column as the unquoted spelling that every statement uses.
std::string ColumnName(Product product, const std::string& name) {
    if (!IsDb2(product)) return name;
    const std::string upper = Upper(name);
    if (upper == "YEAR" || upper == "PERIOD" || upper == "SEQUENCE" || upper == "PASSWORD")
        return "\"" + upper + "\"";
    return name;
}

std::string ColumnList(Product product, const std::vector<std::string>& columns) {
    std::string list;
    for (const auto& c : columns) {
        if (!list.empty()) list += ", ";
        list += ColumnName(product, c);
    }
    return list;
}

std::string TypeName(Product product, const Column& column) {
    switch (column.type) {
        case ColumnType::Char:
            return "CHAR(" + std::to_string(column.length) + ")";
        case ColumnType::VarChar:
            return (product == Product::Oracle ? "VARCHAR2(" : "VARCHAR(") +
                   std::to_string(column.length) + ")";
        case ColumnType::Integer:
            return product == Product::SQLServer ? "INT" : "INTEGER";
        case ColumnType::Float:
            return "FLOAT";
        case ColumnType::Numeric:
            return (product == Product::Oracle ? "NUMBER(" : "NUMERIC(") +
                   std::to_string(column.length) + "," + std::to_string(column.scale) + ")";
        case ColumnType::Timestamp:
            if (product == Product::SQLServer) return "DATETIME";
            if (product == Product::Oracle) return "DATE";
            return "TIMESTAMP";
    }
    return "";
}

/// The column's type with its default and NULL rule. SQL Server gets an
/// explicit NULL, because its default nullability depends on session settings.
std::string ColumnDefinition(Product product, const Column& column) {
    std::string definition = TypeName(product, column);
    if (!column.defaultValue.empty()) definition += " DEFAULT " + column.defaultValue;
    if (column.notNull)
        definition += " NOT NULL";
    else if (product == Product::SQLServer)
        definition += " NULL";
    return definition;
}

/// Midnight of a date YYYY-MM-DD as a literal of the product's date column.
std::string DateLiteral(Product product, const std::string& date) {
    switch (product) {
        case Product::SQLite:
            return "'" + date + " 00:00:00'";
        case Product::SQLServer:
            return "CONVERT(DATETIME, '" + date + " 00:00:00', 120)";
        case Product::Oracle:
            return "TO_DATE('" + date + " 00:00:00', 'YYYY-MM-DD HH24:MI:SS')";
        case Product::DB2LUW:
        case Product::DB2zOS:
            return "TIMESTAMP('" + date + "-00.00.00')";
        case Product::PostgreSQL:
        case Product::Unknown:
            return "TIMESTAMP '" + date + " 00:00:00'";
    }
    return "";
}

std::string ValueLiteral(Product product, const Table& table, const InitialValue& value,
                         const std::string& latestVersion) {
    if (value.latestVersion) return "'" + latestVersion + "'";
    if (table.FindColumn(value.column)->type == ColumnType::Timestamp)
        return DateLiteral(product, value.text);
    return value.text;
}

std::string CreateTableSql(Product product, const Table& table) {
    std::size_t width = 0;
    for (const auto& c : table.columns) width = std::max(width, ColumnName(product, c.name).size());
    std::string sql = "CREATE TABLE " + std::string(kPrefix) + table.name + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& c = table.columns[i];
        std::string name = ColumnName(product, c.name);
        name.resize(width, ' ');
        sql += "\n    " + name + " " + ColumnDefinition(product, c);
        if (i + 1 < table.columns.size() || !table.key.empty()) sql += ",";
    }
    if (!table.key.empty()) sql += "\n    PRIMARY KEY (" + ColumnList(product, table.key) + ")";
    sql += "\n)";
    return sql;
}

std::string InsertSql(Product product, const Table& table, const std::string& latestVersion) {
    std::string columns;
    std::string values;
    for (const auto& value : table.initialRow) {
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += ColumnName(product, value.column);
        values += ValueLiteral(product, table, value, latestVersion);
    }
    return "INSERT INTO " + std::string(kPrefix) + table.name + "\n    (" + columns +
           ")\nVALUES\n    (" + values + ")";
}

/// CREATE INDEX in the product's way of naming the index's schema: SQLite puts
/// the schema on the index and not on the table, PostgreSQL and SQL Server make
/// the index in its table's schema, Oracle and DB2 name both.
std::string CreateIndexSql(Product product, const Table& table, const Index& index) {
    const std::string columns = " (" + ColumnList(product, index.columns) + ")";
    switch (product) {
        case Product::SQLite:
            return "CREATE INDEX " + std::string(kPrefix) + index.name + " ON " + table.name +
                   columns;
        case Product::Oracle:
        case Product::DB2LUW:
        case Product::DB2zOS:
            return "CREATE INDEX " + std::string(kPrefix) + index.name + " ON " + kPrefix +
                   table.name + columns;
        case Product::PostgreSQL:
        case Product::SQLServer:
        case Product::Unknown:
            return "CREATE INDEX " + index.name + " ON " + kPrefix + table.name + columns;
    }
    return "";
}

std::string AddColumnSql(Product product, const Table& table, const Column& column) {
    const std::string head = "ALTER TABLE " + std::string(kPrefix) + table.name + " ADD ";
    const std::string definition =
        ColumnName(product, column.name) + " " + ColumnDefinition(product, column);
    switch (product) {
        case Product::Oracle:
            return head + "(" + definition + ")";
        case Product::SQLServer:
            return head + definition;
        case Product::PostgreSQL:
            // A step run again finds the column there without an error: on
            // PostgreSQL an error inside the step's transaction is not passed
            // over reliably (the driver may end the savepoint with it).
            return head + "COLUMN IF NOT EXISTS " + definition;
        case Product::SQLite:
        case Product::DB2LUW:
        case Product::DB2zOS:
        case Product::Unknown:
            return head + "COLUMN " + definition;
    }
    return "";
}

/// Gives an existing column the type of its definition, keeping its values
/// (converted with CAST). PostgreSQL and SQL Server change the type in place.
/// The others add a column "<name>New" of the new type, copy the values,
/// drop the old column and rename the new one. On SQLite the upgrade runs the
/// four in one transaction. Elsewhere a step broken off between two of them is
/// finished when it runs again: the first three are marked as statements a
/// rerun may find done, whose only errors passed over are "the new column is
/// there" (the add) and "the old column is gone" (the copy and the drop, after
/// a run that got past the drop); every other error, a busy database above
/// all, stops the step before the old column is dropped.
std::vector<Statement> RetypeColumnStatements(Product product, const Table& table,
                                              const Column& column) {
    const std::string target = std::string(kPrefix) + table.name;
    const std::string name = ColumnName(product, column.name);
    const std::string type = TypeName(product, column);
    const std::string what = " column " + column.name + " of " + table.name;
    switch (product) {
        case Product::PostgreSQL:
            return {{"ALTER TABLE " + target + " ALTER COLUMN " + name + " TYPE " + type +
                         " USING CAST(" + name + " AS " + type + ")",
                     "Change the type of" + what, true}};
        case Product::SQLServer:
            return {{"ALTER TABLE " + target + " ALTER COLUMN " + name + " " +
                         ColumnDefinition(product, column),
                     "Change the type of" + what, true}};
        case Product::SQLite:
        case Product::Oracle:
        case Product::DB2LUW:
        case Product::DB2zOS:
        case Product::Unknown:
            break;
    }
    Column added = column;
    added.name = column.name + "New";
    const std::string addedName = ColumnName(product, added.name);
    return {{AddColumnSql(product, table, added), "Add the new" + what, false},
            {"UPDATE " + target + " SET " + addedName + " = CAST(" + name + " AS " + type + ")",
             "Copy the values of" + what, false},
            {"ALTER TABLE " + target + " DROP COLUMN " + name, "Drop the old" + what, false},
            {"ALTER TABLE " + target + " RENAME COLUMN " + addedName + " TO " + name,
             "Rename the new" + what, true}};
}

}  // namespace

const std::vector<Product>& AllProducts() {
    static const std::vector<Product> products{
        Product::SQLite, Product::PostgreSQL, Product::SQLServer, Product::Oracle,
        Product::DB2LUW, Product::DB2zOS,     Product::Unknown};
    return products;
}

std::string ProductId(Product product) {
    switch (product) {
        case Product::SQLite:
            return "SQLITE";
        case Product::PostgreSQL:
            return "POSTGRESQL";
        case Product::SQLServer:
            return "MSSQLSERVER";
        case Product::Oracle:
            return "ORACLE";
        case Product::DB2LUW:
            return "DB2LUW";
        case Product::DB2zOS:
            return "DB2ZOS";
        case Product::Unknown:
            return "UNKNOWN";
    }
    return "";
}

std::vector<Statement> CreateTableStatements(Product product, const Table& table,
                                             const std::string& latestVersion) {
    std::vector<Statement> statements;
    statements.push_back({CreateTableSql(product, table), "Create table " + table.name, true});
    if (!table.initialRow.empty())
        statements.push_back({InsertSql(product, table, latestVersion),
                              "Insert the initial row of " + table.name, true});
    for (const auto& index : table.indexes)
        statements.push_back(
            {CreateIndexSql(product, table, index), "Create index " + index.name, true});
    return statements;
}

std::vector<Statement> DropTableStatements(Product product, const Table& table) {
    // PostgreSQL refuses to drop a table that a view reads unless the view goes
    // with it; the other products drop the table and leave the view behind.
    const std::string cascade = product == Product::PostgreSQL ? " CASCADE" : "";
    return {{"DROP TABLE " + std::string(kPrefix) + table.name + cascade,
             "Drop table " + table.name, true}};
}

std::vector<Statement> CreateViewStatements(Product product, const View& view) {
    return {{"CREATE VIEW " + std::string(kPrefix) + view.name + " (" +
                 ColumnList(product, view.columns) + ") AS\n" + view.select,
             "Create view " + view.name, true}};
}

std::vector<Statement> DropViewStatements(Product /*product*/, const View& view) {
    return {{"DROP VIEW " + std::string(kPrefix) + view.name, "Drop view " + view.name, true}};
}

std::vector<Statement> UpgradeStatements(Product product, const Schema& schema,
                                         const UpgradeStep& step) {
    std::vector<Statement> statements;
    for (const auto& added : step.addedColumns) {
        const Table* table = schema.FindTable(added.table);
        const Column* column = table->FindColumn(added.column);
        if (added.change == ColumnChange::Retype) {
            for (auto& statement : RetypeColumnStatements(product, *table, *column))
                statements.push_back(std::move(statement));
            continue;
        }
        statements.push_back({AddColumnSql(product, *table, *column),
                              "Add column " + column->name + " to " + table->name,
                              /*reportError=*/false});
    }
    return statements;
}

}  // namespace tavo::schemagen
