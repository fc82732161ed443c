/*
 * Tests the connection layer without a database, using a scripted provider that records every call
 * made to it. A fake is registered under a data source name, given replies keyed by statement
 * text, and reached when a connection opens that name; the tests then compare the recorded calls
 * and statements with the expected sequence. This makes visible what a live database would hide,
 * such as auto-commit switches, savepoint statements and batch sizes.
 */
#include <gtest/gtest.h>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "ado/Transaction.h"

namespace tavo::ado {
namespace {

class FakeProviderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = std::make_shared<FakeProvider>("Microsoft SQL Server");
        // The connection created next is not opened here, so a test can script replies or a
        // connect failure first.
        FakeProvider::Register("SqlDsn", fake);
        conn = std::make_shared<Connection>();
    }
    // The registry is static and outlives the fixture; without this a registration would still be
    // found by later tests.
    void TearDown() override { FakeProvider::UnregisterAll(); }

    std::vector<FakeCall::Kind> Kinds() const {
        std::vector<FakeCall::Kind> kinds;
        for (const FakeCall& c : fake->Calls()) kinds.push_back(c.What);
        return kinds;
    }

    std::shared_ptr<FakeProvider> fake;
    std::shared_ptr<Connection> conn;
};

TEST_F(FakeProviderTest, OpenRoutesTheProviderFormToTheRegisteredFake) {
    conn->Open(
        "Provider=SQLOLEDB;Server=srv;Database=Acct;UID=u;PWD=p;DSN=sqldsn;TAVODBObjectPrefix="
        "dbo.");
    ASSERT_EQ(fake->Calls().size(), 1u);
    EXPECT_EQ(fake->Calls()[0].What, FakeCall::Connect);
    // The provider and object prefix entries are removed before the string reaches the fake; the
    // rest keeps its order. "sqldsn" finds the fake registered as "SqlDsn", so the lookup ignores
    // case.
    EXPECT_EQ(fake->Calls()[0].Text, "Server=srv;Database=Acct;UID=u;PWD=p;DSN=sqldsn");
    EXPECT_EQ(vb::CStr(conn->Properties().Item("DBMS Name").Value()), "Microsoft SQL Server");
    EXPECT_EQ(conn->Provider(), "MSDASQL");
    // The name is asked of the provider at each call, so a change after opening shows at once.
    fake->SetProviderName("SQLOLEDB.1");
    EXPECT_EQ(conn->Provider(), "SQLOLEDB.1");
}

TEST_F(FakeProviderTest, RecordsStatementsAndRepliesWithScriptedRows) {
    // A rule applies when its text occurs anywhere in the statement, here in the middle of the
    // SELECT.
    fake->Script("FROM sysobjects",
                 FakeResult::Table({"name"}, {{vb::Variant("TAVOConfig")}, {vb::Variant("X")}}));
    fake->Script("UPDATE", FakeResult::Affected(3), /*times=*/1);
    conn->Open("DSN=SqlDsn");
    auto rs = conn->Execute("SELECT name FROM sysobjects WHERE xtype = 'U'");
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(vb::CStr(rs->Fields("NAME").Value()), "TAVOConfig");
    long affected = 0;
    conn->Execute("UPDATE T SET A = 1", &affected);
    EXPECT_EQ(affected, 3);
    // With its single use spent, the rule no longer matches; a statement without a rule succeeds
    // and affects 0 rows.
    conn->Execute("UPDATE T SET A = 2", &affected);
    EXPECT_EQ(affected, 0);  // the rule was used up
    EXPECT_EQ(fake->Statements(),
              (std::vector<std::string>{"SELECT name FROM sysobjects WHERE xtype = 'U'",
                                        "UPDATE T SET A = 1", "UPDATE T SET A = 2"}));
}

TEST_F(FakeProviderTest, ScriptedFailuresRaiseAndFillErrors) {
    // SQLSTATE 42S02 is what leads to DB_E_NOTABLE below, while 208 is kept as the native error.
    fake->Script("MissingTable",
                 FakeResult::Failure("Invalid object name 'MissingTable'.", "42S02", 208));
    FakeResult bare;
    bare.Fails = true;
    fake->Script("Bare", bare);
    conn->Open("DSN=SqlDsn");
    try {
        conn->Execute("SELECT * FROM MissingTable");
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, DB_E_NOTABLE);
        EXPECT_EQ(e.Description, "Invalid object name 'MissingTable'.");
    }
    ASSERT_EQ(conn->Errors().Count(), 1);
    EXPECT_EQ(conn->Errors()[0].NativeError(), 208);

    // A failure without diagnostic records is still a failure.
    try {
        conn->Execute("Bare statement");
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, DB_E_ERRORSINCOMMAND);
    }
    // Still one record: the second failure replaced the first one's entry, and the connection
    // supplied a record with a non-zero native error itself.
    ASSERT_EQ(conn->Errors().Count(), 1);
    EXPECT_NE(conn->Errors()[0].NativeError(), 0);
}

