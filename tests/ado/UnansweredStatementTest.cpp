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
    /// The failure says that the server did not answer, and the connection is lost.
    void ExpectUnanswered(double waited, const ComError& failure) {
        EXPECT_GE(waited, kTimeout);
        EXPECT_LT(waited, bound + 2.0) << "the wait ends after the time-out and the margin";
        EXPECT_EQ(failure.Description,
                  "The database server did not answer within 7 seconds (the time-out of 2 "
                  "seconds and 5 more).");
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
    /// Waits (at most two minutes) until the server has ended the session `pid`.
    void AwaitSessionEnd(const std::string& pid) {
        const auto until = Clock::now() + std::chrono::minutes(2);
        while (vb::CLng(direct->Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid)
                            ->Fields(0L)
                            .Value()) != 0) {
            ASSERT_LT(Clock::now(), until) << "the session never ended";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::string BackendPid() {
        return vb::CStr(conn->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
    }

    static constexpr long kTimeout = 2;
    const double bound = kTimeout + AnswerWatch::kMarginSeconds;
    test::TestDatabase db{DbKind::PostgreSQL};
    test::LoopbackRelay relay{test::LoopbackRelay::TestServerSocket()};
    std::shared_ptr<Connection> direct;
    std::shared_ptr<Connection> conn;
};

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
    const std::string pid = BackendPid();
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    ComError failure(0, "");
    FailsUnanswered("INSERT INTO T (A) VALUES (3)", failure);
    ASSERT_TRUE(conn->IsLost());
    relay.Resume();
    AwaitSessionEnd(pid);
    EXPECT_EQ(Count(*direct), 1);
}

// The text names the wait by the time-out the user set.
TEST(UnansweredText, NamesTheWaitByTheTimeOut) {
    EXPECT_EQ(AnswerWatch::UnansweredText(5),
              "The database server did not answer within 10 seconds (the time-out of 5 seconds "
              "and 5 more).");
    EXPECT_EQ(AnswerWatch::UnansweredText(1),
              "The database server did not answer within 6 seconds (the time-out of 1 second and "
              "5 more).");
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
