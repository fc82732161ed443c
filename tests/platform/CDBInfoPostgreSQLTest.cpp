/*
 * Runs the PostgreSQL dialect against a real server through ODBC, so the catalog queries and the
 * dialect's SQL fragments are judged by the database itself. The tests are skipped unless an
 * environment variable gives the connection string. SetUp builds a schema with sample objects and
 * then connects the dialect; TearDown removes the schema and any role a test made. The tests
 * change session state such as the role and search path, which affects each later statement on the
 * shared connection.
 */
#include "platform/CDBInfoPostgreSQL.h"

#include <cstdlib>

#include <unistd.h>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/MAdoHelper.h"

namespace tavo {
namespace {

/// The ODBC connection string of the test server, or "" when none runs.
std::string ServerConnectionString() {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* text = std::getenv("TAVO_TEST_PG_ODBC");
    return text == nullptr ? "" : text;
}

/// A schema of its own on the test server with one object of each kind.
class PostgreSQLCatalog : public testing::Test {
protected:
    void SetUp() override {
        const std::string server = ServerConnectionString();
        // Skipping returns from SetUp with conn still null. GoogleTest calls TearDown all the
        // same, which is why that tests the pointer.
        if (server.empty()) GTEST_SKIP() << "no PostgreSQL test server (TAVO_TEST_PG_ODBC is not set)";
        conn = std::make_shared<ado::Connection>();
        conn->Open(server);
        // The process id keeps test processes running side by side out of each other's schema.
        schema = "tavo_cat_" + std::to_string(::getpid());
        // Removes what an aborted run with the same process id may have left behind.
        Run("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        Run("CREATE SCHEMA " + schema);
        // PostgreSQL folds unquoted names to lower case, so the catalog holds tavoconfig and
        // lookups have to ignore case.
        Run("CREATE TABLE " + schema + ".TAVOConfig (ConfigId INTEGER, Name VARCHAR(50))");
        Run("CREATE INDEX IX_TAVOConfig ON " + schema + ".TAVOConfig (ConfigId)");
        Run("CREATE VIEW " + schema + ".V_TAVOConfig AS SELECT ConfigId FROM " + schema + ".TAVOConfig");
        // Has to exist before the trigger that runs it, and is also the object for the stored
        // procedure lookup.
        Run("CREATE FUNCTION " + schema + ".P_Touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'");
        Run("CREATE TRIGGER TR_TAVOConfig BEFORE INSERT ON " + schema + ".TAVOConfig FOR EACH ROW EXECUTE FUNCTION " +
            schema + ".P_Touch()");
        db.SetAdoConnectionRef(conn);
    }

    void TearDown() override {
        if (!conn || conn->State() != ado::adStateOpen) return;
        // A test may have stopped while acting as the reader role, which has no right to drop the
        // schema.
        Run("RESET ROLE");
        // The schema goes before the role, because PostgreSQL refuses to drop a role that still
        // holds privileges on an object.
        Run("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        Run("DROP ROLE IF EXISTS " + schema + "_reader");
    }

    void Run(const std::string& sql) { conn->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords); }

    host::ScopedScriptedHost host;
    std::shared_ptr<ado::Connection> conn;
    std::string schema;
    CDBInfoPostgreSQL db;
};

TEST_F(PostgreSQLCatalog, FindsEachKindOfObjectInTheSchemaOfThePrefix) {
    db.SetObjectPrefix(schema + ".");
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_TRUE(db.ObjectExists(schema + ".tavoconfig", EDBObjectTypes_Table));
    EXPECT_TRUE(db.ObjectExists("IX_TAVOConfig", EDBObjectTypes_Index));
    EXPECT_TRUE(db.ObjectExists("V_TAVOConfig", EDBObjectTypes_View));
    EXPECT_TRUE(db.ObjectExists("P_Touch", EDBObjectTypes_StoredProcedure));
    EXPECT_TRUE(db.ObjectExists("TR_TAVOConfig", EDBObjectTypes_Trigger));

    // The view and the table exist, but under the other type, so these show that the type takes
    // part in the lookup.
    EXPECT_FALSE(db.ObjectExists("V_TAVOConfig", EDBObjectTypes_Table));
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_View));
    EXPECT_FALSE(db.ObjectExists("TAVOMissing", EDBObjectTypes_Table));
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_All));
    EXPECT_FALSE(db.ObjectExists("x' OR '1'='1", EDBObjectTypes_Table));

    // The objects are still there; changing the owner alone makes the lookup miss them.
    db.SetObjectPrefix("public.");
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(PostgreSQLCatalog, WithoutPrefixTheCurrentSchemaIsTheOwner) {
    // Makes the test schema the current one. After the reset below the same lookup fails, so the
    // dialect reads the current schema anew and does not keep it.
    Run("SET search_path TO " + schema);
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(db.ObjectOwner("TAVOConfig", EDBObjectTypes_Table), schema);
    EXPECT_EQ(MAdoHelper::GetCurrentSchemaName(*conn), schema);
    Run("RESET search_path");
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
}

