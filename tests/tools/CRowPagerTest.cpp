/*
 * Checks CRowPager, which reads a result forward in blocks, keeps a few in memory, writes the
 * others to a nameless spill file and gives access to any row by number. The tests open it with a
 * plain statement, with pages by key or with the viewer's own reading, then move about with Value,
 * Reach and ReadToEnd. Block counters show whether rows came from the database or the spill file,
 * and the process's open files show whether that file was released. Expected values are computed
 * from the row number, so any row can be checked alone.
 */
#include "tools/CRowPager.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/Recordset.h"
#include "platform/CDBInfoPostgreSQL.h"
#include "platform/MAdoHelper.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"
#include "tools/CTableViewerSource.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

/// The spill files this process holds open (they have no name in a folder).
int OpenSpillFiles() {
    int count = 0;
    // Linux lists each open descriptor here as a link to its file. The link of a deleted file
    // still holds the old path, which is why a search for part of the name finds it.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // The overload with an error code does not throw, so a descriptor that has no readable
        // link is passed over.
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.find("tavo-viewer-") != std::string::npos) ++count;
    }
    return count;
}

/// A pager of 1,000-row blocks, three of them in memory, over a table of
/// 20,000 rows: Id 0..19999, Name "n<Id>" (Null for every 7th row, "" for
/// every 11th).
class RowPagerTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        conn->Execute("CREATE TABLE T (Id INTEGER, Name VARCHAR(20))");
        // The order of the cases matters: row 77 is divisible by both 7 and 11 and becomes Null,
        // not "". The checks below test 7 first for the same reason.
        const std::string name =
            "CASE WHEN n % 7 = 0 THEN NULL WHEN n % 11 = 0 THEN '' ELSE 'n' || n END";
        conn->Execute(test::InsertSeries(GetParam(), "T", 0, 19999, "n, " + name));
        // Small limits against 20 blocks of data, so most blocks must leave memory and the spill
        // file is really used.
        options.blockRows = 1000;
        options.blocksInMemory = 3;
        options.spillFolder = spill.path();
    }
    void ExpectRow(CRowPager& pager, long id) {
        SCOPED_TRACE("row " + std::to_string(id));
        const CRowPager::Cell idCell = pager.Value(id, 0);
        ASSERT_FALSE(idCell.null);
        EXPECT_EQ(std::string(idCell.text), std::to_string(id));
        const CRowPager::Cell name = pager.Value(id, 1);
        if (id % 7 == 0) {
            EXPECT_TRUE(name.null);
        } else {
            EXPECT_FALSE(name.null);
            EXPECT_EQ(std::string(name.text), id % 11 == 0 ? "" : "n" + std::to_string(id));
        }
    }
    /// Whether row `id` reads as ExpectRow expects it, without reporting.
    static bool Reads(CRowPager& pager, long id) {
        // Compares without test macros, which keeps a loop over 20,000 rows cheap; ExpectRow is
        // called only to describe a row that differs.
        const CRowPager::Cell idCell = pager.Value(id, 0);
        if (idCell.null || idCell.text != std::to_string(id)) return false;
        const CRowPager::Cell name = pager.Value(id, 1);
        if (id % 7 == 0) return name.null;
        return !name.null && name.text == (id % 11 == 0 ? "" : "n" + std::to_string(id));
    }
    bool SpillFolderEmpty() const { return std::filesystem::is_empty(spill.path()); }

    test::TempDir spill;
    CRowPager::Options options;
};

