/*
 * Runs the SQLite dialect on a real database file through the ODBC driver, covering catalog
 * lookups, the dialect's SQL fragments, the choice of the dialect from a connection, and the error
 * text after a failed statement. Each test gets its own folder and database, filled in SetUp
 * before the dialect is connected, so no test sees another's changes. The scripted host records
 * message boxes, which lets tests show that nothing was reported to the user.
 */
#include "platform/CDBInfoSQLite.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/MAdoHelper.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

/// A fresh SQLite database with one object of each kind, opened through the
/// SQLite ODBC driver.
class SQLiteCatalog : public testing::Test {
protected:
    void SetUp() override {
        conn = std::make_shared<ado::Connection>();
        conn->Open("Driver=SQLite3;Database=" + (dir / "tavo.db").string());
        // The table comes first, since the index, view and trigger refer to it.
        for (const char* sql : {
                 "CREATE TABLE TAVOConfig (ConfigId INTEGER, Name VARCHAR(50))",
                 "CREATE INDEX IX_TAVOConfig ON TAVOConfig (ConfigId)",
                 "CREATE VIEW V_TAVOConfig AS SELECT ConfigId FROM TAVOConfig",
                 "CREATE TRIGGER TR_TAVOConfig AFTER INSERT ON TAVOConfig BEGIN SELECT 1; END",
             })
            conn->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        db.SetAdoConnectionRef(conn);
    }

    host::ScopedScriptedHost host;
    // Declared before the connection, and members are destroyed in reverse order, so the
    // connection member is gone before the folder with the database file.
    test::TempDir dir;
    std::shared_ptr<ado::Connection> conn;
    CDBInfoSQLite db;
};

TEST_F(SQLiteCatalog, FindsEachKindOfObjectByNameWithoutLetterCase) {
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_TRUE(db.ObjectExists("tavoconfig", EDBObjectTypes_Table));
    EXPECT_TRUE(db.ObjectExists("IX_TAVOConfig", EDBObjectTypes_Index));
    EXPECT_TRUE(db.ObjectExists("v_tavoconfig", EDBObjectTypes_View));
    EXPECT_TRUE(db.ObjectExists("TR_TAVOConfig", EDBObjectTypes_Trigger));

    // Both names exist, but as another kind of object, so a match on the name alone is not enough.
    EXPECT_FALSE(db.ObjectExists("IX_TAVOConfig", EDBObjectTypes_Table));
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_View));
    EXPECT_FALSE(db.ObjectExists("TAVOMissing", EDBObjectTypes_Table));
    // SQLite has no stored procedures, so the type finds nothing even with an existing name.
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_StoredProcedure));
    for (auto type : {EDBObjectTypes_Unknown, EDBObjectTypes_DBUpgrade, EDBObjectTypes_All})
        EXPECT_FALSE(db.ObjectExists("TAVOConfig", type));
    // The owner is empty even for a table that exists, so an empty owner does not mean a missing
    // object here.
    EXPECT_EQ(db.ObjectOwner("TAVOConfig", EDBObjectTypes_Table), "");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(SQLiteCatalog, PrefixOwnerIsStrippedFromTheName) {
    // Without a prefix the text before the point stays part of the name, and no table is called
    // that.
    EXPECT_FALSE(db.ObjectExists("main.TAVOConfig", EDBObjectTypes_Table));
    db.SetObjectPrefix("main.");
    // The owner is stripped whatever its letter case, and a name without owner works as before.
    EXPECT_TRUE(db.ObjectExists("MAIN.TAVOConfig", EDBObjectTypes_Table));
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
}

TEST_F(SQLiteCatalog, NamesThatAreNotIdentifiersFindNothing) {
    // Pasted into a query, this text would match every name, so false shows that it is not used as
    // SQL.
    EXPECT_FALSE(db.ObjectExists("x' OR name LIKE '%", EDBObjectTypes_Table));
    EXPECT_FALSE(db.ObjectExists("TAVOConfig'; DROP TABLE TAVOConfig; --", EDBObjectTypes_Table));
    // The table is still found, so the DROP text in the previous name was not run.
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
}

