// Two administrators, each with a connection of their own, change one user
// or one group at the same time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UserGroupFixture.h"
#include "ado/Connection.h"

namespace tavo {
namespace {

using Rows = std::vector<std::string>;
using Structures = std::vector<CTableUserGroup::GroupStructure>;

class TwoAdministrators : public test::UserGroupTest {
  protected:
    void SetUp() override {
        UserGroupTest::SetUp();
        if (IsSkipped()) return;
        otherConn = db->Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(db->ConnectionString());
        other.SetAdoConnectionRef(otherConn);
        other.SetConfigSettingsRef(otherSettings.get());
        ASSERT_TRUE(
            store.AddGroup("ADM", "Administrators", EGroupType_Administrator, "9", "9", "9", ""));
        ASSERT_TRUE(store.AddGroup("SALES", "Sales", EGroupType_Normal, "0", "0", "0", ""));
        ASSERT_TRUE(store.AddUser("jdoe", "", "John Doe", false, false, 2, "jd@example.com"));
    }

    /// The group as an editor reads it.
    CTableUserGroup::GroupValues Read(CTableUserGroup& s, const std::string& id) {
        CTableUserGroup::GroupValues v;
        std::string structure;
        EXPECT_TRUE(s.GetGroup(id, v.FullName, v.Type, v.TransactionSecurity, v.RateSecurity,
                               v.ClientSecurity, structure, v.TransSplitAccountCode,
                               v.TransMaxAccountLevelListbox));
        return v;
    }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
    CTableUserGroup other;
};

// B takes the administrators' rights away while A edits the group's
// description: A's save changes the description only, and no right comes
// back; each administrator's option stands too.
TEST_P(TwoAdministrators, AGroupEditKeepsWhatTheOtherChangedAndGivesNoRightBack) {
    const CTableUserGroup::GroupValues readByA = Read(store, "ADM");
    CTableUserGroup::GroupValues b = Read(other, "ADM");
    b.Type = EGroupType_Normal;
    b.TransactionSecurity = "0";
    b.TransMaxAccountLevelListbox = 3;
    ASSERT_TRUE(other.UpdateGroupChanges("ADM", Read(other, "ADM"), b)) << other.LastErrorMessage();

    CTableUserGroup::GroupValues a = readByA;
    a.FullName = "Admins";
    a.TransSplitAccountCode = "N";
    ASSERT_TRUE(store.UpdateGroupChanges("ADM", readByA, a)) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT GroupFullName, GroupType, TransactionSecurity, RateSecurity FROM "
                    "TAVOUserGroup WHERE GroupID = 'ADM'"),
              Rows{"Admins|1|0|9|"});
    const CTableUserGroup::GroupValues stored = Read(store, "ADM");
    EXPECT_EQ(stored.TransSplitAccountCode, "N");
    EXPECT_EQ(stored.TransMaxAccountLevelListbox, 3);

    // The same field changed by both keeps the later save.
    const CTableUserGroup::GroupValues readAgain = Read(other, "ADM");
    CTableUserGroup::GroupValues first = readAgain, second = readAgain;
    first.FullName = "First";
    second.FullName = "Second";
    ASSERT_TRUE(store.UpdateGroupChanges("ADM", readAgain, first));
    ASSERT_TRUE(other.UpdateGroupChanges("ADM", readAgain, second));
    EXPECT_EQ(Query("SELECT GroupFullName FROM TAVOUserGroup WHERE GroupID = 'ADM'"),
              Rows{"Second|"});
}

// A group removed under the editor: its save says so and writes nothing, no
// option row of a group that is gone included.
TEST_P(TwoAdministrators, AGroupEditOfARemovedGroupSaysSoAndWritesNothing) {
    const CTableUserGroup::GroupValues read = Read(store, "SALES");
    ASSERT_TRUE(other.RemoveGroup("SALES"));
    CTableUserGroup::GroupValues edited = read;
    edited.TransMaxAccountLevelListbox = 4;
    EXPECT_FALSE(store.UpdateGroupChanges("SALES", read, edited));
    EXPECT_EQ(store.LastErrorMessage(), "Group 'SALES' does not exist.");
    EXPECT_FALSE(store.UpdateGroupChanges("SALES", read, read));
    EXPECT_FALSE(store.UpdateGroupAccountStructureChanges("SALES", {}, {{"DEPT", true}}));
    EXPECT_EQ(store.LastErrorMessage(), "Group 'SALES' does not exist.");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUserGroupConfigOptions WHERE GroupID = 'SALES'"),
              Rows{"0|"});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUserGroupAccountStructure WHERE GroupID = 'SALES'"),
              Rows{"0|"});
}