TEST_F(PostgreSQLCatalog, AdministratorIsSuperuserOrMayCreateInTheSchema) {
    db.SetObjectPrefix(schema + ".");
    std::string user;
    // The connected user created the schema and so owns it, which brings the right to create in it
    // even without superuser rights.
    const bool admin = db.IsSysAdmin(user);
    EXPECT_FALSE(user.empty());
    EXPECT_TRUE(admin);

    // TearDown drops a role of exactly this name, so both places have to change together.
    const std::string role = schema + "_reader";
    Run("CREATE ROLE " + role);
    Run("GRANT USAGE ON SCHEMA " + schema + " TO " + role);
    Run("SET ROLE " + role);
    // USAGE lets the role see into the schema but not create there, so it is no administrator.
    EXPECT_FALSE(db.IsSysAdmin(user));
    EXPECT_EQ(user, role);
    // The grant needs the schema owner's rights, so the session first leaves the reader role.
    Run("RESET ROLE");
    Run("GRANT CREATE ON SCHEMA " + schema + " TO " + role);
    Run("SET ROLE " + role);
    EXPECT_TRUE(db.IsSysAdmin(user));
    EXPECT_EQ(user, role);
    Run("RESET ROLE");
}

TEST_F(PostgreSQLCatalog, DialectTextIsValidPostgreSQL) {
    const std::string table = schema + ".TAVOUsage";
    Run("CREATE TABLE " + table + " (" + db.FormatReservedWord("Year") + " INTEGER, Amount " + db.TypeMoney() +
        ", Rate " + db.TypeDecimal(10, 2) + ", UsageDate " + db.TypeDateTime() + ", Code VARCHAR(10))");
    // The last value joins 'A' and 'B' to "AB", which gives length 2 and, from position 2 with
    // length 1, "B" in the query below.
    Run("INSERT INTO " + table + " VALUES (2007, 12.5, 1.25, " + db.FormatDateTimeUS(vb::MakeDate(2007, 3, 5, 14, 5, 9)) +
        ", 'A' " + db.FunctionConcat() + " 'B')");
    // YEAR is unquoted and folds to year, so this also shows that the formatted reserved word made
    // a column of that name. The bound is midnight of 5 March, and the row at 14:05:09 lies after
    // it.
    auto rows = conn->Execute("SELECT YEAR, UsageDate, " + db.FunctionLength() + "(Code), " + db.FunctionSubstr() +
                              "(Code, 2, 1) FROM " + table + " WHERE UsageDate >= " +
                              db.FormatDateUS(vb::MakeDate(2007, 3, 5)));
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(vb::CLng(rows->Fields(0L).Value()), 2007);
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(rows->Fields(1L).Value())), "2007-03-05 14:05:09");
    EXPECT_EQ(vb::CLng(rows->Fields(2L).Value()), 2);
    EXPECT_EQ(vb::CStr(rows->Fields(3L).Value()), "B");
}

TEST_F(PostgreSQLCatalog, FactoryRecognisesTheConnectionWithoutWarning) {
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(conn, dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), EDBType_PostgreSQL);
    // Warnings are switched on in the call, so an empty message box means the server was
    // recognised.
    EXPECT_TRUE(host.msgBox->shown.empty());
}

}  // namespace
}  // namespace tavo
