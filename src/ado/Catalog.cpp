/*
 * Reads a database's schema through the ODBC catalog functions and turns the rows, by column
 * position, into tables, columns, indexes, keys and procedures. Each catalog call goes through
 * Query, which uses Read and works to tell a failed call from an empty catalog. The table list is
 * read once, and Load reads all parts of one table together and caches them under its position in
 * that list. Load takes the keys first, because the index and column steps look things up in them.
 * Procedures are read anew on each call.
 */
#include "Catalog.h"

#include <algorithm>
#include <tuple>

#include "ComError.h"
#include "Connection.h"
#include "RowStore.h"

namespace tavo::ado {

const char* CatalogFunctionName(CatalogFunction function) {
    switch (function) {
        case CatalogFunction::Tables:
            return "SQLTables";
        case CatalogFunction::Columns:
            return "SQLColumns";
        case CatalogFunction::Statistics:
            return "SQLStatistics";
        case CatalogFunction::PrimaryKeys:
            return "SQLPrimaryKeys";
        case CatalogFunction::ForeignKeys:
            return "SQLForeignKeys";
        case CatalogFunction::ProcedureColumns:
            return "SQLProcedureColumns";
    }
    return "SQLTables";
}

namespace {

constexpr const char* kSource = "ADOX.Catalog";
constexpr long kTableStatistic = 0;  // SQL_TABLE_STAT: a row about the table, not an index
constexpr long kNullable = 1;        // SQL_NULLABLE

// Catalog result sets are read by column position (ODBC 2 and 3 drivers name
// some columns differently); a short row reads as Null.
const vb::Variant& At(const Row& row, std::size_t column) {
    // Static, because the function returns a reference that must outlive the call.
    static const vb::Variant null = vb::Variant::Null();
    return column < row.size() ? row[column] : null;
}

std::string Text(const Row& row, std::size_t column) {
    const vb::Variant& v = At(row, column);
    if (v.IsNull() || v.IsEmpty()) return {};
    return vb::CStr(v);
}

// The fallback stands in for a missing column, a Null and a value that cannot be converted, so one
// odd cell does not fail the whole catalog read.
long Number(const Row& row, std::size_t column, long fallback = 0) {
    const vb::Variant& v = At(row, column);
    if (v.IsNull() || v.IsEmpty()) return fallback;
    try {
        return vb::CLng(v);
    } catch (const std::exception&) {
        return fallback;
    }
}

bool IsNull(const Row& row, std::size_t column) {
    const vb::Variant& v = At(row, column);
    return v.IsNull() || v.IsEmpty();
}

/// A name argument: NULL for an empty name.
CatalogArgument Name(const std::string& name) {
    // To ODBC a null argument leaves the search open, whereas an empty string asks for objects
    // that have no catalog or schema.
    if (name.empty()) return std::nullopt;
    return name;
}

vb::Variant TextOrNull(const Row& row, std::size_t column) {
    return IsNull(row, column) ? vb::Variant::Null() : vb::Variant(Text(row, column));
}

/// A property the driver gives no value for is left out.
void SetUnlessNull(Properties& properties, const std::string& name, vb::Variant value) {
    if (!value.IsNull()) properties.Set(name, std::move(value));
}

// Decides how the size column of a catalog row is read: as a length for these types, as a numeric
// precision for the others.
bool HoldsCharactersOrBytes(DataTypeEnum type) {
    switch (type) {
        case adChar:
        case adVarChar:
        case adLongVarChar:
        case adWChar:
        case adVarWChar:
        case adLongVarWChar:
        case adBSTR:
        case adBinary:
        case adVarBinary:
        case adLongVarBinary:
            return true;
        default:
            return false;
    }
}

}  // namespace

Catalog::Catalog(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

Catalog::~Catalog() = default;

std::vector<Row> Catalog::Query(CatalogFunction function,
                                const std::vector<CatalogArgument>& args) {
    if (!connection_) throw ComError(adErrObjectClosed, "The catalog has no active connection.", kSource);
    // psqlODBC's SQLProcedureColumns crashes on a connection whose session
    // the server ended: the connection is probed first, and a lost one is
    // not handed to it.
    if (function == CatalogFunction::ProcedureColumns && !connection_->Probe())
        throw ComError::FromErrors(connection_->Errors(),
                                   "The database has ended this connection.");
    try {
        std::vector<Row> rows = Read(function, args);
        // The SQLite driver answers a catalog call that could not read the
        // database (another program's exclusive lock) with no rows: a read
        // of the schema tells that from a catalog without them.
        if (rows.empty() && IsSqlite()) connection_->Execute("SELECT COUNT(*) FROM sqlite_master");
        return rows;
    } catch (const ComError&) {
        // A catalog call's records do not always show that the database
        // ended the session (psqlODBC writes "The connection is down"): a
        // probe finds out, and its record joins the call's, so the failure
        // reads as one of a lost connection.
        if (!connection_->IsLost()) {
            // Copied before the probe, because the probe's own records are read from the same
            // collection afterwards.
            Errors records = connection_->Errors();
            if (!connection_->Probe())
                for (const Error& record : connection_->Errors()) records.Add(record);
            // Puts the failed call's records back in front, whether or not the probe succeeded.
            connection_->Errors() = records;
        }
        // The caller still gets the call's own error; what the probe found shows only in the
        // connection's Errors.
        throw;
    }
}

bool Catalog::IsSqlite() const {
    const Property* dbms = connection_->Properties().Find("DBMS Name");
    // A connection without this property, or with a value that is not a string, counts as not
    // SQLite.
    return dbms && dbms->Value().IsString() && vb::CStr(dbms->Value()) == "SQLite";
}

std::vector<Row> Catalog::Read(CatalogFunction function, const std::vector<CatalogArgument>& args) {
    IProviderSession& session = connection_->Session();
    // FromErrors takes the first record with a number other than 0, so records left by an earlier
    // call would otherwise be reported as this call's failure.
    connection_->Errors().Clear();
    auto cursor = session.CatalogQuery(function, args, connection_->Errors());
    // A call that gives no result set failed: it is not a catalog without rows.
    if (!cursor)
        throw ComError::FromErrors(connection_->Errors(),
                                   std::string(CatalogFunctionName(function)) + " gave no result.");
    std::vector<Row> rows;
    const std::size_t width = cursor->Fields().size();
    RowStore store(width);
    // A result set without columns gives no rows and is never fetched from.
    bool more = width > 0;
    while (more) {
        store.Clear();
        more = cursor->Fetch(1024, store, connection_->Errors());
        // The batch is copied even when Fetch has just returned false, so rows delivered with the
        // last fetch are kept. Each row is copied out as `width` values, because the store is
        // cleared before the next batch.
        for (std::size_t r = 0; r < store.Count(); ++r)
            rows.emplace_back(store.Row(r), store.Row(r) + width);
    }
    return rows;
}

const std::vector<CatalogTable>& Catalog::Tables() {
    // A flag rather than a test for an empty list, so a database without tables is not queried
    // again on each call. It is set only after Query has returned, so a failed read is tried again
    // next time.
    if (tablesRead_) return tables_;
    for (const Row& row : Query(CatalogFunction::Tables, {})) {
        CatalogTable table;
        table.Catalog = Text(row, 0);
        table.Schema = Text(row, 1);
        table.Name = Text(row, 2);
        table.Type = Text(row, 3);
        SetUnlessNull(table.Properties, "Catalog", TextOrNull(row, 0));
        SetUnlessNull(table.Properties, "Schema", TextOrNull(row, 1));
        SetUnlessNull(table.Properties, "Description", TextOrNull(row, 4));
        tables_.push_back(std::move(table));
    }
    tablesRead_ = true;
    return tables_;
}

const std::vector<CatalogColumn>& Catalog::Columns(std::size_t index) {
    const Details& details = Load(index);
    // The stored error is part of the cached details: each later call for this table raises it
    // again without asking the driver.
    if (details.columnsError) throw *details.columnsError;
    return details.columns;
}

const std::vector<CatalogIndex>& Catalog::Indexes(std::size_t index) {
    const Details& details = Load(index);
    if (details.indexesError) throw *details.indexesError;
    return details.indexes;
}

const std::vector<CatalogKey>& Catalog::Keys(std::size_t index) {
    const Details& details = Load(index);
    if (details.keysError) throw *details.keysError;
    return details.keys;
}

// Reads all parts of one table on first use. A ComError from one of the table's catalog calls is
// kept with the part it belongs to, while a failure of Tables() or a bad index is raised at once
// and caches nothing.
const Catalog::Details& Catalog::Load(std::size_t index) {
    const std::vector<CatalogTable>& tables = Tables();
    if (index >= tables.size())
        throw ComError(adErrItemNotFound, "There is no table at position " + std::to_string(index) + ".",
                       kSource);
    if (auto found = details_.find(index); found != details_.end()) return found->second;
    const CatalogTable& table = tables[index];
    const CatalogArgument cat = Name(table.Catalog), schema = Name(table.Schema);
    // SQLColumns takes the table name as a search pattern, in which "_" matches any character:
    // asking for "A_1" can also bring rows of "AB1". This check drops such rows; a table without a
    // schema is compared by name alone.
    auto sameTable = [&table](const Row& row, std::size_t schemaColumn, std::size_t nameColumn) {
        return Text(row, nameColumn) == table.Name &&
               (table.Schema.empty() || Text(row, schemaColumn) == table.Schema);
    };
    Details details;
    auto rowsOf = [this](CatalogFunction function, const std::vector<CatalogArgument>& args,
                         std::optional<ComError>& error) {
        try {
            return Query(function, args);
        } catch (const ComError& e) {
            // The primary and foreign key calls share one error slot, and the first failure is the
            // one kept. The empty result lets the loops below run on without rows.
            if (!error) error = e;
            return std::vector<Row>{};
        }
    };

    // The primary key, in key order.
    std::vector<std::pair<long, std::string>> pkColumns;
    std::string pkName;
    for (const Row& row : rowsOf(CatalogFunction::PrimaryKeys, {cat, schema, table.Name}, details.keysError)) {
        pkColumns.emplace_back(Number(row, 4), Text(row, 3));
        if (pkName.empty()) pkName = Text(row, 5);
    }
    // The sort is stable, so columns with equal numbers, such as the 0 read for a missing one,
    // stay in the driver's order.
    std::stable_sort(pkColumns.begin(), pkColumns.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The primary key has to go in before any foreign key: the index step below recognises it by
    // looking at the front of the list.
    if (!pkColumns.empty()) {
        CatalogKey key;
        key.Name = pkName;
        key.Type = adKeyPrimary;
        for (const auto& [seq, column] : pkColumns) key.Columns.push_back(column);
        details.keys.push_back(std::move(key));
    }

    // The foreign keys: one per FK_NAME, or per run starting at KEY_SEQ 1 when unnamed.
    for (const Row& row : rowsOf(CatalogFunction::ForeignKeys,
                                 {std::nullopt, std::nullopt, std::nullopt, cat, schema, table.Name},
                                 details.keysError)) {
        if (!sameTable(row, 5, 6)) continue;
        const std::string name = Text(row, 11);
        // Unnamed rows with KEY_SEQ 1, 2, 1 give two keys, the first with two columns and the
        // second with one. A missing KEY_SEQ reads as 1, so such a row becomes a key of its own.
        // Named rows need only a change of name, and a primary key at the back is never extended.
        const bool startsKey = details.keys.empty() || details.keys.back().Type != adKeyForeign ||
                               (name.empty() ? Number(row, 8, 1) == 1 : details.keys.back().Name != name);
        if (startsKey) {
            CatalogKey key;
            key.Name = name;
            key.Type = adKeyForeign;
            key.RelatedTable = Text(row, 2);
            details.keys.push_back(std::move(key));
        }
        // Both lists grow together, so a position in Columns is also the position of the
        // referenced column in RelatedColumns. The column step below relies on this.
        details.keys.back().Columns.push_back(Text(row, 7));
        details.keys.back().RelatedColumns.push_back(Text(row, 3));
    }

    // The indexes, in the driver's order; a column's sort order is the one of
    // the first index that holds it.
    std::map<std::string, long> sortOrders;
    for (const Row& row : rowsOf(CatalogFunction::Statistics, {cat, schema, table.Name}, details.indexesError)) {
        if (Number(row, 6) == kTableStatistic || !sameTable(row, 1, 2)) continue;
        const std::string name = Text(row, 5);
        // Rows of one index are expected to follow each other: only the last entry is compared.
        // The columns keep the row order, which matters for the comparison with the primary key.
        if (details.indexes.empty() || details.indexes.back().Name != name) {
            CatalogIndex entry;
            entry.Name = name;
            // The driver's column says "not unique", so 0 means a unique index; a missing value
            // reads as 1 and leaves the index not unique.
            entry.Unique = Number(row, 3, 1) == 0;
            details.indexes.push_back(std::move(entry));
        }
        const std::string column = Text(row, 8);
        details.indexes.back().Columns.push_back(column);
        const std::string order = Text(row, 9);
        const long sort = order == "A" ? adSortAscending : order == "D" ? adSortDescending
                                                                          : adSortNotDefined;
        // emplace leaves an existing entry alone, which is what makes the first index win: "A"
        // followed by "D" for the same column stays ascending.
        sortOrders.emplace(column, sort);
    }
    // Points into details.keys, which must not change from here on. It is null when the table has
    // no primary key or the keys could not be read, and then no index is marked.
    const std::vector<std::string>* primary =
        details.keys.empty() || details.keys.front().Type != adKeyPrimary ? nullptr
                                                                          : &details.keys.front().Columns;
    for (CatalogIndex& entry : details.indexes) {
        // An index counts as the primary key's by name, or by being unique over the same columns
        // in the same order. For a key on (a, b), a unique index on (a, b) matches under any name,
        // and one on (b, a) does not unless it bears the key's name.
        entry.PrimaryKey = primary && ((!pkName.empty() && entry.Name == pkName) ||
                                       (entry.Unique && entry.Columns == *primary));
        if (entry.PrimaryKey) entry.IndexNulls = adIndexNullsDisallow;
    }

    // The columns, in ordinal order.
    std::vector<std::pair<long, CatalogColumn>> columns;
    for (const Row& row : rowsOf(CatalogFunction::Columns, {cat, schema, table.Name, std::nullopt},
                                 details.columnsError)) {
        if (!sameTable(row, 1, 2)) continue;
        CatalogColumn column;
        column.Name = Text(row, 3);
        column.Type = AdoTypeOfSqlType(static_cast<int>(Number(row, 4)));
        const long size = Number(row, 6);
        if (HoldsCharactersOrBytes(column.Type)) {
            column.DefinedSize = size;
        } else {
            // For the other types column 6 is the precision and column 7 the length in bytes. A
            // DECIMAL(10,2) gets Precision 10 and NumericScale 2, and its DefinedSize is that byte
            // length.
            column.DefinedSize = Number(row, 7);
            column.Precision = size;
            column.NumericScale = std::clamp(Number(row, 8), 0L, 255L);
        }
        // The first foreign key that holds the column decides. With a key (a, b) referring to (x,
        // y), column b is found at position 1 and gets y.
        for (const CatalogKey& key : details.keys) {
            if (key.Type != adKeyForeign) continue;
            auto at = std::find(key.Columns.begin(), key.Columns.end(), column.Name);
            if (at != key.Columns.end()) {
                column.RelatedColumn = key.RelatedColumns[at - key.Columns.begin()];
                break;
            }
        }
        if (auto sort = sortOrders.find(column.Name); sort != sortOrders.end())
            column.SortOrder = sort->second;
        // Only 1 reads as True; a column whose nullability the driver does not know (2) reads as
        // False, like one that forbids nulls.
        column.Properties.Set("Nullable", vb::Variant(Number(row, 10) == kNullable));
        // ODBC reports a default of NULL as the word NULL, without quotes.
        const bool nullDefault = IsNull(row, 12) || Text(row, 12) == "NULL";
        if (!nullDefault) column.Properties.Set("Default", TextOrNull(row, 12));
        // A row without an ordinal is numbered by arrival, from 1, so drivers that leave the
        // column out keep their own order.
        columns.emplace_back(Number(row, 16, static_cast<long>(columns.size()) + 1), std::move(column));
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [ordinal, column] : columns) details.columns.push_back(std::move(column));

    // Stored only once complete, so an exception that leaves this method caches no half-read
    // table. A map keeps its elements in place, so references handed out earlier stay valid when
    // other tables are loaded.
    return details_.emplace(index, std::move(details)).first->second;
}

// The two numberings differ, so a cast would be wrong: ODBC's 2 (input-output) becomes ADO's 3,
// and its 4 (output) becomes 2.
int Catalog::DirectionOfColumnType(long columnType) {
    switch (columnType) {
        case 1:  // SQL_PARAM_INPUT
            return adParamInput;
        case 2:  // SQL_PARAM_INPUT_OUTPUT
            return adParamInputOutput;
        case 3:  // SQL_RESULT_COL
            return -1;
        case 4:  // SQL_PARAM_OUTPUT
            return adParamOutput;
        case 5:  // SQL_RETURN_VALUE
            return adParamReturnValue;
        default:
            return adParamUnknown;
    }
}

std::vector<CatalogProcedure> Catalog::Procedures(const std::string& pattern) {
    struct Entry {
        long ordinal;
        Parameter parameter;
    };
    // The key is name, catalog, schema: the map's order gives the result its order by name, and
    // procedures of the same name in different schemas stay apart.
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<Entry>> byName;
    for (const Row& row : Query(CatalogFunction::ProcedureColumns,
                                {std::nullopt, std::nullopt, pattern, std::nullopt})) {
        // The entry is made before result columns are skipped, so a procedure that reports nothing
        // but result columns is still listed, with no parameters.
        auto& entries = byName[{Text(row, 2), Text(row, 0), Text(row, 1)}];
        const int direction = DirectionOfColumnType(Number(row, 4));
        if (direction < 0) continue;
        const DataTypeEnum type = AdoTypeOfSqlType(static_cast<int>(Number(row, 5)));
        const long size = Number(row, 7);
        Parameter parameter(Text(row, 3), type, static_cast<ParameterDirectionEnum>(direction),
                            HoldsCharactersOrBytes(type) ? size : 0);
        if (!HoldsCharactersOrBytes(type)) {
            // Clamped before it is narrowed to one byte: a size of 300 becomes 255, where a bare
            // cast would give 44.
            parameter.Precision(static_cast<uint8_t>(std::clamp(size, 0L, 255L)));
            parameter.NumericScale(static_cast<uint8_t>(std::clamp(Number(row, 9), 0L, 255L)));
        }
        if (Number(row, 11) == kNullable) parameter.Attributes(adParamNullable);
        // Rows without a position are numbered from 0 in order of arrival, counting only the
        // parameters already kept.
        entries.push_back({Number(row, 17, static_cast<long>(entries.size())), std::move(parameter)});
    }
    std::vector<CatalogProcedure> procedures;
    for (auto& [key, entries] : byName) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.ordinal < b.ordinal; });
        CatalogProcedure procedure;
        procedure.Name = std::get<0>(key);
        procedure.Catalog = std::get<1>(key);
        procedure.Schema = std::get<2>(key);
        for (Entry& e : entries) procedure.Parameters.push_back(std::move(e.parameter));
        procedures.push_back(std::move(procedure));
    }
    return procedures;
}

}  // namespace tavo::ado
