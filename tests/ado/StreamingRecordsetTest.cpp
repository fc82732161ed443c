/*
 * Checks streaming reads from opening to the end of the rows: order and completeness, other
 * statements run on the same connection meanwhile, early closes, failures and transactions. The
 * tests for both databases fill T with numbered rows and walk it with a shared reader that
 * compares each id with the one expected. The PostgreSQL tests build on the same fixture and also
 * count the cursors the server holds, which must fall to none once a recordset is read out, closed
 * or destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"

// The forward-only streaming recordset: on PostgreSQL it reads a query
// through a server-side cursor, on a connection lent inside a transaction
// too; on SQLite through the driver's own statement.

namespace tavo::ado {
namespace {

class StreamingRecordsetTest : public test::DatabaseTest {
  protected:
    /// Table T (Id, Name) with the rows 1..count, Name "row <Id>".
    void MakeRows(long count) {
        conn->Execute("CREATE TABLE T (Id INTEGER, Name VARCHAR(40))");
        conn->Execute(test::InsertSeries(GetParam(), "T", 1, count, "n, 'row ' || n"));
    }
    long Count(const std::string& table) {
        // The argument is pasted after FROM, so it may carry a WHERE clause too, as OpenCursors
        // passes one.
        return vb::CLng(conn->Execute("SELECT COUNT(*) FROM " + table)->Fields(0L).Value());
    }
    /// Reads the recordset to its end, checking that the ids come in order
    /// from `from`; `between` runs after every 5,000th row. Returns the rows read.
    long ReadToEnd(Recordset& rs, long from, const std::function<void()>& between = {}) {
        long read = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const long id = vb::CLng(rs.Fields("Id").Value());
            EXPECT_EQ(id, from + read);
            // Stops at the first wrong id: one failure is reported instead of one for each row
            // after it, and the returned count falls short.
            if (id != from + read) break;
            EXPECT_EQ(vb::CStr(rs.Fields("Name").Value()), "row " + std::to_string(id));
            // The row is counted first, so `between` runs on rows 5,000, 10,000 and so on, while
            // the recordset still stands on that row.
            if (++read % 5000 == 0 && between) between();
        }
        return read;
    }
};

TEST_P(StreamingRecordsetTest, ReadsALargeResultWholeWhileOtherStatementsRun) {
    MakeRows(40000);
    conn->Execute("CREATE TABLE Log (N INTEGER)");
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
        if (inTransaction) conn->BeginTrans();
        Recordset rs;
        rs.Open("SELECT Id, Name FROM T ORDER BY Id", conn, FetchMode::Streaming, 1000);
        // A streaming recordset does not know its number of rows, and says so with -1.
        EXPECT_EQ(rs.RecordCount(), -1);
        long written = 0;
        EXPECT_EQ(ReadToEnd(rs, 1,
                            [&] {
                                conn->Execute("INSERT INTO Log VALUES (" +
                                              std::to_string(++written) + ")");
                            }),
                  40000);
        // 40,000 rows with a call after every 5,000th make 8 inserts in a pass, and 16 in Log
        // after both passes.
        EXPECT_EQ(written, 8);
        if (inTransaction) conn->CommitTrans();
    }
    EXPECT_EQ(Count("Log"), 16);
}

TEST_P(StreamingRecordsetTest, LentConnectionInsideATransactionSeesItsRowsAndGoesOnAfterAnEarlyClose) {
    MakeRows(3000);
    conn->Execute("CREATE TABLE Log (N INTEGER)");
    conn->BeginTrans();
    conn->Execute("INSERT INTO T VALUES (3001, 'row 3001')");
    {
        Recordset rs;
        rs.Open("SELECT Id, Name FROM T WHERE Id > 2000 ORDER BY Id", conn, FetchMode::Streaming,
                100);
        // Ids 2001 to 3001 make 1,001 rows; without the uncommitted one there would be 1,000.
        EXPECT_EQ(ReadToEnd(rs, 2001), 1001);  // the row written in the transaction too
    }
    {
        Recordset rs;
        rs.Open("SELECT Id, Name FROM T ORDER BY Id", conn, FetchMode::Streaming, 100);
        for (int i = 0; i < 150; ++i) rs.MoveNext();  // into the second block
        // Open stands on row 1, so 150 moves reach id 151. The close that follows leaves most of
        // the result unread.
        EXPECT_EQ(vb::CLng(rs.Fields("Id").Value()), 151);
        rs.Close();
        EXPECT_EQ(rs.State(), adStateClosed);
    }
    // The connection must take new statements in the same transaction after the early close. The
    // rollback then removes both this row and row 3001, which shows the transaction was still the
    // one begun above.
    conn->Execute("INSERT INTO Log VALUES (1)");
    EXPECT_EQ(Count("T"), 3001);
    conn->RollbackTrans();
    EXPECT_EQ(Count("T"), 3000);
    EXPECT_EQ(Count("Log"), 0);
}

TEST_P(StreamingRecordsetTest, QueriesAfterCommentsAndOtherStatementsStream) {
    MakeRows(5);
    // A statement that is no SELECT but still gives one row: it has to open and read like a query
    // in streaming mode too.
    const std::string other = GetParam() == test::DbKind::PostgreSQL
                                  ? "SHOW standard_conforming_strings"
                                  : "PRAGMA user_version";
    for (const std::string& sql :
         {std::string("-- first ones\n /* ids */ SELECT Id FROM T WHERE Id <= 2 ORDER BY 1;"),
          std::string("WITH q AS (SELECT Id FROM T) SELECT Id FROM q WHERE Id <= 2 ORDER BY Id"),
          other}) {
        SCOPED_TRACE(sql);
        Recordset rs;
        rs.Open(sql, conn, FetchMode::Streaming, 10);
        ASSERT_EQ(rs.State(), adStateOpen);
        long rows = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++rows;
        EXPECT_EQ(rows, sql == other ? 1 : 2);
    }
}

