/*
 * Builds the database information tree as a flat list of rows, each naming its parent by key and
 * coming after it. Build adds the connection rows, then for SQL Server the server details and
 * space used, then one branch per product table through AddTable. Failures are contained where
 * they happen: Try drops the affected row, Read keeps the first error text for the caller, and the
 * two GetSqlServer methods return false, which shows as "Not Available". Table keys carry the
 * table's catalog position, so equal names in different schemas do not clash.
 */
#include "tools/CProfileTree.h"

#include <map>

#include "ado/Catalog.h"
#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/MBulkCopy.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using Nodes = std::vector<CProfileTree::Node>;

std::string N(long long value) {
    return std::to_string(value);
}

/// Adds a row; a row whose text cannot be made is left out by the caller's catch.
void Add(Nodes& nodes, const std::string& parent, const std::string& key, const std::string& text,
         bool expanded = false) {
    // The row takes key, text, parent in this order, unlike the arguments; all three are strings,
    // so the compiler would not notice a swap.
    nodes.push_back({key, text, parent, expanded});
}

/// Runs `step`; a failure leaves out what it would have added and the build goes on.
template <class F>
void Try(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

/// Runs `read`, a reading of the database or its catalog: its failure is
/// kept in `failure` (the first one only) and the build goes on.
template <class F>
void Read(ado::Connection& connection, std::string& failure, F&& read) {
    try {
        read();
    } catch (const std::exception& e) {
        // Later failures are often consequences of the first, so the text already kept is not
        // replaced.
        if (!failure.empty()) return;
        failure = MBulkCopy::ErrorText(e, &connection);
        // An empty text would look like success to the caller and would let a later failure take
        // its place.
        if (failure.empty()) failure = "The database catalog could not be read.";
    }
}

/// The value of a property as text; nullopt-like "" flag for a Null value.
bool PropertyText(const vb::Variant& value, std::string& text) {
    // A Null value returns false and its property gets no row. A conversion that throws has the
    // same effect through the Try in AddProperties.
    if (value.IsNull()) return false;
    text = vb::CStr(value);
    return true;
}

/// "name = 'value'" rows of a property collection under `parent`, keyed by `keyOf(p)`.
template <class KeyOf>
void AddProperties(Nodes& nodes, const std::string& parent, const ado::Properties& properties,
                   KeyOf keyOf) {
    for (long p = 0; p < properties.Count(); ++p) {
        // Each property has its own Try, so a bad one costs only its own row. The count in the
        // parent's text still includes it, and the keys of the others keep their positions: if
        // property 1 of 3 fails, rows 0 and 2 remain.
        Try([&] {
            const ado::Property& property = properties.Item(p);
            std::string text;
            if (PropertyText(property.Value(), text))
                Add(nodes, parent, keyOf(p), property.Name() + " = '" + text + "'");
        });
    }
}

/// "[name]" with "]" doubled, as SQL Server reads one part of a name.
std::string Bracketed(const std::string& part) {
    std::string out = "[";
    for (char c : part) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

// A failed reading gives one "Not Available" row, while a successful one with an empty list adds
// no rows at all. Field keys are numbered from 0 in list order.
void AddNameValues(Nodes& nodes, const std::string& parent, bool ok,
                   const CProfileTree::NameValues& list, const std::string& fieldKey,
                   const std::string& failureKey) {
    if (!ok) {
        Add(nodes, parent, failureKey, "Not Available");
        return;
    }
    for (std::size_t j = 0; j < list.size(); ++j)
        Add(nodes, parent, fieldKey + N(static_cast<long long>(j)),
            list[j].first + " = '" + list[j].second + "'");
}

void AddSqlServerPart(Nodes& nodes, ado::Connection& connection, EDBType dbType,
                      ado::Catalog& catalog, std::string& failure) {
    Add(nodes, "KEY_ROOT_DBINFO", "KEY_DBINFO_SQLSERVER", "SQL Server Details");
    Add(nodes, "KEY_DBINFO_SQLSERVER", "KEY_DBINFO_SQLSERVER_GENERAL", "General");
    CProfileTree::NameValues list;
    bool ok = false;
    // GetSqlServerDbInfo catches its own errors, but DefaultDatabase() is evaluated before the
    // call; if that throws, ok stays false and the branch shows "Not Available".
    Try([&] {
        ok = CProfileTree::GetSqlServerDbInfo(connection, dbType, connection.DefaultDatabase(), list);
    });
    AddNameValues(nodes, "KEY_DBINFO_SQLSERVER_GENERAL", ok, list,
                  "KEY_DBINFO_SQLSERVER_SPACEUSED_GENERAL_FIELD",
                  "KEY_DBINFO_SQLSERVER_GENERAL_FIELD1");

    Add(nodes, "KEY_DBINFO_SQLSERVER", "KEY_DBINFO_SQLSERVER_SPACEUSED", "Space Used");
    Add(nodes, "KEY_DBINFO_SQLSERVER_SPACEUSED", "KEY_DBINFO_SQLSERVER_SPACEUSED_TOTAL",
        "Database Total");
    // An empty table name asks for the figures of the whole database.
    ok = CProfileTree::GetSqlServerSpaceUsed(connection, dbType, "", "", list);
    AddNameValues(nodes, "KEY_DBINFO_SQLSERVER_SPACEUSED_TOTAL", ok, list,
                  "KEY_DBINFO_SQLSERVER_SPACEUSED_TOTAL_FIELD",
                  "KEY_DBINFO_SQLSERVER_SPACEUSED_TOTAL_NOTAVAILABLE");

    // Each table line is keyed by the table's catalog position: names could
    // repeat across schemas or equal the fixed keys.
    Read(connection, failure, [&] {
        const auto& tables = catalog.Tables();
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (tables[i].Type != "TABLE") continue;
            const std::string key = "KEY_DBINFO_SQLSERVER_SPACEUSED_TABLE" + N(static_cast<long long>(i));
            Add(nodes, "KEY_DBINFO_SQLSERVER_SPACEUSED", key, vb::Trim(tables[i].Name) + " Table");
            // Each table costs a query of its own. The shared list can be reused because the call
            // clears it first, and a table that fails gets "Not Available" without ending the
            // loop.
            ok = CProfileTree::GetSqlServerSpaceUsed(connection, dbType, tables[i].Schema,
                                                     vb::Trim(tables[i].Name), list);
            AddNameValues(nodes, key, ok, list, key + "_FIELD", key + "_FIELD1");
        }
    });
}

// Adds the branch of one table: dates, columns, indexes, keys and properties. The index is the
// position in the whole catalog, not among the listed tables; it addresses Columns, Indexes and
// Keys and ends up in the row keys, so it must not be renumbered.
void AddTable(Nodes& nodes, ado::Connection& connection, ado::Catalog& catalog, std::size_t index,
              bool oracle, std::string& failure) {
    const std::string i = N(static_cast<long long>(index));
    // This refers into the catalog's own list, which has to stay in place while the reads below
    // are made.
    const ado::CatalogTable& table = catalog.Tables()[index];
    const std::string tableKey = "KEY_TABLEINFO_" + i;
    Add(nodes, "KEY_ROOT_TABLEINFO", tableKey, table.Name);

    const std::string datesKey = "KEY_DATEINFO_TABLE" + i;
    Add(nodes, tableKey, datesKey, "Dates");
    // A Null or Empty date and one that cannot be converted or formatted all give the "Not
    // Available" text, so both date rows are present in any case.
    auto dateText = [](const vb::Variant& date, const std::string& prefix, const std::string& none) {
        try {
            if (!date.IsNull() && !date.IsEmpty()) return prefix + host::FormatDateTimeForDisplay(vb::CDate(date));
        } catch (const std::exception&) {
        }
        return none;
    };
    Add(nodes, datesKey, "KEY_TABLEINFO_CREATEDATE_" + i,
        dateText(table.DateCreated, "Created on ", "Create Date Not Available"));
    Add(nodes, datesKey, "KEY_TABLEINFO_MODIFYDATE_" + i,
        dateText(table.DateModified, "Modified on ", "Modify Date Not Available"));

    // The pointer stays null when the read fails. The branch then shows "Columns (0)" and the loop
    // below is skipped, while the reason is kept in failure.
    const std::vector<ado::CatalogColumn>* columns = nullptr;
    Read(connection, failure, [&] { columns = &catalog.Columns(index); });
    const std::string columnsKey = "KEY_COLINFO_TABLE" + i;
    Add(nodes, tableKey, columnsKey,
        "Columns (" + N(columns ? static_cast<long long>(columns->size()) : 0) + ")");
    for (std::size_t c = 0; columns && c < columns->size(); ++c) {
        const ado::CatalogColumn& column = (*columns)[c];
        // The key joins column and table position, as in "KEY_COL2_INFO_TABLE5" for the third
        // column of table 5; the detail rows append their own suffix to it.
        const std::string k = "KEY_COL" + N(static_cast<long long>(c)) + "_INFO_TABLE" + i;
        Add(nodes, columnsKey, k, column.Name);
        Add(nodes, k, k + "_TYPE", "Data Type = '" + CProfileTree::DataTypeText(column.Type) + "'");
        Add(nodes, k, k + "_DEFSIZE", "Defined Size = " + N(column.DefinedSize));
        Add(nodes, k, k + "_NUMSCALE", "Numeric Scale = " + N(column.NumericScale));
        Add(nodes, k, k + "_NUMPREC", "Numeric Precision = " + N(column.Precision));
        Add(nodes, k, k + "_RELCOL", "Related Column = '" + column.RelatedColumn + "'");
        Add(nodes, k, k + "_SORTORDER", "Sort Order = " + CProfileTree::SortOrderText(column.SortOrder));
        // On Oracle a column ends with its sort order, and its property collection is not touched.
        if (oracle) continue;
        Add(nodes, k, k + "_PROPERTIES", "Properties (" + N(column.Properties.Count()) + ")");
        if (column.Properties.Count() == 0) {
            Add(nodes, k + "_PROPERTIES", k + "_PROP1", "None available.");
        } else {
            AddProperties(nodes, k + "_PROPERTIES", column.Properties,
                          [&k](long p) { return k + "_PROP" + N(p); });
        }
    }
    // On Oracle the table ends here too: the catalog is not asked for indexes or keys, and no rows
    // for them or for table properties are added.
    if (oracle) return;

    const std::vector<ado::CatalogIndex>* indexes = nullptr;
    Read(connection, failure, [&] { indexes = &catalog.Indexes(index); });
    const std::string indexesKey = "KEY_IDXINFO_TABLE" + i;
    Add(nodes, tableKey, indexesKey,
        "Indexes (" + N(indexes ? static_cast<long long>(indexes->size()) : 0) + ")");
    // A failed read and a table without indexes look the same in the tree; only the failure text
    // tells them apart.
    if (!indexes || indexes->empty()) {
        // This fixed key equals that of the index at position 1, which is harmless because only
        // one of the two branches runs.
        Add(nodes, indexesKey, "KEY_IDX1_INFO_TABLE" + i, "None available.");
    } else {
        for (std::size_t x = 0; x < indexes->size(); ++x) {
            const ado::CatalogIndex& entry = (*indexes)[x];
            const std::string key = "KEY_IDX" + N(static_cast<long long>(x)) + "_INFO_TABLE" + i;
            Add(nodes, indexesKey, key, entry.Name.empty() ? "Unnamed" : entry.Name);
            Add(nodes, key, key + "_PRIMARYKEY",
                std::string("Primary Key = ") + (entry.PrimaryKey ? "Yes" : "No"));
            Add(nodes, key, key + "_INDEXNULLS",
                std::string("Index Nulls = ") + (entry.IndexNulls != 0 ? "Yes" : "No"));
            Add(nodes, key, key + "_UNIQUE",
                std::string("Index Values Unique = ") + (entry.Unique ? "Yes" : "No"));
        }
    }

    // Only the number of keys is shown, without rows for the single keys. It stays 0 when the read
    // fails.
    long long keys = 0;
    Read(connection, failure, [&] { keys = static_cast<long long>(catalog.Keys(index).size()); });
    Add(nodes, tableKey, "KEY_KEYINFO_TABLE" + i, "Keys (" + N(keys) + ")");

    const std::string propertiesKey = "KEY_PROPINFO_TABLE" + i;
    Add(nodes, tableKey, propertiesKey, "Properties (" + N(table.Properties.Count()) + ")");
    if (table.Properties.Count() == 0) {
        Add(nodes, propertiesKey, "KEY_PROP1_INFO_TABLE" + i, "None available.");
    } else {
        AddProperties(nodes, propertiesKey, table.Properties,
                      [&i](long p) { return "KEY_PROP" + N(p) + "_INFO_TABLE" + i; });
    }
}

}  // namespace

