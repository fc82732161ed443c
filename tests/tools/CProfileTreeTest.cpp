/*
 * Checks the flat node list that CProfileTree::Build makes from a connection, a database type and
 * a catalog, along with the static text functions and the SQL Server queries behind it. A node
 * names its parent by key, so the tests find nodes by key or gather the texts below one parent,
 * and table keys carry the table's position in the catalog. One fixture builds real tables through
 * DatabaseTest. The other registers a fake provider with scripted answers before it opens its
 * connection, then reads back the recorded calls.
 */
#include "tools/CProfileTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "ado/Catalog.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "testsupport/Database.h"

namespace tavo {
namespace {

using Node = CProfileTree::Node;

// Needed to compare names across databases: PostgreSQL folds unquoted identifiers to lower case,
// while SQLite keeps them as written, so TAVOClient can come back as tavoclient.
std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The result points into the given vector and lives no longer than it does. A key that is not
// there gives nullptr, which the tests use to show that a node was left out.
const Node* Find(const std::vector<Node>& nodes, const std::string& key) {
    for (const Node& n : nodes)
        if (n.Key == key) return &n;
    return nullptr;
}

// Collects direct children only, in list order, so comparing the result with a vector checks the
// order of the nodes as well as their texts. A parent without children, or one that does not
// exist, gives an empty vector.
std::vector<std::string> ChildTexts(const std::vector<Node>& nodes, const std::string& parent) {
    std::vector<std::string> out;
    for (const Node& n : nodes)
        if (n.Parent == parent) out.push_back(n.Text);
    return out;
}

/// Every key once; every parent added before its child.
void ExpectWellFormed(const std::vector<Node>& nodes) {
    std::set<std::string> seen;
    for (const Node& n : nodes) {
        // insert reports false in second when the key was already in the set, so one call both
        // records the key and detects a duplicate.
        EXPECT_TRUE(seen.insert(n.Key).second) << "duplicate key " << n.Key;
        // Root nodes have an empty parent and are exempt from the order check.
        if (!n.Parent.empty()) {
            // At this point seen holds no key from further down the list, so a parent that is
            // added after its child fails here.
            EXPECT_TRUE(seen.count(n.Parent)) << n.Key << " before " << n.Parent;
        }
    }
}

TEST(CProfileTreeTexts, TablesOfValues) {
    EXPECT_EQ(CProfileTree::CursorLocationText(2), "Server");
    EXPECT_EQ(CProfileTree::CursorLocationText(3), "Client");
    EXPECT_EQ(CProfileTree::CursorLocationText(1), "Unknown");
    // Modes are matched as whole values, not bit by bit: 3 is "Read/Write" and 12 has a text of
    // its own, but 3 | 8 gives 11, which has none and so reads "Unknown".
    const std::vector<std::pair<long, std::string>> modes{
        {0, "Unknown"}, {1, "Read"}, {3, "Read/Write"}, {12, "Share - Exclusive"},
        {16, "Share - Deny None"}, {0x400000, "Recursive"}, {3 | 8, "Unknown"}};
    for (const auto& [mode, text] : modes) EXPECT_EQ(CProfileTree::ModeText(mode), text) << mode;
    // The last three entries are numbers without a text; they give "Unknown" just as 0 does.
    const std::vector<std::pair<long, std::string>> types{
        {2, "Small Int"}, {20, "Big Integer (eight-byte signed integer)"}, {131, "Numeric"},
        {135, "DBTimeStamp"}, {205, "Long VarBinary"}, {0, "Unknown"}, {10, "Unknown"},
        {137, "Unknown"}};
    for (const auto& [type, text] : types) EXPECT_EQ(CProfileTree::DataTypeText(type), text) << type;
    EXPECT_EQ(CProfileTree::SortOrderText(1), "Ascending");
    EXPECT_EQ(CProfileTree::SortOrderText(2), "Descending");
    EXPECT_EQ(CProfileTree::SortOrderText(0), "Not Defined");
    // Only the start of the name counts, in either case, and the bare prefix is itself a match.
    for (const std::string name : {"TAVOClient", "tavoclient", "TaVo", "TAVO"})
        EXPECT_TRUE(CProfileTree::IsProductTable(name)) << name;
    // These fail because the prefix stands further on, is cut short, or is not there at all.
    for (const std::string name : {"XTAVOClient", "TAV", "", "Client_TAVO"})
        EXPECT_FALSE(CProfileTree::IsProductTable(name)) << name;
}

/// The product's tables, another table ahead of them in the catalog, a view
/// and a table whose name holds the prefix further on.
class CProfileTreeTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // before a statement is sent.
        if (IsSkipped()) return;
        // Sorts ahead of the product tables, so on SQLite TAVOClient has position 1 and not 0. A
        // tree that numbered only the tables it shows would give different keys.
        conn->Execute("CREATE TABLE ATable (A INTEGER)");
        // Name is NOT NULL without a default and Region has a default, which gives the two columns
        // different property counts below.
        conn->Execute(
            "CREATE TABLE TAVOClient (ClientId INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40) NOT "
            "NULL, Region VARCHAR(10) DEFAULT 'EU')");
        conn->Execute("CREATE UNIQUE INDEX IX_TAVOClient_Name ON TAVOClient (Name)");
        // The lower-case name checks that the prefix matches in either case. The foreign key
        // supplies a related column and makes a second key besides the primary key.
        conn->Execute(
            "CREATE TABLE tavoaccount (AccountId INTEGER NOT NULL, ClientId INTEGER NOT NULL, "
            "CONSTRAINT PK_Account PRIMARY KEY (AccountId), CONSTRAINT FK_Account_Client FOREIGN "
            "KEY (ClientId) REFERENCES TAVOClient (ClientId))");
        conn->Execute("CREATE TABLE XTAVOOther (A INTEGER)");
        conn->Execute("CREATE VIEW TAVOView AS SELECT ClientId FROM TAVOClient");
    }

