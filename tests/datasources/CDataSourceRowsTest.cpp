/*
 * Checks the display rows that CDataSourceRows builds from a data source store: their order, type
 * text, default mark and table prefix. Tests fill the store of the shared fixture, read it into
 * row structures and compare either the joined fields or one field by itself. Read reports success
 * separately from its rows, so an empty store is a success without rows.
 */
#include "datasources/CDataSourceRows.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataSourceFixture.h"

namespace tavo {
namespace {

class CDataSourceRowsTest : public test::DataSourceStoreTest {
  protected:
    // Joins the eight fields with bars, so an empty field still shows as a gap between two bars
    // and a value in the wrong column is noticed.
    std::vector<std::string> Lines() {
        std::vector<TDataSourceRow> rows;
        EXPECT_TRUE(CDataSourceRows::Read(store, rows));
        std::vector<std::string> lines;
        for (const TDataSourceRow& r : rows)
            lines.push_back(r.key + "|" + r.id + "|" + r.dsn + "|" + r.typeText + "|" +
                            r.isDefault + "|" + r.userId + "|" + r.parameters + "|" + r.prefix);
        return lines;
    }
};

TEST_F(CDataSourceRowsTest, AnEmptyStoreGivesNoRows) {
    EXPECT_TRUE(Lines().empty());
}

TEST_F(CDataSourceRowsTest, RowsCarryKeyTypeAndPrefixAndNeverThePassword) {
    AddThreeEntries();
    ASSERT_TRUE(store.UpdateDataSource("Mssql", "MssqlDSN", "sa", "pw", "", "dbo"));
    // Store order (ids sorted); neither default set: the first entry is the web default.
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "W#Blank|Blank|||Yes|||",
                         "W#Lite|Lite|LiteDSN|SQLite||||main.",
                         "W#Mssql|Mssql|MssqlDSN|SQL Server||sa||dbo.",
                         "W#Pg|Pg|PgDSN|PostgreSQL||tavo|SSLmode=disable|tavo.",
                     }));
    for (const std::string& line : lines) EXPECT_EQ(line.find("secret"), std::string::npos);
}

TEST_F(CDataSourceRowsTest, TheDefaultMarkFollowsTheStoresFallbackChain) {
    AddThreeEntries();
    // Collects every row marked "Yes", so two marks at once would fail the comparison too.
    const auto marked = [&] {
        std::vector<TDataSourceRow> rows;
        EXPECT_TRUE(CDataSourceRows::Read(store, rows));
        std::string ids;
        for (const TDataSourceRow& r : rows)
            if (r.isDefault == "Yes") ids += r.id + ";";
        return ids;
    };
    EXPECT_EQ(marked(), "Blank;");  // the first data source of the store's list
    store.SetDefaultAdminWebSiteUID("pg");
    EXPECT_EQ(marked(), "Pg;");  // the administrator's, any letter case
    store.SetDefaultWebSiteUID("LITE");
    EXPECT_EQ(marked(), "Lite;");  // the web default
    // Clearing the web default lets the administrator's choice, still set from above, take effect
    // again.
    store.SetDefaultWebSiteUID("");
    EXPECT_EQ(marked(), "Pg;");
}

TEST_F(CDataSourceRowsTest, TypeTextsOfEveryProduct) {
    // Types 1 to 5 have names; 0 and 6, just outside that range, give an empty text.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, ""},       {1, "DB2"},        {2, "Oracle"}, {3, "SQL Server"},
        {4, "SQLite"}, {5, "PostgreSQL"}, {6, ""}};
    for (const auto& [type, text] : cases) EXPECT_EQ(CDataSourceRows::DBTypeText(type), text);
    EXPECT_EQ(CDataSourceRows::KeyOf("Web 1"), "W#Web 1");
}

TEST_F(CDataSourceRowsTest, AUserDataSourceIsTypedByItsOwnDriver) {
    // The user's own file defines LiteDSN with a PostgreSQL driver, although the tests above
    // expect SQLite for that name. The user's entry must decide the type.
    odbc.WriteUser("[Mine]\nDriver=PostgreSQL ANSI\n\n[LiteDSN]\nDriver=PostgreSQL ANSI\n");
    ASSERT_TRUE(store.UpdateDataSource("Mine", "Mine", "", "", "", ""));
    ASSERT_TRUE(store.UpdateDataSource("Shadowed", "LiteDSN", "", "", "", ""));
    std::vector<TDataSourceRow> rows;
    ASSERT_TRUE(CDataSourceRows::Read(store, rows));
    // Asserted because both rows are indexed next.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].typeText, "PostgreSQL");
    EXPECT_EQ(rows[1].typeText, "PostgreSQL");
}

}  // namespace
}  // namespace tavo
