// A PostgreSQL server reached over the network that stops answering (here a
// relay on the loopback address that is stopped, as a hung proxy or server
// host is: it takes the bytes but nothing comes back). A statement run with a
// command time-out waits no longer than the time-out and a short margin: it
// fails with a text that says the server did not answer, the connection is
// lost (known so by the text wherever it is shown), nothing of the open
// transaction is stored, and a connection opened anew works once the server
// answers again. Without a time-out a statement waits for the answer, and a
// statement the server ends by its time-out leaves the connection usable.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ado/AnswerWatch.h"
#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Errors.h"
#include "ado/LostFailures.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"
#include "testsupport/LoopbackRelay.h"
#include "testsupport/ServerSessions.h"

namespace tavo::ado {
namespace {

using Clock = std::chrono::steady_clock;
using test::DbKind;

long Count(Connection& c) {
    return vb::CLng(c.Execute("SELECT COUNT(*) FROM T")->Fields(0L).Value());
}

/// A database of the test PostgreSQL server, with the table T holding the
/// row 1, and `conn` on it through `relay`; skipped when the server is not
/// there.
class PostgreSQLUnanswered : public testing::Test {
  protected:
    void SetUp() override {
        if (!db.Available()) GTEST_SKIP() << db.SkipReason();
        ASSERT_GT(relay.Port(), 0);
        direct = db.Open();
        direct->Execute("CREATE TABLE T (A INTEGER PRIMARY KEY)");
        direct->Execute("INSERT INTO T (A) VALUES (1)");
        conn = OpenThroughRelay();
    }
    void TearDown() override { relay.Resume(); }

