/*
 * Tests the object through which configuration options are handled alike at three scopes: global,
 * user and group. CConfigOptionScope::Of gives the texts, window names and table operations of one
 * scope; the operations work through a CTableConfigOptions passed in by the caller, and Rows turns
 * the array that GetList fills into rows for display. The first two tests need no database. The
 * others share a fixture that creates the tables and hands the option object its connection and
 * settings before any call.
 */
#include "configui/CConfigOptionScope.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"

namespace tavo {
namespace {

using test::QueryCount;
using test::QueryText;

constexpr EConfigOptionScope kScopes[] = {EConfigOptionScope::Global, EConfigOptionScope::User,
                                          EConfigOptionScope::Group};

TEST(ConfigOptionScope, TextsNameTheScopeAndItsIdWhereTheWindowsDiffer) {
    struct Case {
        EConfigOptionScope scope;
        std::string exists, add, several, one, load;
    };
    // Every scope is asked with the id "u1", yet the global texts leave it out. The comparison is
    // exact, down to the final period that only the global already-exists text has and the colon
    // and space that end the failure texts.
    const Case cases[] = {
        {EConfigOptionScope::Global, "Configuration option 'X' already exists.",
         "Unable to add configuration option 'X': ",
         "Would you like to confirm deleting each configuration option?",
         "Do you want to remove configuration option 'X'?",
         "Unable to load config options list: "},
        {EConfigOptionScope::User, "Configuration option 'X' already exists for user 'u1'",
         "Unable to add user configuration option 'X' for user 'u1': ",
         "Would you like to confirm deleting each configuration option for user 'u1'?",
         "Do you want to remove configuration option 'X' for user 'u1'?",
         "Unable to load options list for user 'u1': "},
        {EConfigOptionScope::Group, "Configuration option 'X' already exists for group 'u1'",
         "Unable to add group configuration option 'X' for group 'u1': ",
         "Would you like to confirm deleting each configuration option for group 'u1'?",
         "Do you want to remove configuration option 'X' for group 'u1'?",
         "Unable to load options list for group 'u1': "},
    };
    for (const Case& c : cases) {
        const CConfigOptionScope& s = CConfigOptionScope::Of(c.scope);
        EXPECT_EQ(s.Scope(), c.scope);
        EXPECT_EQ(s.AlreadyExistsText("X", "u1"), c.exists);
        EXPECT_EQ(s.AddFailureText("X", "u1"), c.add);
        EXPECT_EQ(s.QuestionForSeveral("u1"), c.several);
        EXPECT_EQ(s.QuestionForOne("X", "u1"), c.one);
        EXPECT_EQ(s.LoadFailureText("u1"), c.load);
        EXPECT_EQ(s.RemoveFailureText("X"), "Unable to remove configuration option 'X': ");
    }
    // The three windows of each kind must not share a name, caption, label or topic.
    const auto distinct = [](auto member) {
        const auto& g = CConfigOptionScope::Of(EConfigOptionScope::Global);
        const auto& u = CConfigOptionScope::Of(EConfigOptionScope::User);
        const auto& r = CConfigOptionScope::Of(EConfigOptionScope::Group);
        return std::string((g.*member)()) != (u.*member)() &&
               std::string((u.*member)()) != (r.*member)() &&
               std::string((g.*member)()) != (r.*member)();
    };
    for (auto member :
         {&CConfigOptionScope::ListWindowName, &CConfigOptionScope::ListWrapperName,
          &CConfigOptionScope::ListCaption, &CConfigOptionScope::ScopeLabel,
          &CConfigOptionScope::IdLabelName, &CConfigOptionScope::InputBoxTitle,
          &CConfigOptionScope::InputBoxPrompt, &CConfigOptionScope::QuestionTitle,
          &CConfigOptionScope::ListHelpTopic, &CConfigOptionScope::EditWindowName,
          &CConfigOptionScope::EditWrapperName, &CConfigOptionScope::EditCaption,
          &CConfigOptionScope::EditRefreshMember, &CConfigOptionScope::EditHelpTopic,
          &CConfigOptionScope::SaveFailureText})
        EXPECT_TRUE(distinct(member));
    const auto& group = CConfigOptionScope::Of(EConfigOptionScope::Group);
    EXPECT_STREQ(group.ListWindowName(), "FGroupConfigOptLstMaint");
    EXPECT_STREQ(group.IdLabelName(), "lblGroupID");
    EXPECT_STREQ(group.EditWrapperName(), "CFGroupConfigOptMaint");
    EXPECT_STREQ(CConfigOptionScope::Of(EConfigOptionScope::Global).ScopeLabel(), "");
}

TEST(ConfigOptionScope, RowsKeepOnlyShownRecordsInTheirOrder) {
    vb::VariantArray array({{1, 6}, {1, 4}});
    // Fields 4 and 5 stay unset because the expected rows do not depend on them; field 6 decides
    // whether a record is shown.
    const auto put = [&](long row, const char* name, vb::Variant value, const char* desc,
                         vb::Variant shown) {
        array.At(1, row) = name;
        array.At(2, row) = value;
        array.At(3, row) = desc;
        array.At(6, row) = shown;
    };
    put(1, "Zeta", "z", "last letter", true);
    put(2, "OrgName", "Org", "fixed", false);
    put(3, "Alpha", vb::Variant::Null(), "no value", true);
    put(4, "Num", 42, "a number", true);
    // Record 2 is dropped and the rest keep their order, unsorted. Each key is the name behind
    // "O#", the description comes ahead of the value, and values become text: 42 turns into "42",
    // and Null must not fail.
    const std::vector<ConfigOptionRow> expected = {{"O#Zeta", "Zeta", "last letter", "z"},
                                                   {"O#Alpha", "Alpha", "no value", ""},
                                                   {"O#Num", "Num", "a number", "42"}};
    EXPECT_EQ(CConfigOptionScope::Rows(vb::Variant(array), 4), expected);
    // The count decides how many records are read, and an empty list has none.
    EXPECT_EQ(CConfigOptionScope::Rows(vb::Variant(array), 1).size(), 1u);
    EXPECT_TRUE(CConfigOptionScope::Rows(vb::Variant(), 0).empty());
}

/// The configuration tables on a fresh database with one option table object.
class ConfigOptionScopeDb : public test::DatabaseTest {
  protected:
    // The base SetUp provides conn and db, so it runs first. A skip raised there returns only from
    // the base function; without the check the code below would still run.
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        test::CreateConfigTables(*conn);
        settings.SetConnectionString(db->ConnectionString());
        options.SetAdoConnectionRef(conn);
        options.SetConfigSettingsRef(&settings);
    }

