/*
 * Runs the catalog lookups, administrator test and SQL fragments of an IDBInfo dialect against
 * live SQLite and PostgreSQL databases. SetUp creates the objects, lets MAdoHelper choose the
 * dialect for the open connection and then attaches that connection to it; the tests ask the
 * dialect and compare its answers with what SetUp made. Expectations branch on IsSQLite where the
 * products differ, mainly over schemas, stored procedures and roles.
 */
#include "platform/IDBInfo.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/MAdoHelper.h"
#include "testsupport/Database.h"

namespace tavo {
namespace {

/// The catalog lookups of the dialect that the factory chooses for a real
/// SQLite database and a real PostgreSQL schema, each holding one object of
/// every kind the product has.
class CatalogLookups : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // statements below would run without a usable database.
        if (IsSkipped()) return;
        Run("CREATE TABLE TAVOConfig (ConfigId INTEGER, Name VARCHAR(50))");
        Run("CREATE INDEX IX_TAVOConfig ON TAVOConfig (ConfigId)");
        Run("CREATE VIEW V_TAVOConfig AS SELECT ConfigId FROM TAVOConfig");
        if (IsSQLite()) {
            Run("CREATE TRIGGER TR_TAVOConfig AFTER INSERT ON TAVOConfig BEGIN SELECT 1; END");
        } else {
            // PostgreSQL triggers call a function, so it has to exist before the trigger. It also
            // serves as the object that the stored procedure lookup finds.
            Run("CREATE FUNCTION P_Touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; "
                "END'");
            Run("CREATE TRIGGER TR_TAVOConfig BEFORE INSERT ON TAVOConfig FOR EACH ROW EXECUTE "
                "FUNCTION P_Touch()");
        }
        // The factory fills the dialect pointer, so it has to run before the connection is
        // attached. Warnings are switched on so that a test can tell from the scripted message box
        // that none was shown.
        MAdoHelper::GetDBInfoFromADOConnection(conn, dialect, /*ShowWarning=*/true);
        dialect->SetAdoConnectionRef(conn);
    }

    bool IsSQLite() const { return GetParam() == test::DbKind::SQLite; }
    void Run(const std::string& sql) {
        conn->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    }

    host::ScopedScriptedHost host;
    std::shared_ptr<IDBInfo> dialect;
};