// The numbers are those of ADO's CursorLocationEnum.
std::string CProfileTree::CursorLocationText(long cursorLocation) {
    if (cursorLocation == 2) return "Server";
    if (cursorLocation == 3) return "Client";
    return "Unknown";
}

std::string CProfileTree::ModeText(long mode) {
    static const std::map<long, std::string> texts{
        {1, "Read"},  {2, "Write"},  {3, "Read/Write"},  {4, "Share - Deny Read"},
        {8, "Share - Deny Write"},  {12, "Share - Exclusive"},  {16, "Share - Deny None"},
        {0x400000, "Recursive"}};
    // The whole value is looked up, not its separate bits. Read/Write (3) and Share - Exclusive
    // (12) have rows of their own, but another combination, such as 1 + 16 = 17, gives "Unknown".
    auto found = texts.find(mode);
    return found == texts.end() ? "Unknown" : found->second;
}

std::string CProfileTree::DataTypeText(long adoType) {
    static const std::map<long, std::string> texts{
        {2, "Small Int"},
        {3, "Integer"},
        {4, "Single"},
        {5, "Double"},
        {6, "Currency"},
        {7, "Date"},
        {8, "BSTR"},
        {9, "IDispatch"},
        {11, "Boolean"},
        {12, "Variant"},
        {13, "IUnknown"},
        {14, "Decimal"},
        {16, "Tiny Int"},
        {17, "Unsigned Tiny Int"},
        {18, "Unsigned Small Int"},
        {19, "Unsigned Int"},
        {20, "Big Integer (eight-byte signed integer)"},
        {21, "Unsigned Big Int"},
        {64, "FileTime"},
        {72, "GUID"},
        {128, "Binary"},
        {129, "Char"},
        {130, "WChar"},
        {131, "Numeric"},
        {132, "User Defined"},
        {133, "DBDate"},
        {134, "DBTime"},
        {135, "DBTimeStamp"},
        {136, "Chapter"},
        {138, "PropVariant"},
        {139, "VarNumeric"},
        {200, "VarChar"},
        {201, "Long VarChar"},
        {202, "VarWChar"},
        {203, "Long VarWChar"},
        {204, "Var Binary"},
        {205, "Long VarBinary"},
    };
    // A code without a row gives "Unknown", and so does a listed code combined with a flag: 3 is
    // "Integer", but 0x2000 + 3 is not found.
    auto found = texts.find(adoType);
    return found == texts.end() ? "Unknown" : found->second;
}

