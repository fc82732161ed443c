/*
 * Covers the rate group members of CTableRate: numbering and finding groups, the fallback group
 * "All Unassigned", the link between a code and its group, lists, updates and the members with
 * 16-bit results. The tests act through `rates` and compare both the answers and the rows read
 * back with plain SELECTs. Steps within a test depend on their order, because a group's number
 * follows from the groups made before it, and storing the first rate code makes the fallback group
 * as well.
 */
#include "rates/CTableRate.h"

#include <gtest/gtest.h>

#include "RateFixture.h"

namespace tavo::test {
namespace {

class RateGroups : public RateTest {
  protected:
    // A printIndex of 0 leaves the choice to AddRateGroup, while other values, negative ones
    // included, are stored as given.
    long Group(long parent, const std::string& title, long printIndex = 0) {
        long number = -1;
        EXPECT_TRUE(rates.AddRateGroup(parent, title, title + " long", number, printIndex))
            << rates.LastErrorMessage();
        return number;
    }
    std::vector<std::string> Links() {
        return Query("SELECT RateCode, RateGroup FROM TAVORateToRateGroup");
    }
};

TEST_P(RateGroups, NumbersAndPrintIndexesFollowTheLargestAndATitleIsFoundAgain) {
    EXPECT_EQ(Group(0, "First"), 1);
    EXPECT_EQ(Group(0, "Second"), 2);
    EXPECT_EQ(Group(1, "Child", -1), 3);
    // On the empty table the first group gets print index 0 and the next one 1; the child's -1 is
    // kept.
    EXPECT_EQ(Query("SELECT RateGroup, ParentUID, PrintIndex FROM TAVORateGroup"),
              (std::vector<std::string>{"1|0|0|", "2|0|1|", "3|1|-1|"}));
    long again = 0;
    // The same parent and title count as the same group: the call succeeds with the stored number
    // 2, and the new long title is ignored.
    EXPECT_TRUE(rates.AddRateGroup(0, "Second", "other text", again, 9));
    EXPECT_EQ(again, 2);
    EXPECT_EQ(Scalar("SELECT GroupTitleLong FROM TAVORateGroup WHERE RateGroup=2"), "Second long");
    // A title has to be unique only below one parent, so "Second" under group 1 becomes a new
    // group.
    EXPECT_EQ(Group(1, "Second"), 4);
    EXPECT_EQ(rates.GetRateGroupUID(1, "Second"), 4);
    EXPECT_TRUE(rates.RateGroupExists(0, "First"));
    EXPECT_FALSE(rates.RateGroupExists(0, "Nothing"));
    // Finding nothing is an ordinary answer and leaves no error text.
    EXPECT_EQ(rates.LastErrorMessage(), "");

    long number = 0;
    EXPECT_FALSE(rates.AddRateGroup(-1, "X", "", number, 0));
    EXPECT_EQ(rates.LastErrorMessage(), "The parent UID must be greater than or equal to 0.");
    // A refused call sets the number to -1, so a caller can't mistake the earlier 0 for a result.
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(rates.AddRateGroup(0, "  ", "", number, 0));
    EXPECT_EQ(rates.LastErrorMessage(), "No group title was specified.");
}

TEST_P(RateGroups, TheUnassignedGroupIsMadeOnceAndForgottenWhenGroupsAreRemoved) {
    const long unassigned = rates.GetUnassignedRateGroup();
    EXPECT_EQ(unassigned, 1);
    // After the rename a search by title would find nothing and add a second group. Getting 1 with
    // one row stored shows that the remembered number was used.
    conn->Execute("UPDATE TAVORateGroup SET GroupTitle='renamed'");
    EXPECT_EQ(rates.GetUnassignedRateGroup(), 1);  // remembered: no statement
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateGroup"), "1");

    // A second object shares the connection but not the remembered number, so it searches, finds
    // no such title and makes group 2.
    CTableRate other;
    other.SetAdoConnectionRef(conn);
    other.SetConfigSettingsRef(settings.get());
    EXPECT_EQ(other.GetUnassignedRateGroup(), 2);  // searched again by title

    ASSERT_TRUE(rates.RemoveAllRateGroups());
    // Numbering starts at 1 again in the empty table, so the number alone proves nothing; the row
    // read back next shows that the group was really made anew.
    EXPECT_EQ(rates.GetUnassignedRateGroup(), 1);
    EXPECT_EQ(Query("SELECT RateGroup, GroupTitle FROM TAVORateGroup"),
              std::vector<std::string>{"1|All Unassigned|"});
    // Removing just the fallback group must drop the remembered number too, or the next call would
    // return a group that is no longer stored.
    ASSERT_TRUE(rates.RemoveRateGroup(1));
    EXPECT_EQ(rates.GetUnassignedRateGroup(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateGroup"), "1");
}

TEST_P(RateGroups, LinksMoveInPlaceAndBlankArgumentsAreRefused) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    const long compute = Group(0, "Compute");
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU", compute));
    // Storing CPU had already linked it to the fallback group. One row here means that link was
    // changed and no second one added.
    EXPECT_EQ(Links(), std::vector<std::string>{"CPU|" + std::to_string(compute) + "|"});
    EXPECT_TRUE(rates.AddRateCodeToRateGroup("CPU", compute));
    EXPECT_FALSE(rates.AddRateCodeToRateGroup("CPU", 0));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate group must be greater than 0.");
    EXPECT_FALSE(rates.AddRateCodeToRateGroup(" ", 1));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate code cannot be blank.");

    // Changing the group of a code without a link succeeds but creates no link, as the -1 below
    // shows.
    EXPECT_TRUE(rates.ChangeRateCodeGroup("NOLINK", compute));
    EXPECT_EQ(rates.GetRateGroupForRateCode("NOLINK"), -1);
    EXPECT_EQ(rates.LastErrorMessage(), "");
    // The result -1 stands both for "no link" and for a refused argument; the error text tells
    // them apart.
    EXPECT_EQ(rates.GetRateGroupForRateCode(" "), -1);
    EXPECT_EQ(rates.LastErrorMessage(), "Rate code cannot be blank.");
    EXPECT_FALSE(rates.ChangeRateCodeGroup("", 5));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate code must be specified.");
    EXPECT_FALSE(rates.RemoveRateCodeFromRateGroup("CPU", -1));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate group must be greater than 0.");

    const long storage = Group(0, "Storage");
    ASSERT_TRUE(rates.ChangeRateCodeGroup("CPU", storage));
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU"), storage);
    // Taken out of a group it is no longer in, it stays where it is now.
    EXPECT_FALSE(rates.RemoveRateCodeFromRateGroup("CPU", compute));
    EXPECT_EQ(rates.LastErrorMessage(),
              "Rate code 'CPU' is no longer in rate group " + std::to_string(compute) + ".");
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU"), storage);
    ASSERT_TRUE(rates.RemoveRateCodeFromRateGroup("CPU", storage)) << rates.LastErrorMessage();
    // Taking a code out of its group moves the link to the fallback group instead of deleting it.
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU"), rates.GetUnassignedRateGroup());
}

TEST_P(RateGroups, AFailingMoveLeavesTheCodeInItsGroup) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    const long compute = Group(0, "Compute");
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU", compute));
    // From here on the database refuses UPDATE on the link table and nothing else. Both calls have
    // to report that, and the old link must survive; deleting the row and inserting a new one
    // would slip past the refusal.
    RefuseStatements(GetParam(), *conn, "TAVORateToRateGroup", "UPDATE");
    EXPECT_FALSE(rates.AddRateCodeToRateGroup("CPU", compute + 1));
    EXPECT_FALSE(rates.RemoveRateCodeFromRateGroup("CPU", compute));
    EXPECT_EQ(Links(), std::vector<std::string>{"CPU|" + std::to_string(compute) + "|"});
}

TEST_P(RateGroups, AFailedRemovalForgetsTheUnassignedGroupItMade) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    // Points the link at group 5, so that the removal below has a group to take CPU out of even
    // after all groups are gone.
    conn->Execute("UPDATE TAVORateToRateGroup SET RateGroup = 5 WHERE RateCode = 'CPU'");
    ASSERT_TRUE(rates.RemoveAllRateGroups());
    RefuseStatements(GetParam(), *conn, "TAVORateToRateGroup", "UPDATE");
    // The removal needs the fallback group, which no longer exists, so it makes one before the
    // link's UPDATE is refused. The count of 0 shows that the new group is undone together with
    // the failed move.
    EXPECT_FALSE(rates.RemoveRateCodeFromRateGroup("CPU", 5));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateGroup"), "0");
    // PostgreSQL wants the table named when a trigger is dropped; SQLite does not accept that.
    conn->Execute(GetParam() == DbKind::SQLite ? "DROP TRIGGER refuse_TAVORateToRateGroup_UPDATE"
                                               : "DROP TRIGGER refuse_TAVORateToRateGroup_UPDATE "
                                                 "ON TAVORateToRateGroup");
    ASSERT_TRUE(rates.RemoveRateCodeFromRateGroup("CPU", 5)) << rates.LastErrorMessage();
    // Looked up by title in the table, so the link must lead to a stored group. Had the number
    // from the undone attempt been remembered, CPU would now point at nothing.
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU"), rates.GetRateGroupUID(0, "All Unassigned"));
}

TEST_P(RateGroups, ListsOfGroupsCodesAndExclusions) {
    for (const char* table : {"A", "B", "C"}) ASSERT_TRUE(rates.AddRateCode(0, table, "CPU"));
    ASSERT_TRUE(rates.AddRateCode(0, "A", "DISK"));
    ASSERT_TRUE(rates.AddRateCode(0, "A", "TAPE"));
    conn->Execute("UPDATE TAVORate SET Description='cpu ' || RateTable WHERE RateCode='CPU'");
    const long compute = Group(0, "Compute", 5);
    const long gone = Group(0, "Gone", 7);
    Group(compute, "Child", 1);
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU", compute));
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("DISK", gone));
    ASSERT_TRUE(rates.RemoveRateGroup(gone));