TEST_P(CatalogLookups, FactoryChoosesTheProductsDialectWithoutWarning) {
    EXPECT_EQ(dialect->DBType(), IsSQLite() ? EDBType_SQLite : EDBType_PostgreSQL);
    EXPECT_EQ(dialect->DBTypeIdentifier(), IsSQLite() ? "SQLITE" : "POSTGRESQL");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(CatalogLookups, FindsEachKindOfObjectByNameWithoutLetterCase) {
    // The table was created without quotes, so PostgreSQL stores it as tavoconfig while SQLite
    // keeps TAVOConfig. Both spellings have to find it on both products.
    EXPECT_TRUE(dialect->ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_TRUE(dialect->ObjectExists("tavoconfig", EDBObjectTypes_Table));
    EXPECT_TRUE(dialect->ObjectExists("IX_TAVOConfig", EDBObjectTypes_Index));
    EXPECT_TRUE(dialect->ObjectExists("v_tavoconfig", EDBObjectTypes_View));
    EXPECT_TRUE(dialect->ObjectExists("TR_TAVOConfig", EDBObjectTypes_Trigger));
    EXPECT_EQ(dialect->ObjectExists("P_Touch", EDBObjectTypes_StoredProcedure), !IsSQLite());

    // These names exist, but as another kind of object, so the lookup must filter by kind and not
    // by name alone.
    EXPECT_FALSE(dialect->ObjectExists("IX_TAVOConfig", EDBObjectTypes_Table));
    EXPECT_FALSE(dialect->ObjectExists("TAVOConfig", EDBObjectTypes_View));
    EXPECT_FALSE(dialect->ObjectExists("TAVOMissing", EDBObjectTypes_Table));
    for (auto type : {EDBObjectTypes_Unknown, EDBObjectTypes_DBUpgrade, EDBObjectTypes_All})
        EXPECT_FALSE(dialect->ObjectExists("TAVOConfig", type)) << type;
}

TEST_P(CatalogLookups, PrefixNamesTheOwnerAndIsStrippedFromTheName) {
    // "main" is SQLite's own name for the primary database; on PostgreSQL the owner is the schema
    // that holds the test's tables.
    const std::string owner = IsSQLite() ? "main" : db->Schema();
    // Without a prefix the owner is the current schema (SQLite has none).
    EXPECT_EQ(dialect->ObjectExists(owner + ".TAVOConfig", EDBObjectTypes_Table), !IsSQLite());
    dialect->SetObjectPrefix(owner + ".");
    EXPECT_TRUE(dialect->ObjectExists(owner + ".TAVOConfig", EDBObjectTypes_Table));
    EXPECT_TRUE(dialect->ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    if (IsSQLite()) return;
    // The table lives in the test's schema, so a prefix naming another one must hide it. This
    // shows that the prefix takes precedence over the current schema.
    dialect->SetObjectPrefix("public.");
    EXPECT_FALSE(dialect->ObjectExists("TAVOConfig", EDBObjectTypes_Table));
}

TEST_P(CatalogLookups, OwnerIsTheCurrentSchemaWhereTheProductHasOne) {
    EXPECT_EQ(dialect->ObjectOwner("TAVOConfig", EDBObjectTypes_Table),
              IsSQLite() ? "" : db->Schema());
    EXPECT_EQ(MAdoHelper::GetCurrentSchemaName(*conn), IsSQLite() ? "" : db->Schema());
}

TEST_P(CatalogLookups, NamesThatAreNotIdentifiersFindNothing) {
    // Pasted unchanged into a catalog query, this text would end the literal and add a condition
    // that matches any name, turning the answer to true.
    EXPECT_FALSE(dialect->ObjectExists("x' OR name LIKE '%", EDBObjectTypes_Table));
    EXPECT_FALSE(
        dialect->ObjectExists("TAVOConfig'; DROP TABLE TAVOConfig; --", EDBObjectTypes_Table));
    dialect->SetObjectPrefix("x' OR '1'='1.");
    EXPECT_FALSE(dialect->ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    dialect->SetObjectPrefix("");
    // The table still being found shows that the earlier names ran no statement against it, and
    // that an unusable prefix has no effect once it is replaced.
    EXPECT_TRUE(dialect->ObjectExists("TAVOConfig", EDBObjectTypes_Table));
}

TEST_P(CatalogLookups, ClosedConnectionFindsNothing) {
    conn->Close();
    EXPECT_FALSE(dialect->ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(dialect->ObjectOwner("TAVOConfig", EDBObjectTypes_Table), "");
    std::string user = "as passed";
    // SQLite's answer needs no connection and leaves the argument alone. On PostgreSQL the answer
    // becomes false and the argument is emptied, so a caller cannot rely on the value it passed
    // in.
    EXPECT_EQ(dialect->IsSysAdmin(user), IsSQLite());
    EXPECT_EQ(user, IsSQLite() ? "as passed" : "");
}

TEST_P(CatalogLookups, AdministratorTest) {
    std::string user;
    EXPECT_TRUE(dialect->IsSysAdmin(user));
    if (IsSQLite()) {
        EXPECT_EQ(user, "");
        return;
    }
    EXPECT_FALSE(user.empty());
    // A role without rights on the schema, then with the CREATE right.
    const std::string role = db->Schema() + "_reader";
    try {
        Run("CREATE ROLE " + role);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "the test login may not create roles: " << e.what();
    }
    Run("GRANT USAGE ON SCHEMA " + db->Schema() + " TO " + role);
    // SET ROLE changes the current user of this same connection, so the dialect is asked as the
    // new role without a second login.
    Run("SET ROLE " + role);
    EXPECT_FALSE(dialect->IsSysAdmin(user));
    EXPECT_EQ(user, role);
    // Back to the login's own role, because the reader role has no right to grant CREATE on the
    // schema.
    Run("RESET ROLE");
    Run("GRANT CREATE ON SCHEMA " + db->Schema() + " TO " + role);
    Run("SET ROLE " + role);
    EXPECT_TRUE(dialect->IsSysAdmin(user));
    EXPECT_EQ(user, role);
    Run("RESET ROLE");
    // PostgreSQL refuses to drop a role that still holds privileges, so its grants on the schema
    // are removed first.
    Run("DROP OWNED BY " + role);
    Run("DROP ROLE " + role);
}

TEST_P(CatalogLookups, DialectTextIsValidSqlThatKeepsDatesInOrder) {
    // The column is created through FormatReservedWord but read back below as a bare YEAR, so the
    // formatted name has to match that spelling on both products.
    Run("CREATE TABLE TAVOUsage (" + dialect->FormatReservedWord("Year") + " INTEGER, Amount " +
        dialect->TypeMoney() + ", Rate " + dialect->TypeDecimal(10, 2) + ", UsageDate " +
        dialect->TypeDateTime() + ", Code VARCHAR(10))");
    const vb::Date early = vb::MakeDate(2007, 3, 5, 14, 5, 9),
                   late = vb::MakeDate(2007, 11, 20, 8, 0, 0);
    // Inserted out of order, so the sorted result cannot come from insertion order. The third
    // date, one second before March 5, must be left out by the condition. The early row, at
    // 14:05:09, stays in because the date literal drops the time.
    for (auto d : {late, early, vb::MakeDate(2007, 3, 4, 23, 59, 59)})
        Run("INSERT INTO TAVOUsage VALUES (2007, 12.5, 1.25, " + dialect->FormatDateTimeUS(d) +
            ", 'A' " + dialect->FunctionConcat() + " 'B')");
    auto rows = conn->Execute("SELECT YEAR, UsageDate, " + dialect->FunctionLength() + "(Code), " +
                              dialect->FunctionSubstr() +
                              "(Code, 2, 1) FROM TAVOUsage WHERE UsageDate >= " +
                              dialect->FormatDateUS(early) + " ORDER BY UsageDate");
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(vb::CLng(rows->Fields(0L).Value()), 2007);
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(rows->Fields(1L).Value())), "2007-03-05 14:05:09");
    // 'A' joined to 'B' gives AB: length 2, and one character from position 2 is B, which shows
    // that positions count from 1.
    EXPECT_EQ(vb::CLng(rows->Fields(2L).Value()), 2);
    EXPECT_EQ(vb::CStr(rows->Fields(3L).Value()), "B");
    rows->MoveNext();
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(rows->Fields(1L).Value())), "2007-11-20 08:00:00");
    rows->MoveNext();
    EXPECT_TRUE(rows->Eof());
}

TEST_P(CatalogLookups, DateLiteralComparesWithStoredDatesAsADate) {
    Run("CREATE TABLE TAVOPeriods (Id INTEGER, EndDate " + dialect->TypeDateTime() + ")");
    Run("INSERT INTO TAVOPeriods VALUES (1, " +
        dialect->FormatDateTimeUS(vb::MakeDate(2004, 3, 30, 23, 59, 59)) + ")");
    Run("INSERT INTO TAVOPeriods VALUES (2, " +
        dialect->FormatDateTimeUS(vb::MakeDate(2004, 3, 31)) + ")");
    Run("INSERT INTO TAVOPeriods VALUES (3, " +
        dialect->FormatDateTimeUS(vb::MakeDate(2004, 3, 31, 0, 0, 1)) + ")");
    // Joins the matching ids in order without a separator, so "23" means rows 2 and 3. This stays
    // readable only while the ids have one digit.
    const auto ids = [&](const std::string& op) {
        auto rs = conn->Execute("SELECT Id FROM TAVOPeriods WHERE EndDate " + op + " " +
                                dialect->FormatDateUS(vb::MakeDate(2004, 3, 31, 17, 30, 0)) +
                                " ORDER BY Id");
        std::string found;
        for (; !rs->Eof(); rs->MoveNext()) found += std::to_string(vb::CLng(rs->Fields(0L).Value()));
        return found;
    };
    // The literal stands for the midnight that begins the day, whatever time it was given.
    EXPECT_EQ(ids("="), "2");
    EXPECT_EQ(ids(">"), "3");
    EXPECT_EQ(ids(">="), "23");
    EXPECT_EQ(ids("<"), "1");
    EXPECT_EQ(ids("<="), "12");
    // A date stored through the date-only literal reads back as that midnight.
    Run("INSERT INTO TAVOPeriods VALUES (4, " + dialect->FormatDateUS(vb::MakeDate(2004, 4, 1)) +
        ")");
    auto rs = conn->Execute("SELECT EndDate FROM TAVOPeriods WHERE Id = 4");
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(rs->Fields(0L).Value())), "2004-04-01 00:00:00");
    // Row 4 falls on the next day, so it joins the ">" result after row 3 and leaves "<" as it
    // was.
    EXPECT_EQ(ids("<"), "1");
    EXPECT_EQ(ids(">"), "34");
}

TEST_P(CatalogLookups, FailedStatementGivesTheLibrarysErrorText) {
    std::string text;
    try {
        conn->Execute("SELECT * FROM TAVOMissing");
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below does not see it.
        FAIL() << "a missing table must fail";
    } catch (const vb::RuntimeError& e) {
        // The message is built from two sources, the exception and the connection's error list, so
        // it is made before another statement can change that list.
        text = MAdoHelper::BuildErrorMessage(&e, &conn->Errors());
    }
    EXPECT_TRUE(MAdoHelper::HasAdoErrors(dialect.get(), conn->Errors()));
    // The minus sign belongs to the expected text: the error number is printed as a negative
    // value.
    EXPECT_EQ(text.rfind("Err#-", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nDB Error #1:\r\n   ADO Error   #-"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n   Description  "), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n   Source       "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CatalogLookups);

}  // namespace
}  // namespace tavo