std::string CProfileTree::SortOrderText(long sortOrder) {
    if (sortOrder == 1) return "Ascending";
    if (sortOrder == 2) return "Descending";
    return "Not Defined";
}

bool CProfileTree::IsProductTable(const std::string& name) {
    // Names shorter than four characters are simply compared whole and do not match. The prefix
    // counts in any letter case, so "tavoUsers" is accepted.
    return vb::UCase(name.substr(0, 4)) == "TAVO";
}

bool CProfileTree::GetSqlServerDbInfo(ado::Connection& connection, EDBType dbType,
                                      const std::string& databaseName, NameValues& list) {
    list.clear();
    if (dbType != EDBType_SQLServer) return false;
    try {
        // The name travels as a parameter, so quotes in it need no doubling.
        auto rs = connection.ExecuteWithParameters(
            "EXEC sp_helpdb @dbname = ?",
            {ado::Parameter("dbname", ado::adVarWChar, ado::adParamInput, 128,
                            vb::Variant(databaseName))});
        for (; rs->State() == ado::adStateOpen && !rs->Eof(); rs->MoveNext()) {
            // The returned name is trimmed before the comparison, which is exact in letter case.
            // Rows of other databases are skipped, and the first match ends the loop.
            if (vb::Trim(vb::CStr(rs->Fields("name").Value())) != databaseName) continue;
            for (long f = 0; f < rs->Fields().Count(); ++f) {
                const ado::Field& field = rs->Fields(f);
                list.emplace_back(vb::Trim(field.Name()), vb::Trim(vb::CStr(field.Value())));
            }
            break;
        }
        // True means the query ran; when no row matched, the list is empty.
        return true;
    } catch (const std::exception&) {
        // A failure halfway through the fields would leave a partial list, so what was gathered is
        // dropped.
        list.clear();
        return false;
    }
}