    /// The catalog positions of this database's tables, by lower-case name.
    std::map<std::string, std::size_t> Positions(ado::Catalog& catalog) {
        std::map<std::string, std::size_t> out;
        const auto& tables = catalog.Tables();
        // The index is kept from the unfiltered list because Build's keys use those positions. On
        // PostgreSQL only tables of the test's own schema are taken, so an equal name in another
        // schema cannot replace the entry.
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (GetParam() == test::DbKind::SQLite || tables[i].Schema == db->Schema())
                out[Lower(tables[i].Name)] = i;
        return out;
    }
};

TEST_P(CProfileTreeTest, BuildsTheConnectionPartAndTheProductTables) {
    ado::Catalog catalog(conn);
    // Later lookups use at(), which throws if a table is not in the catalog, so a wrong setup does
    // not pass as an absent node.
    const auto at = Positions(catalog);
    std::vector<std::string> statuses;
    // The type is passed separately from the connection, and EDBType_Unknown selects the tree
    // without the SQL Server part. The callback keeps each status text in order.
    const auto nodes = CProfileTree::Build(*conn, EDBType_Unknown, catalog,
                                           [&](const std::string& s) { statuses.push_back(s); });
    ExpectWellFormed(nodes);
    // An ASSERT, because the following lines index into the list.
    ASSERT_GE(nodes.size(), 12u);
    EXPECT_EQ(nodes[0].Key, "KEY_ROOT_DBINFO");
    EXPECT_TRUE(nodes[0].Expanded);
    EXPECT_EQ(ChildTexts(nodes, "KEY_ROOT_DBINFO"), std::vector<std::string>{"Connection"});
    const auto connection = ChildTexts(nodes, "KEY_DBINFO_CONNECT");
    ASSERT_EQ(connection.size(), 7u);
    EXPECT_EQ(connection[0], "Connection Timeout = 15 seconds");
    EXPECT_EQ(connection[1], "Command Timeout = 30 seconds");
    EXPECT_EQ(connection[2], "Cursor Location = Client");
    EXPECT_EQ(connection[3], "Provider = 'MSDASQL'");
    EXPECT_EQ(connection[4], "ADO Version = '" + ado::Connection::Version() + "'");
    EXPECT_EQ(connection[5], "Mode = 'Unknown'");
    EXPECT_EQ(connection[6], "Properties (" + std::to_string(conn->Properties().Count()) + ")");
    EXPECT_EQ(Find(nodes, "KEY_DBINFO_PROP0")->Text,
              "DBMS Name = '" + std::string(GetParam() == test::DbKind::SQLite ? "SQLite" : "PostgreSQL") + "'");
    // Absent because of the type passed to Build.
    EXPECT_EQ(Find(nodes, "KEY_DBINFO_SQLSERVER"), nullptr);

    const std::string client = std::to_string(at.at("tavoclient"));
    const std::string account = std::to_string(at.at("tavoaccount"));
    const Node* root = Find(nodes, "KEY_ROOT_TABLEINFO");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->Expanded);
    // Counts and status order are checked on SQLite alone; on PostgreSQL the catalog can also list
    // tables outside the test's schema, which would change them.
    if (GetParam() == test::DbKind::SQLite) {
        // ATable comes first in the catalog: the product table's key keeps its position.
        EXPECT_EQ(root->Text, "Tables (2)");
        EXPECT_EQ(client, "1");
        EXPECT_EQ(ChildTexts(nodes, "KEY_ROOT_TABLEINFO"),
                  (std::vector<std::string>{"TAVOClient", "tavoaccount"}));
        // The statuses open with a general text, then name the first product table, skipping
        // ATable, and end with an empty text that clears the display.
        EXPECT_EQ(statuses.front(), "Refreshing ...");
        EXPECT_EQ(statuses[1], "Refreshing table 'TAVOClient'...");
        EXPECT_EQ(statuses.back(), "");
    }
    // Each name is looked up at its own catalog position, so these fail if the table is added
    // under its proper key: ATable has no prefix, XTAVOOther has it too late, and TAVOView is a
    // view.
    EXPECT_EQ(Find(nodes, "KEY_TABLEINFO_" + std::to_string(at.at("atable"))), nullptr);
    EXPECT_EQ(Find(nodes, "KEY_TABLEINFO_" + std::to_string(at.at("xtavoother"))), nullptr);
    EXPECT_EQ(Find(nodes, "KEY_TABLEINFO_" + std::to_string(at.at("tavoview"))), nullptr);

    // The column and key counts follow from the CREATE TABLE. Index and property counts are read
    // from the catalog, since they depend on the database.
    EXPECT_EQ(ChildTexts(nodes, "KEY_TABLEINFO_" + client),
              (std::vector<std::string>{"Dates", "Columns (3)", "Indexes (" +
                                            std::to_string(catalog.Indexes(at.at("tavoclient")).size()) + ")",
                                        "Keys (1)", "Properties (" + std::to_string(catalog.Tables()[at.at("tavoclient")].Properties.Count()) + ")"}));
    EXPECT_EQ(ChildTexts(nodes, "KEY_DATEINFO_TABLE" + client),
              (std::vector<std::string>{"Create Date Not Available", "Modify Date Not Available"}));
    // Columns count from 0, so COL1 is Name. The nodes for its details add a suffix to this same
    // key.
    const std::string k = "KEY_COL1_INFO_TABLE" + client;
    EXPECT_EQ(Lower(Find(nodes, k)->Text), "name");
    EXPECT_EQ(Find(nodes, k + "_TYPE")->Text, "Data Type = 'VarChar'");
    EXPECT_EQ(Find(nodes, k + "_DEFSIZE")->Text, "Defined Size = 40");
    // Name belongs to no foreign key, so the related column stays empty but the node is still
    // there.
    EXPECT_EQ(Find(nodes, k + "_RELCOL")->Text, "Related Column = ''");
    EXPECT_EQ(Find(nodes, k + "_SORTORDER")->Text, "Sort Order = Ascending");
    EXPECT_EQ(Find(nodes, k + "_PROPERTIES")->Text, "Properties (1)");
    EXPECT_EQ(Find(nodes, k + "_PROP0")->Text, "Nullable = 'False'");
    const std::string region = "KEY_COL2_INFO_TABLE" + client;
    // Region's default adds a second property to the Nullable one that Name has.
    EXPECT_EQ(Find(nodes, region + "_PROPERTIES")->Text, "Properties (2)");
    // Only the start of the value is tested, because each database writes a default expression in
    // its own form.
    EXPECT_NE(Find(nodes, region + "_PROP1")->Text.find("Default = '"), std::string::npos);
    // COL1 of tavoaccount is ClientId, the foreign key column. The first 18 characters are the
    // label up to the opening quote and must match in exact case; the whole text is then compared
    // in lower case because the column name may be folded.
    EXPECT_EQ(Find(nodes, "KEY_COL1_INFO_TABLE" + account + "_RELCOL")->Text.substr(0, 18),
              "Related Column = '");
    EXPECT_EQ(Lower(Find(nodes, "KEY_COL1_INFO_TABLE" + account + "_RELCOL")->Text),
              "related column = 'clientid'");
    // The primary key and the foreign key.
    EXPECT_EQ(Find(nodes, "KEY_KEYINFO_TABLE" + account)->Text, "Keys (2)");

    // The index has no fixed position, as the database may list one for the primary key too, so
    // the loop looks for it by name. The flag makes the test fail when no index matches, instead
    // of passing with nothing checked.
    bool sawUnique = false;
    for (std::size_t x = 0; x < catalog.Indexes(at.at("tavoclient")).size(); ++x) {
        const std::string key = "KEY_IDX" + std::to_string(x) + "_INFO_TABLE" + client;
        if (Lower(Find(nodes, key)->Text) != "ix_tavoclient_name") continue;
        sawUnique = true;
        EXPECT_EQ(ChildTexts(nodes, key),
                  (std::vector<std::string>{"Primary Key = No", "Index Nulls = No",
                                            "Index Values Unique = Yes"}));
    }
    EXPECT_TRUE(sawUnique);
}