    vb::Variant list;
    long count = -1;
    ASSERT_TRUE(rates.GetRateCodesForRateGroup(compute, list, count));
    // CPU is in tables A, B and C but is listed once, with the text from A.
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"CPU|cpu A|"});
    ASSERT_TRUE(rates.GetRateCodesForRateGroup(99, list, count));
    EXPECT_EQ(count, 0);
    // The removed group's codes keep their link.
    ASSERT_TRUE(rates.GetRateCodesForRateGroup(gone, list, count));
    EXPECT_EQ(count, 1);

    ASSERT_TRUE(rates.GetRateGroupList(0, list, count));
    // Child is left out because its parent is group 2, not 0. Group 1 came with the first rate
    // code.
    EXPECT_EQ(ListRows(list, count),
              (std::vector<std::string>{"1|All Unassigned|All unassigned rate codes|0|",
                                        "2|Compute|Compute long|5|"}));

    // DISK points at a removed group, so the picker may offer it again.
    ASSERT_TRUE(rates.GetRateGroupExcludeList(list, count));
    ASSERT_EQ(count, 1);
    // TAPE is still in the fallback group, which doesn't count as assigned, so CPU alone remains.
    // This list has a single dimension, counted from 1.
    EXPECT_EQ(vb::RTrim(vb::CStr(list.Array().At(1))), "CPU");
}

