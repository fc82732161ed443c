/*
 * Checks how the text typed into the table viewer becomes SQL. One table of cases feeds a single
 * parameterised test, which follows each text through classification, the safety check and the
 * statements built for SQLite and PostgreSQL. A refused text stops after the check, so its
 * expected statements stay empty. A separate test looks at how the rows are then fetched: by row
 * key pages, by a server cursor, or by one plain statement.
 */
#include "tools/CTableViewerSource.h"

#include <gtest/gtest.h>

#include "platform/CDBInfoPostgreSQL.h"
#include "platform/CDBInfoSQLite.h"

namespace tavo {
namespace {

// One text and what is expected of it. The name becomes the suffix of the generated test's name,
// so it must be unique and hold only letters, digits or underscores.
struct SourceCase {
    const char* name;
    const char* text;
    // Independent of `allowed`: "SELECT Id FROM T; DELETE FROM T" is recognised as a query and
    // still refused, while "a.b.c" is taken as a table name and refused.
    bool query;
    bool allowed;
    /// The row statement on SQLite and on PostgreSQL ("" when refused).
    const char* sqliteRows;
    const char* postgresRows;
};

class TableViewerSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(TableViewerSource, DecidesChecksAndBuildsTheStatements) {
    const SourceCase& c = GetParam();
    CTableViewerSource source(c.text);
    EXPECT_EQ(source.IsQuery(), c.query);
    std::string reason;
    EXPECT_EQ(source.Check(reason), c.allowed) << reason;
    // A reason must be given exactly when the text is refused; an allowed text has to leave the
    // string empty.
    EXPECT_EQ(reason.empty(), c.allowed);
    if (!c.allowed) return;
    CDBInfoSQLite sqlite;
    CDBInfoPostgreSQL postgres;
    EXPECT_EQ(source.RowStatement(sqlite), c.sqliteRows);
    EXPECT_EQ(source.RowStatement(postgres), c.postgresRows);
    if (c.query) {
        // The caption shows the text as typed. For "SELECT Id FROM T; \n" it keeps the semicolon
        // and blanks that the row statement drops.
        EXPECT_EQ(source.Caption(), std::string("[ Query '") + c.text + "' ]");
        // The line break before the closing parenthesis matters: a query ending in a "--" comment
        // would otherwise comment out the parenthesis and the alias.
        EXPECT_EQ(
            source.CountStatement(sqlite),
            std::string("SELECT COUNT(*) AS TableRecordCount FROM (") + c.sqliteRows + "\n) q");
    } else {
        EXPECT_EQ(source.Caption(), std::string("[ ") + c.text + " Table ]");
        // Pointer arithmetic skips the 14 characters of "SELECT * FROM ", so "SELECT * FROM
        // \"tavoclient\"" leaves just the quoted name. The count of a table reads the table itself
        // and needs no subquery.
        EXPECT_EQ(source.CountStatement(postgres),
                  std::string("SELECT COUNT(*) AS TableRecordCount FROM ") +
                      (c.postgresRows + std::string("SELECT * FROM ").size()));
    }
}

// The later cases try to make the scanner lose track of where a quote or comment ends. In SELECT
// $q$'$q$; COMMIT; ... '1' a scanner that ignores dollar quotes would open a literal at the first
// quote and overlook the semicolons after it. In x$y$ 'a$y$; ...' the dollars belong to a name, so
// the literal really does cover the semicolons and the text is allowed. Only blanks may follow a
// closing semicolon: even "SELECT 1; -- done" is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TableViewerSource,
    ::testing::Values(
        SourceCase{"Table", "TAVOClient", false, true, "SELECT * FROM \"TAVOClient\"",
                   "SELECT * FROM \"tavoclient\""},
        SourceCase{"SchemaTable", "dbo.TAVOClient", false, true,
                   "SELECT * FROM \"dbo\".\"TAVOClient\"", "SELECT * FROM \"dbo\".\"tavoclient\""},
        SourceCase{"TableNamedLikeSelect", "SelectionList", false, true,
                   "SELECT * FROM \"SelectionList\"", "SELECT * FROM \"selectionlist\""},
        SourceCase{"SelectAloneIsAName", "SELECT", false, true, "SELECT * FROM \"SELECT\"",
                   "SELECT * FROM \"select\""},
        SourceCase{"NameWithABlank", "TAVO Client", false, false, "", ""},
        SourceCase{"NameWithASemicolon", "T;DROP TABLE T", false, false, "", ""},
        SourceCase{"NameWithTwoDots", "a.b.c", false, false, "", ""},
        SourceCase{"NameWithAQuote", "T\"x", false, false, "", ""},
        SourceCase{"NameBeginningWithADigit", "1T", false, false, "", ""},
        SourceCase{"LowerCaseSelectAndLineBreak", "select\n* from T", true, true,
                   "select\n* from T", "select\n* from T"},
        SourceCase{"LeadingBlanks", "  \tSELECT Id FROM T", true, true, "  \tSELECT Id FROM T",
                   "  \tSELECT Id FROM T"},
        SourceCase{"SelectStar", "SELECT* FROM T", true, true, "SELECT* FROM T", "SELECT* FROM T"},
        SourceCase{"SelectParenthesis", "SELECT(1)", true, true, "SELECT(1)", "SELECT(1)"},
        SourceCase{"EndingSemicolon", "SELECT Id FROM T; \n", true, true, "SELECT Id FROM T",
                   "SELECT Id FROM T"},
        SourceCase{"TwoStatements", "SELECT Id FROM T; DELETE FROM T", true, false, "", ""},
        SourceCase{"CommentHidingASemicolon", "SELECT Id FROM T -- ; no\nWHERE Id > 1", true, true,
                   "SELECT Id FROM T -- ; no\nWHERE Id > 1",
                   "SELECT Id FROM T -- ; no\nWHERE Id > 1"},
        SourceCase{"BlockCommentHidingASemicolon", "SELECT /* ; */ Id FROM T", true, true,
                   "SELECT /* ; */ Id FROM T", "SELECT /* ; */ Id FROM T"},
        SourceCase{"QuoteHoldingASemicolon", "SELECT ';''x;' AS A, \"a;b\" FROM T", true, true,
                   "SELECT ';''x;' AS A, \"a;b\" FROM T", "SELECT ';''x;' AS A, \"a;b\" FROM T"},
        SourceCase{"EscapedQuoteOfAnEString", "SELECT E'\\'' ; DELETE FROM T; --'", true, false, "",
                   ""},
        SourceCase{"BracketNameHoldingAQuote", "SELECT [a'] ; DELETE FROM T; SELECT 'x'", true,
                   false, "", ""},
        SourceCase{"NestedComment", "SELECT /* /* */ ' */ ; DELETE FROM T; '", true, false, "", ""},
        SourceCase{"SemicolonThenComment", "SELECT 1; -- done", true, false, "", ""},
        SourceCase{"DollarQuoteHidingAQuote", "SELECT $q$'$q$; COMMIT; DELETE FROM T; SELECT '1'",
                   true, false, "", ""},
        SourceCase{"EmptyDollarTagHidingAQuote", "SELECT $$'$$; DELETE FROM T; SELECT '", true,
                   false, "", ""},
        SourceCase{"DollarQuoteHoldingAQuote", "SELECT $t$it's$t$ AS A", true, true,
                   "SELECT $t$it's$t$ AS A", "SELECT $t$it's$t$ AS A"},
        SourceCase{"DollarInsideANameIsNoTag", "SELECT x$y$ 'a$y$; DELETE FROM T; SELECT '", true,
                   true, "SELECT x$y$ 'a$y$; DELETE FROM T; SELECT '",
                   "SELECT x$y$ 'a$y$; DELETE FROM T; SELECT '"}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

// Covers the combinations of table or query, rows or count, and SQLite or PostgreSQL, since each
// decides on its own how the pager reads.
TEST(TableViewerSourceReading, SQLiteTablesComeInRowKeyPagesAndPostgreSQLQueriesThroughACursor) {
    const auto sqlite = std::make_shared<CDBInfoSQLite>();
    const auto postgres = std::make_shared<CDBInfoPostgreSQL>();
    const CTableViewerSource table("T");
    const CTableViewerSource query("SELECT Id FROM T;");

    CRowPager::Reading rows = table.RowReading(sqlite);
    ASSERT_TRUE(rows.page);
    EXPECT_TRUE(rows.keyed);
    EXPECT_EQ(rows.keyName, "rowid");
    EXPECT_EQ(rows.statement, "SELECT * FROM \"T\"") << "read when the table has no row key";
    // Without a last key the page function asks for the first page; with one, as 4096 below, it
    // passes that key on. The condition 1=1 holds for every row, so the pages are not filtered.
    EXPECT_EQ(rows.page(std::nullopt, 100),
              sqlite->FormatKeysetPage("\"T\"", "1=1", std::nullopt, 100));
    EXPECT_EQ(rows.page(int64_t{4096}, 100),
              sqlite->FormatKeysetPage("\"T\"", "1=1", int64_t{4096}, 100));
    // Key pages are independent statements, so there is nothing to open beforehand.
    EXPECT_TRUE(rows.open.empty());

    // These readings have neither a page function nor a cursor; their statement is run as it
    // stands. The count of a table on PostgreSQL belongs here, whereas the count of a query there
    // goes through a cursor.
    for (const CRowPager::Reading& plain :
         {query.RowReading(sqlite), query.CountReading(*sqlite), table.CountReading(*sqlite),
          table.CountReading(*postgres)}) {
        EXPECT_FALSE(plain.page);
        EXPECT_FALSE(plain.keyed);
        EXPECT_TRUE(plain.open.empty());
    }
    EXPECT_EQ(table.CountReading(*postgres).statement, table.CountStatement(*postgres));
    EXPECT_EQ(query.RowReading(sqlite).statement, "SELECT Id FROM T");

    // A reading together with the cursor name and the statement that its opening text must
    // contain.
    struct Cursor {
        CRowPager::Reading reading;
        std::string name, statement;
    };
    // Rows and counts use different cursor names, so the two cannot collide when both are open on
    // one connection.
    for (const Cursor& c :
         {Cursor{query.RowReading(postgres), "tavo_view_rows", "SELECT Id FROM T"},
          Cursor{query.CountReading(*postgres), "tavo_view_count",
                 query.CountStatement(*postgres)},
          Cursor{table.RowReading(postgres), "tavo_view_rows", table.RowStatement(*postgres)}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.reading.page);
        // The cursor keeps its own position on the server, so the next page needs no last key; the
        // page function is called with none.
        EXPECT_FALSE(c.reading.keyed);
        EXPECT_EQ(c.reading.open, postgres->FormatOpenCursor(c.name, c.statement));
        EXPECT_EQ(c.reading.page(std::nullopt, 4096), "FETCH FORWARD 4096 FROM " + c.name);
        EXPECT_EQ(c.reading.close, "CLOSE " + c.name);
    }
}

}  // namespace
}  // namespace tavo