// A's editor read the structures STANDARD (default) and OLD; B adds DEPT,
// takes OLD away and makes COST the default. A adds ACCT: DEPT stays, OLD
// does not come back, and the default B chose stands.
TEST_P(TwoAdministrators, AStructureEditKeepsTheLinksTheOtherAddedOrRemoved) {
    conn->Execute("DELETE FROM TAVOUserGroupAccountStructure");
    conn->Execute(
        "INSERT INTO TAVOUserGroupAccountStructure (GroupID, AccountStructureName, GroupDefault) "
        "VALUES ('SALES', 'STANDARD', 1), ('SALES', 'OLD', 0), ('SALES', 'COST', 0)");
    const Structures readByA{{"STANDARD", true}, {"OLD", false}, {"COST", false}};
    ASSERT_TRUE(other.UpdateGroupAccountStructureChanges(
        "SALES", readByA, {{"STANDARD", false}, {"COST", true}, {"DEPT", false}}))
        << other.LastErrorMessage();
    ASSERT_TRUE(store.UpdateGroupAccountStructureChanges(
        "SALES", readByA, {{"STANDARD", true}, {"OLD", false}, {"COST", false}, {"ACCT", false}}))
        << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT AccountStructureName, GroupDefault FROM "
                    "TAVOUserGroupAccountStructure ORDER BY AccountStructureName"),
              (Rows{"ACCT|0|", "COST|1|", "DEPT|0|", "STANDARD|0|"}));

    // A default chosen in the editor moves it, whatever was stored.
    ASSERT_TRUE(store.UpdateGroupAccountStructureChanges(
        "SALES", {{"ACCT", false}, {"COST", false}}, {{"ACCT", true}, {"COST", false}}));
    EXPECT_EQ(Query("SELECT AccountStructureName FROM TAVOUserGroupAccountStructure WHERE "
                    "GroupDefault = 1"),
              Rows{"ACCT|"});
}

// A user edited by both: each keeps the fields he changed.
TEST_P(TwoAdministrators, AUserEditKeepsWhatTheOtherChanged) {
    CTableUserGroup::UserValues read{"John Doe", false, false, 2, "", "jd@example.com"};
    CTableUserGroup::UserValues b = read;
    b.EmailToAddress = "john@example.com";
    b.FullPathOnSavedReportsFlag = true;
    ASSERT_TRUE(other.UpdateUserChanges("JDOE", read, b)) << other.LastErrorMessage();
    CTableUserGroup::UserValues a = read;
    a.FullName = "John";
    a.CrystalViewer = 3;
    ASSERT_TRUE(store.UpdateUserChanges("jdoe", read, a)) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT UserFullName, UserFlag1, UserFlag2, CrystalViewer, EmailToAddress "
                    "FROM TAVOUser"),
              Rows{"John|N|Y|3|john@example.com|"});

    ASSERT_TRUE(other.RemoveUser("jdoe"));
    EXPECT_FALSE(store.UpdateUserChanges("jdoe", read, a));
    EXPECT_EQ(store.LastErrorMessage(), "User 'jdoe' does not exist.");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUser"), Rows{"0|"});
}

// What is added to a group or a user another administrator removed is
// refused and nothing is stored: a later group or user of the same id would
// inherit it (a membership, an allowed client or report).
TEST_P(TwoAdministrators, NothingIsAddedToARemovedGroupOrForARemovedUser) {
    conn->Execute(
        "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (1, 'Inv', "
        "'inv.rdl')");
    ASSERT_TRUE(other.RemoveGroup("SALES"));
    EXPECT_FALSE(store.AddUserToGroup("jdoe", "SALES"));
    EXPECT_EQ(store.LastErrorMessage(), "Group 'SALES' does not exist.");
    EXPECT_FALSE(store.AddClientToGroup("AB", "SALES"));
    EXPECT_EQ(store.LastErrorMessage(), "Group 'SALES' does not exist.");
    EXPECT_FALSE(store.AddClientToGroup("", "SALES"));
    EXPECT_FALSE(store.AddReportToGroup(1, "SALES"));
    EXPECT_EQ(store.LastErrorMessage(), "Group 'SALES' does not exist.");

    ASSERT_TRUE(store.AddUserToGroup("jdoe", "ADM"));
    ASSERT_TRUE(other.RemoveUser("jdoe"));
    EXPECT_FALSE(store.AddUserToGroup("jdoe", "ADM"));
    EXPECT_EQ(store.LastErrorMessage(), "User 'jdoe' does not exist.");
    for (const char* table :
         {"TAVOUserToUserGroup", "TAVOUserGroupAccountCode", "TAVOUserGroupReport"})
        EXPECT_EQ(Query(std::string("SELECT COUNT(*) FROM ") + table), Rows{"0|"}) << table;
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoAdministrators);

}  // namespace
}  // namespace tavo