TEST_P(RateGroups, UpdatesOfTitlesAndPrintIndexes) {
    const long g = Group(0, "Old", 3);
    ASSERT_TRUE(rates.UpdateRateGroup(g, 0, "It's new", "Described", 0));
    // For an update, print index 0 means "leave it": the 3 stays, while the -2 further down is
    // written.
    EXPECT_EQ(Query("SELECT GroupTitle, GroupTitleLong, PrintIndex FROM TAVORateGroup"),
              std::vector<std::string>{"It's new|Described|3|"});
    EXPECT_EQ(rates.GetRateGroupUID(0, "It's new"), g);
    ASSERT_TRUE(rates.UpdateRateGroup(g, 0, "It's new", "Described", -2));
    EXPECT_EQ(Scalar("SELECT PrintIndex FROM TAVORateGroup"), "-2");
    EXPECT_FALSE(rates.UpdateRateGroup(-1, 0, "x", "y", 0));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate group must be greater than 0.");

    EXPECT_FALSE(vb::CBool(rates.UpdateRateGroupPrintIndex(5, 0)));
    EXPECT_EQ(rates.LastErrorMessage(), "The RateGroup PrintIndex field was not specified.");
    // With both values 0 the message names the group, so the group is checked before the print
    // index.
    EXPECT_FALSE(vb::CBool(rates.UpdateRateGroupPrintIndex(0, 0)));
    EXPECT_EQ(rates.LastErrorMessage(), "The RateGroup field was not specified.");
    EXPECT_TRUE(vb::CBool(rates.UpdateRateGroupPrintIndex(g, 4)));
    EXPECT_EQ(Scalar("SELECT PrintIndex FROM TAVORateGroup"), "4");
}

TEST_P(RateGroups, WebMembersGiveTheirColumnsAndSixteenBitResults) {
    const long g = Group(0, "Compute", 4);
    auto all = rates.GetRateGroupsAll();
    ASSERT_TRUE(all);
    // PostgreSQL gives unquoted names in small letters; fields are found by
    // name in any letter case.
    EXPECT_EQ(vb::UCase(all->Fields(0).Name()), "RATEGROUP");
    EXPECT_EQ(vb::UCase(all->Fields(1).Name()), "GROUPTITLELONG");
    auto one = rates.GetRateGroupsForRateGroupID(static_cast<int16_t>(g));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->RecordCount(), 1);
    // The argument is a print index and the result a group number; 0 means that none was found.
    EXPECT_EQ(rates.GetRateGroupID(4), g);
    EXPECT_EQ(rates.GetRateGroupID(99), 0);
    // 40000 is beyond the 16-bit limit of 32767, so the same lookup now ends in an overflow, error
    // 6, and gives 0.
    conn->Execute("UPDATE TAVORateGroup SET RateGroup=40000");
    EXPECT_EQ(rates.GetRateGroupID(4), 0);
    EXPECT_EQ(rates.LastErrorMessage().rfind("Err#6:", 0), 0u) << rates.LastErrorMessage();
    EXPECT_EQ(rates.GetRateGroupCount(), 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateGroups);

}  // namespace
}  // namespace tavo::test
