/*
 * Checks transactions at three levels: BeginTrans, CommitTrans and RollbackTrans called directly,
 * the Transaction guard that rolls back unless commit was called, and levels inside a transaction,
 * which are savepoints. The database tests write one-letter names to T and read them back as one
 * string, so the string tells which inserts survived. The last test needs no database: it runs a
 * fixed order of calls against a recording provider and compares the SQL sent for each product.
 */
#include <gtest/gtest.h>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "ado/Transaction.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

class TransactionTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the code
        // would go on to use conn.
        if (IsSkipped()) return;
        conn->Execute("CREATE TABLE T (Name VARCHAR(10))");
    }
    void Insert(const std::string& name) { conn->Execute("INSERT INTO T VALUES ('" + name + "')"); }
    // Joins the names in order: "ac" means the rows a and c and no others.
    std::string Names() {
        std::string names;
        auto rs = conn->Execute("SELECT Name FROM T ORDER BY Name");
        for (; !rs->Eof(); rs->MoveNext()) names += vb::CStr(rs->Fields(0L).Value());
        return names;
    }
};

TEST_P(TransactionTest, CommitKeepsAndRollbackDiscards) {
    EXPECT_EQ(conn->BeginTrans(), 1);
    Insert("a");
    conn->CommitTrans();
    // Level 1 again: the commit had brought the level back to 0.
    EXPECT_EQ(conn->BeginTrans(), 1);
    Insert("b");
    conn->RollbackTrans();
    EXPECT_EQ(Names(), "a");
    EXPECT_EQ(conn->TransactionLevel(), 0);
}

TEST_P(TransactionTest, GuardRollsBackWhenLeftWithoutCommit) {
    {
        Transaction tx(*conn);
        Insert("a");
    }
    {
        Transaction tx(*conn);
        Insert("b");
        tx.commit();
    }
    EXPECT_EQ(Names(), "b");
}

TEST_P(TransactionTest, NestedGuardIsASavepoint) {
    {
        Transaction outer(*conn);
        Insert("a");
        {
            Transaction inner(*conn);
            EXPECT_EQ(conn->TransactionLevel(), 2);
            Insert("b");
        }
        {
            Transaction inner(*conn);
            Insert("c");
            inner.commit();
        }
        outer.commit();
    }
    // b went with the inner guard left without commit; a and c were kept by the outer commit.
    EXPECT_EQ(Names(), "ac");
}

TEST_P(TransactionTest, CommitWithoutTransactionRaises) {
    try {
        conn->CommitTrans();
        FAIL() << "commit without a transaction";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, adErrNoTransaction);
    }
}

TEST_P(TransactionTest, CloseRollsBackAnOpenTransaction) {
    conn->BeginTrans();
    Insert("a");
    conn->Close();
    // The table is still there because SetUp created it before the transaction began.
    conn = db->Open();
    EXPECT_EQ(Names(), "");
}

TEST_P(TransactionTest, AFailedStatementIsUndoneAndTheTransactionGoesOn) {
    // On PostgreSQL the string asks psqlODBC to roll the whole transaction
    // back on an error; the connection sets the statement level whatever the
    // string or its data source says.
    auto strict = std::make_shared<Connection>();
    strict->Open(db->ConnectionString() +
                 (GetParam() == test::DbKind::PostgreSQL ? ";Protocol=7.4-1" : ""));
    strict->Execute("CREATE TABLE K (Id INTEGER PRIMARY KEY)");
    strict->BeginTrans();
    strict->Execute("INSERT INTO K VALUES (1)");
    // The duplicate key undoes this statement alone. Row 1 stays and row 2 can follow, hence the
    // count of 2 inside the transaction and "12" after it.
    EXPECT_THROW(strict->Execute("INSERT INTO K VALUES (1)"), ComError);
    strict->Execute("INSERT INTO K VALUES (2)");
    auto inside = strict->Execute("SELECT COUNT(*) FROM K");
    EXPECT_EQ(vb::CLng(inside->Fields(0L).Value()), 2);
    strict->CommitTrans();
    strict->Close();

    auto rows = conn->Execute("SELECT Id FROM K ORDER BY Id");
    std::string ids;
    for (; !rows->Eof(); rows->MoveNext()) ids += vb::CStr(rows->Fields(0L).Value());
    EXPECT_EQ(ids, "12");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TransactionTest);

}  // namespace
}  // namespace tavo::ado

namespace tavo::ado {
namespace {

// A level inside a transaction is a savepoint in the statements of the
// session's product (read from the recording provider).
TEST(NestedTransactionStatements, FollowTheProduct) {
    struct Case {
        std::string dbms;
        std::vector<std::string> statements;
    };
    // The second BeginTrans sets the savepoint, RollbackTrans undoes it, the third sets it again
    // under the same name and the first CommitTrans releases it. Oracle and SQL Server have no
    // statement to release a savepoint, so their lists have three entries instead of five.
    const std::vector<Case> cases = {
        {"PostgreSQL",
         {"SAVEPOINT tavo_sp1", "ROLLBACK TO SAVEPOINT tavo_sp1", "RELEASE SAVEPOINT tavo_sp1",
          "SAVEPOINT tavo_sp1", "RELEASE SAVEPOINT tavo_sp1"}},
        {"Oracle", {"SAVEPOINT tavo_sp1", "ROLLBACK TO SAVEPOINT tavo_sp1", "SAVEPOINT tavo_sp1"}},
        {"DB2/LINUXX8664",
         {"SAVEPOINT tavo_sp1 ON ROLLBACK RETAIN CURSORS", "ROLLBACK TO SAVEPOINT tavo_sp1",
          "RELEASE SAVEPOINT tavo_sp1", "SAVEPOINT tavo_sp1 ON ROLLBACK RETAIN CURSORS",
          "RELEASE SAVEPOINT tavo_sp1"}},
        {"Microsoft SQL Server",
         {"SAVE TRANSACTION tavo_sp1", "ROLLBACK TRANSACTION tavo_sp1",
          "SAVE TRANSACTION tavo_sp1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbms);
        auto fake = std::make_shared<FakeProvider>(c.dbms);
        Connection conn;
        conn.OpenWithProvider(fake, "DSN=Fake");
        // Starts the transaction itself, which does not appear among the recorded statements; nor
        // does the last CommitTrans that ends it.
        conn.BeginTrans();
        conn.BeginTrans();
        conn.RollbackTrans();
        conn.BeginTrans();
        conn.CommitTrans();
        conn.CommitTrans();
        EXPECT_EQ(fake->Statements(), c.statements);
    }
}

}  // namespace
}  // namespace tavo::ado