// Uses the same SQLite or PostgreSQL database but passes the Oracle type, which shows that the
// type argument alone decides which table parts are built.
TEST_P(CProfileTreeTest, OracleShowsOnlyDatesAndColumns) {
    ado::Catalog catalog(conn);
    const std::string client = std::to_string(Positions(catalog).at("tavoclient"));
    const auto nodes = CProfileTree::Build(*conn, EDBType_Oracle, catalog);
    ExpectWellFormed(nodes);
    // The same table has Indexes, Keys and Properties parts under EDBType_Unknown.
    EXPECT_EQ(ChildTexts(nodes, "KEY_TABLEINFO_" + client),
              (std::vector<std::string>{"Dates", "Columns (3)"}));
    EXPECT_EQ(ChildTexts(nodes, "KEY_COL0_INFO_TABLE" + client).size(), 6u);
    EXPECT_EQ(Find(nodes, "KEY_DBINFO_SQLSERVER"), nullptr);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CProfileTreeTest);

/// The SQL Server part through the recording fake provider.
class CProfileTreeSqlServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The name given here is what the connection sees as its DBMS; the provider is then
        // registered under the DSN that Open uses at the end of SetUp.
        fake = std::make_shared<ado::FakeProvider>("Microsoft SQL Server");
        fake->SetProperty("Current Catalog", vb::Variant("Acct"));
        ado::FakeProvider::Register("SqlDsn", fake);
        // The row order sets the catalog positions: TAVOConfig 0, dbo's TOTAL 1, sales' TOTAL 2
        // and the view 3. The two equal names can only be told apart by their schema.
        fake->Script("SQLTables", ado::FakeResult::Table(
                                      std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM",
                                                               "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
                                      {ado::Row{"Acct", "dbo", "TAVOConfig", "TABLE", vb::Variant::Null()},
                                       ado::Row{"Acct", "dbo", "TOTAL", "TABLE", vb::Variant::Null()},
                                       ado::Row{"Acct", "sales", "TOTAL", "TABLE", vb::Variant::Null()},
                                       ado::Row{"Acct", "dbo", "TAVOView", "VIEW", vb::Variant::Null()}}));
        fake->Script("SQLForeignKeys", ado::FakeResult::Failure("Not supported.", "IM001"));
        // NON_UNIQUE is 0 here, which the tree turns round into "Index Values Unique = Yes".
        fake->Script("SQLStatistics(Acct,dbo,TAVOConfig)",
                     ado::FakeResult::Table(
                         std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME",
                                                  "NON_UNIQUE", "INDEX_QUALIFIER", "INDEX_NAME",
                                                  "TYPE", "ORDINAL_POSITION", "COLUMN_NAME"},
                         {ado::Row{"Acct", "dbo", "TAVOConfig", int32_t{0}, "", "", int32_t{3},
                                   int32_t{1}, "ConfigKey"}}));
        // Two databases come back, and only the row for the current catalog may be shown. "Acct "
        // has a trailing space and the size a leading one, so both the name match and the shown
        // values depend on trimming.
        fake->Script("sp_helpdb", ado::FakeResult::Table(
                                      std::vector<std::string>{"name", "db_size", "owner"},
                                      {ado::Row{"Other", "1 MB", "sa"},
                                       ado::Row{"Acct ", " 10.50 MB", "sa"}}));
        // The final 1 limits the failure to one call: TAVOConfig, asked for first, gets the error,
        // and the tables after it get the answer scripted next.
        fake->Script("sp_spaceused @objname", ado::FakeResult::Failure("Invalid object.", "42S02"), 1);
        fake->Script("sp_spaceused @objname",
                     ado::FakeResult::Table(std::vector<std::string>{"name", "rows"},
                                            {ado::Row{"TOTAL", "7"}}));
        // The form without an object name answers for the whole database and feeds the "Database
        // Total" node.
        fake->Script("sp_spaceused", ado::FakeResult::Table(
                                         std::vector<std::string>{"database_name", "database_size"},
                                         {ado::Row{"Acct", "12.00 MB"}}));
        conn = std::make_shared<ado::Connection>();
        conn->Open("DSN=SqlDsn");
    }
    // Providers are registered statically, not per fixture, so they have to be removed or they
    // would still be there for the next test.
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }

    std::shared_ptr<ado::FakeProvider> fake;
    std::shared_ptr<ado::Connection> conn;
};

