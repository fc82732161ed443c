// A connection the database has ended under it is known as lost: on
// PostgreSQL the server ending the session (as at a restart), on SQLite the
// database file removed or replaced under the open connection. A failure
// that leaves the connection usable does not make it lost, and a connection
// opened anew is not lost. A probe finds out before a call fails, and the
// text of a failure on a lost connection is known as such wherever it is
// shown, while a connection holds the session.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/LostFailures.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"
#include "testsupport/LoopbackRelay.h"
#include "testsupport/ServerSessions.h"

namespace fs = std::filesystem;

namespace tavo::ado {
namespace {

using test::DbKind;

long Count(Connection& c) {
    return vb::CLng(c.Execute("SELECT COUNT(*) FROM T")->Fields(0L).Value());
}

/// Reads `rs` on to its end, or to a read that fails (`failed`); the rows read.
long ReadToTheEnd(Recordset& rs, bool& failed) {
    long read = 0;
    failed = false;
    try {
        for (; !rs.Eof(); rs.MoveNext()) ++read;
    } catch (const ComError&) {
        failed = true;
    }
    return read;
}

class LostConnectionTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        conn->Execute("CREATE TABLE T (A INTEGER PRIMARY KEY)");
        conn->Execute("INSERT INTO T (A) VALUES (1)");
    }
    bool OnSQLite() const { return GetParam() == DbKind::SQLite; }
};

TEST_P(LostConnectionTest, FailuresThatLeaveTheConnectionUsableDoNotMakeItLost) {
    std::vector<std::string> failing{"SELEC 1", "SELECT * FROM NoSuchTable",
                                     "INSERT INTO T (A) VALUES (1)"};
    // A server's error that quotes the words of a lost connection: a
    // trigger's, or (PostgreSQL) one raised with the SQLSTATE the server
    // gives when it ends a session.
    const std::vector<std::string> quoted{"audit: could not send data to the audit service",
                                          "could not send data to server: Broken pipe",
                                          "server closed the connection unexpectedly",
                                          "The connection has been lost"};
    conn->Execute("CREATE TABLE U (A INTEGER)");
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        const std::string condition = "NEW.A = " + std::to_string(i);
        if (OnSQLite()) {
            conn->Execute("CREATE TRIGGER Refuse" + std::to_string(i) +
                          " BEFORE INSERT ON U WHEN " + condition + " BEGIN SELECT RAISE(ABORT, '" +
                          quoted[i] + "'); END");
        } else {
            conn->Execute("CREATE FUNCTION Refuse" + std::to_string(i) +
                          "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + condition +
                          " THEN RAISE EXCEPTION '" + quoted[i] + "'; END IF; RETURN NEW; END $$");
            conn->Execute("CREATE TRIGGER Refuse" + std::to_string(i) +
                          " BEFORE INSERT ON U FOR EACH ROW EXECUTE FUNCTION Refuse" +
                          std::to_string(i) + "()");
        }
        failing.push_back("INSERT INTO U (A) VALUES (" + std::to_string(i) + ")");
    }
    if (OnSQLite()) {
        // The same "readonly" error as a write to a file that was removed.
        failing.push_back("PRAGMA query_only = 1");
        failing.push_back("INSERT INTO T (A) VALUES (2)");
    } else {
        for (const char* state : {"admin_shutdown", "crash_shutdown", "cannot_connect_now"})
            failing.push_back(
                std::string("DO $$ BEGIN RAISE EXCEPTION 'The connection has been lost' USING "
                            "ERRCODE = '") +
                state + "'; END $$");
        conn->Execute("SET statement_timeout = 50");
        failing.push_back("SELECT pg_sleep(5)");
    }
    for (const std::string& statement : failing) {
        if (statement.rfind("PRAGMA", 0) == 0) {
            conn->Execute(statement);
            continue;
        }
        EXPECT_THROW(conn->Execute(statement), ComError) << statement;
        EXPECT_FALSE(conn->IsLost()) << statement << ": " << conn->Errors()[0].Description();
        EXPECT_FALSE(ShowsFailureOfLostConnection(conn->Errors()[0].Description())) << statement;
        EXPECT_TRUE(conn->Probe()) << statement;
    }
    conn->Execute(OnSQLite() ? "PRAGMA query_only = 0" : "SET statement_timeout = 0");
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    EXPECT_EQ(Count(*conn), 2);
    EXPECT_FALSE(conn->IsLost());
}

