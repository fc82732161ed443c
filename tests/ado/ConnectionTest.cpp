/*
 * Exercises a connection against a live database: opening, statements, typed values, asynchronous
 * execution, cancel, time-out and streaming. The fixture hands every parameterised test an open
 * `conn` and the `db` behind it, and GetParam() selects the expectations where PostgreSQL and
 * SQLite differ. Synchronous calls return a recordset or throw ComError, while asynchronous ones
 * return null and deliver rows or error through the completion handler and AsyncResult() once the
 * connection is polled. The last test stands apart: it builds its own Connection and needs no
 * database.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "ado/Connection.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

using test::DbKind;

class ConnectionTest : public test::DatabaseTest {
  protected:
    bool OnPostgres() const { return GetParam() == DbKind::PostgreSQL; }
};

TEST_P(ConnectionTest, OpensWithDriverProperties) {
    EXPECT_EQ(conn->State(), adStateOpen);
    EXPECT_EQ(conn->Provider(), "MSDASQL");
    // Property lookup ignores case: this name is spelled in lower case, the next two in mixed
    // case.
    EXPECT_EQ(vb::CStr(conn->Properties().Item("dbms name").Value()),
              OnPostgres() ? "PostgreSQL" : "SQLite");
    EXPECT_FALSE(vb::CStr(conn->Properties().Item("Driver Name").Value()).empty());
    EXPECT_FALSE(vb::CStr(conn->Properties().Item("DBMS Version").Value()).empty());
    EXPECT_EQ(conn->ConnectionString(), db->ConnectionString());

    conn->Close();
    EXPECT_EQ(conn->State(), adStateClosed);
    // FAIL() returns from the test, so the catch block is reached only if Execute throws.
    try {
        conn->Execute("SELECT 1");
        FAIL() << "Execute on a closed connection did not raise";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, adErrObjectClosed);
    }
}

TEST_P(ConnectionTest, ReportsRecordsAffectedAndNoRecords) {
    // The start value equals neither count expected below, so the 2 must have been written by a
    // call.
    long affected = -5;
    auto rs = conn->Execute("CREATE TABLE T (Id INTEGER, Name VARCHAR(10))", &affected);
    ASSERT_NE(rs, nullptr);
    // A statement without rows still returns a recordset object, but a closed one; a null pointer
    // comes back when adExecuteNoRecords is passed.
    EXPECT_EQ(rs->State(), adStateClosed);
    conn->Execute("INSERT INTO T VALUES (1, 'a')");
    conn->Execute("INSERT INTO T VALUES (2, 'b')");
    conn->Execute("INSERT INTO T VALUES (3, 'c')");
    // No recordset is built here, yet the count is still delivered: Ids 2 and 3 satisfy Id >= 2,
    // giving 2.
    EXPECT_EQ(conn->Execute("UPDATE T SET Name = 'x' WHERE Id >= 2", &affected, adExecuteNoRecords),
              nullptr);
    EXPECT_EQ(affected, 2);
    conn->Execute("DELETE FROM T WHERE Id = 99", &affected);
    // Matching no row is a success, and the 0 overwrites the 2 left by the update.
    EXPECT_EQ(affected, 0);
}

TEST_P(ConnectionTest, ReadsTypedValuesAndKeepsNull) {
    conn->Execute(
        "CREATE TABLE V (I INTEGER, S SMALLINT, B BIGINT, T VARCHAR(10), D DOUBLE PRECISION, W "
        "TIMESTAMP, "
        "N NUMERIC(10,2))");
    // 12345678901 exceeds the 32-bit maximum of 2147483647, so it survives only as a 64-bit value.
    // 2.5 has an exact binary form, which lets the double be compared for equality below.
    conn->Execute(
        "INSERT INTO V VALUES (42, 7, 12345678901, 'text', 2.5, '2026-01-31 10:11:12', 12.34)");
    conn->Execute("INSERT INTO V VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    auto rs = conn->Execute("SELECT I, S, B, T, D, W, N FROM V ORDER BY I");
    ASSERT_EQ(rs->RecordCount(), 2);

    // The reference is taken once and follows the current row, so the moves below change what the
    // same `f` returns.
    Fields& f = rs->Fields();
    // Types describe the column, not the value: on SQLite the current row is the one holding
    // nothing but NULL, and the same types are expected.
    EXPECT_EQ(f[0L].Type(), adInteger);
    EXPECT_EQ(f[1L].Type(), adSmallInt);
    EXPECT_EQ(f[2L].Type(), adBigInt);
    EXPECT_EQ(f[3L].Type(), adVarChar);
    EXPECT_EQ(f[3L].DefinedSize(), 10);
    EXPECT_EQ(f[4L].Type(), adDouble);
    EXPECT_EQ(f[5L].Type(), adDBTimeStamp);

    // NULL sorts first on SQLite, last on PostgreSQL.
    if (!OnPostgres()) rs->MoveNext();
    EXPECT_EQ(f["i"].Value().Type(), vb::VarType::Long);
    EXPECT_EQ(vb::CLng(f["I"].Value()), 42);
    EXPECT_EQ(f["S"].Value().Type(), vb::VarType::Integer);
    // std::get throws unless the variant holds exactly this alternative, so the line checks the
    // stored type as well as the number.
    EXPECT_EQ(std::get<int64_t>(f["B"].Value().Raw()), 12345678901LL);
    EXPECT_EQ(vb::CStr(f["T"].Value()), "text");
    EXPECT_EQ(vb::CDbl(f["D"].Value()), 2.5);
    EXPECT_EQ(std::get<vb::Date>(f["W"].Value().Raw()), vb::MakeDate(2026, 1, 31, 10, 11, 12));
    EXPECT_EQ(f["N"].Type(), adNumeric);
    EXPECT_EQ(f["N"].Precision(), 10);
    if (OnPostgres()) {
        EXPECT_EQ(f["N"].NumericScale(), 2);  // the SQLite driver does not report it
    }
    EXPECT_EQ(std::get<vb::Decimal>(f["N"].Value().Raw()).ToString(), "12.34");

    // The NULL row lies on opposite sides of the row just read: second on PostgreSQL, first on
    // SQLite.
    if (OnPostgres()) {
        rs->MoveNext();
    } else {
        rs->MoveFirst();
    }
    for (long i = 0; i < f.Count(); ++i) EXPECT_TRUE(f[i].Value().IsNull()) << f[i].Name();
}

// The declared column type decides between adChar and adVarChar. SQLite returns 'ab' unpadded from
// CHAR(8), so the stored value could not reveal the fixed width.
TEST_P(ConnectionTest, AFixedWidthTextColumnIsCharOnEveryProduct) {
    conn->Execute("CREATE TABLE C (F CHAR(8), V VARCHAR(8), G CHARACTER(2))");
    conn->Execute("INSERT INTO C VALUES ('ab', 'ab ', 'x')");
    auto rs = conn->Execute("SELECT F, V, G FROM C");
    Fields& f = rs->Fields();
    EXPECT_EQ(f["F"].Type(), adChar);
    EXPECT_EQ(f["F"].DefinedSize(), 8);
    EXPECT_EQ(f["V"].Type(), adVarChar);
    EXPECT_EQ(f["G"].Type(), adChar);
    // The values are what each product keeps: PostgreSQL pads, SQLite does not.
    EXPECT_EQ(vb::CStr(f["F"].Value()), OnPostgres() ? "ab      " : "ab");
    EXPECT_EQ(vb::CStr(f["V"].Value()), "ab ");
}

TEST_P(ConnectionTest, OtherStatementsRunWhileRecordsetIsOpen) {
    conn->Execute("CREATE TABLE T (Id INTEGER)");
    for (int i = 1; i <= 3; ++i) conn->Execute("INSERT INTO T VALUES (" + std::to_string(i) + ")");
    auto rs = conn->Execute("SELECT Id FROM T ORDER BY Id");
    long seen = 0;
    while (!rs->Eof()) {
        // Every pass adds 100 to all rows before the current one is read. The open recordset must
        // keep the values its SELECT found, so the sum is 1 + 2 + 3 = 6; a row fetched after an
        // update would add 100 or more.
        conn->Execute("UPDATE T SET Id = Id + 100");
        seen += vb::CLng(rs->Fields(0L).Value());
        rs->MoveNext();
    }
    EXPECT_EQ(seen, 6);
}

TEST_P(ConnectionTest, AsynchronousExecutionIsDeliveredWhenPolled) {
    conn->Execute("CREATE TABLE T (Id INTEGER)");
    conn->Execute("INSERT INTO T VALUES (5)");
    int calls = 0;
    ExecuteResult seen;
    // The result is copied out because the checks run after the handler has returned.
    conn->OnExecuteComplete([&](const ExecuteResult& r) {
        ++calls;
        seen = r;
    });
    EXPECT_EQ(conn->Execute("SELECT Id FROM T", nullptr, adAsyncExecute), nullptr);
    // State is a set of bits and may carry more than the open bit during execution, hence the
    // mask. Once the statement has ended it must equal adStateOpen exactly.
    EXPECT_NE(conn->State() & adStateOpen, 0);
    while (conn->StillExecuting()) {
    }
    EXPECT_EQ(conn->State(), adStateOpen);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(seen.Succeeded);
    ASSERT_NE(seen.Records, nullptr);
    EXPECT_EQ(vb::CLng(seen.Records->Fields("Id").Value()), 5);
    EXPECT_EQ(seen.Records->ActiveConnection(), conn);
    EXPECT_EQ(conn->AsyncResult().Records->ActiveConnection(), conn);

    // A failing asynchronous statement does not throw from Execute; the error arrives in the
    // result. Poll() returns true when finished, the opposite sense of StillExecuting().
    conn->Execute("SELECT * FROM NoSuchTable", nullptr, adAsyncExecute);
    while (!conn->Poll()) {
    }
    // The handler stays registered across executions and has run once for each.
    ASSERT_EQ(calls, 2);
    EXPECT_FALSE(seen.Succeeded);
    ASSERT_TRUE(seen.Error.has_value());
    EXPECT_EQ(seen.Error->Number, DB_E_NOTABLE);
    EXPECT_GE(conn->Errors().Count(), 1);
}

TEST_P(ConnectionTest, ARowsResultOfAnAsynchronousExecutionDoesNotKeepItsConnection) {
    conn->Execute("CREATE TABLE T (Id INTEGER)");
    conn->Execute("INSERT INTO T VALUES (7)");
    conn->Execute("SELECT Id FROM T", nullptr, adAsyncExecute);
    while (!conn->Poll()) {
    }
    std::shared_ptr<Recordset> rows = conn->AsyncResult().Records;
    ASSERT_NE(rows, nullptr);
    // The connection stores its last result, which stores the recordset. If that recordset owned
    // the connection in turn, the cycle would keep both alive after the reset; the weak pointer
    // shows that it does not.
    std::weak_ptr<Connection> watch = conn;
    conn.reset();
    EXPECT_TRUE(watch.expired()) << "the delivered result keeps its connection alive";
    EXPECT_EQ(rows->ActiveConnection(), nullptr);
    // The row was already fetched, so it can be read without a connection.
    EXPECT_EQ(vb::CLng(rows->Fields("Id").Value()), 7);
}

TEST_P(ConnectionTest, BackslashesInLiteralsAreOrdinaryCharacters) {
    if (OnPostgres()) {
        // A database whose default treats backslashes as escapes.
        const std::string name = "tavo_scs_" + std::to_string(getpid());
        // The name carries the process id, so parallel runs do not collide; the drop clears a
        // database left by an earlier run that had the same id.
        conn->Execute("DROP DATABASE IF EXISTS " + name);
        conn->Execute("CREATE DATABASE " + name);
        // PostgreSQL applies a database's default to sessions started afterwards, so the check
        // needs a second connection.
        conn->Execute("ALTER DATABASE " + name + " SET standard_conforming_strings = off");
        {
            // The inner scope closes this connection before the DROP DATABASE below, which
            // PostgreSQL refuses while a session is still connected.
            Connection other;
            other.Open("DSN=" + std::string(std::getenv("TAVO_TEST_PG_DSN")) +
                       ";Database=" + name);
            // The database default is off, so "on" shows that opening the connection set the
            // session's own value.
            EXPECT_EQ(vb::CStr(other.Execute("SHOW standard_conforming_strings")
                                   ->Fields(0L)
                                   .Value()),
                      "on");
            other.Execute("CREATE TABLE P (V VARCHAR(40))");
            // The SQL text holds single backslashes. If they were escapes, \t and \n would be
            // stored as a tab and a line break.
            other.Execute("INSERT INTO P VALUES ('C:\\temp\\new')");
            EXPECT_EQ(vb::CStr(other.Execute("SELECT V FROM P")->Fields(0L).Value()),
                      "C:\\temp\\new");
        }
        conn->Execute("DROP DATABASE " + name);
    }
    conn->Execute("CREATE TABLE P (V VARCHAR(40))");
    conn->Execute("INSERT INTO P VALUES ('C:\\temp\\new')");
    EXPECT_EQ(vb::CStr(conn->Execute("SELECT V FROM P")->Fields(0L).Value()), "C:\\temp\\new");
}

TEST_P(ConnectionTest, CancelStopsARunningStatement) {
    if (!OnPostgres()) GTEST_SKIP() << "needs a statement that runs until cancelled (pg_sleep)";
    // Zero means no time limit, which leaves Cancel as the way to end the sleep early.
    conn->CommandTimeout(0);
    conn->Execute("SELECT pg_sleep(60)", nullptr, adAsyncExecute);
    while (conn->StillExecuting()) conn->Cancel();
    // Cancel is repeated until the statement ends, since a request that arrives before the server
    // has begun it may find nothing to stop.
    EXPECT_TRUE(conn->AsyncResult().Cancelled);
    EXPECT_FALSE(conn->AsyncResult().Succeeded);
    // The connection stays usable.
    EXPECT_EQ(vb::CLng(conn->Execute("SELECT 1 AS One")->Fields("One").Value()), 1);
}

TEST_P(ConnectionTest, CommandTimeoutStopsALongStatement) {
    if (!OnPostgres()) GTEST_SKIP() << "needs a statement that outlasts the time-out (pg_sleep)";
    // The limit is in seconds: 1 against a sleep of 60.
    conn->CommandTimeout(1);
    try {
        conn->Execute("SELECT pg_sleep(60)");
        FAIL() << "the statement outlived its time-out";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, DB_E_ABORTLIMITREACHED);
    }
}

TEST_P(ConnectionTest, RecordsetOpenedOnConnectionStreamsInBlocks) {
    conn->Execute("CREATE TABLE T (Id INTEGER)");
    {
        // One statement per row would be slow on PostgreSQL; a recursive query fills the table.
        conn->Execute(
            "INSERT INTO T WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x "
            "< 2500) SELECT x FROM c");
    }
    Recordset rs;
    // Rows arrive 100 at a time, so 2500 rows take 25 blocks.
    rs.Open("SELECT Id FROM T ORDER BY Id", conn, FetchMode::Streaming, 100);
    // While streaming, the total is not known in advance and is reported as -1.
    EXPECT_EQ(rs.RecordCount(), -1);
    long count = 0, sum = 0;
    while (!rs.Eof()) {
        ++count;
        sum += vb::CLng(rs.Fields(0L).Value());
        rs.MoveNext();
    }
    EXPECT_EQ(count, 2500);
    // The sum is 3126250. It catches a block delivered twice in place of another, which the row
    // count alone would miss.
    EXPECT_EQ(sum, 2500L * 2501 / 2);
    try {
        rs.MoveFirst();
        FAIL() << "a streaming recordset moved back past its first block";
    } catch (const ComError& e) {
        EXPECT_NE(e.Number, 0);
    }
    rs.Close();
    EXPECT_EQ(rs.State(), adStateClosed);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConnectionTest);

TEST(Connection, OpenOfAnUnknownDataSourceFails) {
    Connection conn;
    try {
        conn.Open("DSN=NoSuchDataSourceAnywhere;UID=u;PWD=p");
        FAIL() << "opened a data source that does not exist";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, E_FAIL);
    }
    // A failed open leaves the object closed but keeps its diagnostics readable in Errors().
    EXPECT_EQ(conn.State(), adStateClosed);
    ASSERT_GE(conn.Errors().Count(), 1);
    EXPECT_NE(conn.Errors()[0].Number(), 0);
    EXPECT_NE(conn.Errors()[0].NativeError(), 0);
}

}  // namespace
}  // namespace tavo::ado