TEST_F(SQLiteCatalog, LookupsWithoutAnOpenConnectionFindNothing) {
    conn->Close();
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    std::string user = "as passed";
    // The answer is true even without a connection and the name stays untouched, unlike the Oracle
    // dialect, which answers false and clears it.
    EXPECT_TRUE(db.IsSysAdmin(user));
    EXPECT_EQ(user, "as passed");
}

TEST_F(SQLiteCatalog, DialectTextIsValidSQLiteThatKeepsDatesInOrder) {
    conn->Execute("CREATE TABLE TAVOUsage (" + db.FormatReservedWord("Year") + " INTEGER, Amount " + db.TypeMoney() +
                      ", Rate " + db.TypeDecimal(10, 2) + ", UsageDate " + db.TypeDateTime() + ", Code VARCHAR(10))",
                  nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    // These dates tell a sortable format from month-first text: "11/20/2007" sorts before
    // "3/5/2007", but "2007-03-05" before "2007-11-20".
    const vb::Date early = vb::MakeDate(2007, 3, 5, 14, 5, 9), late = vb::MakeDate(2007, 11, 20, 8, 0, 0);
    // The later date goes in first, so the order of insertion cannot pass for a working ORDER BY.
    for (auto d : {late, early})
        conn->Execute("INSERT INTO TAVOUsage VALUES (2007, 12.5, 1.25, " + db.FormatDateTimeUS(d) + ", " +
                          "'A' " + db.FunctionConcat() + " 'B')",
                      nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    // The lower bound is the early date without its time, so the row at 14:05:09 of the same day
    // has to compare as not smaller.
    auto rows = conn->Execute("SELECT " + db.FormatReservedWord("Year") + ", UsageDate, " + db.FunctionLength() +
                              "(Code), " + db.FunctionSubstr() + "(Code, 2, 1) FROM TAVOUsage WHERE UsageDate >= " +
                              db.FormatDateUS(early) + " ORDER BY UsageDate");
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(vb::CLng(rows->Fields(0L).Value()), 2007);
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(rows->Fields(1L).Value())), "2007-03-05 14:05:09");
    EXPECT_EQ(vb::CLng(rows->Fields(2L).Value()), 2);
    EXPECT_EQ(vb::CStr(rows->Fields(3L).Value()), "B");
    // The second row is the November date, which confirms that stored dates sort by time.
    rows->MoveNext();
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(rows->Fields(1L).Value())), "2007-11-20 08:00:00");
}

TEST_F(SQLiteCatalog, FactoryRecognisesTheConnectionWithoutWarning) {
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(conn, dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), EDBType_SQLite);
    // There is no schema name to report for SQLite, so callers get an empty text.
    EXPECT_EQ(MAdoHelper::GetCurrentSchemaName(*conn), "");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(SQLiteCatalog, FailedStatementGivesTheLibrarysErrorText) {
    std::string text;
    try {
        conn->Execute("SELECT * FROM TAVOMissing");
        // Ends the test here if no exception comes, since the checks below need the text built in
        // the handler.
        FAIL() << "a missing table must fail";
    } catch (const vb::RuntimeError& e) {
        // Built inside the handler because the exception lives only that long; the connection adds
        // its own error list.
        text = MAdoHelper::BuildErrorMessage(&e, &conn->Errors());
    }
    // The errors stay on the connection after the exception has been handled, so they can still be
    // asked for.
    EXPECT_TRUE(MAdoHelper::HasAdoErrors(&db, conn->Errors()));
    // Finding the text at position 0 makes this a "starts with" test; the minus sign belongs to a
    // negative error number.
    EXPECT_EQ(text.rfind("Err#-", 0), 0u) << text;
    EXPECT_NE(text.find("TAVOMissing"), std::string::npos) << text;
    // The driver's errors follow the exception's part as numbered blocks with fixed spacing,
    // counted from 1.
    EXPECT_NE(text.find("\r\nDB Error #1:\r\n   ADO Error   #-"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n   Source       "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
}  // namespace tavo
