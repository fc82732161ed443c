// The SQL Server file mode on the library's own databases: a table with every
// column type goes out through UnloadFromQuery and back through LoadFromFile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BulkLoadDataSources.h"
#include "BulkLoadTestSupport.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CBCPFormatFile.h"
#include "platform/CDBBulkLoadMSSQLServer.h"
#include "platform/CDBBulkUnloadMSSQLServer.h"
#include "platform/CDBInfoPostgreSQL.h"
#include "platform/CDBInfoSQLite.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

// The names stand in the order of the table's columns in SetUp. Fill binds its parameters by this
// order, the format file is built from it, and ExpectSameRows uses it to name a failing column, so
// a column added in one place must be added in all.
const std::vector<std::string> Columns = {"IdNo",  "Small", "Big",  "Amount",
                                          "Units", "Code",  "Note", "Stamp"};

// Gives each test a fresh table, a format file types.fmt for its columns, and a loader and
// unloader that work in the same temporary folder. The usual path is Fill, Unload to types.dat, an
// emptied table, LoadFromFile, and then a comparison through Snapshot or Count.
class BulkCopyFiles : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself. The table name then stays empty, which TearDown checks.
        if (IsSkipped()) return;
        // The file mode names its database by DSN: a SQLite one of this
        // process and the test server's, with a table of this test's own.
        static int tables = 0;
        // The process id keeps parallel test processes apart and the counter keeps the tests of
        // one process apart, for example TAVOBulk812_1 and then TAVOBulk812_2.
        const std::string name =
            "TAVOBulk" + std::to_string(getpid()) + "_" + std::to_string(++tables);
        if (db->Kind() == test::DbKind::SQLite) {
            dsn = test::SqliteDsn();
            table = name;
            // The loader and unloader are given only a DSN, so the test's own connection is
            // replaced by one to that same DSN. Otherwise the table made below would not be in the
            // database they open.
            conn->Close();
            conn = std::make_shared<ado::Connection>();
            conn->Open("DSN=" + dsn);
        } else {
            dsn = test::PostgresDsn();
            // The schema goes into the name, so a connection opened from the DSN finds the table
            // whatever its default schema is.
            table = db->Schema() + "." + name;
        }
        conn->Execute("CREATE TABLE " + table +
                          " (IdNo INTEGER NOT NULL, Small SMALLINT, Big BIGINT, "
                          "Amount NUMERIC(12,4), Units FLOAT, Code CHAR(8), Note VARCHAR(40), "
                          "Stamp TIMESTAMP)",
                      nullptr, ado::adExecuteNoRecords);
        loader.FileFolder(dir.path());
        unloader.FileFolder(dir.path());
        ASSERT_TRUE(format.Write(dir / "types.fmt"));
    }

    /// Three hand-made rows (with NULLs, an empty text and a Windows-1252
    /// letter) and `more` generated ones.
    void TearDown() override {
        // After a skipped SetUp the table name is empty and nothing is dropped. The drop comes
        // before the base TearDown, while the test still has its connection.
        if (conn && !table.empty() && db->Kind() == test::DbKind::SQLite)
            conn->Execute("DROP TABLE " + table, nullptr, ado::adExecuteNoRecords);
        DatabaseTest::TearDown();
    }

    // The table ends up with 3 + more rows, numbered from 1 without gaps: Fill(2500) gives IdNo 1
    // to 2503.
    void Fill(long more) {
        ado::Command insert(conn);
        insert.CommandText("INSERT INTO " + table + " VALUES (?,?,?,?,?,?,?,?)");
        const ado::DataTypeEnum types[] = {ado::adInteger, ado::adSmallInt,   ado::adBigInt,
                                           ado::adNumeric, ado::adDouble,     ado::adChar,
                                           ado::adVarChar, ado::adDBTimeStamp};
        // Only the two text columns get a size, the same as in the table: index 5 is Code with 8
        // and index 6 is Note with 40.
        for (std::size_t i = 0; i < Columns.size(); ++i)
            insert.AppendParameter(Columns[i], types[i], i == 5 ? 8 : i == 6 ? 40 : 0);
        const vb::Variant null = vb::Variant::Null();
        // Each value probes one way a text file can lose data: 9000000000 does not fit 32 bits,
        // 0.1 has no exact binary form, and the accented letter is two bytes in UTF-8 but one in
        // Windows-1252. Row 2 puts an empty Note beside NULLs, so the two must stay distinct in
        // the file. Row 3 has negative numbers, a large float, and quotes and commas inside text.
        std::vector<ado::Row> rows = {
            {int32_t{1}, int16_t{2}, int64_t{9000000000}, *vb::Decimal::Parse("12.3400"), 0.1, "AB",
             "caf\xC3\xA9", vb::MakeDate(2004, 2, 29, 13, 5, 9)},
            {int32_t{2}, null, null, null, null, null, "", null},
            {int32_t{3}, int16_t{-5}, int64_t{-1}, *vb::Decimal::Parse("-0.5"), 1e20, "XYZ",
             "with \"quotes\" and, commas", vb::MakeDate(1999, 12, 31, 23, 59, 59)}};
        // The day is 1 + n % 28, so it stays within 1 to 28 and is valid in January: n = 4 gives
        // the 5th and n = 28 gives the 1st.
        for (long n = 4; n < 4 + more; ++n)
            rows.push_back({static_cast<int32_t>(n), int16_t{1}, int64_t{n},
                            vb::Decimal::FromInt64(n), n / 3.0, "G", "row " + std::to_string(n),
                            vb::MakeDate(2026, 1, 1 + static_cast<int>(n % 28))});
        conn->BeginTrans();
        insert.ExecuteArray(rows);
        conn->CommitTrans();
    }

    /// Every row of the table in IdNo order.
    std::vector<ado::Row> Snapshot() {
        // ExpectSameRows compares by position, so both snapshots need the same fixed order.
        auto rs = conn->Execute("SELECT * FROM " + table + " ORDER BY IdNo");
        std::vector<ado::Row> rows;
        for (; !rs->Eof(); rs->MoveNext()) {
            ado::Row row;
            for (long i = 0; i < rs->Fields().Count(); ++i) row.push_back(rs->Fields(i).Value());
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The size check comes first because b is indexed with a's row numbers. NULLs are compared
    // before values, and a pair of NULLs is skipped. A failed ASSERT leaves only this helper, not
    // the test that called it.
    static void ExpectSameRows(const std::vector<ado::Row>& a, const std::vector<ado::Row>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t r = 0; r < a.size(); ++r) {
            for (std::size_t c = 0; c < a[r].size(); ++c) {
                const vb::Variant& x = a[r][c];
                const vb::Variant& y = b[r][c];
                ASSERT_EQ(x.IsNull(), y.IsNull()) << "row " << r << " column " << Columns[c];
                if (x.IsNull()) continue;
                ASSERT_TRUE(vb::VariantEquals(x, y))
                    << "row " << r << " column " << Columns[c] << ": " << vb::CStr(x) << " <> "
                    << vb::CStr(y);
            }
        }
    }

    long Count() {
        auto rs = conn->Execute("SELECT COUNT(*) FROM " + table);
        return vb::CLng(rs->Fields(0L).Value());
    }

    // The file names are bare names, looked up in the folder set by FileFolder. n receives the
    // number of rows written.
    bool Unload(long& n) {
        return unloader.UnloadFromQuery(dsn, "", "", "SELECT * FROM " + table + " ORDER BY IdNo",
                                        "types.fmt", "types.dat", n);
    }

    // Members are destroyed in reverse order, so the folder outlives the loader and unloader
    // declared after it.
    test::TempDir dir;
    std::string dsn, table;
    CBCPFormatFile format = CBCPFormatFile::ForColumns(Columns);
    CDBBulkLoadMSSQLServer loader;
    CDBBulkUnloadMSSQLServer unloader;
};

