// Waits for a lock another program holds: an asynchronous statement waits in
// slices when asked (it gives up after its slice with LockWaitEnded, so that
// its caller can ask about a cancel and run it again), a synchronous one as
// long as the data source says, and the session's own wait comes back after
// a slice, on SQLite (the file's write lock) and PostgreSQL (a table locked in
// another session). On SQLite a transaction holds the write lock from its
// begin, so that what it writes after a read never meets another writer.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProgramLock.h"
#include "testsupport/SqliteWriter.h"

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
        lock.ReleaseOnceWaitedFor();
        conn->Execute("INSERT INTO T (A) VALUES (1)");
        EXPECT_FALSE(lock.Holds());
    }
    {
        // Without a slice an asynchronous statement waits the same.
        test::OtherProgramLock lock(*db, "T");
        lock.ReleaseOnceWaitedFor();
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
        // The driver runs a statement the engine ended with "busy" once more.
        EXPECT_EQ(OwnWait(), "750");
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

// A write waits for another program's lock as long as the data source's
// Timeout, once (the driver runs a statement that met "busy" a second time:
// the two runs share the Timeout): a lock let go once the write waits for it
// is had, and a lock kept until the write gives up ends it after one Timeout,
// not two (10 seconds against 20; bound 15). So for a statement and for the
// begin of a transaction.
TEST_P(LockWaitTest, AWriteWaitsTheTimeoutOnce) {
    if (!OnSQLite()) GTEST_SKIP() << "the SQLite driver's runs of a statement";
    constexpr double kTimeoutSeconds = 10;
    Reopen(";Timeout=10000");
    for (const bool transaction : {false, true}) {
        SCOPED_TRACE(transaction ? "a transaction" : "a statement");
        const auto write = [&] {
            if (transaction) conn->BeginTrans();
            conn->Execute("INSERT INTO T (A) VALUES (1)");
            if (transaction) conn->CommitTrans();
        };
        {
            test::SqliteWriter other(db->File());
            ASSERT_TRUE(other.Take());
            other.ReleaseOnceWaitedFor();
            EXPECT_NO_THROW(write());
            EXPECT_FALSE(other.Holds());
        }
        {
            test::SqliteWriter other(db->File());
            ASSERT_TRUE(other.Take());
            const auto start = std::chrono::steady_clock::now();
            EXPECT_THROW(write(), ComError);
            const double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_TRUE(other.Holds());
            EXPECT_GE(waited, kTimeoutSeconds - 0.5) << "the write waited for the Timeout";
            EXPECT_LT(waited, 1.5 * kTimeoutSeconds) << "once, not twice";
            EXPECT_TRUE(conn->LockWaitEnded());
            EXPECT_FALSE(conn->InTransaction());
        }
    }
    EXPECT_EQ(vb::CLng(conn->Execute("SELECT COUNT(*) FROM T")->Fields(0L).Value()), 2);
}

/// A connection of another program that reads in an open transaction,
/// holding the file's shared lock until it ends.
class SqliteReader {
  public:
    explicit SqliteReader(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN; SELECT COUNT(*) FROM T", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~SqliteReader() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

  private:
    sqlite3* db_ = nullptr;
};

class SqliteTransactionTest : public LockWaitTest {
  protected:
    void SetUp() override {
        LockWaitTest::SetUp();
        if (IsSkipped()) return;
        other = std::make_unique<test::SqliteWriter>(db->File());
    }
    long Rows() { return vb::CLng(conn->Execute("SELECT COUNT(*) FROM T")->Fields(0L).Value()); }
    std::unique_ptr<test::SqliteWriter> other;
};

TEST_P(SqliteTransactionTest, ATransactionHoldsTheWriteLockFromItsBegin) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        conn->BeginTrans();
        EXPECT_EQ(Rows(), 0);
        EXPECT_FALSE(other->Take()) << "another program took the lock after a read";
        if (commit) {
            conn->CommitTrans();
        } else {
            conn->RollbackTrans();
        }
        EXPECT_FALSE(conn->InTransaction());
        ASSERT_TRUE(other->Take()) << "the lock was let go";
        other->Release();
    }
    // A savepoint inside keeps the lock of its transaction.
    conn->BeginTrans();
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (1)");
    conn->RollbackTrans();
    EXPECT_FALSE(other->Take());
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    conn->CommitTrans();
    EXPECT_EQ(vb::CLng(conn->Execute("SELECT MAX(A) FROM T")->Fields(0L).Value()), 2);
    EXPECT_EQ(Rows(), 1);
}

// Another program writes when the transaction begins: the transaction waits
// for it, then reads and writes as if it were alone (a transaction that had
// read before the other program took the lock could not wait for it).
TEST_P(SqliteTransactionTest, ATransactionThatReadsFirstWaitsForAnotherWriter) {
    ASSERT_TRUE(other->Take());
    other->ReleaseOnceWaitedFor();
    conn->BeginTrans();
    EXPECT_FALSE(other->Holds()) << "the begin waited for the other program";
    EXPECT_EQ(Rows(), 0);
    conn->Execute("INSERT INTO T (A) VALUES (1)");
    conn->CommitTrans();
    EXPECT_EQ(Rows(), 1);
}

TEST_P(SqliteTransactionTest, ABeginWaitsOnlyItsSliceWhenAsked) {
    const std::string ownWait = OwnWait();
    ASSERT_TRUE(other->Take());
    conn->AsyncLockWaitSlice(250);
    EXPECT_THROW(conn->BeginTrans(), ComError);
    EXPECT_TRUE(conn->LockWaitEnded());
    EXPECT_EQ(conn->TransactionLevel(), 0);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(OwnWait(), ownWait) << "the session's own wait came back";
    other->Release();
    conn->BeginTrans();
    EXPECT_FALSE(conn->LockWaitEnded());
    conn->Execute("INSERT INTO T (A) VALUES (1)");
    conn->CommitTrans();
    EXPECT_EQ(Rows(), 1);
}

// A commit that cannot have the lock it needs (another program reads) is
// rolled back: nothing of it is kept, and no transaction stays open.
TEST_P(SqliteTransactionTest, ACommitThatFailsLeavesNoTransactionOpen) {
    Reopen(";Timeout=300");
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (1)");
    {
        SqliteReader reader(db->File());
        EXPECT_THROW(conn->CommitTrans(), ComError);
        EXPECT_TRUE(conn->LockWaitEnded());
    }
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Rows(), 0);
    ASSERT_TRUE(other->Take()) << "the lock was let go";
    other->Release();
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (2)");
    conn->CommitTrans();
    EXPECT_EQ(Rows(), 1);
}

// A statement that ended the transaction itself leaves nothing to roll back.
TEST_P(SqliteTransactionTest, ARollbackOfATransactionTheEngineEndedSucceeds) {
    conn->BeginTrans();
    conn->Execute("INSERT INTO T (A) VALUES (1)");
    conn->Execute("ROLLBACK");
    EXPECT_NO_THROW(conn->RollbackTrans());
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Rows(), 0);
    ASSERT_TRUE(other->Take());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LockWaitTest);
INSTANTIATE_TEST_SUITE_P(Db, SqliteTransactionTest, ::testing::Values(DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo::ado