bool CProfileTree::GetSqlServerSpaceUsed(ado::Connection& connection, EDBType dbType,
                                         const std::string& schema, const std::string& table,
                                         NameValues& list) {
    list.clear();
    if (dbType != EDBType_SQLServer) return false;
    try {
        std::shared_ptr<ado::Recordset> rs;
        if (table.empty()) {
            rs = connection.Execute("EXEC sp_spaceused");
        } else {
            // The procedure parses this text as a name, so each part is bracketed: table "a.b" in
            // schema "dbo" becomes "[dbo].[a.b]", and its dot is not taken for a separator.
            // Without a schema only the table part is sent.
            const std::string name = (schema.empty() ? "" : Bracketed(schema) + ".") + Bracketed(table);
            rs = connection.ExecuteWithParameters(
                "EXEC sp_spaceused @objname = ?",
                {ado::Parameter("objname", ado::adVarWChar, ado::adParamInput, 776,
                                vb::Variant(name))});
        }
        // Only the first row of the first result set is read. For the whole database sp_spaceused
        // returns a second set, which is not shown.
        if (rs->State() == ado::adStateOpen && !rs->Eof()) {
            for (long f = 0; f < rs->Fields().Count(); ++f) {
                const ado::Field& field = rs->Fields(f);
                list.emplace_back(field.Name(), vb::Trim(vb::CStr(field.Value())));
            }
        }
        return true;
    } catch (const std::exception&) {
        list.clear();
        return false;
    }
}