TEST_P(BulkCopyFiles, ATableOfEveryColumnTypeRoundTrips) {
    Fill(2500);
    const auto before = Snapshot();
    long unloaded = 0;
    ASSERT_TRUE(Unload(unloaded)) << unloader.LastErrorMessage();
    EXPECT_EQ(unloaded, 2503);
    EXPECT_EQ(unloader.LastErrorMessage(), "");
    // With the table emptied, whatever the second snapshot finds must have come from the file.
    conn->Execute("DELETE FROM " + table, nullptr, ado::adExecuteNoRecords);

    long loaded = 0;
    int progress = 0;
    // The callback leaves its cancel flag alone, so the load runs to its end while the calls are
    // counted.
    loader.LoadFromFileProgress = [&](bool&) { ++progress; };
    ASSERT_TRUE(loader.LoadFromFile(dsn, "", "", "types.fmt", "types.dat", table, loaded))
        << loader.LastErrorMessage();
    EXPECT_EQ(loaded, 2503);
    EXPECT_EQ(progress, 3);
    ExpectSameRows(before, Snapshot());
}

TEST_P(BulkCopyFiles, CancellingTheLoadCopiesNothing) {
    Fill(1500);
    long n = 0;
    ASSERT_TRUE(Unload(n));
    conn->Execute("DELETE FROM " + table, nullptr, ado::adExecuteNoRecords);
    // n still holds the 1503 rows counted by the unload, so the 0 expected below shows that a
    // cancelled load resets it.
    loader.LoadFromFileProgress = [](bool& cancel) { cancel = true; };
    EXPECT_FALSE(loader.LoadFromFile(dsn, "", "", "types.fmt", "types.dat", table, n));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled during database load.");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Count(), 0);
}