    std::shared_ptr<Connection> OpenThroughRelay() {
        auto c = std::make_shared<Connection>();
        c->Open(db.ConnectionString() +
                ";Servername=127.0.0.1;Port=" + std::to_string(relay.Port()));
        return c;
    }
    /// Runs `action` while the relay is stopped: the seconds until it failed,
    /// and its failure.
    double FailsUnanswered(const std::function<void()>& action, ComError& failure) {
        relay.Pause();
        const auto start = Clock::now();
        try {
            action();
            ADD_FAILURE() << "it succeeded";
        } catch (const ComError& e) {
            failure = e;
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    double FailsUnanswered(const std::string& sql, ComError& failure) {
        return FailsUnanswered([&] { conn->Execute(sql); }, failure);
    }
    /// The failure says that the server did not answer after one wait of
    /// `waitBound` seconds (the time-out and the margin, by default), and
    /// the connection is lost.
    void ExpectUnanswered(double waited, const ComError& failure,
                          const std::string& text =
                              "The database server did not answer within 7 "
                              "seconds (the time-out of 2 seconds and 5 "
                              "more).",
                          double waitBound = 0) {
        if (waitBound == 0) waitBound = bound;
        EXPECT_GE(waited, waitBound - 0.5) << "the wait lasts its bound";
        // Two waits would last twice as long (and the relay goes on by itself
        // after a minute, which the statement would wait for without a bound).
        EXPECT_LT(waited, 2 * waitBound - 1.0) << "one wait";
        EXPECT_EQ(failure.Description, text);
        // The watch closed the connection, not the server: libpq's record
        // that says the server closed it, probably terminating abnormally, is
        // not shown.
        for (const Error& record : conn->Errors())
            EXPECT_EQ(record.Description().find("terminated abnormally"), std::string::npos)
                << record.Description();
        EXPECT_TRUE(conn->IsLost());
        EXPECT_TRUE(
            ShowsFailureOfLostConnection("Unable to load client list: " + failure.Description));
    }

    static constexpr long kTimeout = 2;
    const double bound = kTimeout + AnswerWatch::kMarginSeconds;
    test::TestDatabase db{DbKind::PostgreSQL};
    test::LoopbackRelay relay{test::LoopbackRelay::TestServerSocket()};
    std::shared_ptr<Connection> direct;
    std::shared_ptr<Connection> conn;
};

// A login to a server that does not answer gives up after the connection's
// time-out. The relay goes on by itself after a minute, so a login that
// waited for it would succeed.
TEST_F(PostgreSQLUnanswered, ALoginWithoutAnAnswerGivesUpAfterTheConnectionTimeout) {
    ComError failure(0, "");
    Connection login;
    login.ConnectionTimeout(kTimeout);
    const double waited = FailsUnanswered(
        [&] {
            login.Open(db.ConnectionString() + ";Servername=127.0.0.1;Port=" +
                       std::to_string(relay.Port()));
        },
        failure);
    EXPECT_GE(waited, kTimeout - 0.5) << failure.Description;
    EXPECT_NE(failure.Description.find("timeout expired"), std::string::npos)
        << failure.Description;
    EXPECT_EQ(login.State(), adStateClosed);

    relay.Resume();
    login.Open(db.ConnectionString() + ";Servername=127.0.0.1;Port=" +
               std::to_string(relay.Port()));
    EXPECT_EQ(Count(login), 1) << "a login once the server answers works";
}

TEST_F(PostgreSQLUnanswered, AStatementWithoutAnAnswerFailsAfterItsTimeoutAndTheConnectionIsLost) {
    conn->CommandTimeout(kTimeout);
    EXPECT_EQ(Count(*conn), 1) << "the relay forwards";
    ComError failure(0, "");
    ExpectUnanswered(FailsUnanswered("SELECT COUNT(*) FROM T", failure), failure);
    EXPECT_THROW(conn->Execute("SELECT 1"), ComError) << "nothing more runs on it";

    relay.Resume();
    conn->Close();
    conn = OpenThroughRelay();
    EXPECT_FALSE(conn->IsLost());
    EXPECT_EQ(Count(*conn), 1) << "a connection opened anew works";
}

// A read through a server-side cursor whose next batch gets no answer.
TEST_F(PostgreSQLUnanswered, AStreamingReadWithoutAnAnswerFailsAfterItsTimeout) {
    direct->Execute(test::InsertSeries(DbKind::PostgreSQL, "T", 2, 3000, "n"));
    conn->CommandTimeout(kTimeout);
    Recordset rows;
    rows.Open("SELECT A FROM T ORDER BY A", conn, FetchMode::Streaming, 1000);
    ASSERT_FALSE(rows.Eof());
    ComError failure(0, "");
    const double waited = FailsUnanswered(
        [&] {
            while (!rows.Eof()) rows.MoveNext();
        },
        failure);
    ExpectUnanswered(waited, failure);
}

// What the transaction stored before the statement without an answer is not
// kept: the server rolls it back once it learns that the connection is gone.
TEST_F(PostgreSQLUnanswered, NothingOfTheTransactionIsStored) {
    conn->CommandTimeout(kTimeout);
    const std::string pid = test::BackendPid(*conn);
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    ComError failure(0, "");
    FailsUnanswered("INSERT INTO T (A) VALUES (3)", failure);
    ASSERT_TRUE(conn->IsLost());
    relay.Resume();
    test::AwaitSessionEnd(*direct, pid);
    EXPECT_EQ(Count(*direct), 1);
}

// A rollback waits for the server's answer as a statement does: no longer
// than the time-out and the margin; nothing of the transaction is stored.
TEST_F(PostgreSQLUnanswered, ARollbackWithoutAnAnswerFailsAfterItsTimeout) {
    conn->CommandTimeout(kTimeout);
    const std::string pid = test::BackendPid(*conn);
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    ComError failure(0, "");
    ExpectUnanswered(FailsUnanswered([&] { conn->RollbackTrans(); }, failure), failure);
    relay.Resume();
    test::AwaitSessionEnd(*direct, pid);
    EXPECT_EQ(Count(*direct), 1);
}

// The text names the wait by the time-out the user set, and the wait for
// another program's lock before it.
TEST(UnansweredText, NamesTheWaitByTheTimeOut) {
    EXPECT_EQ(AnswerWatch::UnansweredText(5),
              "The database server did not answer within 10 seconds (the time-out of 5 seconds "
              "and 5 more).");
    EXPECT_EQ(AnswerWatch::UnansweredText(1),
              "The database server did not answer within 6 seconds (the time-out of 1 second and "
              "5 more).");
    EXPECT_EQ(AnswerWatch::UnansweredText(4, 4),
              "The database server did not answer within 13 seconds (a wait of 4 seconds for "
              "another program's lock, the time-out of 4 seconds and 5 more).");
    EXPECT_EQ(AnswerWatch::UnansweredText(1, 1),
              "The database server did not answer within 7 seconds (a wait of 1 second for "
              "another program's lock, the time-out of 1 second and 5 more).");
}

// A statement that runs without a time-out of its own because the server
// ends its waits for another program's lock (lock_timeout, as the lock-wait
// limit of a load sets it) still waits for the answer no longer than the
// lock wait, the time-out it had and the margin: 9 seconds here. The text
// says so, the connection is lost, and nothing of the transaction is stored.
// A later call on the connection fails at once with the same reason first.
TEST_F(PostgreSQLUnanswered, UnderALockWaitLimitTheWaitForTheAnswerKeepsABound) {
    const std::string pid = test::BackendPid(*conn);
    conn->BeginTrans();
    conn->Execute("SET LOCAL lock_timeout = 2000");
    conn->CommandTimeout(0);
    conn->BoundAnswersUnderLockWaits(2, kTimeout);
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    ComError failure(0, "");
    ExpectUnanswered(FailsUnanswered("INSERT INTO T (A) VALUES (3)", failure), failure,
                     "The database server did not answer within 9 seconds (a wait of 2 seconds "
                     "for another program's lock, the time-out of 2 seconds and 5 more).",
                     2 + bound);
    const auto start = Clock::now();
    try {
        conn->Execute("SELECT 1");
        ADD_FAILURE() << "a statement ran on a connection that is gone";
    } catch (const ComError& later) {
        EXPECT_EQ(later.Description, failure.Description);
        EXPECT_TRUE(ShowsFailureOfLostConnection(later.Description));
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), bound)
        << "no second wait";
    relay.Resume();
    test::AwaitSessionEnd(*direct, pid);
    EXPECT_EQ(Count(*direct), 1);
}

// The bound lets the server end a lock wait itself (the lock-wait limit's
// error, and the connection goes on), and a statement without a time-out and
// without a bound waits for the answer, however long: the bound ends with
// its limit.
TEST_F(PostgreSQLUnanswered, ALockWaitTheServerEndsIsNoUnansweredWait) {
    auto other = db.Open();
    other->BeginTrans();
    other->Execute("LOCK TABLE T IN EXCLUSIVE MODE");
    conn->BeginTrans();
    conn->Execute("SET LOCAL lock_timeout = 2000");
    conn->CommandTimeout(0);
    conn->BoundAnswersUnderLockWaits(2, kTimeout);
    EXPECT_THROW(conn->Execute("INSERT INTO T (A) VALUES (2)"), ComError);
    EXPECT_TRUE(conn->LockWaitEnded());
    EXPECT_FALSE(conn->IsLost());
    conn->RollbackTrans();
    other->RollbackTrans();
    conn->BoundAnswersUnderLockWaits(0, 0);
    EXPECT_EQ(conn->AnswerBoundUnderLockWaits().TimeoutSeconds, 0);
    relay.Pause();
    conn->Execute("SELECT COUNT(*) FROM T", nullptr, adAsyncExecute);
    EXPECT_FALSE(conn->WaitForCompletion(static_cast<long>((2 + bound + 2) * 1000)))
        << "still waiting after the bound that ended";
    relay.Resume();
    while (!conn->WaitForCompletion(50)) {
    }
    ASSERT_TRUE(conn->AsyncResult().Succeeded);
    EXPECT_FALSE(conn->IsLost());
}

// Without a command time-out a statement waits for the answer, however long.
TEST_F(PostgreSQLUnanswered, WithoutATimeoutAStatementWaitsForTheAnswer) {
    conn->CommandTimeout(0);
    relay.Pause();
    conn->Execute("SELECT COUNT(*) FROM T", nullptr, adAsyncExecute);
    EXPECT_FALSE(conn->WaitForCompletion((AnswerWatch::kMarginSeconds + 2) * 1000))
        << "still waiting after the margin";
    relay.Resume();
    while (!conn->WaitForCompletion(50)) {
    }
    ASSERT_TRUE(conn->AsyncResult().Succeeded);
    EXPECT_EQ(vb::CLng(conn->AsyncResult().Records->Fields(0L).Value()), 1);
    EXPECT_FALSE(conn->IsLost());
}

// A statement that outlasts its time-out on a server that answers is ended by
// the server, as before: a time-out, and the connection goes on.
TEST_F(PostgreSQLUnanswered, AStatementTheServerEndsByItsTimeoutLeavesTheConnectionUsable) {
    conn->CommandTimeout(1);
    try {
        conn->Execute("SELECT pg_sleep(30)");
        FAIL() << "the statement outlived its time-out";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, DB_E_ABORTLIMITREACHED) << e.Description;
    }
    EXPECT_FALSE(conn->IsLost());
    EXPECT_EQ(Count(*conn), 1);
}

}  // namespace
}  // namespace tavo::ado