TEST_P(RowPagerTest, RandomAccessForwardBackAndToTheEnd) {
    CRowPager pager(options);
    ASSERT_TRUE(pager.Open(conn, "SELECT Id, Name FROM T ORDER BY Id")) << pager.LastError();
    ASSERT_EQ(pager.FieldNames().size(), 2u);
    EXPECT_TRUE(ado::EqualsNoCase(pager.FieldNames()[1], "Name")) << pager.FieldNames()[1];
    EXPECT_EQ(pager.RowsRead(), 1000) << "the first block is read at once";
    EXPECT_FALSE(pager.AtEnd());

    ExpectRow(pager, 5);
    ExpectRow(pager, 12345);  // a jump ahead reads forward to its block
    // Row 12345 lies in block 12, counting from 0, so blocks 0 to 12 are read in full: 13 blocks,
    // 13,000 rows.
    EXPECT_EQ(pager.RowsRead(), 13000);
    EXPECT_EQ(pager.BlocksFromDatabase(), 13u);
    EXPECT_LE(pager.BlocksInMemory(), 3u);

    // Back: the blocks passed come from the spill file, not the database.
    for (long id : {0L, 999L, 1000L, 7777L, 12000L, 3L}) ExpectRow(pager, id);
    EXPECT_EQ(pager.BlocksFromDatabase(), 13u);
    // The rows asked for lie in blocks 0, 1, 7 and 12 and then 0 again, more than the three that
    // fit in memory. The lower bound leaves open which block is dropped first.
    EXPECT_GE(pager.BlocksFromSpill(), 4u);
    EXPECT_TRUE(SpillFolderEmpty()) << "the spill file has no name in the folder";
    EXPECT_EQ(OpenSpillFiles(), 1);

    ExpectRow(pager, 19999);
    EXPECT_TRUE(pager.AtEnd());
    EXPECT_EQ(pager.RowsRead(), 20000);
    // Rows count from 0, so 20000 is one past the last.
    EXPECT_FALSE(pager.Reach(20000));
    // A row or column out of range gives a Null cell, not an error.
    EXPECT_TRUE(pager.Value(20000, 0).null);
    EXPECT_TRUE(pager.Value(5, 2).null) << "no third column";
    // Rows already read stay available after the end has been reached.
    ExpectRow(pager, 14);
    // Asking again at the end still succeeds; false is kept for a reading that failed.
    EXPECT_TRUE(pager.ReadToEnd());

    pager.Close();
    EXPECT_FALSE(pager.IsOpen());
    EXPECT_EQ(OpenSpillFiles(), 0);
    EXPECT_TRUE(SpillFolderEmpty());
}

TEST_P(RowPagerTest, AStatementThatFailsLeavesAClosedPagerWithTheProvidersText) {
    CRowPager pager(options);
    EXPECT_FALSE(pager.Open(conn, "SELECT * FROM NoSuchTable"));
    EXPECT_FALSE(pager.IsOpen());
    EXPECT_NE(pager.LastError().find("Err#"), std::string::npos) << pager.LastError();
    // A closed pager answers like one asked for a row out of range.
    EXPECT_TRUE(pager.Value(0, 0).null);
    EXPECT_EQ(OpenSpillFiles(), 0);
}

TEST_P(RowPagerTest, AStatementWithoutRowsIsRefused) {
    CRowPager pager(options);
    // The statement itself is valid and changes no row; it is refused because it gives no
    // recordset, and the text is the pager's, not the provider's.
    EXPECT_FALSE(pager.Open(conn, "UPDATE T SET Name = Name WHERE Id < 0"));
    EXPECT_EQ(pager.LastError(), "Unable to open recordset.");
}

/// Pages of T by Id: "SELECT Id, <columns> FROM T WHERE Id > <last key>
/// ORDER BY Id" with the block size as its limit.
CRowPager::Reading PagesById(const std::string& columns) {
    CRowPager::Reading reading;
    // The statement to fall back on gives 10 rows where the pages give 20,000, so the row count
    // tells which of the two was read.
    reading.statement = "SELECT Id, Name FROM T WHERE Id < 10";
    // Captures columns by value, since the function object is called after this function has
    // returned.
    reading.page = [columns](std::optional<std::int64_t> lastKey, std::size_t rows) {
        // The first page has no last key; -1 lies below the lowest Id, so row 0 is included.
        return "SELECT Id, " + columns + " FROM T WHERE Id > " +
               std::to_string(lastKey.value_or(-1)) + " ORDER BY Id LIMIT " + std::to_string(rows);
    };
    // With keyed set, the first column of each page is its key and is not shown. keyName is the
    // name that no shown column may share with it.
    reading.keyed = true;
    reading.keyName = "RowKey";
    return reading;
}

TEST_P(RowPagerTest, KeyedPagesGiveEveryRowOnceWithoutTheirKey) {
    CRowPager pager(options);
    ASSERT_TRUE(pager.Open(conn, PagesById("Id, Name"))) << pager.LastError();
    ASSERT_EQ(pager.FieldNames().size(), 2u) << "the key column is not shown";
    EXPECT_EQ(pager.RowsRead(), 1000);
    for (long id : {0L, 999L, 1000L, 12345L, 3L, 19999L}) ExpectRow(pager, id);
    // The 20th page holds exactly 1,000 rows, so only a further, empty page can tell that the rows
    // have ended. ReadToEnd asks for it, and it does not count as a block.
    EXPECT_FALSE(pager.AtEnd()) << "a full page may have more after it";
    EXPECT_TRUE(pager.ReadToEnd());
    EXPECT_TRUE(pager.AtEnd());
    EXPECT_EQ(pager.RowsRead(), 20000);
    EXPECT_EQ(pager.BlocksFromDatabase(), 20u);
}

