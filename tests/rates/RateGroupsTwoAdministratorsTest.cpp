// The rate group tree's and order window's writes while another
// administrator, on a connection of his own, changes the same groups.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RateFixture.h"
#include "ado/Connection.h"

namespace tavo {
namespace {

using Rows = std::vector<std::string>;

class RateGroupsTwoAdministrators : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        if (IsSkipped()) return;
        otherConn = db->Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(db->ConnectionString());
        other.SetAdoConnectionRef(otherConn);
        other.SetConfigSettingsRef(otherSettings.get());
        cpu = Group(0, "CPU");
        disk = Group(0, "Disk");
        for (const char* code : {"CPU1", "DISK1"})
            ASSERT_TRUE(rates.AddRateCode(0, "STD", code)) << rates.LastErrorMessage();
        ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU1", cpu));
    }
    long Group(long parent, const std::string& title) {
        long number = -1;
        EXPECT_TRUE(rates.AddRateGroup(parent, title, title + " rates", number, 0))
            << rates.LastErrorMessage();
        return number;
    }
    std::string Gone(long group) {
        return "Rate group " + std::to_string(group) + " no longer exists.";
    }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
    CTableRate other;
    long cpu = 0, disk = 0;
};

// A renames CPU while B describes it: the group keeps both.
TEST_P(RateGroupsTwoAdministrators, ARenameKeepsTheDescriptionTheOtherGave) {
    const CTableRate::RateGroupValues shown{"CPU", "CPU rates"};
    ASSERT_TRUE(other.UpdateRateGroupChanges(cpu, shown, {"CPU", "Processor usage"}))
        << other.LastErrorMessage();
    ASSERT_TRUE(rates.UpdateRateGroupChanges(cpu, shown, {"Processor", "CPU rates"}))
        << rates.LastErrorMessage();
    EXPECT_EQ(Query("SELECT GroupTitle, GroupTitleLong FROM TAVORateGroup WHERE RateGroup = " +
                    std::to_string(cpu)),
              Rows{"Processor|Processor usage|"});

    ASSERT_TRUE(other.RemoveRateGroup(disk));
    EXPECT_FALSE(rates.UpdateRateGroupChanges(disk, {"Disk", "Disk rates"}, {"Disks", "x"}));
    EXPECT_EQ(rates.LastErrorMessage(), Gone(disk));
    EXPECT_EQ(vb::CBool(rates.UpdateRateGroupPrintIndex(disk, 1)), false);
    EXPECT_EQ(rates.LastErrorMessage(), Gone(disk));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVORateGroup WHERE RateGroup = " + std::to_string(disk)),
              Rows{"0|"});
}

// Whether a group may be removed is asked of the stored rows: a group or a
// code another administrator put under it keeps it.
TEST_P(RateGroupsTwoAdministrators, AGroupTheOtherFilledIsNotRemoved) {
    const std::string refused =
        "All rate codes and rate groups underneath of this rate group must first be removed.";
    ASSERT_TRUE(other.AddRateCodeToRateGroup("DISK1", disk));
    EXPECT_FALSE(rates.RemoveEmptyRateGroup(disk));
    EXPECT_EQ(rates.LastErrorMessage(), refused);
    ASSERT_TRUE(other.RemoveRateCodeFromRateGroup("DISK1", disk));
    long sub = 0;
    ASSERT_TRUE(other.AddRateGroup(disk, "Sub", "Sub rates", sub, 0)) << other.LastErrorMessage();
    EXPECT_FALSE(rates.RemoveEmptyRateGroup(disk));
    EXPECT_EQ(rates.LastErrorMessage(), refused);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVORateGroup WHERE GroupTitle = 'Disk'"), Rows{"1|"});

    // A link to a code no rate table holds any more does not keep it.
    conn->Execute("DELETE FROM TAVORateGroup WHERE GroupTitle = 'Sub'");
    conn->Execute("INSERT INTO TAVORateToRateGroup (RateCode, RateGroup) VALUES ('GONE', " +
                  std::to_string(disk) + ")");
    EXPECT_TRUE(rates.RemoveEmptyRateGroup(disk)) << rates.LastErrorMessage();
    EXPECT_TRUE(rates.RemoveEmptyRateGroup(disk)) << "a group already gone is no failure";
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVORateGroup WHERE GroupTitle = 'Disk'"), Rows{"0|"});
}