TEST_F(CProfileTreeSqlServerTest, QueriesBindTheNamesAndKeysUseCatalogPositions) {
    ado::Catalog catalog(conn);
    const auto nodes = CProfileTree::Build(*conn, EDBType_SQLServer, catalog);
    ExpectWellFormed(nodes);
    EXPECT_EQ(ChildTexts(nodes, "KEY_ROOT_DBINFO"),
              (std::vector<std::string>{"Connection", "SQL Server Details"}));
    EXPECT_EQ(ChildTexts(nodes, "KEY_DBINFO_SQLSERVER_GENERAL"),
              (std::vector<std::string>{"name = 'Acct'", "db_size = '10.50 MB'", "owner = 'sa'"}));
    EXPECT_EQ(Find(nodes, "KEY_DBINFO_SQLSERVER_SPACEUSED_GENERAL_FIELD1")->Text,
              "db_size = '10.50 MB'");
    // Space used is listed for each table in the catalog, with or without the product prefix, but
    // not for the view.
    EXPECT_EQ(ChildTexts(nodes, "KEY_DBINFO_SQLSERVER_SPACEUSED"),
              (std::vector<std::string>{"Database Total", "TAVOConfig Table", "TOTAL Table",
                                        "TOTAL Table"}));
    EXPECT_EQ(ChildTexts(nodes, "KEY_DBINFO_SQLSERVER_SPACEUSED_TOTAL"),
              (std::vector<std::string>{"database_name = 'Acct'", "database_size = '12.00 MB'"}));
    // The scripted failure for one table becomes a single child node and does not stop the tables
    // after it.
    EXPECT_EQ(ChildTexts(nodes, "KEY_DBINFO_SQLSERVER_SPACEUSED_TABLE0"),
              std::vector<std::string>{"Not Available"});
    // TABLE2 is sales.TOTAL, which keeps its catalog position although its text equals that of
    // TABLE1.
    EXPECT_EQ(ChildTexts(nodes, "KEY_DBINFO_SQLSERVER_SPACEUSED_TABLE2"),
              (std::vector<std::string>{"name = 'TOTAL'", "rows = '7'"}));
    // TOTAL shares only its first letter with the prefix, so TAVOConfig alone counts.
    EXPECT_EQ(Find(nodes, "KEY_ROOT_TABLEINFO")->Text, "Tables (1)");
    // Keys that cannot be read count as none; the other parts stay.
    EXPECT_EQ(ChildTexts(nodes, "KEY_TABLEINFO_0"),
              (std::vector<std::string>{"Dates", "Columns (0)", "Indexes (1)", "Keys (0)",
                                        "Properties (2)"}));
    EXPECT_EQ(ChildTexts(nodes, "KEY_IDX0_INFO_TABLE0"),
              (std::vector<std::string>{"Primary Key = No", "Index Nulls = No",
                                        "Index Values Unique = Yes"}));
    EXPECT_EQ(Find(nodes, "KEY_IDX0_INFO_TABLE0")->Text, "Unnamed");

    // Keeps just the executed statements that carry parameters, each with its first value; the
    // database total has none and so does not appear.
    std::vector<std::pair<std::string, std::string>> bound;
    for (const ado::FakeCall& call : fake->Calls())
        if (call.What == ado::FakeCall::Execute && !call.Values.empty())
            bound.emplace_back(call.Text, vb::CStr(call.Values[0][0]));
    // Names travel as bound values and not inside the statement text. The schema and table are
    // each put in brackets, which separates the two TOTAL tables, and the calls follow catalog
    // order.
    EXPECT_EQ(bound, (std::vector<std::pair<std::string, std::string>>{
                         {"EXEC sp_helpdb @dbname = ?", "Acct"},
                         {"EXEC sp_spaceused @objname = ?", "[dbo].[TAVOConfig]"},
                         {"EXEC sp_spaceused @objname = ?", "[dbo].[TOTAL]"},
                         {"EXEC sp_spaceused @objname = ?", "[sales].[TOTAL]"}}));
}