TEST_P(RowPagerTest, KeyedPagesFallBackToTheStatementWithoutAKeyOfTheRowsOwn) {
    // The first page fails (no such column), or shows a column named like the
    // key: the statement is read instead (its 10 rows).
    for (const char* columns : {"Id, NoSuchColumn", "Id AS RowKey, Name"}) {
        SCOPED_TRACE(columns);
        CRowPager pager(options);
        ASSERT_TRUE(pager.Open(conn, PagesById(columns))) << pager.LastError();
        EXPECT_TRUE(pager.ReadToEnd());
        // Ten rows show that the fallback statement was read and not the pages.
        EXPECT_EQ(pager.RowsRead(), 10);
        ExpectRow(pager, 9);
    }
}

TEST_P(RowPagerTest, KeysThatDoNotRiseEndTheReading) {
    CRowPager::Reading reading = PagesById("Id, Name");
    // Ignores the last key, so each page gives Ids 0 to 999 again. The first page's keys rise and
    // Open succeeds; the second starts with key 0 after 999.
    reading.page = [](std::optional<std::int64_t>, std::size_t rows) {
        return "SELECT Id % 1500, Id, Name FROM T ORDER BY Id LIMIT " + std::to_string(rows);
    };
    CRowPager pager(options);
    ASSERT_TRUE(pager.Open(conn, reading)) << pager.LastError();
    EXPECT_FALSE(pager.Reach(1000)) << "the second page repeats the first";
    // The pager closes instead of showing the same rows twice.
    EXPECT_FALSE(pager.IsOpen());
    EXPECT_EQ(pager.LastError(), "The keys of the rows read did not increase.");
}

/// Every value of every row, read in order over the block boundaries and then
/// back, for each way the viewer reads on the product (a stream, pages by key,
/// the viewer's own reading of a query: a cursor read page by page on
/// PostgreSQL; and on SQLite of the table, pages by rowid), with blocks that
/// end with the rows (1,000) and a last block that is not full (1,500).
TEST_P(RowPagerTest, EveryRowReadsRightOverTheBlockBoundariesOfEachReading) {
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(conn, dialect, /*ShowWarning=*/false);
    std::vector<std::pair<std::string, CRowPager::Reading>> readings;
    // With only a statement set, the rows are read as one stream.
    readings.emplace_back("stream", CRowPager::Reading{});
    readings.back().second.statement = "SELECT Id, Name FROM T ORDER BY Id";
    readings.emplace_back("pages by key", PagesById("Id, Name"));
    readings.emplace_back(
        "the viewer's query",
        CTableViewerSource("SELECT Id, Name FROM T ORDER BY Id").RowReading(dialect));
    if (GetParam() == test::DbKind::SQLite)
        readings.emplace_back("the viewer's table", CTableViewerSource("T").RowReading(dialect));
    // Blocks of 1,500 rows leave 500 for the last one, while blocks of 1,000 divide the table
    // evenly.
    for (const std::size_t blockRows : {1000u, 1500u}) {
        for (const auto& [what, reading] : readings) {
            SCOPED_TRACE(what + ", blocks of " + std::to_string(blockRows));
            options.blockRows = blockRows;
            // A PostgreSQL cursor declared without HOLD lives only inside a transaction, so one is
            // open for the whole reading.
            conn->BeginTrans();
            CRowPager pager(options);
            ASSERT_TRUE(pager.Open(conn, reading)) << pager.LastError();
            ASSERT_EQ(pager.FieldNames().size(), 2u);
            for (long id = 0; id < 20000; ++id) {
                if (!Reads(pager, id)) {
                    ExpectRow(pager, id);  // says what the row holds
                    ADD_FAILURE() << "row " << id << " of " << pager.RowsRead() << " read";
                    // One wrong row is enough; going on could report thousands.
                    break;
                }
            }
            EXPECT_FALSE(pager.Reach(20000));
            EXPECT_TRUE(pager.AtEnd());
            EXPECT_EQ(pager.RowsRead(), 20000);
            // Rounds up: (20000 + 1499) / 1500 gives 14 blocks, and blocks of 1,000 give 20.
            EXPECT_EQ(pager.BlocksFromDatabase(), (20000 + blockRows - 1) / blockRows);
            const long size = static_cast<long>(blockRows);
            // The first and last rows of the first two blocks, the first of the third, and the
            // last row of all.
            for (long id : {0L, size - 1, size, 2 * size - 1, 2 * size, 19999L})
                ExpectRow(pager, id);
            EXPECT_EQ(pager.BlocksFromDatabase(), (20000 + blockRows - 1) / blockRows)
                << "rows passed are read back from the spill file";
            // Closed before the commit, while the transaction that a cursor depends on is still
            // open.
            pager.Close();
            conn->CommitTrans();
        }
    }
}