// Reads everything at once and returns the finished rows, parents before children. Only the parts
// wrapped in Try, Read or a method that catches its own errors are shielded; an exception from a
// plain connection property passes to the caller.
std::vector<CProfileTree::Node> CProfileTree::Build(
    ado::Connection& connection, EDBType dbType, ado::Catalog& catalog,
    const std::function<void(const std::string&)>& status, std::string* failure) {
    auto say = [&status](const std::string& text) {
        // Calling an empty std::function throws, so a caller that passes no status callback is
        // served by this test.
        if (status) status(text);
    };
    say("Refreshing ...");
    Nodes nodes;
    Add(nodes, "", "KEY_ROOT_DBINFO", "Database", true);
    Add(nodes, "KEY_ROOT_DBINFO", "KEY_DBINFO_CONNECT", "Connection");
    const std::string c = "KEY_DBINFO_CONNECT";
    Add(nodes, c, "KEY_DBINFO_CONNECT_TIMEOUT",
        "Connection Timeout = " + N(connection.ConnectionTimeout()) + " seconds");
    Add(nodes, c, "KEY_DBINFO_COMMAND_TIMEOUT",
        "Command Timeout = " + N(connection.CommandTimeout()) + " seconds");
    Add(nodes, c, "KEY_DBINFO_CURSOR_LOCATION",
        "Cursor Location = " + CursorLocationText(connection.CursorLocation()));
    Add(nodes, c, "KEY_DBINFO_PROVIDER", "Provider = '" + connection.Provider() + "'");
    Add(nodes, c, "KEY_DBINFO_ADO_VERSION", "ADO Version = '" + ado::Connection::Version() + "'");
    Add(nodes, c, "KEY_DBINFO_MODE", "Mode = '" + ModeText(connection.Mode()) + "'");
    const ado::Properties& properties = connection.Properties();
    Add(nodes, c, "KEY_DBINFO_PROP", "Properties (" + N(properties.Count()) + ")");
    if (properties.Count() == 0) {
        Add(nodes, "KEY_DBINFO_PROP", "KEY_DBINFO_PROP1", "None Available.");
    } else {
        AddProperties(nodes, "KEY_DBINFO_PROP", properties,
                      [](long p) { return "KEY_DBINFO_PROP" + N(p); });
    }

    // A local text collects the failures because the caller's pointer may be null.
    std::string failed;
    if (dbType == EDBType_SQLServer) AddSqlServerPart(nodes, connection, dbType, catalog, failed);

    // A failed read leaves the pointer null, which counts as 0 tables below.
    const std::vector<ado::CatalogTable>* tables = nullptr;
    Read(connection, failed, [&] { tables = &catalog.Tables(); });
    // On PostgreSQL the catalog lists the tables of every schema the login
    // can see; the connection's own tables are those of its current schema.
    std::string schema;
    // The flag stays false when the query fails or current_schema() is Null; the schema filter is
    // then off and product tables of every listed schema are taken.
    bool oneSchema = false;
    if (dbType == EDBType_PostgreSQL) {
        Read(connection, failed, [&] {
            auto rs = connection.Execute("SELECT current_schema()");
            if (rs && !rs->Eof() && !rs->Fields(0L).Value().IsNull()) {
                schema = vb::CStr(rs->Fields(0L).Value());
                oneSchema = true;
            }
        });
    }
    const long long all = tables ? static_cast<long long>(tables->size()) : 0;
    Add(nodes, "", "KEY_ROOT_TABLEINFO", "Tables (" + N(all) + ")", true);
    // The position is kept rather than a reference, because adding rows can move the vector's
    // contents.
    const std::size_t root = nodes.size() - 1;
    // This row appears only when the catalog has no tables or could not be read. If tables exist
    // but none passes the filter, the root shows "Tables (0)" without children.
    if (all == 0) {
        Add(nodes, "KEY_ROOT_TABLEINFO", "KEY_TABLEINFO_NONEAVAIL", "No information available.");
    } else {
        long long listed = 0;
        for (std::size_t i = 0; i < tables->size(); ++i) {
            const ado::CatalogTable& table = (*tables)[i];
            if (table.Type != "TABLE" || !IsProductTable(table.Name)) continue;
            if (oneSchema && table.Schema != schema) continue;
            say("Refreshing table '" + table.Name + "'...");
            ++listed;
            // The catalog position i is passed, not the running count listed.
            AddTable(nodes, connection, catalog, i, dbType == EDBType_Oracle, failed);
        }
        // The text first held the size of the whole catalog and now gets the number of tables
        // taken: with 40 in the catalog and 12 passing the filter, it ends as "Tables (12)".
        nodes[root].Text = "Tables (" + N(listed) + ")";
    }
    say("");
    // An empty text means that no Read failed. Errors absorbed by Try or by the GetSqlServer
    // methods are not reported here; they show only in the rows.
    if (failure) *failure = failed;
    return nodes;
}

}  // namespace tavo