TEST_P(LostConnectionTest, AProbeFindsAWorkingConnectionHeld) {
    EXPECT_TRUE(conn->Probe());
    EXPECT_FALSE(conn->IsLost());
    EXPECT_EQ(Count(*conn), 1);

    // A failure that leaves the connection usable is no failure of a lost one.
    EXPECT_THROW(conn->Execute("SELEC 1"), ComError);
    const std::string failure = conn->Errors()[0].Description();
    EXPECT_FALSE(ShowsFailureOfLostConnection("Unable to read: Err#1: " + failure)) << failure;
    EXPECT_TRUE(conn->Probe());

    conn->Close();
    EXPECT_FALSE(conn->Probe()) << "a closed connection is held by nothing";
}

TEST_P(LostConnectionTest, RecordsThatSayTheDatabaseEndedTheConnection) {
    struct Case {
        const char* sqlState;
        const char* text;
        bool ended;
    };
    const std::vector<Case> cases{
        {"08S01", "SQLExecDirect unable due to the connection lost", true},
        {"08003", "Connection not open", true},
        {"08006", "connection failure", true},
        // The client library's own words, as the driver hands them on.
        {"57P01",
         "server closed the connection unexpectedly\n\tThis probably means the server "
         "terminated abnormally\n\tbefore or while processing the request.\n;\nError while "
         "executing the query",
         true},
        {"HY000", "server closed the connection unexpectedly", true},
        {"HY000", "could not send data to server: Broken pipe", true},
        {"HY000", "could not receive data from server: Connection reset by peer", true},
        {"HY000", "no connection to the server\n", true},
        {"HY000", "The connection has been lost", true},
        // The driver's own, after it could not send a statement on a session
        // the server ended while it was idle, with the state of the server's
        // message.
        {"57P01",
         "The connection is down\nFailed to send 'SELECT 1';\nThe connection is down\nFailed to "
         "send 'SELECT 1'",
         true},
        // A server's message, whatever its SQLSTATE or words: whether the
        // server ended the session then, the driver's state of the connection
        // tells.
        {"57P01", "FATAL: terminating connection due to administrator command", false},
        {"57P02", "FATAL: terminating connection because of crash of another server process",
         false},
        {"57P03", "FATAL: the database system is starting up", false},
        {"57P01", "ERROR: The connection has been lost;\nError while executing the query", false},
        {"P0001",
         "ERROR: audit: could not send data to the audit service;\nError while executing the "
         "query",
         false},
        {"P0001",
         "ERROR: server closed the connection unexpectedly;\nError while executing the query",
         false},
        {"P0001", "ERROR: The connection is down;\nError while executing the query", false},
        {"HY000", "[SQLite]audit: could not send data to the audit service (19)", false},
        {"57014", "ERROR: canceling statement due to statement timeout", false},
        {"55P03", "ERROR: canceling statement due to lock timeout", false},
        {"40001", "ERROR: could not serialize access due to concurrent update", false},
        {"42P01", "ERROR: relation \"t\" does not exist", false},
        {"HY000", "[SQLite]database is locked (5)", false},
        {"HY000", "[SQLite]attempt to write a readonly database (8)", false},
    };
    const IProviderSession& session = conn->Session();
    for (const Case& c : cases) {
        const Error record(DB_E_ERRORSINCOMMAND, c.text, "driver (" + std::string(c.sqlState) + ")",
                           c.sqlState, 35);
        EXPECT_EQ(session.EndedConnection(record), c.ended) << c.sqlState << " " << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Db, LostConnectionTest,
                         testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         test::DbKindParamName());

/// A PostgreSQL database of the test server, skipped when it is not there.
class PostgreSQLLostConnection : public testing::Test {
  protected:
    void SetUp() override {
        if (!db.Available()) GTEST_SKIP() << db.SkipReason();
        conn = db.Open();
        conn->Execute("CREATE TABLE T (A INTEGER PRIMARY KEY)");
        conn->Execute("INSERT INTO T (A) VALUES (1)");
    }
    /// The server ends the session of `c` from a second connection, as it
    /// does when it shuts down, and waits until it has ended.
    void EndSessionOf(Connection& c) {
        const std::string pid = vb::CStr(c.Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
        auto admin = db.Open();
        ASSERT_TRUE(vb::CBool(
            admin->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")->Fields(0L).Value()));
        admin->Close();
    }

    test::TestDatabase db{DbKind::PostgreSQL};
    std::shared_ptr<Connection> conn;
};

TEST_F(PostgreSQLLostConnection, TheServerEndingTheSessionMakesTheConnectionLost) {
    auto other = db.Open();
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    EndSessionOf(*conn);
    EXPECT_FALSE(conn->IsLost()) << "nothing has met the end yet";

    EXPECT_THROW(conn->Execute("SELECT COUNT(*) FROM T"), ComError);
    EXPECT_TRUE(conn->IsLost()) << conn->Errors()[0].SQLState() << " "
                                << conn->Errors()[0].Description();
    EXPECT_EQ(conn->State(), adStateOpen) << "still open, and lost";
    EXPECT_THROW(conn->Execute("SELECT 1"), ComError);
    EXPECT_TRUE(conn->IsLost());
    EXPECT_NO_THROW(conn->Close());
    EXPECT_FALSE(conn->IsLost());

    EXPECT_FALSE(other->IsLost()) << "another session goes on";
    EXPECT_EQ(Count(*other), 1) << "the ended transaction left nothing";

    conn->Open(db.ConnectionString());
    EXPECT_FALSE(conn->IsLost());
    EXPECT_EQ(Count(*conn), 1);
}

TEST_F(PostgreSQLLostConnection, AProbeFindsTheSessionTheServerEnded) {
    auto other = db.Open();
    EndSessionOf(*conn);
    EXPECT_FALSE(conn->IsLost()) << "nothing has met the end yet";
    EXPECT_FALSE(conn->Probe());
    EXPECT_TRUE(conn->IsLost());
    EXPECT_EQ(conn->State(), adStateOpen);
    EXPECT_TRUE(other->Probe()) << "another session goes on";
    EXPECT_FALSE(other->IsLost());
}

// The text of a failure on the ended session is known as one of a lost
// connection, inside any message that shows it, as long as a connection holds
// the session; the failure of another session is not.
TEST_F(PostgreSQLLostConnection, AFailureOnTheEndedSessionIsKnownByItsText) {
    auto other = db.Open();
    EndSessionOf(*conn);
    EXPECT_THROW(conn->Execute("SELECT COUNT(*) FROM T"), ComError);
    ASSERT_TRUE(conn->IsLost());
    ASSERT_GT(conn->Errors().Count(), 0);
    const std::string failure = conn->Errors()[0].Description();
    EXPECT_TRUE(ShowsFailureOfLostConnection(
        "Unable to load client list: Err#-2147217900: " + failure + "\r\nDB Error #1:\r\n"))
        << failure;
    EXPECT_FALSE(ShowsFailureOfLostConnection("Unable to load client list: "));

    EXPECT_THROW(other->Execute("SELEC 1"), ComError);
    EXPECT_FALSE(ShowsFailureOfLostConnection(other->Errors()[0].Description()));

    conn->Close();
    EXPECT_FALSE(ShowsFailureOfLostConnection(failure)) << "the session is gone";
}

TEST_F(PostgreSQLLostConnection, ACommitTheServerEndedMakesTheConnectionLost) {
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    EndSessionOf(*conn);
    EXPECT_THROW(conn->CommitTrans(), ComError);
    EXPECT_TRUE(conn->IsLost());
    EXPECT_EQ(Count(*db.Open()), 1);
}

// The session ends while a query is read through a server-side cursor (as an
// archive run unloads a load): the fetch of the next block fails, and from
// that failure on the connection is known as lost, with the failure's text.
TEST_F(PostgreSQLLostConnection, AReadTheServerEndsMidwayMakesTheConnectionLost) {
    conn->Execute("INSERT INTO T (A) SELECT g FROM generate_series(2, 5000) g");
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
        if (inTransaction) conn->BeginTrans();
        Recordset rs;
        rs.Open("SELECT A FROM T ORDER BY A", conn, FetchMode::Streaming, 1000);
        ASSERT_FALSE(rs.Eof());
        EndSessionOf(*conn);
        bool failed = false;
        EXPECT_LT(ReadToTheEnd(rs, failed), 5000);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(conn->IsLost());
        ASSERT_GT(conn->Errors().Count(), 0);
        EXPECT_TRUE(ShowsFailureOfLostConnection(conn->Errors()[0].Description()))
            << conn->Errors()[0].Description();
        rs.Close();
        conn->Close();
        conn->Open(db.ConnectionString());
    }
}

// A server's error with the SQLSTATE of an ended session (a function's, as
// a trigger raises it) that fails the fetch of a block of a server-side
// cursor inside a transaction (as an archive run unloads a load): the
// session goes on, so the connection is not lost and the failure is no
// failure of a lost one.
TEST_F(PostgreSQLLostConnection, ALiveSessionsFetchFailingWithTheEndedSessionsStateIsNoLoss) {
    conn->Execute("INSERT INTO T (A) SELECT g FROM generate_series(2, 3000) g");
    conn->Execute(
        "CREATE FUNCTION Refuse(a INTEGER) RETURNS INTEGER LANGUAGE plpgsql AS $$ BEGIN IF a = "
        "2500 THEN RAISE EXCEPTION 'terminating connection due to administrator command' USING "
        "ERRCODE = 'admin_shutdown'; END IF; RETURN a; END $$");
    conn->BeginTrans();
    Recordset rs;
    // The function runs as each row is fetched, after the rows are sorted.
    rs.Open("SELECT Refuse(A) FROM (SELECT A FROM T ORDER BY A OFFSET 0) s", conn,
            FetchMode::Streaming, 1000);
    bool failed = false;
    const long read = ReadToTheEnd(rs, failed);
    EXPECT_TRUE(failed);
    EXPECT_GE(read, 1000) << "the first block was read";
    EXPECT_LT(read, 2499);
    ASSERT_GT(conn->Errors().Count(), 0);
    const std::string failure = conn->Errors()[0].Description();
    EXPECT_EQ(conn->Errors()[0].SQLState(), "57P01") << failure;
    EXPECT_FALSE(conn->IsLost()) << failure;
    EXPECT_FALSE(ShowsFailureOfLostConnection(failure)) << failure;
    rs.Close();
    conn->RollbackTrans();
    EXPECT_TRUE(conn->Probe());
    EXPECT_EQ(Count(*conn), 3000);
}

// A server's error with the state of an ended session (a function's, as a
// trigger raises it) on a session that goes on is no failure of a lost
// connection: not when a call succeeds after it, and not when the session
// is ended afterwards and the next call finds the end.
TEST_F(PostgreSQLLostConnection, AServersErrorWithTheEndsStateOnASessionThatGoesOnIsNoLoss) {
    conn->Execute(
        "CREATE FUNCTION Ending() RETURNS INTEGER LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
        "'terminating connection due to administrator command' USING ERRCODE = "
        "'admin_shutdown'; END $$");
    for (const bool callBetween : {false, true}) {
        SCOPED_TRACE(callBetween ? "a call succeeds in between" : "the next call finds the end");
        const std::string pid = test::BackendPid(*conn);
        EXPECT_THROW(conn->Execute("SELECT Ending()"), ComError);
        ASSERT_GT(conn->Errors().Count(), 0);
        const std::string failure = conn->Errors()[0].Description();
        EXPECT_EQ(conn->Errors()[0].SQLState(), "57P01") << failure;
        EXPECT_FALSE(conn->IsLost());
        if (callBetween) {
            EXPECT_EQ(Count(*conn), 1);
        }
        auto admin = db.Open();
        admin->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)");
        EXPECT_THROW(conn->Execute("SELECT 1"), ComError);
        ASSERT_TRUE(conn->IsLost());
        EXPECT_FALSE(ShowsFailureOfLostConnection("Unable to archive the loads: " + failure))
            << failure;
        conn->Close();
        conn->Open(db.ConnectionString());
    }
}

// The server's record of the end of the session reaches the driver before
// the end does (over a network: the server's error with the state of an
// ended session, then the session's end, held up on their way by a relay
// and delivered together): the call fails with that record while the driver
// does not know yet that the session has ended. The failure is known as one
// of a lost connection at once, so the box that shows it says how to connect
// anew, also when the calls after it succeed without the server (the begin
// of a transaction), and the connection counts as lost.
TEST_F(PostgreSQLLostConnection, TheServersRecordOfTheEndBeforeTheEndIsALostConnectionsFailure) {
    test::LoopbackRelay relay(test::LoopbackRelay::TestServerSocket());
    ASSERT_GT(relay.Port(), 0);
    conn->Execute(
        "CREATE FUNCTION Ending() RETURNS INTEGER LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_advisory_lock_shared(4711); PERFORM pg_advisory_unlock_shared(4711); RAISE "
        "EXCEPTION 'terminating connection due to administrator command' USING ERRCODE = "
        "'admin_shutdown'; END $$");
    auto held = std::make_shared<Connection>();
    held->Open(db.ConnectionString() + ";Servername=127.0.0.1;Port=" +
               std::to_string(relay.Port()));
    const std::string pid = test::BackendPid(*held);
    auto admin = db.Open();
    const auto value = [&](const std::string& sql) {
        return vb::CStr(admin->Execute(sql)->Fields(0L).Value());
    };
    admin->Execute("SELECT pg_advisory_lock(4711)");
    // Once the function waits for the lock: the relay holds what the server
    // sends from now on; the function raises its error, the server ends the
    // session, and the relay delivers both.
    std::thread ender([&] {
        while (value("SELECT COUNT(*) FROM pg_locks WHERE locktype='advisory' AND NOT granted "
                     "AND pid=" +
                     pid) == "0")
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        relay.Pause();
        admin->Execute("SELECT pg_advisory_unlock(4711)");
        while (value("SELECT COUNT(*) FROM pg_stat_activity WHERE state='idle' AND pid=" + pid) ==
               "0")
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        admin->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)");
        relay.Resume();
    });
    std::string failure, state;
    try {
        held->Execute("SELECT Ending()");
    } catch (const ComError&) {
        failure = held->Errors()[0].Description();
        state = held->Errors()[0].SQLState();
    }
    ender.join();
    ASSERT_EQ(state, "57P01") << failure;
    EXPECT_EQ(failure.rfind("ERROR:", 0), 0u) << "the function's error\n" << failure;
    EXPECT_NO_THROW(held->BeginTrans()) << "the driver's own mode, without the server";
    EXPECT_TRUE(held->IsLost());
    EXPECT_TRUE(ShowsFailureOfLostConnection("Unable to archive the loads: " + failure))
        << failure;
    held->Close();
}

/// An SQLite database file with the table T of one row, and two connections
/// to it, which share one session.
class SqliteLostConnection : public testing::Test {
  protected:
    void SetUp() override {
        main = db.Open();
        main->Execute("CREATE TABLE T (A INTEGER PRIMARY KEY)");
        main->Execute("INSERT INTO T (A) VALUES (1)");
        settings = db.Open();
    }

    test::TestDatabase db{DbKind::SQLite};
    std::shared_ptr<Connection> main;
    std::shared_ptr<Connection> settings;
};

TEST_F(SqliteLostConnection, TheFileRemovedUnderOpenConnectionsMakesThemLost) {
    EXPECT_FALSE(main->IsLost());
    fs::remove(db.File());
    EXPECT_TRUE(main->IsLost());
    EXPECT_TRUE(settings->IsLost());
    EXPECT_THROW(main->Execute("INSERT INTO T (A) VALUES (2)"), ComError)
        << "the engine refuses to write to a removed file";
    EXPECT_TRUE(main->IsLost());

    // A new connection is not handed the lost session.
    auto anew = db.Open();
    EXPECT_FALSE(anew->IsLost());
    EXPECT_THROW(Count(*anew), ComError) << "a new, empty database file";
    EXPECT_TRUE(main->IsLost());
}

// A probe that finds the file removed leaves a failure record that names the
// file, known as a failure of a lost connection wherever its text is shown.
TEST_F(SqliteLostConnection, AProbeFindsTheFileRemovedAndSaysSo) {
    EXPECT_TRUE(main->Probe());
    EXPECT_EQ(main->Errors().Count(), 0);
    fs::remove(db.File());
    EXPECT_FALSE(main->Probe());
    ASSERT_EQ(main->Errors().Count(), 1);
    const std::string said = main->Errors()[0].Description();
    EXPECT_NE(main->Errors()[0].Number(), 0);
    EXPECT_NE(said.find(db.File().string()), std::string::npos) << said;
    EXPECT_TRUE(ShowsFailureOfLostConnection("Loading failed: " + said)) << said;
    EXPECT_FALSE(settings->Probe());
}

// A write refused on the removed file is known as a failure of a lost
// connection while the connections hold their shared session; the same
// refusal on a read-only connection to a file in place is not.
TEST_F(SqliteLostConnection, AWriteRefusedOnTheRemovedFileIsKnownByItsText) {
    fs::remove(db.File());
    EXPECT_THROW(main->Execute("INSERT INTO T (A) VALUES (2)"), ComError);
    const std::string failure = main->Errors()[0].Description();
    EXPECT_TRUE(ShowsFailureOfLostConnection("Unable to update: " + failure)) << failure;
    main->Close();
    EXPECT_TRUE(ShowsFailureOfLostConnection(failure)) << "the other connection holds it";
    settings->Close();
    EXPECT_FALSE(ShowsFailureOfLostConnection(failure));

    auto anew = db.Open();
    anew->Execute("CREATE TABLE T (A INTEGER PRIMARY KEY)");
    anew->Execute("PRAGMA query_only = 1");
    EXPECT_THROW(anew->Execute("INSERT INTO T (A) VALUES (2)"), ComError);
    EXPECT_FALSE(anew->IsLost());
    EXPECT_FALSE(ShowsFailureOfLostConnection(anew->Errors()[0].Description()));
}

TEST_F(SqliteLostConnection, AnotherFilePutInPlaceMakesTheOpenConnectionsLost) {
    // A copy with a second row takes the file's place, as a restore does.
    const fs::path copy = db.File().parent_path() / "copy.db";
    fs::copy_file(db.File(), copy);
    {
        Connection other;
        other.Open("Driver=SQLite3;Database=" + copy.string());
        other.Execute("INSERT INTO T (A) VALUES (2)");
        other.Close();
    }
    fs::rename(copy, db.File());

    EXPECT_TRUE(main->IsLost());
    EXPECT_TRUE(settings->IsLost());
    auto anew = db.Open();
    EXPECT_FALSE(anew->IsLost());
    EXPECT_EQ(Count(*anew), 2) << "the file now in place";
    anew->Execute("INSERT INTO T (A) VALUES (3)");
    EXPECT_EQ(Count(*anew), 3);
    EXPECT_TRUE(main->IsLost()) << "it stays lost";
}

}  // namespace
}  // namespace tavo::ado