    // Runs GetList and Rows in the order the data needs: the first fills the array and the count,
    // the second reads that many records. It uses EXPECT_TRUE because ASSERT_TRUE can only stand
    // in a function that returns void.
    std::vector<ConfigOptionRow> List(EConfigOptionScope scope, const std::string& id) {
        vb::Variant list;
        long count = 0;
        EXPECT_TRUE(CConfigOptionScope::Of(scope).GetList(options, id, list, count))
            << options.LastErrorMessage();
        return CConfigOptionScope::Rows(list, count);
    }

    static std::vector<std::string> Names(const std::vector<ConfigOptionRow>& rows) {
        std::vector<std::string> names;
        for (const auto& row : rows) names.push_back(row.Name);
        return names;
    }

    // Members are built from the top down and destroyed from the bottom up, so the hives, host and
    // defaults folder are in place before settings and options exist and outlast them. Likewise
    // settings outlives options, which was given its address.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{"Name,Value,Description\nDefaulted,1,from the defaults file\n"};
    CConfigSettings settings;
    CTableConfigOptions options;
};

TEST_P(ConfigOptionScopeDb, GlobalListHidesFixedAndDefaultedNamesUserAndGroupListAll) {
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('Mine', 'x', 'My option', 1, 0)");
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('Defaulted', '2', 'd', 2, 0)");
    conn->Execute(
        "INSERT INTO TAVOUserConfigOptions VALUES ('u1', 'Defaulted', '3', 'd', 2, 0)");
    conn->Execute("INSERT INTO TAVOUserConfigOptions VALUES ('u1', 'Beta', 'b', 'B', 1, 0)");
    conn->Execute("INSERT INTO TAVOUserConfigOptions VALUES ('u2', 'Other', 'o', 'O', 1, 0)");
    conn->Execute(
        "INSERT INTO TAVOUserGroupConfigOptions VALUES ('g1', 'Gamma', 'g', 'G', 1, 0)");

    const auto global = List(EConfigOptionScope::Global, "");
    // The table holds two rows, but Defaulted is also in the defaults file and drops out. This is
    // an ASSERT because global[0] must not be read from an empty vector.
    ASSERT_EQ(global.size(), 1u);
    EXPECT_EQ(global[0], (ConfigOptionRow{"O#Mine", "Mine", "My option", "x"}));
    // The same name stays visible for a user, and the row of u2 is left out. The names are
    // searched for rather than compared in sequence, so the test does not depend on the order of
    // the list.
    const auto user = Names(List(EConfigOptionScope::User, "u1"));
    EXPECT_EQ(user.size(), 2u);
    EXPECT_NE(std::find(user.begin(), user.end(), "Defaulted"), user.end());
    EXPECT_NE(std::find(user.begin(), user.end(), "Beta"), user.end());
    EXPECT_EQ(Names(List(EConfigOptionScope::Group, "g1")), std::vector<std::string>{"Gamma"});
    // An unknown id is no error: List still expects GetList to succeed, with no rows.
    EXPECT_TRUE(List(EConfigOptionScope::Group, "nobody").empty());
}

TEST_P(ConfigOptionScopeDb, AddExistsAndRemoveReachTheTableOfTheScopeOnly) {
    // The user and the group the options are added to.
    conn->Execute("CREATE TABLE TAVOUser (UserID VARCHAR(8))");
    conn->Execute("INSERT INTO TAVOUser (UserID) VALUES ('id1')");
    conn->Execute("CREATE TABLE TAVOUserGroup (GroupID VARCHAR(8))");
    conn->Execute("INSERT INTO TAVOUserGroup (GroupID) VALUES ('id1')");
    for (EConfigOptionScope scope : kScopes) {
        const CConfigOptionScope& s = CConfigOptionScope::Of(scope);
        SCOPED_TRACE(s.ListWindowName());
        // The apostrophe would end an SQL string literal early if a statement took the name
        // unescaped, so each operation is tried with it.
        EXPECT_FALSE(s.Exists(options, "id1", "New's"));
        ASSERT_TRUE(s.Create(options, "id1", "New's")) << options.LastErrorMessage();
        EXPECT_TRUE(s.Exists(options, "id1", "New's"));
        vb::Variant value;
        std::string description;
        long sequence = -1;
        // Starts as a type other than the expected one, so the check for STRING shows that the
        // call wrote it.
        ECONFIGOPTION_PROPTYPES type = ECONFIGOPTION_PROPTYPES_UNKNOWN;
        ASSERT_TRUE(s.GetInformation(options, "id1", "New's", value, description, sequence, type));
        EXPECT_EQ(vb::CStr(value), "");
        // A new option takes its own name as description until SetInformation replaces it.
        EXPECT_EQ(description, "New's");
        EXPECT_EQ(type, ECONFIGOPTION_PROPTYPES_STRING);
        ASSERT_TRUE(s.SetInformation(options, "id1", "New's", vb::Variant(7), "Seven", 5,
                                     ECONFIGOPTION_PROPTYPES_INT));
        ASSERT_TRUE(s.GetInformation(options, "id1", "New's", value, description, sequence, type));
        EXPECT_EQ(vb::CLng(value), 7);
        EXPECT_EQ(description, "Seven");
        EXPECT_EQ(sequence, 5);
    }
    // Each scope wrote its own table, the user and group rows under their id.
    EXPECT_EQ(QueryCount(*conn, "SELECT COUNT(*) FROM TAVOConfigOptions"), 1);
    EXPECT_EQ(QueryText(*conn, "SELECT RTRIM(UserID) FROM TAVOUserConfigOptions"), "id1");
    EXPECT_EQ(QueryText(*conn, "SELECT RTRIM(GroupID) FROM TAVOUserGroupConfigOptions"), "id1");
    EXPECT_FALSE(CConfigOptionScope::Of(EConfigOptionScope::User).Exists(options, "id2", "New's"));

    // Removal waits for a second loop because the checks above need the rows of all three scopes
    // in place.
    for (EConfigOptionScope scope : kScopes) {
        const CConfigOptionScope& s = CConfigOptionScope::Of(scope);
        ASSERT_TRUE(s.Remove(options, "id1", "New's")) << options.LastErrorMessage();
        EXPECT_FALSE(s.Exists(options, "id1", "New's"));
    }
}

TEST_P(ConfigOptionScopeDb, GlobalFixedPropertyNamesCountAsTakenInAnyCase) {
    const CConfigOptionScope& global = CConfigOptionScope::Of(EConfigOptionScope::Global);
    // A known value lets the query below show that Exists only looks and leaves the fixed property
    // as it was.
    conn->Execute("UPDATE TAVOConfig SET OrgName='Kept Ltd'");
    for (const char* name : {"OrgName", "orgname", "INVOICENO", "LastReportingDate"})
        EXPECT_TRUE(global.Exists(options, "", name)) << name;
    // The whole name has to match; a fixed name with a letter added is free.
    EXPECT_FALSE(global.Exists(options, "", "OrgNames"));
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Kept Ltd");
    // A user or group may hold an option of that name: it is no fixed property there.
    EXPECT_FALSE(CConfigOptionScope::Of(EConfigOptionScope::User).Exists(options, "u1", "OrgName"));
}

TEST_P(ConfigOptionScopeDb, BlankNamesAreRefusedByTheTable) {
    for (EConfigOptionScope scope : kScopes) {
        EXPECT_FALSE(CConfigOptionScope::Of(scope).Create(options, "id1", "   "));
        EXPECT_NE(options.LastErrorMessage().find("PropertyName cannot be blank."),
                  std::string::npos)
            << options.LastErrorMessage();
    }
}

// TEST_P bodies run only through an instantiation; a new test on this fixture is picked up here
// without further registration.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigOptionScopeDb);

}  // namespace
}  // namespace tavo