/// Texts that hold a second statement, which the viewer's reading on each
/// product must refuse before any of it runs, its own check aside.
TEST_P(RowPagerTest, TheDatabaseRefusesASecondStatementInTheViewersReading) {
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(conn, dialect, /*ShowWarning=*/false);
    // In the second text PostgreSQL reads $q$'$q$ as a string holding one quote, whereas a check
    // that knows only plain quotes would take the DELETE for part of a literal. The third closes a
    // bracket and adds an alias, to fit a reading that puts the text inside a subquery.
    for (const char* text :
         {"SELECT Id FROM T; DELETE FROM T", "SELECT $q$'$q$; DELETE FROM T; SELECT '1'",
          "SELECT Id FROM T WHERE Id = 1) q; DELETE FROM T; SELECT * FROM (SELECT 1"}) {
        SCOPED_TRACE(text);
        const CTableViewerSource source(text);
        for (const CRowPager::Reading& reading :
             {source.CountReading(*dialect), source.RowReading(dialect)}) {
            conn->BeginTrans();
            CRowPager pager(options);
            // The refusal may come on opening or on a later page; either one meets the test.
            EXPECT_FALSE(pager.Open(conn, reading) && pager.ReadToEnd());
            EXPECT_FALSE(pager.LastError().empty());
            pager.Close();
            // Committed and not rolled back, because a rollback would undo a DELETE that had run
            // and hide it from the count below.
            conn->CommitTrans();
        }
        EXPECT_EQ(vb::CLng(conn->Execute("SELECT COUNT(*) FROM T")->Fields(0L).Value()), 20000);
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RowPagerTest);

// A suite of its own, so that it can be instantiated for PostgreSQL alone.
class RowPagerPostgresTest : public RowPagerTest {};

TEST_P(RowPagerPostgresTest, AFailureMidwayClosesThePagerAndItsSpillFile) {
    conn->BeginTrans();
    CRowPager pager(options);
    // Fails at Id 15000, in the middle of the table. SQLite would give Null for a division by
    // zero, so this needs PostgreSQL.
    ASSERT_TRUE(pager.Open(conn, "SELECT Id, 1 / (15000 - Id) AS X FROM T")) << pager.LastError();
    // Ten blocks are read by now, more than memory holds, so the spill file exists before the
    // failure.
    ASSERT_TRUE(pager.Reach(9000));
    EXPECT_EQ(OpenSpillFiles(), 1);
    EXPECT_FALSE(pager.Reach(15500));
    EXPECT_FALSE(pager.IsOpen());
    EXPECT_NE(pager.LastError().find("division by zero"), std::string::npos) << pager.LastError();
    EXPECT_EQ(OpenSpillFiles(), 0);
    // Row 10 was read without trouble, but it is gone with the closed pager.
    EXPECT_TRUE(pager.Value(10, 0).null);
    // PostgreSQL refuses further statements in a transaction after an error, so it can only be
    // rolled back.
    conn->RollbackTrans();
}

TEST_P(RowPagerPostgresTest, ACursorReadingClosesItsCursorAtTheEndAndOnClose) {
    conn->BeginTrans();
    // pg_cursors lists the cursors open in this session; the name pattern leaves out those not
    // opened for the viewer.
    const auto cursors = [&] {
        return vb::CLng(
            conn->Execute("SELECT COUNT(*) FROM pg_cursors WHERE name LIKE 'tavo_view%'")
                ->Fields(0L)
                .Value());
    };
    const CTableViewerSource source("SELECT Id, Name FROM T ORDER BY Id");
    const auto dialect = std::make_shared<CDBInfoPostgreSQL>();
    {
        CRowPager pager(options);
        ASSERT_TRUE(pager.Open(conn, source.RowReading(dialect))) << pager.LastError();
        EXPECT_EQ(cursors(), 1);
        // Row 14999 ends block 14, so 15 blocks are read and rows remain. The cursor is therefore
        // still open, and Close has to end it.
        ExpectRow(pager, 14999);
        EXPECT_EQ(pager.BlocksFromDatabase(), 15u);
        pager.Close();
        EXPECT_EQ(cursors(), 0);
    }
    CRowPager pager(options);
    ASSERT_TRUE(pager.Open(conn, source.RowReading(dialect))) << pager.LastError();
    EXPECT_TRUE(pager.ReadToEnd());
    EXPECT_EQ(pager.RowsRead(), 20000);
    // Read after the cursor has gone, from the pager's own blocks.
    ExpectRow(pager, 19999);
    EXPECT_EQ(cursors(), 0) << "closed with the last page";
    conn->RollbackTrans();
}

INSTANTIATE_TEST_SUITE_P(Db, RowPagerPostgresTest, ::testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