// Separates failure from an empty answer: a Null field or another database type returns false,
// while a database name that is not found returns true with an empty list.
TEST_F(CProfileTreeSqlServerTest, ANullInTheDatabaseRowMakesTheGeneralPartNotAvailable) {
    CProfileTree::NameValues list;
    auto other = std::make_shared<ado::FakeProvider>("Microsoft SQL Server");
    other->Script("sp_helpdb", ado::FakeResult::Table(std::vector<std::string>{"name", "status"},
                                                      {ado::Row{"Acct", vb::Variant::Null()}}));
    auto second = std::make_shared<ado::Connection>();
    // Opens on the provider directly, so this second one needs no registration.
    second->OpenWithProvider(other, "DSN=Other");
    EXPECT_FALSE(CProfileTree::GetSqlServerDbInfo(*second, EDBType_SQLServer, "Acct", list));
    // The name field before the Null must not be left behind in the list.
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(CProfileTree::GetSqlServerDbInfo(*conn, EDBType_SQLServer, "Nowhere", list));
    EXPECT_TRUE(list.empty());
    // The connection is still the SQL Server one, so the refusal here and in the next line comes
    // from the type argument.
    EXPECT_FALSE(CProfileTree::GetSqlServerDbInfo(*conn, EDBType_PostgreSQL, "Acct", list));
    EXPECT_FALSE(CProfileTree::GetSqlServerSpaceUsed(*conn, EDBType_Oracle, "", "", list));
}

}  // namespace
}  // namespace tavo
