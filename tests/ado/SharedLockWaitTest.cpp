// One wait for other programs' locks shared by every statement a thread runs
// on SQLite: real SQLite databases through the real ODBC driver, and another
// process that holds the database exclusively (BEGIN EXCLUSIVE).
#include "ado/SharedLockWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProcessLock.h"

namespace tavo {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A database whose data source waits three seconds for another program's
/// lock (Timeout=3000), two connections to it, and another process that
/// holds it exclusively.
class SharedLockWaitTest : public testing::Test {
  protected:
    void SetUp() override {
        {
            // Closed before the connections open: they share one session,
            // which takes the wait of the first of them to open.
            const std::shared_ptr<ado::Connection> setup = db.Open();
            setup->Execute("CREATE TABLE T (A INTEGER)");
            setup->Close();
        }
        for (auto& connection : connections) {
            connection = std::make_shared<ado::Connection>();
            connection->Open(db.ConnectionString() + ";Timeout=3000");
        }
        lock = std::make_unique<test::OtherProcessLock>(db, std::vector<std::string>{},
                                                        test::OtherProcessLock::Hold::Exclusive);
        ASSERT_TRUE(lock->Holds());
    }

    /// Whether a read of T on `connection` succeeded.
    static bool Read(ado::Connection& connection) {
        try {
            connection.Execute("SELECT COUNT(*) FROM T");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    test::TestDatabase db{test::DbKind::SQLite};
    std::shared_ptr<ado::Connection> connections[2];
    std::unique_ptr<test::OtherProcessLock> lock;
};

// The reads of two connections wait once in all: the first gives up when the
// shared wait is used up, serving between its slices; the later ones fail at
// once (not after the data source's three seconds each) and serve nothing.
TEST_F(SharedLockWaitTest, ReadsOfEveryConnectionWaitOnceInAll) {
    const ado::SharedLockWait::Tally before = ado::SharedLockWait::InAll();
    int serves = 0;
    ado::SharedLockWait wait([&] {
        ++serves;
        return true;
    });
    wait.Limit(500);
    EXPECT_FALSE(Read(*connections[0]));
    EXPECT_TRUE(wait.Spent());
    EXPECT_FALSE(wait.Abandoned());
    EXPECT_GE(serves, 1);
    const int servedInTheWait = serves;
    const ado::SharedLockWait::Tally spent = ado::SharedLockWait::InAll();
    EXPECT_EQ(spent.waits - before.waits, 1);
    EXPECT_GE(spent.waitedMs - before.waitedMs, 500);

    const Clock::time_point later = Clock::now();
    EXPECT_FALSE(Read(*connections[1]));
    EXPECT_FALSE(Read(*connections[0]));
    EXPECT_LT(SecondsSince(later), 2.0) << "a read after the wait was spent waited again";
    EXPECT_EQ(serves, servedInTheWait);
    EXPECT_TRUE(connections[1]->LockWaitEnded());
    // The later reads met the lock under the same wait, and failed at once.
    const ado::SharedLockWait::Tally after = ado::SharedLockWait::InAll();
    EXPECT_EQ(after.waits, spent.waits);
    EXPECT_LT(after.waitedMs - spent.waitedMs, 500);

    // Another object is another wait.
    ado::SharedLockWait second([] { return true; });
    second.Limit(200);
    EXPECT_FALSE(Read(*connections[0]));
    EXPECT_EQ(ado::SharedLockWait::InAll().waits, after.waits + 1);
}

// A lock that ends within the wait lets the read go on, and the wait is not
// spent; the serving between the slices is where the other program ends.
TEST_F(SharedLockWaitTest, ALockThatEndsWithinTheWaitLetsTheReadGoOn) {
    int serves = 0;
    ado::SharedLockWait wait([&] {
        if (++serves == 3) lock->Release();
        return true;
    });
    wait.Limit(60000);
    EXPECT_TRUE(Read(*connections[0]));
    EXPECT_FALSE(wait.Spent());
    EXPECT_GE(serves, 3);
}

// The serving answers False (the user closed the program): the wait ends at
// once, abandoned.
TEST_F(SharedLockWaitTest, ServingThatAnswersFalseEndsTheWait) {
    ado::SharedLockWait wait([] { return false; });
    wait.Limit(60000);
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Read(*connections[0]));
    EXPECT_LT(SecondsSince(start), 2.0);
    EXPECT_TRUE(wait.Spent());
    EXPECT_TRUE(wait.Abandoned());
    EXPECT_TRUE(lock->Holds());
}

// Outside the wait (after it, or paused) a read waits as its data source
// has it, three seconds.
TEST_F(SharedLockWaitTest, OutsideTheWaitAReadWaitsTheDataSourcesTimeout) {
    {
        ado::SharedLockWait wait([] { return true; });
        wait.Limit(200);
        EXPECT_FALSE(Read(*connections[0]));
        ASSERT_TRUE(wait.Spent());
        const ado::SharedLockWait::Pause pause;
        const ado::SharedLockWait::Tally before = ado::SharedLockWait::InAll();
        const Clock::time_point paused = Clock::now();
        EXPECT_FALSE(Read(*connections[0]));
        EXPECT_GE(SecondsSince(paused), 2.0);
        EXPECT_EQ(ado::SharedLockWait::InAll().waitedMs, before.waitedMs)
            << "a wait outside the shared ones is none of theirs";
    }
    const Clock::time_point after = Clock::now();
    EXPECT_FALSE(Read(*connections[1]));
    EXPECT_GE(SecondsSince(after), 2.0);
}

// A read that gives up waiting for the other program counts once as a wait
// given up; the reads that fail at once after the shared wait was spent do
// not; a read outside the wait that waits the data source's timeout does.
TEST_F(SharedLockWaitTest, OnlyReadsThatWaitedCountAsWaitsGivenUp) {
    const long before = ado::Connection::LockWaitsGivenUp();
    {
        ado::SharedLockWait wait([] { return true; });
        wait.Limit(200);
        EXPECT_FALSE(Read(*connections[0]));
        EXPECT_EQ(ado::Connection::LockWaitsGivenUp() - before, 1);
        EXPECT_FALSE(Read(*connections[1]));
        EXPECT_FALSE(Read(*connections[0]));
        EXPECT_EQ(ado::Connection::LockWaitsGivenUp() - before, 1);
    }
    EXPECT_FALSE(Read(*connections[1]));
    EXPECT_EQ(ado::Connection::LockWaitsGivenUp() - before, 2);
}

}  // namespace
}  // namespace tavo