// Nothing is added to a group another administrator removed: no group under
// it and no code into it; the code keeps its group.
TEST_P(RateGroupsTwoAdministrators, NothingIsAddedUnderARemovedGroup) {
    ASSERT_TRUE(other.RemoveRateGroup(disk));
    long number = 0;
    EXPECT_FALSE(rates.AddRateGroup(disk, "Sub", "Sub rates", number, 0));
    EXPECT_EQ(rates.LastErrorMessage(), Gone(disk));
    EXPECT_FALSE(rates.AddRateCodeToRateGroup("CPU1", disk));
    EXPECT_EQ(rates.LastErrorMessage(), Gone(disk));
    EXPECT_FALSE(rates.AddRateCodeToRateGroup("DISK1", disk));
    EXPECT_FALSE(rates.ChangeRateCodeGroup("CPU1", disk));
    EXPECT_EQ(rates.LastErrorMessage(), Gone(disk));
    // New codes stand in "All Unassigned"; neither moved.
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU1"), cpu);
    EXPECT_EQ(rates.GetRateGroupForRateCode("DISK1"), rates.GetUnassignedRateGroup());
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVORateGroup WHERE ParentUID = " + std::to_string(disk)),
              Rows{"0|"});
}

// A code B moved to Disk, removed from CPU by A (whose tree still shows it
// there), stays in Disk.
TEST_P(RateGroupsTwoAdministrators, ACodeTheOtherMovedIsNotSentToUnassigned) {
    ASSERT_TRUE(other.ChangeRateCodeGroup("CPU1", disk));
    EXPECT_FALSE(rates.RemoveRateCodeFromRateGroup("CPU1", cpu));
    EXPECT_EQ(rates.LastErrorMessage(),
              "Rate code 'CPU1' is no longer in rate group " + std::to_string(cpu) + ".");
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU1"), disk);
    EXPECT_TRUE(rates.RemoveRateCodeFromRateGroup("CPU1", disk)) << rates.LastErrorMessage();
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU1"), rates.GetUnassignedRateGroup());
}

// A group another administrator removed keeps its number: a group made
// later, by either administrator, gets another, so the tree that still shows
// the removed group never reaches it, and it takes over none of the links
// and children the removed group left behind.
TEST_P(RateGroupsTwoAdministrators, ARemovedGroupsNumberNeverNamesANewOne) {
    test::CreateTables(conn, settings, {EAdminTable_ConfigOptions});
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("DISK1", disk));
    ASSERT_TRUE(other.RemoveRateGroup(disk)) << other.LastErrorMessage();
    const long made = Group(0, "Memory");
    EXPECT_GT(made, disk);
    ASSERT_TRUE(rates.RemoveEmptyRateGroup(made)) << rates.LastErrorMessage();
    long next = -1;
    ASSERT_TRUE(other.AddRateGroup(0, "Network", "Network rates", next, 0))
        << other.LastErrorMessage();
    EXPECT_EQ(next, made + 1);
    EXPECT_FALSE(rates.AddRateCodeToRateGroup("CPU1", disk));
    EXPECT_EQ(rates.LastErrorMessage(), Gone(disk));
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU1"), cpu);
    EXPECT_EQ(
        Query("SELECT RateCode FROM TAVORateToRateGroup WHERE RateGroup = " + std::to_string(next)),
        Rows{});
    ASSERT_TRUE(rates.RemoveAllRateGroups()) << rates.LastErrorMessage();
    EXPECT_EQ(Group(0, "Again"), next + 1);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateGroupsTwoAdministrators);

}  // namespace
}  // namespace tavo
