#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComError.h"
#include "Field.h"
#include "IProvider.h"
#include "Parameter.h"
#include "Properties.h"

namespace tavo::ado {

class Connection;

/// Sort order of a column in an index.
enum SortOrderEnum : long {
    adSortNotDefined = 0,
    adSortAscending = 1,
    adSortDescending = 2,
};

/// How an index treats nulls.
enum AllowNullsEnum : long {
    adIndexNullsAllow = 0,
    adIndexNullsDisallow = 1,
};

/// Kind of a key.
enum KeyTypeEnum : long {
    adKeyPrimary = 1,
    adKeyForeign = 2,
};

/// A table or view as SQLTables lists it. Creation and modification dates are
/// not available over ODBC: they are always Null.
struct CatalogTable {
    std::string Catalog;
    std::string Schema;
    std::string Name;
    /// "TABLE", "VIEW", "SYSTEM TABLE", ... as the driver names it.
    std::string Type;
    vb::Variant DateCreated = vb::Variant::Null();
    vb::Variant DateModified = vb::Variant::Null();
    /// "Catalog", "Schema" and "Description", those the driver gives a value for.
    ado::Properties Properties;
};

/// A column of a table (SQLColumns), with the related column of the foreign
/// key it belongs to and its sort order in the first index that holds it.
struct CatalogColumn {
    std::string Name;
    DataTypeEnum Type = adVarChar;
    long DefinedSize = 0;
    long Precision = 0;
    long NumericScale = 0;
    /// The referenced column when the column is part of a foreign key, else "".
    std::string RelatedColumn;
    long SortOrder = adSortNotDefined;
    /// "Nullable" (Boolean) and, when the column has one, "Default" (its text).
    ado::Properties Properties;
};

/// An index of a table (SQLStatistics).
struct CatalogIndex {
    std::string Name;
    bool PrimaryKey = false;
    /// adIndexNullsDisallow for a primary key; the driver tells nothing more.
    long IndexNulls = adIndexNullsAllow;
    bool Unique = false;
    std::vector<std::string> Columns;
};

/// The primary key (SQLPrimaryKeys) or a foreign key (SQLForeignKeys) of a table.
struct CatalogKey {
    std::string Name;
    long Type = adKeyPrimary;
    std::string RelatedTable;
    std::vector<std::string> Columns;
    std::vector<std::string> RelatedColumns;
};

/// The parameters of one stored procedure, as SQLProcedureColumns reports them.
struct CatalogProcedure {
    std::string Catalog;
    std::string Schema;
    /// The catalog's name, with a ";n" number suffix where the server gives one.
    std::string Name;
    /// In ordinal order (the return value first); result columns left out.
    std::vector<Parameter> Parameters;
};

/// The database catalog of a connection over the ODBC catalog functions:
/// tables in catalog order, and per table its columns, indexes and keys (read
/// once per table, on first use). A call raises ComError when the driver
/// fails its catalog function (the records in the connection's Errors); a
/// table's columns, indexes and keys fail apart from each other.
///
///     ado::Catalog catalog(conn);
///     for (std::size_t i = 0; i < catalog.Tables().size(); ++i)
///         for (const ado::CatalogColumn& c : catalog.Columns(i)) ...
class Catalog {
  public:
    explicit Catalog(std::shared_ptr<Connection> connection);
    ~Catalog();

    const std::shared_ptr<Connection>& ActiveConnection() const { return connection_; }
    /// Every table and view the driver lists, in its order (read on first use).
    const std::vector<CatalogTable>& Tables();
    /// The columns of table `index` of Tables(), in ordinal order.
    const std::vector<CatalogColumn>& Columns(std::size_t index);
    /// The indexes of table `index`, in the driver's order.
    const std::vector<CatalogIndex>& Indexes(std::size_t index);
    /// The primary key (first, when there is one) and the foreign keys of table `index`.
    const std::vector<CatalogKey>& Keys(std::size_t index);

    /// The procedures whose names match `pattern` (a catalog search pattern,
    /// "%" for all) with their parameters, from one SQLProcedureColumns call,
    /// ordered by name and ordinal position.
    std::vector<CatalogProcedure> Procedures(const std::string& pattern = "%");

    /// The ADO parameter direction of a SQLProcedureColumns COLUMN_TYPE
    /// (input 1, output 2, input-output 3, return value 4, unknown 0); -1 for
    /// a result column, which is no parameter.
    static int DirectionOfColumnType(long columnType);

  private:
    /// A table's parts; a part whose catalog call failed keeps the error,
    /// which its accessor raises (the other parts stay readable).
    struct Details {
        std::vector<CatalogColumn> columns;
        std::vector<CatalogIndex> indexes;
        std::vector<CatalogKey> keys;
        std::optional<ComError> columnsError, indexesError, keysError;
    };
    /// The rows of a catalog call (all read); raises ComError when the call
    /// or a fetch fails, or the call gives no result set, so that no failure
    /// reads as a catalog without rows.
    std::vector<Row> Query(CatalogFunction function, const std::vector<CatalogArgument>& args);
    /// Whether the connection's database product is SQLite.
    bool IsSqlite() const;
    /// Query without the checks of its outcome.
    std::vector<Row> Read(CatalogFunction function, const std::vector<CatalogArgument>& args);
    const Details& Load(std::size_t index);

    std::shared_ptr<Connection> connection_;
    bool tablesRead_ = false;
    std::vector<CatalogTable> tables_;
    std::map<std::size_t, Details> details_;
};

}  // namespace tavo::ado
