// Waits for a lock another program holds: an asynchronous statement waits in
// slices when asked (it gives up after its slice with LockWaitEnded, so that
// its caller can ask about a cancel and run it again), a synchronous one as
// long as the data source says, and the session's own wait comes back after
// a slice, on SQLite (the file's write lock) and PostgreSQL (a table locked in
// another session).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProgramLock.h"

namespace tavo::ado {
namespace {

using test::DbKind;

class LockWaitTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        conn->Execute("CREATE TABLE T (A INTEGER)");
    }
    bool OnSQLite() const { return GetParam() == DbKind::SQLite; }
    /// Reopens the connection on the database with `extra` after its string.
    void Reopen(const std::string& extra) {
        conn->Close();
        conn = std::make_shared<Connection>();
        conn->Open(db->ConnectionString() + extra);
    }
    /// The session's own wait: SQLite's busy timeout, PostgreSQL's lock_timeout.
    std::string OwnWait() {
        return vb::CStr(conn->Execute(OnSQLite() ? "PRAGMA busy_timeout" : "SHOW lock_timeout")
                            ->Fields(0L)
                            .Value());
    }
    /// Waits (at most a minute) for the asynchronous statement to end.
    void AwaitCompletion() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!conn->WaitForCompletion(50)) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the statement never ended";
        }
    }
};

TEST_P(LockWaitTest, AnAsynchronousStatementGivesUpAfterItsSliceWhileTheLockIsHeld) {
    const std::string ownWait = OwnWait();
    test::OtherProgramLock lock(*db, "T");
    lock.ReleaseAfter(30000);
    conn->AsyncLockWaitSlice(250);
    conn->Execute("INSERT INTO T (A) VALUES (1)", nullptr, adAsyncExecute | adExecuteNoRecords);
    AwaitCompletion();
    EXPECT_TRUE(lock.Holds()) << "the statement waited for the other program to let go";
    EXPECT_FALSE(conn->AsyncResult().Succeeded);
    EXPECT_FALSE(conn->AsyncResult().Cancelled);
    EXPECT_TRUE(conn->AsyncResult().LockWaitEnded);
    ASSERT_TRUE(conn->AsyncResult().Error.has_value());
    EXPECT_GE(conn->Errors().Count(), 1);
    lock.Release();
    EXPECT_EQ(OwnWait(), ownWait) << "the session's own wait came back";

    // Run again once the other program has let go, it goes through.
    conn->Execute("INSERT INTO T (A) VALUES (1)", nullptr, adAsyncExecute | adExecuteNoRecords);
    AwaitCompletion();
    EXPECT_TRUE(conn->AsyncResult().Succeeded);
    EXPECT_FALSE(conn->AsyncResult().LockWaitEnded);
    EXPECT_EQ(OwnWait(), ownWait);
    EXPECT_EQ(vb::CLng(conn->Execute("SELECT COUNT(*) FROM T")->Fields(0L).Value()), 1);
}

TEST_P(LockWaitTest, AnErrorOtherThanTheLockIsNoEndOfALockWait) {
    conn->AsyncLockWaitSlice(250);
    conn->Execute("INSERT INTO NoSuchTable (A) VALUES (1)", nullptr,
                  adAsyncExecute | adExecuteNoRecords);
    AwaitCompletion();
    EXPECT_FALSE(conn->AsyncResult().Succeeded);
    EXPECT_FALSE(conn->AsyncResult().LockWaitEnded);
}

TEST_P(LockWaitTest, AStatementWaitsForTheLockAsLongAsTheDataSourceSays) {
    // SQLite: the data source's Timeout is the one wait (the driver's own is
    // kept at a millisecond); PostgreSQL waits while the lock is held.
    if (OnSQLite()) Reopen(";Timeout=60000");
    {
        test::OtherProgramLock lock(*db, "T");
        lock.ReleaseAfter(700);
        conn->Execute("INSERT INTO T (A) VALUES (1)");
        EXPECT_FALSE(lock.Holds());
    }
    {
        // Without a slice an asynchronous statement waits the same.
        test::OtherProgramLock lock(*db, "T");
        lock.ReleaseAfter(700);
        conn->Execute("INSERT INTO T (A) VALUES (2)", nullptr, adAsyncExecute | adExecuteNoRecords);
        AwaitCompletion();
        EXPECT_TRUE(conn->AsyncResult().Succeeded);
        EXPECT_FALSE(lock.Holds());
    }
    conn->Execute("INSERT INTO T (A) VALUES (3)", nullptr, adAsyncExecute | adExecuteNoRecords);
    AwaitCompletion();
    EXPECT_TRUE(conn->AsyncResult().Succeeded);
    EXPECT_EQ(vb::CLng(conn->Execute("SELECT COUNT(*) FROM T")->Fields(0L).Value()), 3);
}

TEST_P(LockWaitTest, TheLockWaitLimitIsTheDataSourcesOwn) {
    if (OnSQLite()) {
        EXPECT_EQ(conn->LockWaitLimit(), 100000) << "the driver's default";
        Reopen(";Timeout=1500");
        EXPECT_EQ(conn->LockWaitLimit(), 1500);
        EXPECT_EQ(OwnWait(), "1500");
        Reopen(";Timeout=0");
        EXPECT_EQ(conn->LockWaitLimit(), -1) << "the driver waits as long as the lock is held";
        return;
    }
    conn->CommandTimeout(30);
    EXPECT_EQ(conn->LockWaitLimit(), 30000);
    conn->CommandTimeout(0);
    EXPECT_EQ(conn->LockWaitLimit(), -1);
    conn->Execute("SET lock_timeout = 5000");
    EXPECT_EQ(conn->LockWaitLimit(), 5000);
    conn->CommandTimeout(2);
    EXPECT_EQ(conn->LockWaitLimit(), 2000);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LockWaitTest);

}  // namespace
}  // namespace tavo::ado