TEST_P(StreamingRecordsetTest, MissingTableRaisesTheSameErrorAsAFullRead) {
    for (FetchMode mode : {FetchMode::All, FetchMode::Streaming}) {
        Recordset rs;
        // Stays 0 if Open does not throw, which fails the comparison below.
        long number = 0;
        try {
            rs.Open("SELECT * FROM NoSuchTable", conn, mode);
        } catch (const ComError& e) {
            number = e.Number;
        }
        EXPECT_EQ(number, DB_E_NOTABLE);
        EXPECT_GT(conn->Errors().Count(), 0);
        EXPECT_EQ(rs.State(), adStateClosed);
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(StreamingRecordsetTest);

// PostgreSQL alone: what the server-side cursor does on the server.
class ServerCursorTest : public StreamingRecordsetTest {
  protected:
    // Asked over conn itself, because pg_cursors shows only the cursors of the session that reads
    // it.
    long OpenCursors() { return Count("pg_cursors WHERE name LIKE 'tavo_stream_%'"); }
};

TEST_P(ServerCursorTest, ClosedOnTheServerAtTheEndAndOnAnEarlyClose) {
    MakeRows(5000);
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
        if (inTransaction) conn->BeginTrans();
        {
            Recordset rs;
            // Blocks of 1,000 out of 5,000 rows leave the cursor with rows to give when the
            // recordset is closed.
            rs.Open("SELECT Id, Name FROM T ORDER BY Id", conn, FetchMode::Streaming, 1000);
            EXPECT_EQ(OpenCursors(), 1);
            rs.MoveNext();
            rs.Close();
            EXPECT_EQ(OpenCursors(), 0);
        }
        {
            Recordset rs;
            rs.Open("SELECT Id, Name FROM T ORDER BY Id", conn, FetchMode::Streaming, 1000);
            EXPECT_EQ(OpenCursors(), 1);
        }  // dropped without Close
        // The destructor must have closed the cursor.
        EXPECT_EQ(OpenCursors(), 0);
        {
            Recordset rs;
            rs.Open("SELECT Id, Name FROM T ORDER BY Id", conn, FetchMode::Streaming, 1000);
            EXPECT_EQ(ReadToEnd(rs, 1), 5000);
            EXPECT_EQ(OpenCursors(), 0);  // still open, the rows all read
            EXPECT_EQ(rs.State(), adStateOpen);
        }
        if (inTransaction) conn->CommitTrans();
    }
}

TEST_P(ServerCursorTest, AQueryBehindParenthesesGoesThroughACursor) {
    // Row 2,000 divides by zero: only a cursor opens without reaching it.
    conn->BeginTrans();
    Recordset rs;
    // The blank and the two parentheses stand before SELECT, so the statement does not begin with
    // the keyword.
    rs.Open(" ((SELECT 1 / (2000 - g) AS A FROM generate_series(1, 3000) g))", conn,
            FetchMode::Streaming, 10);
    EXPECT_EQ(OpenCursors(), 1);
    // Integer division: for g = 1 it is 1 / 1999, which is 0.
    EXPECT_EQ(vb::CLng(rs.Fields(0L).Value()), 0);
    rs.Close();
    conn->RollbackTrans();
}

TEST_P(ServerCursorTest, RowsComeAsTheServerMakesThemAndAFailureMidwayLeavesTheTransactionUsable) {
    // Row 3,000 divides by zero: a full read would fail at once; the cursor
    // gives the rows before it and fails on the block that holds it.
    conn->Execute("CREATE TABLE Log (N INTEGER)");
    conn->BeginTrans();
    conn->Execute("INSERT INTO Log VALUES (1)");
    Recordset rs;
    rs.Open("SELECT g AS Id, 'row ' || g AS Name, 1 / (3000 - g) AS X "
            "FROM generate_series(1, 5000) g",
            conn, FetchMode::Streaming, 1000);
    long read = 0;
    long number = 0;
    try {
        for (; !rs.Eof(); rs.MoveNext()) ++read;
    } catch (const ComError& e) {
        number = e.Number;
    }
    EXPECT_EQ(number, DB_E_ERRORSINCOMMAND);
    // The blocks with rows 1 to 2,000 arrive whole, and the third one, 2,001 to 3,000, holds the
    // failing row. If the move from row 2,000 throws, read is exactly 2,000; row 3,000 can never
    // be counted.
    EXPECT_GE(read, 2000);
    EXPECT_LT(read, 3000);
    rs.Close();
    // PostgreSQL refuses statements in a transaction after an error unless it is rolled back to a
    // savepoint. Both Log rows being there at the end shows that the failed fetch cost neither the
    // earlier insert nor the transaction.
    conn->Execute("INSERT INTO Log VALUES (2)");
    conn->CommitTrans();
    EXPECT_EQ(Count("Log"), 2);
}

TEST_P(ServerCursorTest, EndingTheTransactionEndsTheRowsWithAnErrorNotASilentEnd) {
    MakeRows(5000);
    conn->BeginTrans();
    Recordset rs;
    rs.Open("SELECT Id, Name FROM T ORDER BY Id", conn, FetchMode::Streaming, 1000);
    // The cursor was opened inside this transaction and ends with it. Rows already fetched may
    // still be read, so the test asks only for an error before row 5,000; a plain Eof would pass
    // off a part of the result as the whole.
    conn->CommitTrans();
    long read = 0;
    bool failed = false;
    try {
        for (; !rs.Eof(); rs.MoveNext()) ++read;
    } catch (const ComError&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_LT(read, 5000);
}

TEST_P(ServerCursorTest, OutsideATransactionTheRowsOutliveTransactionsBegunMeanwhile) {
    MakeRows(5000);
    Recordset rs;
    rs.Open("SELECT Id, Name FROM T ORDER BY Id", conn, FetchMode::Streaming, 1000);
    EXPECT_EQ(ReadToEnd(rs, 1,
                        [&] {
                            conn->BeginTrans();
                            conn->Execute("DELETE FROM T");
                            conn->RollbackTrans();
                        }),
              5000);
}

// PostgreSQL only, since the tests look into pg_cursors.
INSTANTIATE_TEST_SUITE_P(Db, ServerCursorTest, ::testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo::ado