TEST_P(BulkCopyFiles, ARowThatDoesNotConvertIsNamedAndNothingIsCopied) {
    // Each line has eight fields split by seven tabs, all empty but the first. Row 1 is valid and
    // row 2 fails on IdNo, so a count of 0 shows that the good row before the bad one is not kept
    // either.
    dir.Write("bad.dat", "1\t\t\t\t\t\t\t\r\nx2\t\t\t\t\t\t\t\r\n");
    long n = 0;
    EXPECT_FALSE(loader.LoadFromFile(dsn, "", "", "types.fmt", "bad.dat", table, n));
    EXPECT_EQ(loader.LastErrorMessage(),
              "Row 2 of bad.dat, field 1 (IdNo): 'x2' is not a whole number");
    EXPECT_EQ(Count(), 0);
}

TEST_P(BulkCopyFiles, CancellingTheUnloadLeavesNoFile) {
    // 1503 rows take the unload past its first 1000, where progress is first reported; a smaller
    // table would end without giving the callback a chance to cancel.
    Fill(1500);
    unloader.UnloadProgress = [](vb::Currency, bool& cancel) { cancel = true; };
    long n = 0;
    EXPECT_FALSE(Unload(n));
    EXPECT_EQ(unloader.LastErrorMessage(), "User cancelled during database unload.");
    EXPECT_FALSE(std::filesystem::exists(dir / "types.dat"));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(BulkCopyFiles);

// ---- Checks that come before any database work --------------------------------

class BulkCopyFileChecks : public testing::Test {
  protected:
    void SetUp() override {
        loader.FileFolder(dir.path());
        unloader.FileFolder(dir.path());
        // A minimal format file: a version line, a field count of 1, and one field for column A.
        // The terminator is written as backslash escapes inside the quotes, while the line ends
        // are real CR LF bytes.
        dir.Write("t.fmt", "10.0\r\n1\r\n1 SQLCHAR 0 0 \"\\r\\n\" 1 A \"\"\r\n");
        dir.Write("t.dat", "1\r\n");
    }
    test::TempDir dir;
    CDBBulkLoadMSSQLServer loader;
    CDBBulkUnloadMSSQLServer unloader;
    // Starts at -1 so that a 0 after a failed call shows that the call itself set it.
    long n = -1;
};

TEST_F(BulkCopyFileChecks, MissingFilesFailBeforeAnyConnection) {
    // The DSN does not exist either, so getting the file's message rather than a driver error
    // proves the order of the checks. The second call has a good format file and so gets as far as
    // the data file.
    EXPECT_FALSE(loader.LoadFromFile("NoSuchDsn", "", "", "none.fmt", "t.dat", "T", n));
    EXPECT_EQ(loader.LastErrorMessage(), "Unable to locate format file 'none.fmt'");
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(loader.LoadFromFile("NoSuchDsn", "", "", "t.fmt", "none.dat", "T", n));
    EXPECT_EQ(loader.LastErrorMessage(), "Unable to locate input file 'none.dat'");
}

TEST_F(BulkCopyFileChecks, FileNamesCannotLeaveTheFolder) {
    // The cases are a parent path, an absolute path, a backslash separator and the bare parent
    // name. For the load the name stands as the format file, for the unload as the output file.
    for (const std::string name : {"../t.fmt", "/etc/passwd", "sub\\t.fmt", ".."}) {
        EXPECT_FALSE(loader.LoadFromFile("NoSuchDsn", "", "", name, "t.dat", "T", n)) << name;
        EXPECT_EQ(loader.LastErrorMessage(),
                  "'" + name + "' is not a file name of the folder '" + dir.path().string() + "'.");
        EXPECT_FALSE(unloader.UnloadFromQuery("NoSuchDsn", "", "", "SELECT 1", "t.fmt", name, n));
    }
}

TEST_F(BulkCopyFileChecks, TableNamesMustBeTableNames) {
    EXPECT_FALSE(loader.LoadFromFile("NoSuchDsn", "", "", "t.fmt", "t.dat", "T; DROP TABLE X", n));
    EXPECT_EQ(loader.LastErrorMessage(), "LoadFromFile: 'T; DROP TABLE X' is not a table name.");
}

TEST_F(BulkCopyFileChecks, TheUnloadRunsOneSelectOnly) {
    // The cases are another kind of statement, a second statement after a semicolon, and a word
    // that merely begins with SELECT, which a plain prefix comparison would let through.
    for (const std::string sql : {"DELETE FROM T", "SELECT 1; DROP TABLE T", "SELECTED"}) {
        EXPECT_FALSE(unloader.UnloadFromQuery("NoSuchDsn", "", "", sql, "t.fmt", "o.dat", n));
        EXPECT_EQ(unloader.LastErrorMessage(),
                  "UnloadFromQuery: the query must be one SELECT statement.");
    }
}

TEST_F(BulkCopyFileChecks, AConnectionThatFailsGivesTheDriversText) {
    // Files, table name and query all pass their checks here, so the calls get as far as
    // connecting. The failed unload must not leave an output file behind.
    EXPECT_FALSE(loader.LoadFromFile("NoSuchDsn", "", "", "t.fmt", "t.dat", "T", n));
    EXPECT_NE(loader.LastErrorMessage().find("Err#"), std::string::npos);
    EXPECT_FALSE(unloader.UnloadFromQuery("NoSuchDsn", "", "", "SELECT 1", "t.fmt", "o.dat", n));
    EXPECT_NE(unloader.LastErrorMessage().find("Err#"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "o.dat"));
}

// The lent-connection unload of one load's rows from a table where rows of
// other loads lie between them: on SQLite it reads in pages of PageRows rows
// by rowid, on PostgreSQL through its cursor. Every row of the load comes
// once, in order, whether its rows end before, on or after a page boundary,
// and inside the caller's transaction the rows it wrote are read.
TEST_P(BulkCopyFiles, AnUnloadOfALoadGivesEachOfItsRowsOnce) {
    const std::string rows = table + "L";
    // An index name takes no schema in CREATE INDEX, so only the part after the dot is used. On
    // SQLite there is no dot: find gives npos, npos + 1 wraps to 0, and substr keeps the whole
    // name.
    const std::string index = "IX" + rows.substr(rows.find('.') + 1);
    conn->Execute("CREATE TABLE " + rows +
                      " (LoadTrackingUID INTEGER NOT NULL, Seq INTEGER, Note VARCHAR(20))",
                  nullptr, ado::adExecuteNoRecords);
    conn->Execute("CREATE INDEX " + index + " ON " + rows + " (LoadTrackingUID)", nullptr,
                  ado::adExecuteNoRecords);
    const auto insert = [&](int load, int seq) {
        conn->Execute("INSERT INTO " + rows + " VALUES (" + std::to_string(load) + "," +
                          std::to_string(seq) + ",'L" + std::to_string(load) + "-" +
                          std::to_string(seq) + "')",
                      nullptr, ado::adExecuteNoRecords);
    };
    // Loads 10-15 hold 0, 3, 4, 5, 8 and 9 rows (pages of 4), interleaved
    // with each other and with rows of load 1.
    const std::map<int, int> counts = {{10, 0}, {11, 3}, {12, 4}, {13, 5}, {14, 8}, {15, 9}};
    // Nine rounds cover the largest count. A row of load 1 follows every step, so two rows of the
    // same load never lie next to each other.
    for (int seq = 0; seq < 9; ++seq) {
        for (const auto& [load, count] : counts) {
            if (seq < count) insert(load, seq);
            insert(1, seq);
        }
    }
    // Builds the exact file text, such as "11", tab, "0", tab, "L11-0" and CR LF for the first row
    // of load 11. Load 10 has no rows and gives an empty text.
    const auto expected = [](int load, int count) {
        std::string text;
        for (int seq = 0; seq < count; ++seq)
            text += std::to_string(load) + "\t" + std::to_string(seq) + "\tL" +
                    std::to_string(load) + "-" + std::to_string(seq) + "\r\n";
        return text;
    };
    std::unique_ptr<IDBInfo> dialect;
    if (db->Kind() == test::DbKind::SQLite) {
        dialect = std::make_unique<CDBInfoSQLite>();
    } else {
        dialect = std::make_unique<CDBInfoPostgreSQL>();
    }
    const CBCPFormatFile loadFormat = CBCPFormatFile::ForColumns({"LoadTrackingUID", "Seq", "Note"});
    // With pages of 4, loads 12 and 14 fill their last page exactly, while 11, 13 and 15 end on a
    // partly filled one.
    unloader.PageRows(4);
    int file = 0;
    // Every call writes to a new numbered file, so no result can come from an earlier unload.
    // EXPECT_TRUE is used because ASSERT macros need a function that returns void.
    const auto unload = [&](int load, long& n) {
        const auto path = dir / ("load" + std::to_string(++file) + ".dat");
        EXPECT_TRUE(unloader.UnloadFromTable(conn, *dialect, rows,
                                             "LoadTrackingUID=" + std::to_string(load), loadFormat,
                                             path, n))
            << unloader.LastErrorMessage();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const auto& [load, count] : counts) {
        long n = -1;
        EXPECT_EQ(unload(load, n), expected(load, count)) << "load " << load;
        EXPECT_EQ(n, count) << "load " << load;
    }

    // Inside the caller's transaction: a row it added is read, and the
    // transaction is still open afterwards.
    conn->BeginTrans();
    // Load 13 held Seq 0 to 4, so this uncommitted row is its sixth. A separate connection would
    // not see it.
    insert(13, 5);
    long n = -1;
    EXPECT_EQ(unload(13, n), expected(13, 6));
    EXPECT_EQ(n, 6);
    // Going back to five rows shows that the unload did not commit the caller's transaction.
    conn->RollbackTrans();
    EXPECT_EQ(unload(13, n), expected(13, 5));

    if (db->Kind() == test::DbKind::SQLite) {
        // Keys beyond 32 bits, one row a page.
        unloader.PageRows(1);
        insert(16, 0);
        // The rowid is above 4294967296, the range of 32 bits. SQLite then numbers the next rows
        // from the highest rowid, so the load 1 row gets 5000000001 and the last row of load 16
        // gets 5000000002, and paging has to step across both the jump and the foreign row.
        conn->Execute("INSERT INTO " + rows + " (rowid, LoadTrackingUID, Seq, Note) VALUES "
                      "(5000000000, 16, 1, 'L16-1')",
                      nullptr, ado::adExecuteNoRecords);
        insert(1, 99);
        insert(16, 2);
        EXPECT_EQ(unload(16, n), expected(16, 3));
        EXPECT_EQ(n, 3);
        // TearDown drops only the fixture's main table, so this second one is dropped here.
        conn->Execute("DROP TABLE " + rows, nullptr, ado::adExecuteNoRecords);
    }
}

// The unload's size readings, on SQLite through a DSN of the test's own.
class BulkUnloadProgress : public BulkCopyFiles {};

TEST_P(BulkUnloadProgress, ReadsTheSizeAtMostEveryTwoSeconds) {
    host::ScopedScriptedHost host;
    Fill(3497);  // 3500 rows: progress after 1000, 2000 and 3000
    std::vector<int64_t> sizes;
    unloader.UnloadProgress = [&](vb::Currency bytes, bool&) {
        // Currency holds a scaled integer, and dividing by Scale gives whole bytes.
        sizes.push_back(bytes.scaled / vb::Currency::Scale);
        // Moves the clock just past two seconds after the second report, so the third report has
        // to read the size again.
        if (sizes.size() == 2) host.clock->Advance(2001);
    };
    long n = 0;
    ASSERT_TRUE(Unload(n)) << unloader.LastErrorMessage();
    // Must stop the test on failure, because the lines below index all three entries.
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_GT(sizes[0], 0);
    EXPECT_EQ(sizes[1], sizes[0]);  // the clock has not moved: no new reading
    EXPECT_GT(sizes[2], sizes[0]);
    EXPECT_GE(host.yield->count, 3);
}

INSTANTIATE_TEST_SUITE_P(Db, BulkUnloadProgress, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
