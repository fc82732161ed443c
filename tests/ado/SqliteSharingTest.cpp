/*
 * Checks that SQLite connections to one file work in one session, even when the path is spelt
 * differently, and that connections to different files do not. A transaction begun on one
 * connection therefore encloses what the other does, whose own transaction becomes a savepoint
 * inside it.
 */
#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

long Count(Connection& c) {
    return vb::CLng(c.Execute("SELECT COUNT(*) AS N FROM T")->Fields("N").Value());
}

TEST(SqliteSharing, ConnectionsToOneFileShareOneSession) {
    test::TestDatabase db(test::DbKind::SQLite);
    auto main = db.Open();
    main->Execute("CREATE TABLE T (Name VARCHAR(10))");
    // The same file spelt differently, as another part of the library might.
    auto settings = std::make_shared<Connection>();
    settings->Open("Driver=SQLite3;Database=" +
                   (db.File().parent_path() / "." / db.File().filename()).string());

    Transaction mainTx(*main);
    main->Execute("INSERT INTO T VALUES ('main')");
    // A second connection neither waits for the first one's lock nor misses its rows.
    EXPECT_EQ(Count(*settings), 1);
    {
        Transaction settingsTx(*settings);  // a savepoint inside the main transaction
        settings->Execute("INSERT INTO T VALUES ('settings')");
        EXPECT_EQ(Count(*main), 2);
    }
    // The guard was left without commit, so only the row written since its savepoint is gone and
    // 'main' stays.
    EXPECT_EQ(Count(*main), 1);
    {
        Transaction settingsTx(*settings);
        settings->Execute("INSERT INTO T VALUES ('kept')");
        settingsTx.commit();
    }
    // The inner commit only kept 'kept' within the outer transaction; this one makes both rows
    // last, and the connection opened afterwards counts 'main' and 'kept'.
    mainTx.commit();
    settings->Close();
    main->Close();

    auto later = db.Open();
    EXPECT_EQ(Count(*later), 2);
}

TEST(SqliteSharing, DifferentFilesAreNotShared) {
    test::TestDatabase one(test::DbKind::SQLite);
    test::TestDatabase two(test::DbKind::SQLite);
    auto a = one.Open();
    auto b = two.Open();
    a->Execute("CREATE TABLE T (Name VARCHAR(10))");
    b->Execute("CREATE TABLE T (Name VARCHAR(10))");
    EXPECT_EQ(a->BeginTrans(), 1);
    EXPECT_EQ(b->BeginTrans(), 1);
    a->Execute("INSERT INTO T VALUES ('a')");
    // Undoes nothing in the other file: the insert on a is still there to be committed.
    b->RollbackTrans();
    a->CommitTrans();
    EXPECT_EQ(Count(*a), 1);
    EXPECT_EQ(Count(*b), 0);
}

TEST(SqliteSharing, ClosingOneConnectionLeavesTheOtherOpen) {
    test::TestDatabase db(test::DbKind::SQLite);
    auto a = db.Open();
    auto b = db.Open();
    a->Execute("CREATE TABLE T (Name VARCHAR(10))");
    a->Close();
    b->Execute("INSERT INTO T VALUES ('b')");
    // The session outlives the connection that created the table.
    EXPECT_EQ(Count(*b), 1);
}

}  // namespace
}  // namespace tavo::ado
