/*
 * Drives the SQL Server dialect against a scripted fake server, so both its answers and the exact
 * statements it sends can be checked. The fixture joins the dialect to the fake's connection. A
 * test scripts results by a fragment of the statement text, calls the dialect, and compares the
 * answers with the fake's statement log. Scripts have to be in place before the call they answer,
 * and the log covers the whole test, so an expected list names the statements of all calls so far.
 */
#include "platform/CDBInfoMSSQLServer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeDatabase.h"

namespace tavo {
namespace {

using Statements = std::vector<std::string>;

// The server is declared before the dialect, so its connection exists when the constructor body
// hands it over and outlives the dialect at the end.
class SqlServerCatalog : public testing::Test {
  protected:
    SqlServerCatalog() { db.SetAdoConnectionRef(server.conn); }
    test::FakeDatabase server{"Microsoft SQL Server"};
    CDBInfoMSSQLServer db;
};

struct LookupRow {
    // Becomes the suffix of the test name, so it has to be unique and made of characters
    // GoogleTest accepts there.
    std::string name;
    EDBObjectTypes type;
    // The whole expected statement, compared character for character.
    std::string sql;
};

class SqlServerObjectExists : public SqlServerCatalog,
                              public testing::WithParamInterface<LookupRow> {};

TEST_P(SqlServerObjectExists, AsksTheCatalogOfTheTypeForTheNameWithoutOwner) {
    const auto& row = GetParam();
    // The last argument lets the scripted row answer one time, so the same call finds the object
    // first and then gets an empty result. The fragment has no type condition and therefore fits
    // all five rows.
    server.fake->Script("UPPER(name)='TAVOCONFIG'",
                        ado::FakeResult::Table({"name"}, {{"TAVOConfig"}}), 1);
    // No prefix is set here, so dropping "dbo." rests on the prefix the dialect starts with; with
    // an empty prefix the owner stays in the name, as a later test shows.
    EXPECT_TRUE(db.ObjectExists("dbo.TAVOConfig", row.type));
    EXPECT_FALSE(db.ObjectExists("dbo.TAVOConfig", row.type));  // no row the second time
    EXPECT_EQ(server.Statements(), (Statements{row.sql, row.sql}));
}

INSTANTIATE_TEST_SUITE_P(
    Types, SqlServerObjectExists,
    testing::Values(
        LookupRow{"Index", EDBObjectTypes_Index,
                  "SELECT name FROM sysindexes WHERE UPPER(name)='TAVOCONFIG'"},
        LookupRow{"Procedure", EDBObjectTypes_StoredProcedure,
                  "SELECT name FROM sysobjects WHERE UPPER(name)='TAVOCONFIG' AND type='P'"},
        LookupRow{"Table", EDBObjectTypes_Table,
                  "SELECT name FROM sysobjects WHERE UPPER(name)='TAVOCONFIG' AND type='U'"},
        LookupRow{"View", EDBObjectTypes_View,
                  "SELECT name FROM sysobjects WHERE UPPER(name)='TAVOCONFIG' AND type='V'"},
        LookupRow{"Trigger", EDBObjectTypes_Trigger,
                  "SELECT name FROM sysobjects WHERE UPPER(name)='TAVOCONFIG' AND type='TR'"}),
    [](const testing::TestParamInfo<LookupRow>& info) { return info.param.name; });

TEST_F(SqlServerCatalog, OtherTypesAndUncheckedNamesAskNothing) {
    // The last value combines two flags. It is not one single type, so no catalog query is chosen
    // for it.
    for (auto type : {EDBObjectTypes_Unknown, EDBObjectTypes_DBUpgrade, EDBObjectTypes_All,
                      static_cast<EDBObjectTypes>(EDBObjectTypes_Table | EDBObjectTypes_View)})
        EXPECT_FALSE(db.ObjectExists("TAVOConfig", type));
    // The quote would end the SQL literal, so the name is refused before a statement is built.
    EXPECT_FALSE(db.ObjectExists("x' OR '1'='1", EDBObjectTypes_Table));
    EXPECT_FALSE(db.ObjectExists("", EDBObjectTypes_Table));
    // A prefix that is no plain owner name blocks lookups of a valid object name too, for
    // existence and owner alike.
    db.SetObjectPrefix("dbo;DROP TABLE x.");
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(db.ObjectOwner("TAVOConfig", EDBObjectTypes_Table), "");
    // The empty log shows that the answers above come from the checks and not from a query without
    // rows.
    EXPECT_TRUE(server.Statements().empty());
}

TEST_F(SqlServerCatalog, WithoutPrefixTheNameIsNotStripped) {
    db.SetObjectPrefix("");
    // The statement is sent with the owner still inside the literal; nothing is scripted for it,
    // so no row comes back.
    EXPECT_FALSE(db.ObjectExists("dbo.TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(server.Statements(),
              (Statements{
                  "SELECT name FROM sysobjects WHERE UPPER(name)='DBO.TAVOCONFIG' AND type='U'"}));
}

TEST_F(SqlServerCatalog, FailingQueryGivesFalse) {
    // No count is given, so the failure meets both calls: the owner query reads sysusers but has
    // sysobjects in its subquery. Each call turns the error into its "not found" answer instead of
    // throwing.
    server.fake->Script(
        "sysobjects", ado::FakeResult::Failure("Invalid object name 'sysobjects'.", "42S02", 208));
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(db.ObjectOwner("TAVOConfig", EDBObjectTypes_Table), "");
}

TEST_F(SqlServerCatalog, ObjectOwnerAsksSysusersByType) {
    server.fake->Script("FROM sysusers", ado::FakeResult::Table({"name"}, {{"dbo"}}));
    EXPECT_EQ(db.ObjectOwner("dbo.TAVOConfig", EDBObjectTypes_Table), "dbo");
    EXPECT_EQ(db.ObjectOwner("TAVOSummary", EDBObjectTypes_View), "dbo");
    EXPECT_EQ(db.ObjectOwner("TAVOProc", EDBObjectTypes_StoredProcedure), "dbo");
    EXPECT_EQ(db.ObjectOwner("TAVOTrig", EDBObjectTypes_Trigger), "dbo");
    // Neither of these two calls sends a statement: a combined type has no owner, and an index
    // gets a fixed text. Six calls therefore leave four statements.
    EXPECT_EQ(db.ObjectOwner("TAVOConfig", EDBObjectTypes_All), "");
    EXPECT_EQ(db.ObjectOwner("IX_Anything", EDBObjectTypes_Index), "N/A");
    // Ends inside the open quote, so each expected entry adds the upper-case name and closes the
    // literal itself.
    const std::string head =
        "SELECT name FROM sysusers WHERE (uid IN (SELECT uid FROM sysobjects WHERE "
        "UPPER(sysobjects.name) = '";
    // The table lookup carries no type condition, unlike the view, procedure and trigger lookups.
    EXPECT_EQ(server.Statements(),
              (Statements{head + "TAVOCONFIG'))", head + "TAVOSUMMARY' AND type='V'))",
                          head + "TAVOPROC' AND type='P'))", head + "TAVOTRIG' AND type='TR'))"}));
}

TEST_F(SqlServerCatalog, ClosedConnectionAnswersWithoutAsking) {
    server.conn->Close();
    std::string user = "as passed";
    EXPECT_FALSE(db.IsSysAdmin(user));
    // With a closed connection the caller's text is left as it was, not cleared.
    EXPECT_EQ(user, "as passed");
    // An open connection gives "N/A" for an index, so the connection is checked before the type.
    EXPECT_EQ(db.ObjectOwner("IX_Anything", EDBObjectTypes_Index), "");
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
}

TEST_F(SqlServerCatalog, DboIsAdministratorWithoutRoleQueries) {
    // This one result is enough: the user name dbo decides the answer, and the log below holds no
    // role query.
    server.fake->Script("CURRENT_USER",
                        ado::FakeResult::Table(std::vector<std::string>{"UserId", "SystemId"},
                                               {{"dbo", "CORP\\admin"}}));
    std::string user;
    EXPECT_TRUE(db.IsSysAdmin(user));
    // Database user and login come back in one string, joined by a semicolon.
    EXPECT_EQ(user, "dbo;CORP\\admin");
    EXPECT_EQ(server.Statements(),
              (Statements{"SELECT CURRENT_USER AS UserId, SYSTEM_USER AS SystemId"}));
}

// One scripted answer for each of the two role queries; an empty list stands for a result without
// rows.
struct RoleRow {
    std::string name;
    std::vector<ado::Row> serverRoles, dbOwner;
    bool admin;
};

class SqlServerRoles : public SqlServerCatalog, public testing::WithParamInterface<RoleRow> {};

TEST_P(SqlServerRoles, AdministratorBySysadminOrDbOwner) {
    const auto& row = GetParam();
    // Both names hold a quote, so the role statement below shows the doubling: o'neil is sent as
    // 'o''neil'.
    server.fake->Script("CURRENT_USER",
                        ado::FakeResult::Table(std::vector<std::string>{"UserId", "SystemId"},
                                               {{"o'neil", "CORP\\o'neil"}}));
    server.fake->Script("IS_SRVROLEMEMBER",
                        ado::FakeResult::Table({ado::FieldInfo{"IsSA_UserId", ado::adInteger},
                                                ado::FieldInfo{"IsSA_SystemId", ado::adInteger}},
                                               row.serverRoles));
    server.fake->Script(
        "IS_MEMBER(",
        ado::FakeResult::Table({ado::FieldInfo{"IsMemberDBO", ado::adInteger}}, row.dbOwner));
    std::string user;
    EXPECT_EQ(db.IsSysAdmin(user), row.admin);
    // The doubled quotes belong to the statement alone; the caller gets the names as the server
    // gave them.
    EXPECT_EQ(user, "o'neil;CORP\\o'neil");
    const auto statements = server.Statements();
    // Stops the test before statements[1] could be read past the end. The exact number stays open,
    // as it may depend on which query settles the answer.
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(statements[1],
              "SELECT   IS_SRVROLEMEMBER('sysadmin','o''neil') AS IsSA_UserId, "
              "IS_SRVROLEMEMBER('sysadmin','CORP\\o''neil') AS IsSA_SystemId");
}

// A 1 in any of the three columns is enough for true. Null counts as no membership, so {0, Null}
// with database owner 0 gives false, and so does a result without rows.
INSTANTIATE_TEST_SUITE_P(
    Roles, SqlServerRoles,
    testing::Values(
        RoleRow{"LoginIsSysadmin", {{int32_t{0}, int32_t{1}}}, {{int32_t{0}}}, true},
        RoleRow{"UserIsSysadmin", {{int32_t{1}, vb::Variant::Null()}}, {{int32_t{0}}}, true},
        RoleRow{"DbOwner", {{int32_t{0}, int32_t{0}}}, {{int32_t{1}}}, true},
        RoleRow{"NoRole", {{int32_t{0}, vb::Variant::Null()}}, {{int32_t{0}}}, false},
        RoleRow{"NoRows", {}, {}, false}),
    [](const testing::TestParamInfo<RoleRow>& info) { return info.param.name; });

TEST_F(SqlServerCatalog, AdministratorTestThatCannotRunIsFalseWithoutUser) {
    server.fake->Script(
        "CURRENT_USER",
        ado::FakeResult::Table(std::vector<std::string>{"UserId", "SystemId"}, {{"bob", "bob"}}));
    // The user query has already answered "bob" when this fails, yet the caller gets no name: a
    // name is handed out only with a finished test.
    server.fake->Script("IS_SRVROLEMEMBER", ado::FakeResult::Failure("permission denied"));
    std::string user;
    EXPECT_FALSE(db.IsSysAdmin(user));
    EXPECT_EQ(user, "");
}

}  // namespace
}  // namespace tavo