TEST_F(FakeProviderTest, NestedTransactionsBecomeSavepoints) {
    conn->Open("DSN=SqlDsn");
    {
        // The outer transaction switches auto-commit off and sends no statement. The inner one
        // becomes a savepoint and, destroyed without a commit, rolls back to it, so the two
        // Execute calls are the save and its rollback.
        Transaction outer(*conn);
        { Transaction inner(*conn); }
        outer.commit();
    }
    // The fake reports SQL Server, whose savepoints are named transactions
    // without a release (NestedTransactionStatements has the other products).
    EXPECT_EQ(Kinds(), (std::vector<FakeCall::Kind>{FakeCall::Connect, FakeCall::AutoCommitOff,
                                                    FakeCall::Execute, FakeCall::Execute,
                                                    FakeCall::Commit, FakeCall::AutoCommitOn}));
    EXPECT_EQ(fake->Statements(), (std::vector<std::string>{"SAVE TRANSACTION tavo_sp1",
                                                            "ROLLBACK TRANSACTION tavo_sp1"}));
}

TEST_F(FakeProviderTest, ParameterArraysAreSentInBatches) {
    conn->Open("DSN=SqlDsn");
    Command cmd(conn);
    cmd.CommandText("INSERT INTO T (A) VALUES (?)");
    cmd.AppendParameter("A", adInteger);
    std::vector<Row> rows;
    // With batches of at most 500 rows, 1200 rows split into 500, 500 and 200.
    for (int i = 0; i < 1200; ++i) rows.push_back({vb::Variant(int32_t(i))});
    EXPECT_EQ(cmd.ExecuteArray(rows), 1200);
    std::vector<std::size_t> sizes;
    long last = -1;
    for (const FakeCall& c : fake->Calls()) {
        if (c.What != FakeCall::ExecuteArray) continue;
        sizes.push_back(c.Values.size());
        // Overwritten by each batch, this ends as the last value of the final one: 1199 for rows
        // numbered from 0.
        last = vb::CLng(c.Values.back()[0]);
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 200}));
    EXPECT_EQ(last, 1199);
    // Outside a transaction the arrays are sent inside one of their own.
    EXPECT_EQ(fake->Calls()[1].What, FakeCall::Prepare);
    // Call 0 is the connect and call 1 the prepare. The transaction starts after preparing, and
    // auto-commit is restored as the very last call.
    EXPECT_EQ(fake->Calls()[2].What, FakeCall::AutoCommitOff);
    EXPECT_EQ(fake->Calls().back().What, FakeCall::AutoCommitOn);
}

TEST_F(FakeProviderTest, FakeProviderWithoutRegistrationFailsToOpen) {
    try {
        // Naming the fake provider does not create one: an unregistered data source fails to open.
        conn->Open("Provider=TavoFake;DSN=Unknown");
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, E_FAIL);
    }
    // The scripted error applies to one attempt, and its description must reach the caller
    // unchanged.
    fake->FailConnect(
        Error(E_FAIL, "Login failed for user 'u'.", "TavoFake (28000)", "28000", 18456));
    try {
        conn->Open("DSN=SqlDsn");
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Description, "Login failed for user 'u'.");
    }
    EXPECT_EQ(conn->State(), adStateClosed);
    conn->Open("DSN=SqlDsn");  // the failure was scripted once
    EXPECT_EQ(conn->State(), adStateOpen);
}

TEST_F(FakeProviderTest, AsynchronousExecutionOnTheFake) {
    fake->Script("SELECT", FakeResult::Table({"A"}, {{vb::Variant("x")}}));
    // The provider is passed in directly, so the data source name does not have to be registered.
    conn->OpenWithProvider(fake, "DSN=Whatever");
    conn->Execute("SELECT A FROM T", nullptr, adAsyncExecute);
    while (conn->StillExecuting()) {
    }
    ASSERT_TRUE(conn->AsyncResult().Succeeded);
    EXPECT_EQ(vb::CStr(conn->AsyncResult().Records->Fields("A").Value()), "x");
}

}  // namespace
}  // namespace tavo::ado
