/*
 * Tests how Catalog describes tables, columns, indexes and keys. CatalogTest builds the same small
 * schema on SQLite and PostgreSQL, and its tests look tables up by name through Mine and then use
 * the position found to ask for the parts. Where the two drivers report different things, the
 * expectation branches on GetParam. A last test uses a scripted FakeProvider instead of a
 * database, to make a single catalog call fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "ado/Catalog.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

// PostgreSQL folds unquoted names to lower case while SQLite keeps them as written, so names are
// compared in lower case. The lambda takes unsigned char because tolower is undefined for negative
// values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

/// Two product tables (a primary key, a foreign key, a unique index, a
/// nullable column with a default), one other table and a view.
class CatalogTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the
        // statements below would run without a usable connection.
        if (IsSkipped()) return;
        // TAVOClient has to exist before TAVOAccount, whose foreign key refers to it, and before
        // the view that selects from it.
        conn->Execute(
            "CREATE TABLE TAVOClient (ClientId INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40) NOT "
            "NULL, Region VARCHAR(10) DEFAULT 'EU')");
        conn->Execute("CREATE UNIQUE INDEX IX_TAVOClient_Name ON TAVOClient (Name DESC)");
        conn->Execute(
            "CREATE TABLE TAVOAccount (AccountId INTEGER NOT NULL, ClientId INTEGER NOT NULL, "
            "Rate NUMERIC(12,4), CONSTRAINT PK_TAVOAccount PRIMARY KEY (AccountId), CONSTRAINT "
            "FK_Account_Client FOREIGN KEY (ClientId) REFERENCES TAVOClient (ClientId))");
        conn->Execute("CREATE TABLE OtherTable (A INTEGER)");
        conn->Execute("CREATE VIEW TAVOClientView AS SELECT ClientId FROM TAVOClient");
    }

    /// Positions of this database's tables in the catalog, by lower-case name.
    std::map<std::string, std::size_t> Mine(Catalog& catalog) {
        std::map<std::string, std::size_t> out;
        const auto& tables = catalog.Tables();
        for (std::size_t i = 0; i < tables.size(); ++i) {
            // A PostgreSQL database can hold other schemas with tables of the same names, so only
            // those in this test's schema count.
            if (GetParam() == test::DbKind::PostgreSQL && tables[i].Schema != db->Schema()) continue;
            out[Lower(tables[i].Name)] = i;
        }
        return out;
    }
};

TEST_P(CatalogTest, ListsTablesAndViewsWithTheirTypes) {
    Catalog catalog(conn);
    auto mine = Mine(catalog);
    // Three tables and the view; a missing one would make the at() calls below throw.
    ASSERT_EQ(mine.size(), 4u);
    const auto& tables = catalog.Tables();
    EXPECT_EQ(tables[mine.at("tavoclient")].Type, "TABLE");
    EXPECT_EQ(tables[mine.at("tavoaccount")].Type, "TABLE");
    EXPECT_EQ(tables[mine.at("othertable")].Type, "TABLE");
    EXPECT_EQ(tables[mine.at("tavoclientview")].Type, "VIEW");
    // Neither driver supplies creation or change dates, and the catalog shows that as Null rather
    // than as an invented date.
    EXPECT_TRUE(tables[0].DateCreated.IsNull());
    EXPECT_TRUE(tables[0].DateModified.IsNull());
    if (GetParam() == test::DbKind::PostgreSQL) {
        ASSERT_NE(tables[mine.at("tavoclient")].Properties.Find("Schema"), nullptr);
        EXPECT_EQ(vb::CStr(tables[mine.at("tavoclient")].Properties.Item("Schema").Value()),
                  db->Schema());
    }
}

TEST_P(CatalogTest, DescribesColumnsWithTypesSizesAndProperties) {
    Catalog catalog(conn);
    auto mine = Mine(catalog);
    const auto& client = catalog.Columns(mine.at("tavoclient"));
    ASSERT_EQ(client.size(), 3u);
    EXPECT_EQ(Lower(client[0].Name), "clientid");
    EXPECT_EQ(client[0].Type, adInteger);
    EXPECT_EQ(Lower(client[1].Name), "name");
    EXPECT_EQ(client[1].DefinedSize, 40);
    EXPECT_FALSE(vb::CBool(client[1].Properties.Item("Nullable").Value()));
    // A column without a default has no such property at all, so Find gives null here, while
    // Region below has one.
    EXPECT_EQ(client[1].Properties.Find("Default"), nullptr);
    EXPECT_EQ(Lower(client[2].Name), "region");
    EXPECT_TRUE(vb::CBool(client[2].Properties.Item("Nullable").Value()));
    // Searched for rather than compared, because the default comes back as SQL text, with quotes
    // and on PostgreSQL possibly a cast around EU.
    EXPECT_NE(vb::CStr(client[2].Properties.Item("Default").Value()).find("EU"), std::string::npos);

    const auto& account = catalog.Columns(mine.at("tavoaccount"));
    ASSERT_EQ(account.size(), 3u);
    // Column 1 is the foreign key ClientId, which names the column it refers to; AccountId refers
    // to nothing and gives an empty text.
    EXPECT_EQ(Lower(account[1].RelatedColumn), "clientid");
    EXPECT_EQ(account[0].RelatedColumn, "");
    if (GetParam() == test::DbKind::PostgreSQL) {
        // The SQLite driver reports a NUMERIC column as a double.
        EXPECT_EQ(account[2].Type, adNumeric);
        // The 12 and 4 come from NUMERIC(12,4) in SetUp.
        EXPECT_EQ(account[2].Precision, 12);
        EXPECT_EQ(account[2].NumericScale, 4);
    }
}

TEST_P(CatalogTest, DescribesIndexesAndKeys) {
    Catalog catalog(conn);
    auto mine = Mine(catalog);
    const auto& indexes = catalog.Indexes(mine.at("tavoclient"));
    // Found by name, since the table also has a primary key and the order of the indexes is not
    // fixed here.
    auto unique = std::find_if(indexes.begin(), indexes.end(), [](const CatalogIndex& i) {
        return Lower(i.Name) == "ix_tavoclient_name";
    });
    ASSERT_NE(unique, indexes.end());
    EXPECT_TRUE(unique->Unique);
    EXPECT_FALSE(unique->PrimaryKey);
    EXPECT_EQ(unique->IndexNulls, adIndexNullsAllow);
    // The SQLite driver reports every index column as ascending.
    const auto& clientColumns = catalog.Columns(mine.at("tavoclient"));
    // Sort order is a property of the column here, not of the index: position 1 is Name, which the
    // unique index holds in descending order.
    EXPECT_EQ(clientColumns[1].SortOrder,
              GetParam() == test::DbKind::PostgreSQL ? adSortDescending : adSortAscending);

    const auto& accountIndexes = catalog.Indexes(mine.at("tavoaccount"));
    // Found by its flag instead of its name, as the databases name the index behind a primary key
    // differently.
    auto primary = std::find_if(accountIndexes.begin(), accountIndexes.end(),
                                [](const CatalogIndex& i) { return i.PrimaryKey; });
    ASSERT_NE(primary, accountIndexes.end());
    EXPECT_TRUE(primary->Unique);
    // The counterpart of the unique index above: a primary key refuses nulls, a plain unique index
    // allows them.
    EXPECT_EQ(primary->IndexNulls, adIndexNullsDisallow);

    const auto& keys = catalog.Keys(mine.at("tavoaccount"));
    // The primary key comes first and the foreign key second, and the checks below rely on that
    // order.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Type, adKeyPrimary);
    ASSERT_EQ(keys[0].Columns.size(), 1u);
    EXPECT_EQ(Lower(keys[0].Columns[0]), "accountid");
    EXPECT_EQ(keys[1].Type, adKeyForeign);
    EXPECT_EQ(Lower(keys[1].RelatedTable), "tavoclient");
    EXPECT_EQ(catalog.Keys(mine.at("othertable")).size(), 0u);
    // Being the target of TAVOAccount's foreign key adds nothing to TAVOClient's own keys, so just
    // its primary key is listed.
    EXPECT_EQ(catalog.Keys(mine.at("tavoclient")).size(), 1u);
}

TEST_P(CatalogTest, ConnectionReportsItsProfileMembers) {
    EXPECT_EQ(conn->ConnectionTimeout(), 15);
    EXPECT_EQ(conn->CursorLocation(), adUseClient);
    EXPECT_EQ(conn->Mode(), adModeUnknown);
    EXPECT_FALSE(Connection::Version().empty());
    if (GetParam() == test::DbKind::PostgreSQL) {
        EXPECT_FALSE(conn->DefaultDatabase().empty());
    }
    // Asking a connection that was never opened gives an empty text instead of an error.
    Connection closed;
    EXPECT_EQ(closed.DefaultDatabase(), "");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CatalogTest);

// The driver fails on foreign keys only. Tables, columns and indexes must still be readable, and
// the error must surface when the keys are asked for.
TEST(CatalogParts, AFailedCatalogCallFailsOnlyItsPart) {
    auto fake = std::make_shared<FakeProvider>("Microsoft SQL Server");
    FakeProvider::Register("SqlDsn", fake);
    fake->Script("SQLTables", FakeResult::Table(std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM",
                                                                         "TABLE_NAME", "TABLE_TYPE"},
                                                {Row{"Acct", "dbo", "TAVOConfig", "TABLE"}}));
    fake->Script("SQLForeignKeys", FakeResult::Failure("Driver does not support this function", "IM001"));
    // The script key includes the call's arguments, so this answer serves the columns of that one
    // table. DATA_TYPE 12 is what becomes adVarChar below.
    fake->Script("SQLColumns(Acct,dbo,TAVOConfig,NULL)",
                 FakeResult::Table(std::vector<FieldInfo>{{"TABLE_CAT"}, {"TABLE_SCHEM"}, {"TABLE_NAME"},
                                                          {"COLUMN_NAME"}, {"DATA_TYPE", adSmallInt}},
                                   {Row{"Acct", "dbo", "TAVOConfig", "ConfigKey", int16_t{12}}}));
    auto conn = std::make_shared<Connection>();
    // The DSN must be the name under which the fake was registered.
    conn->Open("DSN=SqlDsn");
    Catalog catalog(conn);
    ASSERT_EQ(catalog.Tables().size(), 1u);
    ASSERT_EQ(catalog.Columns(0).size(), 1u);
    EXPECT_EQ(catalog.Columns(0)[0].Type, adVarChar);
    EXPECT_TRUE(catalog.Indexes(0).empty());
    EXPECT_THROW(catalog.Keys(0), ComError);
    // Registrations outlive the test body, so they are removed to keep later tests from getting
    // this provider.
    FakeProvider::UnregisterAll();
}

}  // namespace
}  // namespace tavo::ado
