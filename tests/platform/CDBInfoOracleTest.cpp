/*
 * Checks the Oracle dialect against a scripted fake server, by its answers and by the statements
 * it sends. Each object lookup needs an owner: it comes from the object prefix or, without one,
 * from a query for the current schema that goes ahead of the lookup. The fixture scripts that
 * schema for all tests, so a test adds just the results for ALL_OBJECTS or the current user.
 */
#include "platform/CDBInfoOracle.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeDatabase.h"

namespace tavo {
namespace {

using Statements = std::vector<std::string>;
// The expected text of the schema query; it shows up in the log when no prefix names the owner.
constexpr const char* SchemaQuery =
    "SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') AS SchemaName FROM DUAL";

class OracleCatalog : public testing::Test {
  protected:
    OracleCatalog() {
        db.SetAdoConnectionRef(server.conn);
        // The schema is in lower case on purpose: the lookup has to compare it in upper case,
        // while ObjectOwner returns it unchanged.
        server.fake->Script("CURRENT_SCHEMA",
                            ado::FakeResult::Table({"SchemaName"}, {{"tavo_owner"}}));
    }
    test::FakeDatabase server{"Oracle"};
    CDBInfoOracle db;
};

TEST_F(OracleCatalog, ObjectExistsAsksAllObjectsForTheOwnerOfThePrefix) {
    db.SetObjectPrefix("tavo.");
    // Answers one time, so the table is found and the four later lookups get no row. They are
    // there for their statements.
    server.fake->Script("ALL_OBJECTS", ado::FakeResult::Table({"OBJECT_NAME"}, {{"TAVOCONFIG"}}),
                        1);
    // The owner is stripped although its letter case differs from the prefix "tavo.".
    EXPECT_TRUE(db.ObjectExists("TAVO.TAVOConfig", EDBObjectTypes_Table));
    EXPECT_FALSE(db.ObjectExists("IX_Config", EDBObjectTypes_Index));
    EXPECT_FALSE(db.ObjectExists("P_Load", EDBObjectTypes_StoredProcedure));
    EXPECT_FALSE(db.ObjectExists("V_Sum", EDBObjectTypes_View));
    EXPECT_FALSE(db.ObjectExists("T_Ins", EDBObjectTypes_Trigger));
    const std::string head = "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE UPPER(OBJECT_NAME)='";
    // No schema query appears here, because the prefix already names the owner.
    EXPECT_EQ(
        server.Statements(),
        (Statements{head + "TAVOCONFIG' AND UPPER(OWNER)='TAVO' AND UPPER(OBJECT_TYPE) = 'TABLE'",
                    head + "IX_CONFIG' AND UPPER(OWNER)='TAVO' AND UPPER(OBJECT_TYPE) = 'INDEX'",
                    head + "P_LOAD' AND UPPER(OWNER)='TAVO' AND UPPER(OBJECT_TYPE) = 'PROCEDURE'",
                    head + "V_SUM' AND UPPER(OWNER)='TAVO' AND UPPER(OBJECT_TYPE) = 'VIEW'",
                    head + "T_INS' AND UPPER(OWNER)='TAVO' AND UPPER(OBJECT_TYPE) = 'TRIGGER'"}));
}

TEST_F(OracleCatalog, WithoutPrefixTheOwnerIsTheCurrentSchema) {
    // The schema read first also serves to strip the name: "tavo_owner." goes and TAVOCONFIG is
    // looked up.
    EXPECT_FALSE(db.ObjectExists("tavo_owner.TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(
        server.Statements(),
        (Statements{SchemaQuery,
                    "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE UPPER(OBJECT_NAME)='TAVOCONFIG' "
                    "AND UPPER(OWNER)='TAVO_OWNER' AND UPPER(OBJECT_TYPE) = 'TABLE'"}));
}

TEST_F(OracleCatalog, OtherTypesFailuresAndUncheckedNamesGiveFalse) {
    db.SetObjectPrefix("tavo.");
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_DBUpgrade));
    EXPECT_FALSE(db.ObjectExists("TAVO'Config", EDBObjectTypes_Table));
    // Checked before the failure is scripted, so it covers the two refused calls alone.
    EXPECT_TRUE(server.Statements().empty());
    server.fake->Script(
        "ALL_OBJECTS",
        ado::FakeResult::Failure("ORA-00942: table or view does not exist", "42S02", 942));
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
}

TEST_F(OracleCatalog, ObjectOwnerIsTheCurrentSchemaAskedEachTime) {
    EXPECT_EQ(db.ObjectOwner("Anything", EDBObjectTypes_All), "tavo_owner");
    EXPECT_EQ(db.ObjectOwner("Other", EDBObjectTypes_Index), "tavo_owner");
    // Two calls leave two queries, so the schema is not remembered between them; name and type
    // have no influence.
    EXPECT_EQ(server.Statements(), (Statements{SchemaQuery, SchemaQuery}));
}

TEST_F(OracleCatalog, AdministratorTestNamesTheCurrentUser) {
    server.fake->Script("CURRENT_USER", ado::FakeResult::Table({"UserId"}, {{"SCOTT"}}));
    std::string user = "stale";
    // The answer is true as soon as the user query returns a name; the log below shows that no
    // role or privilege is asked for.
    EXPECT_TRUE(db.IsSysAdmin(user));
    EXPECT_EQ(user, "SCOTT");
    EXPECT_EQ(server.Statements(),
              (Statements{"SELECT SYS_CONTEXT('USERENV', 'CURRENT_USER') AS UserId FROM DUAL"}));
}

TEST_F(OracleCatalog, AdministratorTestThatCannotRunIsFalse) {
    server.fake->Script("CURRENT_USER",
                        ado::FakeResult::Failure("ORA-01031: insufficient privileges"));
    // The old text makes it visible that a failed test clears the name.
    std::string user = "stale";
    EXPECT_FALSE(db.IsSysAdmin(user));
    EXPECT_EQ(user, "");
    // A closed connection clears the name as well, whereas the SQL Server dialect leaves it alone.
    server.conn->Close();
    user = "stale";
    EXPECT_FALSE(db.IsSysAdmin(user));
    EXPECT_EQ(user, "");
}

}  // namespace
}  // namespace tavo
