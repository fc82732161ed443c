/*
 * Tests the group side of the user and group store against real databases: groups with their
 * access levels and options, and their links to users, clients, reports and account structures. A
 * test usually sets up rows through the store, adds with plain SQL those the store would refuse or
 * change, calls the store and then compares its lists or the raw tables. The fixture's connection,
 * store and recorded message boxes are shared by the steps of a test, so their order matters. Rows
 * are compared as text in which each column is followed by "|".
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include <string>

#include "UserGroupFixture.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/CConfigSettings.h"

namespace tavo {
namespace {

using test::ListRows;

// Adds short helpers for groups and account structure levels to the shared fixture.
class GroupStore : public test::UserGroupTest {
  protected:
    // Only the transaction access can be chosen; rate and client access are "0". The empty last
    // argument names no account structure, so the store has to pick one from the configured
    // levels.
    bool AddGroup(const std::string& id, const std::string& trans = "0") {
        return store.AddGroup(id, id + " Group", EGroupType_Normal, trans, "0", "0", "");
    }
    // Writes one level of an account structure straight into the configuration table; a structure
    // exists as soon as it has a level. StartPosition is 1 in each row, so levels differ in number
    // and length.
    void Level(const std::string& structure, int level, int length) {
        conn->Execute(
            "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
            "AccountLevel, AccountLength, AccountDescription) VALUES ('" +
            structure + "', 1, " + std::to_string(level) + ", " + std::to_string(length) + ", 'L" +
            std::to_string(level) + "')");
    }
    // Reads the recordset to its end, so it cannot be read again afterwards. A null recordset
    // gives an empty list, just as one without rows does; a test that must tell them apart checks
    // the pointer itself. RTrim removes the padding of CHAR columns.
    std::vector<std::string> Levels(const std::shared_ptr<ado::Recordset>& rs) {
        std::vector<std::string> out;
        for (; rs && !rs->Eof(); rs->MoveNext())
            out.push_back(vb::RTrim(vb::CStr(rs->Fields("AccountStructureName").Value())) + ":" +
                          vb::CStr(rs->Fields("AccountLevel").Value()));
        return out;
    }
};

TEST_P(GroupStore, AddGroupChoosesTheDefaultStructure) {
    const struct {
        std::vector<std::string> structures;
        // "GIVEN" is passed in both rounds but wins only when no structure is configured. In the
        // first round "  standard " is taken as STANDARD despite its case and blanks, and is
        // stored exactly as configured.
        std::string chosen;
    } rows[] = {{{"ALPHA", "  standard "}, "  standard "}, {{}, "GIVEN"}};
    for (const auto& row : rows) {
        // Both rounds add G1, so the group of the first must go or the second AddGroup would be
        // refused as a duplicate.
        conn->Execute("DELETE FROM TAVOConfigAccountLevel");
        conn->Execute("DELETE FROM TAVOUserGroup");
        conn->Execute("DELETE FROM TAVOUserGroupAccountStructure");
        int level = 1;
        for (const std::string& s : row.structures) Level(s, level++, 2);
        ASSERT_TRUE(store.AddGroup("G1", "G1 Group", EGroupType_Normal, "0", "0", "0", "GIVEN"))
            << store.LastErrorMessage();
        ado::Recordset rs;
        rs.Open("SELECT AccountStructureName, GroupDefault FROM TAVOUserGroupAccountStructure",
                conn);
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(vb::CStr(rs.Fields("AccountStructureName").Value()), row.chosen);
        EXPECT_EQ(vb::CStr(rs.Fields("GroupDefault").Value()), "1");
    }
    // Without STANDARD the last row read is chosen: one of the two.
    conn->Execute("DELETE FROM TAVOConfigAccountLevel");
    // BETA is now the one configured structure, and it is chosen although it is not called
    // STANDARD and the call names none.
    Level("BETA", 1, 2);
    ASSERT_TRUE(AddGroup("G2")) << store.LastErrorMessage();
    EXPECT_EQ(
        Query("SELECT AccountStructureName FROM TAVOUserGroupAccountStructure WHERE GroupID='G2'"),
        std::vector<std::string>{"BETA|"});

    EXPECT_FALSE(AddGroup("G1"));
    EXPECT_EQ(store.LastErrorMessage(), "Group ID 'G1' already exists.");
    // The refused duplicate must not add a second default structure to the group that exists; the
    // one row is from the last round of the loop.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUserGroupAccountStructure WHERE GroupID='G1'"),
              std::vector<std::string>{"1|"});
    EXPECT_FALSE(AddGroup(" "));
    EXPECT_EQ(store.LastErrorMessage(), "GroupID cannot be blank.");
}

TEST_P(GroupStore, AMovedUserKeepsNoOldGroup) {
    ASSERT_TRUE(store.AddGroup("ADM", "Admins", EGroupType_Administrator, "9", "9", "9", ""));
    ASSERT_TRUE(AddGroup("G2"));
    ASSERT_TRUE(store.AddUser("BOB", "", "", false, false, 0, ""));
    // A membership stored in another letter case, as older rows may be.
    conn->Execute("INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES ('bob', 'ADM')");
    // The membership says 'bob' and the question says "BOB"; it is found all the same, so the old
    // row really is in force before the move.
    EXPECT_EQ(store.GetAccessForUser("BOB", EAccessType_Transaction), "9");
    ASSERT_TRUE(store.AddUserToGroup("BOB", "G2")) << store.LastErrorMessage();
    // AddUserToGroup replaces the membership instead of adding one. Had the delete compared letter
    // case, 'bob' would have kept the administrators' access beside the new row.
    EXPECT_EQ(Query("SELECT UserID, GroupID FROM TAVOUserToUserGroup"),
              std::vector<std::string>{"BOB|G2|"});
    EXPECT_EQ(store.GetAccessForUser("bob", EAccessType_Transaction), "0");
    // The group type comes back as text like the access levels; "1" is a normal group.
    EXPECT_EQ(store.GetAccessForUser("bob", EAccessType_GroupType), "1");

    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(store.GetGroupListForUser("Bob", list, count));
    // The columns are group id, name, type and then transaction, rate and client access.
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"G2|G2 Group|1|0|0|0|"});
    ASSERT_TRUE(store.GetUserListForGroup("G2", list, count));
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"BOB||"});
    ASSERT_TRUE(store.RemoveUserFromGroup("bob", "G2")) << store.LastErrorMessage();
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup").empty());
    // A user in no group has empty access and no error text, unlike an unknown group in
    // AccessLevelsByType, which sets one.
    EXPECT_EQ(store.GetAccessForUser("bob", EAccessType_Client), "");
    EXPECT_EQ(store.LastErrorMessage(), "");
}

TEST_P(GroupStore, AccessLevelsByType) {
    ASSERT_TRUE(store.AddGroup("G1", "G", EGroupType_Administrator, "9", "0", "9", ""));
    const struct {
        int16_t type;
        const char* value;
    } rows[] = {{1, "9"}, {2, "0"}, {3, "9"}, {4, "9"}, {5, ""}};
    for (const auto& row : rows) {
        EXPECT_EQ(store.GetAccessForGroup("G1", row.type), row.value) << row.type;
        EXPECT_EQ(store.LastErrorMessage().empty(), row.type != 5) << row.type;
    }
    EXPECT_EQ(store.GetAccessForGroup("NONE", 1), "");
    EXPECT_NE(store.LastErrorMessage(), "");
    EXPECT_TRUE(store.IsGroupOfType("G1", EGroupType_Administrator));
    EXPECT_FALSE(store.IsGroupOfType("G1", EGroupType_Normal));
    // A group that does not exist counts as normal and not as an administrator group, so a missing
    // row grants no administrator rights.
    EXPECT_TRUE(store.IsGroupOfType("NONE", EGroupType_Normal));
    EXPECT_FALSE(store.IsGroupOfType("NONE", EGroupType_Administrator));
}

TEST_P(GroupStore, OptionsOfAGroup) {
    ASSERT_TRUE(AddGroup("G1"));
    // The outputs start with values the group does not have, so one that GetGroup leaves alone can
    // be told from one it sets. `structure` is such a one and comes back as "asis".
    std::string name, trans, rate, client, structure = "asis", split = "?";
    EGroupType type = EGroupType_Administrator;
    int16_t levels = 5;
    ASSERT_TRUE(store.GetGroup("G1", name, type, trans, rate, client, structure, split, levels))
        << store.LastErrorMessage();
    EXPECT_EQ(name, "G1 Group");
    EXPECT_EQ(type, EGroupType_Normal);
    // A group whose options were not edited yet reads as "Y" with 0 levels.
    EXPECT_EQ(split, "Y");
    EXPECT_EQ(levels, 0);
    EXPECT_EQ(structure, "asis");

    ASSERT_TRUE(
        store.UpdateGroup("G1", "Renamed", EGroupType_Administrator, "9", "9", "0", "", "N", 3))
        << store.LastErrorMessage();
    ASSERT_TRUE(store.GetGroup("G1", name, type, trans, rate, client, structure, split, levels));
    EXPECT_EQ(name + "|" + trans + rate + client + "|" + split + "|" + std::to_string(levels),
              "Renamed|990|N|3");
    EXPECT_EQ(type, EGroupType_Administrator);

    name = "unchanged";
    // An unknown group gives false without an error text and leaves the outputs as they were, so a
    // caller has to look at the result and not at the message.
    EXPECT_FALSE(store.GetGroup("NONE", name, type, trans, rate, client, structure, split, levels));
    EXPECT_EQ(store.LastErrorMessage(), "");
    EXPECT_EQ(name, "unchanged");

    // Option writes that fail are shown one by one; the result is false with no text.
    test::RefuseStatements(GetParam(), *conn, "TAVOUserGroupConfigOptions", "UPDATE");
    // The options were stored by the first UpdateGroup, so this call changes existing rows, and
    // both of those updates are refused.
    EXPECT_FALSE(store.UpdateGroup("G1", "R2", EGroupType_Normal, "0", "0", "0", "", "Y", 1));
    EXPECT_EQ(store.LastErrorMessage(), "");
    // The second option is still tried after the first has failed. This is an ASSERT because the
    // checks below index both boxes.
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(
        host.msgBox->shown[0].prompt.rfind(
            "Unable to add group configuration option 'TransSplitAccountCode' for group 'G1': ", 0),
        0u);
    EXPECT_EQ(host.msgBox->shown[1].prompt.rfind("Unable to add group configuration option "
                                                 "'TransMaxAccountLevelListbox' for group 'G1': ",
                                                 0),
              0u);
    // The new name stays although the options failed: a false result here does not mean that
    // nothing was stored.
    EXPECT_EQ(Query("SELECT GroupFullName FROM TAVOUserGroup"), std::vector<std::string>{"R2|"});
}

TEST_P(GroupStore, RemoveGroupClearsItsSixTables) {
    // With this level in place AddGroup also stores a structure row, so that table has something
    // to clear.
    Level("STANDARD", 1, 2);
    ASSERT_TRUE(AddGroup("G1"));
    ASSERT_TRUE(AddGroup("G2"));
    ASSERT_TRUE(store.AddUser("U1", "", "", false, false, 0, ""));
    ASSERT_TRUE(store.AddUserToGroup("U1", "G1"));
    // The trailing blanks of "AB  " are gone when the code is read back below. An empty code is a
    // valid entry and stands for all clients.
    ASSERT_TRUE(store.AddClientToGroup("AB  ", "G1")) << store.LastErrorMessage();
    ASSERT_TRUE(store.AddClientToGroup("", "G1"));
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (4, 'Usage')");
    ASSERT_TRUE(store.AddReportToGroup(4, "G1"));
    // Saves the options so that the group has rows in the options table as well.
    ASSERT_TRUE(store.UpdateGroup("G1", "G1 Group", EGroupType_Normal, "0", "0", "0", "", "Y", 2));
    EXPECT_EQ(Query("SELECT AccountCode FROM TAVOUserGroupAccountCode"),
              (std::vector<std::string>{"AB|", "|"}));
    ASSERT_TRUE(store.RemoveGroup("G1")) << store.LastErrorMessage();
    for (const char* table :
         {"TAVOUserToUserGroup", "TAVOUserGroupAccountCode", "TAVOUserGroupReport",
          "TAVOUserGroupConfigOptions", "TAVOUserGroupAccountStructure", "TAVOUserGroup"})
        EXPECT_TRUE(Query(std::string("SELECT * FROM ") + table + " WHERE GroupID='G1'").empty())
            << table;
    // The other group and the member himself must survive; removing a group ends a membership but
    // deletes no user.
    EXPECT_EQ(Query("SELECT GroupID FROM TAVOUserGroup"), std::vector<std::string>{"G2|"});
    EXPECT_EQ(Query("SELECT UserID FROM TAVOUser"), std::vector<std::string>{"U1|"});
}

TEST_P(GroupStore, ClientsAndReportsOfAGroup) {
    ASSERT_TRUE(AddGroup("G1"));
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('AB01', 'Acme')");
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (4, ' Usage ')");
    ASSERT_TRUE(store.AddClientToGroup("AB01", "G1"));
    // "AB" matches no client exactly but is accepted, unlike an unknown report, and is listed with
    // an empty name.
    ASSERT_TRUE(store.AddClientToGroup("AB", "G1"));
    ASSERT_TRUE(store.AddClientToGroup("  ", "G1"));
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(store.GetClientListForGroup("G1", list, count)) << store.LastErrorMessage();
    auto rows = ListRows(list, count);
    // Sorted as text, "AB01|" comes before "AB||" because "0" sorts before "|".
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"AB01|Acme|", "AB||", "|All Clients|"}));
    // The trailing blank is ignored on removal too, so this takes "AB" and leaves "AB01" alone.
    ASSERT_TRUE(store.RemoveClientFromGroup("AB ", "G1"));
    EXPECT_FALSE(store.AddClientToGroup("X", " "));
    EXPECT_EQ(store.LastErrorMessage(), "Group ID cannot be blank.");

    ASSERT_TRUE(store.AddReportToGroup(4, "G1"));
    // A report the catalogue does not hold is refused: its row would restrict
    // the group to a report it cannot run.
    EXPECT_FALSE(store.AddReportToGroup(99, "G1"));
    EXPECT_EQ(store.LastErrorMessage(), "Report 99 does not exist.");
    EXPECT_EQ(Query("SELECT ReportID FROM TAVOUserGroupReport"), std::vector<std::string>{"4|"});
    // A row of a report removed before removals looked at groups is not listed.
    conn->Execute(
        "INSERT INTO TAVOUserGroupReport (GroupID, ReportID, ReportExecute) VALUES ('G1', 99, "
        "'Y')");
    ASSERT_TRUE(store.GetReportListForGroup("G1", list, count));
    // The name was stored as ' Usage ' and is listed without its blanks.
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"4|Usage|"});
    // Ids below 1 are refused with a message of their own, not with the one for a report that does
    // not exist.
    for (int32_t bad : {0, -3}) {
        EXPECT_FALSE(store.AddReportToGroup(bad, "G1"));
        EXPECT_EQ(store.LastErrorMessage(),
                  "ReportID was not specified: (" + std::to_string(bad) + ")");
    }
    ASSERT_TRUE(store.RemoveReportFromGroup(4, "G1"));
    // The row of report 99 is hidden from the list but still stored, and removing one report
    // leaves it there. RemoveAllReportsFromGroup takes such rows as well.
    EXPECT_EQ(Query("SELECT ReportID FROM TAVOUserGroupReport"), std::vector<std::string>{"99|"});
    ASSERT_TRUE(store.RemoveAllReportsFromGroup("G1"));
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserGroupReport").empty());
}

// A removal agreed to as one report of several decides on the stored rows,
// which another administrator may have changed since: it never takes the
// group's last report of the catalogue (a row of a report the catalogue no
// longer holds does not count).
TEST_P(GroupStore, ARemovalOfOneOfSeveralNeverTakesTheLastReport) {
    ASSERT_TRUE(AddGroup("G1"));
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (4, 'Usage')");
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (5, 'Invoice')");
    for (int32_t report : {4, 5}) ASSERT_TRUE(store.AddReportToGroup(report, "G1"));
    // A row of a report the catalogue no longer holds.
    conn->Execute(
        "INSERT INTO TAVOUserGroupReport (GroupID, ReportID, ReportExecute) VALUES ('G1', 99, "
        "'Y')");
    // The second administrator gets his own connection to the same database, so what he changes
    // reaches `store` through the tables alone. Connection and settings are declared before
    // `other` and therefore outlive it.
    auto otherConn = db->Open();
    CConfigSettings otherSettings;
    otherSettings.SetConnectionString(db->ConnectionString());
    CTableUserGroup other;
    other.SetAdoConnectionRef(otherConn);
    other.SetConfigSettingsRef(&otherSettings);
    ASSERT_TRUE(other.RemoveReportFromGroup(5, "G1"));

    // Starts as true, so the false expected after the next call must have been written by it.
    bool isLast = true;
    // Report 5 has already gone through the other connection. The call fails for that reason and
    // not because it is the last one, and isLast lets the caller tell these two refusals apart.
    EXPECT_FALSE(store.RemoveReportFromGroupUnlessLast(5, "G1", isLast));
    EXPECT_FALSE(isLast);
    EXPECT_EQ(store.LastErrorMessage(), "Group 'G1' does not allow report 5.");
    // Two rows are stored, 4 and 99, but 99 is not in the catalogue. Report 4 is thus the last one
    // that counts and stays.
    EXPECT_FALSE(store.RemoveReportFromGroupUnlessLast(4, "G1", isLast));
    EXPECT_TRUE(isLast);
    EXPECT_EQ(store.LastErrorMessage(), "Report 4 is the last report allowed to group 'G1'.");
    EXPECT_EQ(Query("SELECT ReportID FROM TAVOUserGroupReport ORDER BY ReportID"),
              (std::vector<std::string>{"4|", "99|"}));

    // With 5 allowed again, 4 is one of two and may go, which shows that the rows are counted anew
    // at each call.
    ASSERT_TRUE(other.AddReportToGroup(5, "G1"));
    EXPECT_TRUE(store.RemoveReportFromGroupUnlessLast(4, "G1", isLast)) << store.LastErrorMessage();
    EXPECT_FALSE(isLast);
    EXPECT_EQ(Query("SELECT ReportID FROM TAVOUserGroupReport ORDER BY ReportID"),
              (std::vector<std::string>{"5|", "99|"}));
}

TEST_P(GroupStore, TheListsOfAllGroupsAreEachGroupsListsReadTogether) {
    for (const char* id : {"G1", "G2", "G3"}) ASSERT_TRUE(AddGroup(id));
    for (const char* id : {"U1", "U2", "U3"})
        ASSERT_TRUE(store.AddUser(id, "", std::string("User ") + id, false, false, 0, ""));
    // U1 is named twice in G1, in two letter cases; U3 is in no group.
    conn->Execute(
        "INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES ('U2', 'G1'), "
        "('U1', 'G1'), ('u1', 'G1'), ('U1', 'G2')");
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('AB01', 'Acme')");
    for (const char* code : {"AB01", "AB", "  "}) ASSERT_TRUE(store.AddClientToGroup(code, "G1"));
    // AB01 now belongs to two groups, so a list that mixed up its groups would show.
    ASSERT_TRUE(store.AddClientToGroup("AB01", "G2"));
    conn->Execute(
        "INSERT INTO TAVOReport (ReportID, ReportName) VALUES (4, ' Usage '), (5, 'Cost')");
    // Added in descending order, so that the ascending order checked at the end cannot come from
    // the order of insertion.
    for (int32_t id : {5, 4}) ASSERT_TRUE(store.AddReportToGroup(id, "G1"));
    // A row of a report the catalogue no longer holds.
    conn->Execute(
        "INSERT INTO TAVOUserGroupReport (GroupID, ReportID, ReportExecute) VALUES ('G1', 99, "
        "'Y')");
    ASSERT_TRUE(store.AddReportToGroup(5, "G2"));

    CTableUserGroup::GroupLists lists;
    ASSERT_TRUE(store.GetListsOfAllGroups(lists)) << store.LastErrorMessage();
    // Uses find, since the map is const and a group may have no entry; such a group gives an empty
    // list, as the single reads do.
    const auto texts =
        [](const std::map<std::string, std::vector<CTableUserGroup::GroupListRow>>& list,
           const std::string& group) {
            std::vector<std::string> out;
            if (auto it = list.find(group); it != list.end())
                for (const auto& [a, b] : it->second) out.push_back(a + "|" + b + "|");
            return out;
        };
    using Read = bool (CTableUserGroup::*)(const std::string&, vb::Variant&, long&);
    for (const char* group : {"G1", "G2", "G3"}) {
        SCOPED_TRACE(group);
        // Pairs the read of one group with the matching map of the joint read. The first element
        // spells out its type so that the braces after it can be deduced.
        for (const auto& [read, list] :
             {std::pair<Read,
                        const std::map<std::string, std::vector<CTableUserGroup::GroupListRow>>*>{
                  &CTableUserGroup::GetUserListForGroup, &lists.users},
              {&CTableUserGroup::GetReportListForGroup, &lists.reports},
              {&CTableUserGroup::GetClientListForGroup, &lists.clients}}) {
            vb::Variant rows;
            long count = 0;
            ASSERT_TRUE((store.*read)(group, rows, count));
            auto one = ListRows(rows, count);
            auto together = texts(*list, group);
            // Both sides are sorted, so this loop compares contents alone; the order of the joint
            // lists is checked after it.
            std::sort(one.begin(), one.end());
            std::sort(together.begin(), together.end());
            // The single reads are the yardstick: the joint read has to merge U1's two memberships
            // and leave out report 99 just as they do.
            EXPECT_EQ(together, one);
        }
    }
    // Each group's rows in the order of their first column.
    EXPECT_EQ(texts(lists.users, "G1"), (std::vector<std::string>{"U1|User U1|", "U2|User U2|"}));
    EXPECT_EQ(texts(lists.clients, "G1"),
              (std::vector<std::string>{"|All Clients|", "AB||", "AB01|Acme|"}));
    EXPECT_EQ(texts(lists.reports, "G1"), (std::vector<std::string>{"4|Usage|", "5|Cost|"}));
    // A group without rows has no entry at all, so code that uses the maps must not expect one for
    // each group.
    EXPECT_FALSE(lists.users.count("G3") || lists.reports.count("G3") || lists.clients.count("G3"));
}

// An id stored with blanks before ids were trimmed keeps it in the lists of
// the groups, as the user list keeps it, so the tree edits and removes that
// very user and not the one his trimmed id names.
TEST_P(GroupStore, TheListsOfAllGroupsKeyEachUserByHisStoredId) {
    ASSERT_TRUE(AddGroup("SALES"));
    // This user has the trimmed id. If the lists trimmed their keys, the older rows would appear
    // under "carol" and commands on them would reach this user.
    ASSERT_TRUE(store.AddUser("carol", "", "Carol New", false, false, 0, ""));
    ASSERT_TRUE(store.AddUserToGroup("carol", "SALES"));
    // Only SQLite keeps a trailing blank apart: the others pad CHAR columns.
    std::vector<std::string> older{" carol"};
    if (GetParam() == test::DbKind::SQLite) older.push_back("carol ");
    // Written with plain SQL in both tables, so that the id keeps its blanks and the membership
    // names exactly the stored id.
    for (const std::string& id : older) {
        conn->Execute("INSERT INTO TAVOUser (UserID, Password, UserFullName) VALUES ('" + id +
                      "', '-1', 'Carol Blank')");
        conn->Execute("INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES ('" + id +
                      "', 'SALES')");
    }
    CTableUserGroup::GroupLists lists;
    ASSERT_TRUE(store.GetListsOfAllGroups(lists)) << store.LastErrorMessage();
    std::vector<std::string> users;
    // The key is joined to the full name to show that each id is matched with its own user and not
    // with the other Carol.
    for (const auto& [key, name] : lists.users["SALES"]) users.push_back(key + "|" + name);
    std::sort(users.begin(), users.end());
    std::vector<std::string> expected{" carol|Carol Blank", "carol|Carol New"};
    if (GetParam() == test::DbKind::SQLite) expected.push_back("carol |Carol Blank");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(users, expected);

    // Removing each older id by its stored form must find that row and leave the membership of
    // "carol", which the count checks after each round.
    for (const std::string& id : older) {
        SCOPED_TRACE("'" + id + "'");
        ASSERT_TRUE(store.RemoveUserFromGroup(id, "SALES")) << store.LastErrorMessage();
        EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUserToUserGroup WHERE UserID='carol'"),
                  std::vector<std::string>{"1|"});
    }
    EXPECT_EQ(Query("SELECT UserID FROM TAVOUserToUserGroup"), std::vector<std::string>{"carol|"});
}

TEST_P(GroupStore, StructuresOfGroupsAndUsers) {
    // ALPHA gets one level longer than these three, so a filter by length treats the two
    // structures differently.
    for (int l = 1; l <= 3; ++l) Level("STANDARD", l, l * 2 + 1);  // lengths 3, 5, 7
    Level("ALPHA", 1, 9);
    ASSERT_TRUE(AddGroup("G1"));
    ASSERT_TRUE(store.AddUser("U1", "", "", false, false, 0, ""));
    ASSERT_TRUE(store.AddUserToGroup("u1", "G1"));

    // Rows are filled from index 1 on, with the structure name in column 0 and the default mark in
    // column 1. The last argument of UpdateGroupAccountStructure is the number of rows to read.
    vb::VariantArray input({{0, 2}, {0, 2}});
    input.At(1, 0) = std::string("STANDARD");
    input.At(1, 1) = std::string("1");
    input.At(2, 0) = std::string("ALPHA");
    input.At(2, 1) = std::string("0");
    ASSERT_TRUE(store.UpdateGroupAccountStructure("G1", vb::Variant(input), 2))
        << store.LastErrorMessage();
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(store.GetAcctStructureListForGroup("G1", list, count));
    auto rows = ListRows(list, count);
    std::sort(rows.begin(), rows.end());
    // The update replaces the whole set: ALPHA is new, and STANDARD, which AddGroup might have
    // chosen, appears once.
    EXPECT_EQ(rows, (std::vector<std::string>{"ALPHA|0|", "STANDARD|1|"}));

    ASSERT_TRUE(store.GetAcctStructureListForUser("U1", list, count));
    EXPECT_EQ(count, 2);
    vb::Variant web;
    ASSERT_TRUE(store.GetAcctStructureListForUserForWeb(std::string("u1"), web));
    // The copy for the web counts from 0 in both dimensions, with the columns first: two columns
    // (0 to 1) by two structures (0 to 1).
    EXPECT_EQ(web.Array().LBound(1), 0);
    EXPECT_EQ(web.Array().UBound(1), 1);
    EXPECT_EQ(web.Array().UBound(2), 1);

    // The default structure is the one marked "1", returned with one row for each of its levels.
    EXPECT_EQ(Levels(store.GetDefaultAcctStructureForUser("u1")),
              (std::vector<std::string>{"STANDARD:1", "STANDARD:2", "STANDARD:3"}));
    // Keeps levels longer than the given length: with 4, the lengths 5 and 7 stay and 3 is
    // dropped.
    EXPECT_EQ(Levels(store.GetDefaultAcctStructureForUserandAcctLen("u1", 4)),
              (std::vector<std::string>{"STANDARD:2", "STANDARD:3"}));
    EXPECT_EQ(Levels(store.GetAcctStructureForUser("ALPHA", "U1")),
              std::vector<std::string>{"ALPHA:1"});
    // The comparison is strict: ALPHA's level has length 9, which is not longer than 9.
    EXPECT_TRUE(Levels(store.GetAcctStructureForUserandAcctLen("ALPHA", "U1", 9)).empty());
    auto none = store.GetAcctStructureForUser("BETA", "U1");
    // A structure the user does not have gives a recordset without rows, not a null pointer.
    // Levels would hide that difference, so the pointer is checked directly.
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->Eof());

    // A bad default refuses the whole call before anything is deleted.
    input.At(2, 1) = std::string("x");
    EXPECT_FALSE(store.UpdateGroupAccountStructure("G1", vb::Variant(input), 2));
    EXPECT_NE(store.LastErrorMessage(), "");
    ASSERT_TRUE(store.GetAcctStructureListForGroup("G1", list, count));
    EXPECT_EQ(count, 2);

    // An empty Variant with a count of 0 is a valid call that takes all structures from the group.
    ASSERT_TRUE(store.UpdateGroupAccountStructure("G1", vb::Variant(), 0));
    ASSERT_TRUE(store.GetAcctStructureListForGroup("G1", list, count));
    EXPECT_EQ(count, 0);

    // A user without structures: true, no rows, an empty copy.
    ASSERT_TRUE(store.GetAcctStructureListForUser("U1", list, count)) << store.LastErrorMessage();
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(store.GetAcctStructureListForUserForWeb(std::string("U1"), web));
    // An empty array is marked by an upper bound of -1, so a loop from 0 to UBound(2) runs zero
    // times.
    EXPECT_EQ(web.Array().UBound(2), -1);
}

// Each multi-statement write leaves the rows as they were when one of its
// statements is refused.
TEST_P(GroupStore, FailedWritesLeaveNothingHalfDone) {
    Level("STANDARD", 1, 2);
    ASSERT_TRUE(AddGroup("G1"));
    ASSERT_TRUE(AddGroup("G2"));
    ASSERT_TRUE(store.AddUser("U1", "", "", false, false, 0, ""));
    ASSERT_TRUE(store.AddUserToGroup("U1", "G1"));
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (4, 'Usage')");
    ASSERT_TRUE(store.AddReportToGroup(4, "G1"));
    ASSERT_TRUE(store.AddClientToGroup("", "G1"));
    // Copies six tables as text, with the table name before each row so that a failed comparison
    // shows where the change is. It must run before the first refusal is set up.
    const auto before = [&] {
        std::vector<std::string> all;
        for (const char* table :
             {"TAVOUser", "TAVOUserGroup", "TAVOUserToUserGroup", "TAVOUserGroupAccountCode",
              "TAVOUserGroupReport", "TAVOUserGroupAccountStructure"})
            for (const std::string& row : Query(std::string("SELECT * FROM ") + table))
                all.push_back(std::string(table) + ":" + row);
        return all;
    };
    const auto snapshot = before();

    // Refusing the delete in TAVOUserGroup makes RemoveGroup fail while the group still has rows
    // in its other tables, and those must all be there afterwards.
    test::RefuseStatements(GetParam(), *conn, "TAVOUserGroup", "DELETE");
    EXPECT_FALSE(store.RemoveGroup("G1"));
    EXPECT_NE(store.LastErrorMessage(), "");
    test::RefuseStatements(GetParam(), *conn, "TAVOUser", "DELETE");
    EXPECT_FALSE(store.RemoveUser("U1"));
    EXPECT_FALSE(store.RemoveAllUsers());
    test::RefuseStatements(GetParam(), *conn, "TAVOUserGroupAccountStructure", "INSERT");
    // Without a rollback this would leave a group G3 that has no account structure.
    EXPECT_FALSE(AddGroup("G3"));
    vb::VariantArray input({{0, 1}, {0, 1}});
    input.At(1, 0) = std::string("OTHER");
    input.At(1, 1) = std::string("1");
    // The update swaps old rows for new ones. When the insert is refused, the group must still
    // have its STANDARD row.
    EXPECT_FALSE(store.UpdateGroupAccountStructure("G1", vb::Variant(input), 1));
    test::RefuseStatements(GetParam(), *conn, "TAVOUserToUserGroup", "INSERT");
    // U1 is a member of G1. A move that failed after taking the old membership would leave him in
    // no group.
    EXPECT_FALSE(store.AddUserToGroup("U1", "G2"));
    EXPECT_EQ(before(), snapshot);
    // A transaction left open by a failed call would take in whatever this connection writes next,
    // so a rollback has to end it as well.
    EXPECT_FALSE(conn->InTransaction());
}

// The calls the user and group windows make, in their order, with what they rely on.
TEST_P(GroupStore, CallsOfTheUserAndGroupWindows) {
    Level("STANDARD", 1, 2);
    vb::Variant list;
    long count = -1;
    // User list: Add with an empty password, then the editor fills and saves.
    EXPECT_TRUE(store.AddUser("JDOE", "", "", false, false, 0, ""));
    EXPECT_TRUE(store.GetUserList(list, count));
    EXPECT_EQ(count, 1);
    int32_t session = 0;
    std::string hash, name, domain, email;
    // The flags and `viewer` start unlike the values AddUser stored, so that GetUser must set
    // them.
    bool f1 = true, f2 = true;
    int16_t viewer = 9;
    EXPECT_TRUE(store.GetUser("jdoe", hash, session, name, f1, f2, viewer, domain, email));
    EXPECT_EQ(hash, std::to_string(CTableUserGroup::NoPasswordHash));
    EXPECT_FALSE(f1 || f2);
    EXPECT_EQ(viewer, 0);
    vb::Variant other;
    // The user window asks this before it saves the domain name. False means that the name is
    // free, so the UpdateUser after it may store it.
    EXPECT_FALSE(store.DomainUserNameExists("JDOE", "DOM\\jdoe", other));
    EXPECT_TRUE(store.UpdateUser("JDOE", "John Doe", true, true, 1, "DOM\\jdoe", "j@x"));
    // Password confirmation.
    EXPECT_TRUE(store.UpdateUserPassword("JDOE", "n3w"));
    // Group tree: Add Group, then Allow All Clients.
    EXPECT_TRUE(store.AddGroup("SALES", "SALES Group", EGroupType_Normal, "0", "0", "0", ""));
    EXPECT_TRUE(store.AddClientToGroup("", "SALES"));
    EXPECT_TRUE(store.GetGroupList(list, count));
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"SALES|SALES Group|1|0|0|0|"});
    // User editor: the group choice, then its OK.
    EXPECT_TRUE(store.AddUserToGroup("JDOE", "SALES"));
    EXPECT_TRUE(store.GetGroupListForUser("JDOE", list, count));
    EXPECT_EQ(count, 1);
    // Group editor.
    std::string trans, rate, client, structure, split;
    EGroupType type{};
    int16_t levels = 0;
    EXPECT_TRUE(store.GetGroup("SALES", name, type, trans, rate, client, structure, split, levels));
    EXPECT_TRUE(store.GetAcctStructureListForGroup("SALES", list, count));
    // STANDARD was given to the group by AddGroup itself, from the level stored at the start; no
    // call of the window has set it yet.
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"STANDARD|1|"});
    EXPECT_TRUE(store.UpdateGroup("SALES", "Sales", EGroupType_Normal, "9", "0", "0", "", "N", 2));
    vb::VariantArray rows({{0, 1}, {0, 2}});
    rows.At(1, 0) = std::string("STANDARD");
    rows.At(1, 1) = std::string("1");
    EXPECT_TRUE(store.UpdateGroupAccountStructure("SALES", vb::Variant(rows), 1));
    // Group tree branches and their commands.
    EXPECT_TRUE(store.GetUserListForGroup("SALES", list, count));
    // Shows the full name from UpdateUser, as the user was added without one.
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"JDOE|John Doe|"});
    EXPECT_TRUE(store.GetClientListForGroup("SALES", list, count));
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"|All Clients|"});
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (1, 'Invoice')");
    EXPECT_TRUE(store.AddReportToGroup(1, "SALES"));
    EXPECT_TRUE(store.GetReportListForGroup("SALES", list, count));
    EXPECT_TRUE(store.RemoveReportFromGroup(1, "SALES"));
    // The group's one report has just been removed, so this also shows that removing nothing
    // counts as success.
    EXPECT_TRUE(store.RemoveAllReportsFromGroup("SALES"));
    EXPECT_TRUE(store.RemoveClientFromGroup("", "SALES"));
    EXPECT_TRUE(store.RemoveUserFromGroup("JDOE", "SALES"));
    // The links were taken away one by one before this, so RemoveGroup has to succeed on a group
    // that has neither members, clients nor reports left.
    EXPECT_TRUE(store.RemoveGroup("SALES"));
    EXPECT_TRUE(store.RemoveUser("JDOE"));
    EXPECT_TRUE(Query("SELECT * FROM TAVOUser").empty());
}

// Gives the TEST_P cases above their databases; GetParam() is the kind in use, which tests need
// where the databases differ, as with trailing blanks.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(GroupStore);

}  // namespace
}  // namespace tavo
