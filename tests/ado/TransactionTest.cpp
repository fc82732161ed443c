#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

class TransactionTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        conn->Execute("CREATE TABLE T (Name VARCHAR(10))");
    }
    void Insert(const std::string& name) { conn->Execute("INSERT INTO T VALUES ('" + name + "')"); }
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
    conn = db->Open();
    EXPECT_EQ(Names(), "");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TransactionTest);

}  // namespace
}  // namespace tavo::ado
