/*
 * These tests drive the user-group window against a real test database and check three things: the
 * tree's captions, the rows left in the tables, and the message boxes shown. A fixture fills the
 * tables with a few groups, users, reports and client prefixes, then hands the connection,
 * settings and window openers to the form under test. A typical test shows the window, selects a
 * node by its key, queues the answers for dialogs and message boxes, triggers a menu command, and
 * then reads the tree and the tables back. Answers have to be queued before the command runs,
 * because the command meets its dialogs while it is still running. Prompts are checked by
 * position, so every box shown earlier in a test shifts the index of the later ones.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "clients/CTableClient.h"
#include "host/Scripted.h"
#include "reports/CTableReport.h"
#include "shell/forms/UserWindows.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "users/CTableUserGroup.h"
#include "users/forms/CFGroupListMaint.h"
#include "users/forms/MGroupTreeKeys.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using namespace MGroupTreeKeys;
using test::Find;

// Gives each test a freshly seeded database and a form that is connected but not yet shown. Rows a
// test stores before its first Window() call are therefore part of the first tree, while later
// changes to the store need a refresh or a command to appear.
class GroupTree : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The base set-up may skip the test, and a skip does not leave this function by itself, so
        // the seeding below has to be cut short here.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(
            conn, settings,
            {EAdminTable_Client, EAdminTable_ClientContact, EAdminTable_ConfigAccountLevel,
             EAdminTable_Report, EAdminTable_Rate, EAdminTable_User, EAdminTable_UserConfigOptions,
             EAdminTable_UserGroup, EAdminTable_UserGroupConfigOptions, EAdminTable_UserToUserGroup,
             EAdminTable_UserGroupAccountCode, EAdminTable_UserGroupReport,
             EAdminTable_UserGroupAccountStructure});
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        CTableClient clients;
        clients.SetAdoConnectionRef(conn);
        clients.SetConfigSettingsRef(settings.get());
        // The codes are chosen to overlap: AB is a prefix of ABX and ABD, while ABC is
        // deliberately no client's code. A group entry "ABC" thus has no name to show, and "ABC1"
        // appears as "ABC1 - Acme".
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"ABC1", "Acme"}, {"AB", "Abbey"}, {"ABX", "Abex"}, {"ABD", "Abdo"}})
            ASSERT_TRUE(clients.AddClient(0, code, "STD", name)) << clients.LastErrorMessage();
        CTableReport reports;
        reports.SetAdoConnectionRef(conn);
        reports.SetConfigSettingsRef(settings.get());
        // The returned ids are dropped. The tests rely on the order of insertion instead, with
        // "Usage" having id 2, so a report added ahead of it would break them.
        for (const char* name : {"Invoice", "Usage"}) {
            int32_t id = 0;
            ASSERT_TRUE(reports.AddReport(name, id)) << reports.LastErrorMessage();
        }
        // ADM: an Administrator group with a report row; SALES: users, no
        // reports, the blank prefix; EMPTY: no name, no client rows, report 2.
        ASSERT_TRUE(store.AddGroup("ADM", "Admins", EGroupType_Administrator, "9", "9", "9", ""));
        ASSERT_TRUE(store.AddGroup("SALES", "Sales Group", EGroupType_Normal, "0", "0", "0", ""));
        ASSERT_TRUE(store.AddGroup("EMPTY", "", EGroupType_Normal, "0", "0", "0", ""));
        ASSERT_TRUE(store.AddReportToGroup(1, "ADM"));
        ASSERT_TRUE(store.AddReportToGroup(2, "EMPTY"));
        ASSERT_TRUE(store.AddClientToGroup("", "SALES"));
        ASSERT_TRUE(store.AddClientToGroup("ABC", "ADM"));
        ASSERT_TRUE(store.AddClientToGroup("ABC1", "ADM"));
        // amy has no full name on purpose, so that her node has to fall back on her user id as its
        // caption.
        for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
                 {"jdoe", "John Doe"}, {"amy", ""}, {"bob", "Bob Brown"}})
            ASSERT_TRUE(store.AddUser(id, "", name, false, false, 1, ""));
        ASSERT_TRUE(store.AddUserToGroup("jdoe", "SALES"));
        ASSERT_TRUE(store.AddUserToGroup("amy", "SALES"));
        ASSERT_TRUE(store.AddUserToGroup("bob", "ADM"));
        tree.AdoConnectionRef(conn);
        tree.ConfigSettingsRef(settings);
        // Supplies the other windows that the tree's commands open. A form that is not given them
        // opens nothing, which a later test checks with a form of its own.
        tree.LendWindows(GroupTreeWindows());
    }

    /// Shows the window modelessly for a test (its load builds the tree).
    FGroupListMaint& Window() {
        auto* window = static_cast<FGroupListMaint*>(tree.Widget());
        // Loading happens once: later calls find the window visible and return it as it stands, so
        // helpers can call this freely without rebuilding the tree or losing the selection.
        if (!window->isVisible()) {
            window->Load();
            window->show();
        }
        return *window;
    }
    QTreeWidget* Tree() { return Find<QTreeWidget>(&Window(), "tvwGroups"); }
    // Looks a node up by key and records a failure when it is missing, but still returns null, so
    // callers that go on to use the node must check it. Tests that expect a node to be gone ask
    // Window().Item() directly instead.
    QTreeWidgetItem* Item(const std::string& key) {
        QTreeWidgetItem* item = Window().Item(key);
        EXPECT_NE(item, nullptr) << key;
        return item;
    }
    // With an unknown key the failure is recorded by Item() and the previous selection stays, so a
    // command run afterwards would act on the old node.
    void Select(const std::string& key) {
        QTreeWidgetItem* item = Item(key);
        if (item) Tree()->setCurrentItem(item);
    }
    // Triggers a menu command by its action name without opening the menu. The checks that follow
    // rely on the command having finished when this returns.
    void Run(const char* entry) { Window().Entry(entry)->trigger(); }
    // Lists the captions one level down, in tree order. A null item gives an empty list, so a
    // missing node shows up as a failed comparison and not as a crash.
    static std::vector<std::string> Children(QTreeWidgetItem* item) {
        std::vector<std::string> out;
        for (int i = 0; item && i < item->childCount(); ++i)
            out.push_back(item->child(i)->text(0).toStdString());
        return out;
    }
    // Compares with pure blue exactly; an item whose colour was never set has a default brush,
    // which is black, and so counts as not blue.
    static bool Blue(QTreeWidgetItem* item) {
        return item && item->foreground(0).color() == QColor(0, 0, 255);
    }
    std::vector<std::string> Query(const std::string& sql) { return test::Rows(conn, sql); }
    // Uses at(), so asking for a box that was never shown throws and fails the test instead of
    // reading past the end.
    std::string Prompt(std::size_t i) const { return host.msgBox->shown.at(i).prompt; }
    /// The group's "Clients Allowed" folder item.
    QTreeWidgetItem* ClientsFolder(const std::string& groupKey) {
        // The folder's position depends on how many users come before it: it is child 3 in SALES
        // with two users, but child 1 in EMPTY with none. It is therefore found by the node type
        // held in its key. Null means the group or the folder is missing.
        QTreeWidgetItem* group = Item(groupKey);
        for (int i = 0; group && i < group->childCount(); ++i)
            if (GetNodeType(group->child(i)->data(0, Qt::UserRole).toString().toStdString()) ==
                NodeClientsFolder)
                return group->child(i);
        return nullptr;
    }

    // Members are destroyed in reverse order, so the form goes first and the scripted host last.
    // The settings must also stay declared before the store, which is given a raw pointer to them.
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CTableUserGroup store;
    CFGroupListMaint tree;
};

// Checks the first build of the tree, then how the menus and labels follow the selection, and
// finally what a refresh keeps.
TEST_P(GroupTree, BuildsTheGroupsWithUsersReportsAndClients) {
    FGroupListMaint& window = Window();
    EXPECT_EQ(window.windowTitle().toStdString(), "Group List Maintenance");
    QTreeWidgetItem* root = Item(RootKey);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0).toStdString(), "Groups");
    EXPECT_TRUE(root->isExpanded());
    // By full name: "" (EMPTY), "Admins", "Sales Group".
    EXPECT_EQ(Children(root), (std::vector<std::string>{"", "Admins", "Sales Group"}));
    EXPECT_EQ(Find<QLabel>(&window, "lblDescription")->text().toStdString(), "Group - ROOT");

    // A group key is "G", the id padded with blanks to eight characters, then Y for an
    // Administrator group or N for another. "ADM" plus five blanks plus "Y" gives this key.
    QTreeWidgetItem* admins = Item("GADM     Y");
    EXPECT_EQ(Children(admins),
              (std::vector<std::string>{"Bob Brown", "Reports Allowed", "Clients Allowed"}));
    // An Administrator group runs all reports whatever its rows say.
    EXPECT_EQ(Children(admins->child(1)), std::vector<std::string>{"All Reports"});
    std::vector<std::string> adminClients = Children(admins->child(2));
    // Sorted first because the order of the prefixes under the folder is not part of what is
    // checked.
    std::sort(adminClients.begin(), adminClients.end());
    EXPECT_EQ(adminClients, (std::vector<std::string>{"ABC", "ABC1 - Acme"}));
    EXPECT_TRUE(admins->child(1)->font(0).bold());

    QTreeWidgetItem* sales = Item("GSALES   N");
    EXPECT_EQ(Children(sales),
              (std::vector<std::string>{"amy", "John Doe", "Reports Allowed", "Clients Allowed"}));
    // SALES has no report rows, and that means every report is allowed. Clients work the other way
    // round: "All Clients" needs a stored blank prefix, and a group without client rows shows
    // "None", as EMPTY does below.
    EXPECT_EQ(Children(sales->child(2)), std::vector<std::string>{"All Reports"});
    EXPECT_EQ(Children(sales->child(3)), std::vector<std::string>{"All Clients"});
    QTreeWidgetItem* empty = Item("GEMPTY   N");
    // EMPTY has no users, so its folders come first: child 0 holds the reports and child 1 the
    // clients.
    EXPECT_EQ(Children(empty->child(0)), std::vector<std::string>{"Usage"});
    EXPECT_EQ(Children(empty->child(1)), std::vector<std::string>{"None"});
    EXPECT_EQ(empty->child(0)->data(0, Qt::UserRole).toString().toStdString(), "X1");
    EXPECT_EQ(Find<QStatusBar>(&window, "StatusBar1")->currentMessage().toStdString(), "");
    test::SaveScreenshot({&window}, "FGroupListMaint");

    // Menus follow the node; the Administrator group's folder pops nothing up.
    EXPECT_TRUE(Find<QMenu>(&window, "mnuGroupOps")->isEnabled());
    // The root is still selected here, and it is no group that could be removed.
    EXPECT_FALSE(window.Entry("mnuGroupOpsRemove")->isVisible());
    // A user key joins two padded ids: "U" and "jdoe" with four blanks, then "G" and "SALES" with
    // three. The group is part of the key because the node stands for a membership.
    Select("Ujdoe    GSALES   ");
    EXPECT_EQ(Find<QLabel>(&window, "lblDescription")->text().toStdString(), "User - jdoe");
    EXPECT_TRUE(Find<QMenu>(&window, "mnuUserOps")->isEnabled());
    EXPECT_FALSE(Find<QMenu>(&window, "mnuGroupOps")->isEnabled());
    Tree()->setCurrentItem(admins->child(1));
    EXPECT_TRUE(Find<QMenu>(&window, "mnuReportOps")->isEnabled());
    EXPECT_FALSE(window.Entry("mnuReportOpsAdd")->isEnabled());
    Tree()->setCurrentItem(sales->child(3));
    // SALES already holds the blank prefix, so there is nothing left for this command to allow.
    EXPECT_FALSE(window.Entry("mnuClientOpsAllowAllClients")->isEnabled());

    // Refresh keeps the selected node; the labels go back to the root's.
    Select("Ujdoe    GSALES   ");
    Run("mnuViewRefresh");
    EXPECT_EQ(Tree()->currentItem()->text(0).toStdString(), "John Doe");
    EXPECT_EQ(Find<QLabel>(&window, "lblDescription")->text().toStdString(), "Group - ROOT");
    // The membership is removed behind the window's back, so the refresh cannot find the selected
    // key again and falls back to the root.
    store.RemoveUserFromGroup("jdoe", "SALES");
    Run("mnuViewRefresh");
    EXPECT_EQ(Tree()->currentItem()->data(0, Qt::UserRole).toString().toStdString(), RootKey);
}

// Covers a new group from the id prompt to the stored rows, and the refusal of an id that is
// already taken.
TEST_P(GroupTree, AddGroupAddsBlueNodesAndOpensTheEditor) {
    Window();
    test::WindowScript script;
    script.AnswerInputBox("NEWG");
    std::string edited;
    script.When("FGroupMaint", [&](QWidget& editor) {
        edited = Find<QLabel>(&editor, "lblGroupID")->text().toStdString();
        // The group is stored before its editor opens, so Cancel drops only the edits: the node
        // and the rows checked below are still there.
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    Run("mnuGroupOpsAddGroup");
    EXPECT_EQ(edited, "NEWG");
    QTreeWidgetItem* group = Item("GNEWG    N");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(0).toStdString(), "NEWG");
    EXPECT_EQ(Children(group), (std::vector<std::string>{"Reports Allowed", "Clients Allowed"}));
    EXPECT_TRUE(Blue(group->child(0)->child(0)));
    EXPECT_TRUE(Blue(group->child(1)->child(0)));
    EXPECT_EQ(group->child(1)->child(0)->text(0).toStdString(), "All Clients");
    // Query gives one string per row with "|" after each column. The stored full name is "NEWG
    // Group" although the new node is captioned with the bare id.
    EXPECT_EQ(Query("SELECT GroupFullName, GroupType FROM TAVOUserGroup WHERE GroupID = 'NEWG'"),
              std::vector<std::string>{"NEWG Group|1|"});
    // A lone "|" is one row whose single column is blank, the prefix that stands for all clients.
    // A group without client rows would give an empty list instead.
    EXPECT_EQ(Query("SELECT AccountCode FROM TAVOUserGroupAccountCode WHERE GroupID = 'NEWG'"),
              std::vector<std::string>{"|"});

    script.AnswerInputBox("SALES");
    Run("mnuGroupOpsAddGroup");
    // This is the first box of the whole test, so adding NEWG raised none.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Unable to add group: Group ID 'SALES' already exists.");
}

// Follows bob from ADM to SALES and out again, answering No before Yes so that both outcomes of
// the question are seen.
TEST_P(GroupTree, AddUsersAsksBeforeMovingAndRemovesMemberships) {
    Window();
    Select("GSALES   N");
    test::WindowScript script;
    // Queues one answer for the user picker. The keys are copied into the callback because it runs
    // later, when the command opens the picker and this call has long returned.
    const auto pick = [&](std::vector<std::string> keys) {
        script.When("FSelectUser", [keys](QWidget& picker) {
            auto* list = Find<CKeyedList>(&picker, "lvwMain");
            // Clears whatever row the picker starts with, so that exactly the given keys are
            // chosen.
            list->clearSelection();
            for (const std::string& key : keys)
                list->selectionModel()->select(
                    list->model()->index(list->Row(QString::fromStdString(key)), 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            Find<QPushButton>(&picker, "btnOK")->click();
        });
    };
    // amy is in SALES already (nothing asked); bob is in ADM: No keeps him there.
    pick({"U#amy", "U#bob"});
    host.msgBox->Answer(host::vbNo);
    Run("mnuGroupOpsAddUser");
    // A single box for two picked users shows that amy, already a member, was passed over without
    // a question.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0),
              "User 'bob'  exists in group 'ADM'.\r\n\r\nOkay to move user 'bob' to "
              "group 'SALES'?");
    // The second button, No, is the default, so pressing Enter does not move the user.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(Query("SELECT GroupID FROM TAVOUserToUserGroup WHERE UserID = 'bob'"),
              std::vector<std::string>{"ADM|"});

    Select("GSALES   N");
    pick({"U#bob"});
    host.msgBox->Answer(host::vbYes);
    Run("mnuGroupOpsAddUser");
    // One row is left, not two: the move replaces bob's membership in ADM and does not add a
    // second one.
    EXPECT_EQ(Query("SELECT GroupID FROM TAVOUserToUserGroup WHERE UserID = 'bob'"),
              std::vector<std::string>{"SALES|"});
    EXPECT_NE(Window().Item("Ubob     GSALES   "), nullptr);

    // Remove user from group: the membership row is really gone.
    Select("Ubob     GSALES   ");
    host.msgBox->Answer(host::vbYes);
    Run("mnuUserOpsRemove");
    // Index 2, because the two move questions came before it. This question uses the captions,
    // where the move question used the ids.
    EXPECT_EQ(Prompt(2), "Okay to remove user 'Bob Brown' from group 'Sales Group'?");
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup WHERE UserID = 'bob'").empty());
    EXPECT_EQ(Window().Item("Ubob     GSALES   "), nullptr);
}

// Takes SALES from "all" to a list of reports and back, then takes the last report away from
// EMPTY.
TEST_P(GroupTree, ReportsAddedAllowedAllAndRemoved) {
    Window();
    QTreeWidgetItem* sales = Item("GSALES   N");
    Tree()->setCurrentItem(sales->child(2));
    test::WindowScript script;
    script.When("FSelectReport", [](QWidget& picker) {
        auto* list = Find<CKeyedList>(&picker, "lvwMain");
        list->selectAll();
        Find<QPushButton>(&picker, "btnOK")->click();
    });
    Run("mnuReportOpsAdd");
    // The node is looked up again after the command, since the pointer taken before it may belong
    // to a tree that has been rebuilt.
    sales = Item("GSALES   N");
    std::vector<std::string> reports = Children(sales->child(2));
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"Invoice", "Usage"}));

    Tree()->setCurrentItem(sales->child(2));
    // Allowing all reports asks nothing: the box checked further down as Prompt(0) belongs to the
    // later removal.
    Run("mnuReportOpsAllowAllReports");
    sales = Item("GSALES   N");
    EXPECT_EQ(Children(sales->child(2)), std::vector<std::string>{"All Reports"});

    // The last report of EMPTY: the question names the group and says that
    // the group then runs every report; a rebuild shows "All Reports".
    Select(MakeReportKey(2, "EMPTY"));
    host.msgBox->Answer(host::vbYes);
    Run("mnuReportOpsRemove");
    EXPECT_EQ(Prompt(0),
              "Okay to remove report 'Usage' from group ''?\r\n\r\nIt is the last report allowed "
              "to the group: once it is removed, the group may run every report.");
    EXPECT_EQ(Children(Item("GEMPTY   N")->child(0)), std::vector<std::string>{"All Reports"});
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserGroupReport WHERE GroupID = 'EMPTY'").empty());
}

// Two prefixes conflict when one begins with the other. The steps share one message box record, so
// the expected counts rise from 1 to 5 through the test.
TEST_P(GroupTree, ClientPrefixesRefuseOverlapsAndStopWhenAllClientsCannotGo) {
    Window();
    test::WindowScript script;
    // Picks clients by the code in the first column. A code that is not in the list is silently
    // left unselected.
    const auto pick = [&](std::vector<std::string> codes) {
        script.When("FSelectClient", [codes](QWidget& picker) {
            auto* list = Find<CKeyedList>(&picker, "lvwMain");
            list->clearSelection();
            for (int r = 0; r < list->Count(); ++r)
                if (std::find(codes.begin(), codes.end(), list->Value(r, 0)) != codes.end())
                    list->selectionModel()->select(
                        list->model()->index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
            Find<QPushButton>(&picker, "btnOK")->click();
        });
    };
    // SALES shows "All Clients": removing the blank prefix fails, so nothing is added.
    test::RefuseStatements(GetParam(), *conn, "TAVOUserGroupAccountCode", "DELETE");
    Tree()->setCurrentItem(ClientsFolder("GSALES   N"));
    pick({"AB"});
    Run("mnuClientOpsAdd");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // rfind with position 0 tests whether the prompt begins with this text; the rest is the
    // database's own message and differs between databases.
    EXPECT_EQ(Prompt(0).rfind("Unable to remove client from group: ", 0), 0u) << Prompt(0);
    EXPECT_EQ(Children(ClientsFolder("GSALES   N")), std::vector<std::string>{"All Clients"});
    EXPECT_EQ(Query("SELECT AccountCode FROM TAVOUserGroupAccountCode WHERE GroupID = 'SALES'"),
              std::vector<std::string>{"|"});

    // EMPTY shows "None": AB and ABX together add AB, then refuse ABX (OK skips it).
    Tree()->setCurrentItem(ClientsFolder("GEMPTY   N"));
    pick({"AB", "ABX"});
    // OK skips the refused code and goes on with the next one, while Cancel, used further down,
    // ends the command.
    host.msgBox->Answer(host::vbOK);
    Run("mnuClientOpsAdd");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1),
              "Unable to add client 'ABX' to group because it conflicts with existing account "
              "code 'AB'");
    EXPECT_EQ(host.msgBox->shown[1].style, host::vbOKCancel | host::vbCritical);
    EXPECT_EQ(Children(ClientsFolder("GEMPTY   N")), std::vector<std::string>{"AB - Abbey"});
    EXPECT_TRUE(Blue(ClientsFolder("GEMPTY   N")->child(0)));

    // ADM holds ABC and ABC1: ABX conflicts nowhere... Cancel in a conflict ends the command.
    Tree()->setCurrentItem(ClientsFolder("GADM     Y"));
    // AB is the start of ABC, which ADM holds, so the first code already conflicts. ABD conflicts
    // with neither ABC nor ABC1 and would have been added, so its absence shows that Cancel
    // stopped the walk.
    pick({"AB", "ABD"});
    host.msgBox->Answer(host::vbCancel);
    Run("mnuClientOpsAdd");
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    // The expected order is that of the joined strings: "1" sorts before "|", which puts "ABC1|"
    // ahead of "ABC|". For the same reason the blank prefix, "|", comes last in the check below.
    EXPECT_EQ(Query("SELECT AccountCode FROM TAVOUserGroupAccountCode WHERE GroupID = 'ADM' "
                    "ORDER BY AccountCode"),
              (std::vector<std::string>{"ABC1|", "ABC|"}));

    // "Allow All Clients" with removals refused: every entry is named once and
    // stays, the walk ends, and the blank prefix added first stays.
    Tree()->setCurrentItem(ClientsFolder("GADM     Y"));
    Run("mnuClientOpsAllowAllClients");
    // Three boxes from the steps above plus one each for ABC and ABC1. More would mean that the
    // walk had come back to an entry it could not remove.
    ASSERT_EQ(host.msgBox->shown.size(), 5u);
    EXPECT_EQ(Prompt(3).rfind("Unable to remove client '", 0), 0u) << Prompt(3);
    std::vector<std::string> left = Children(ClientsFolder("GADM     Y"));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ABC", "ABC1 - Acme", "All Clients"}));
    EXPECT_EQ(Query("SELECT AccountCode FROM TAVOUserGroupAccountCode WHERE GroupID = 'ADM' "
                    "ORDER BY AccountCode"),
              (std::vector<std::string>{"ABC1|", "ABC|", "|"}));
}

// Goes from the blank prefix to no prefix and back, checking the placeholder node against the
// stored rows at both ends.
TEST_P(GroupTree, RemovingTheLastPrefixShowsNoneAndAllowAllClientsEndsIt) {
    Window();
    Select(MakeClientKey("", "SALES"));
    host.msgBox->Answer(host::vbYes);
    Run("mnuClientOpsRemove");
    EXPECT_EQ(Prompt(0), "Okay to remove client 'All Clients' from group 'Sales Group'?");
    QTreeWidgetItem* folder = ClientsFolder("GSALES   N");
    EXPECT_EQ(Children(folder), std::vector<std::string>{"None"});
    EXPECT_TRUE(Blue(folder->child(0)));
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserGroupAccountCode WHERE GroupID = 'SALES'").empty());

    Tree()->setCurrentItem(folder);
    EXPECT_TRUE(Window().Entry("mnuClientOpsAllowAllClients")->isEnabled());
    // Asking for the menu entry must not move the selection, as the command below acts on the
    // current node.
    EXPECT_EQ(Tree()->currentItem(), folder);
    Run("mnuClientOpsAllowAllClients");
    // The same folder pointer is used after the command: its children are replaced in place and
    // the folder item stays.
    EXPECT_EQ(Children(folder), std::vector<std::string>{"All Clients"});
    EXPECT_EQ(Query("SELECT AccountCode FROM TAVOUserGroupAccountCode WHERE GroupID = 'SALES'"),
              std::vector<std::string>{"|"});
    // Double-clicking "All Clients" opens nothing.
    Tree()->setCurrentItem(folder->child(0));
    emit Tree()->itemDoubleClicked(folder->child(0), 0);
    // The one box is the removal question, so neither allowing all clients nor the double click
    // showed anything.
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
}

TEST_P(GroupTree, RemoveGroupAndTheListButtons) {
    Window();
    Select("GEMPTY   N");
    host.msgBox->Answer(host::vbYes);
    Run("mnuGroupOpsRemove");
    // EMPTY has no full name, so the question quotes an empty caption and not the id.
    EXPECT_EQ(Prompt(0), "Okay to remove group ''?");
    EXPECT_EQ(Window().Item("GEMPTY   N"), nullptr);
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserGroup WHERE GroupID = 'EMPTY'").empty());

    test::WindowScript script;
    std::vector<std::string> opened;
    for (const char* name : {"FUserLstMaint", "FReportLstMaint", "FClientLstMaint"})
        script.When(name, [&](QWidget& list) {
            opened.push_back(list.objectName().toStdString());
            // Hiding the window ends it for the command that opened it, so that the next button
            // can be clicked.
            list.hide();
        });
    for (const char* button :
         {"btnUserMaintenance", "btnReportMaintenance", "btnClientMaintenance"})
        Find<QPushButton>(&Window(), button)->click();
    EXPECT_EQ(opened,
              (std::vector<std::string>{"FUserLstMaint", "FReportLstMaint", "FClientLstMaint"}));
}

// Uses an id of two characters, where padding left in by mistake would show in the prompts or miss
// the stored rows.
TEST_P(GroupTree, CommandsUseTheExactIdsNotThePaddedKeys) {
    // Keys pad the ids with blanks; the commands pass the ids as stored.
    ASSERT_TRUE(store.AddGroup("N9", "Nine", EGroupType_Normal, "0", "0", "0", ""));
    // jdoe was in SALES; adding him to N9 moves him, so once that membership is removed no row of
    // his is left.
    ASSERT_TRUE(store.AddUserToGroup("jdoe", "N9"));
    Window();
    // Captions must not be edited in place, since that would change the text in the tree without
    // touching the database.
    EXPECT_EQ(Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    Select("Ujdoe    GN9      ");
    host.msgBox->Answer(host::vbYes);
    Run("mnuUserOpsRemove");
    EXPECT_EQ(Prompt(0), "Okay to remove user 'John Doe' from group 'Nine'?");
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup WHERE UserID = 'jdoe'").empty());
    EXPECT_EQ(Window().Item("Ujdoe    GN9      "), nullptr);

    // Edit on a group whose row has gone says so with the node's caption.
    ASSERT_TRUE(store.RemoveGroup("N9"));
    Select("GN9      N");
    Run("mnuGroupOpsEditGroup");
    EXPECT_EQ(Prompt(1), "Unable to edit group 'Nine': The group 'N9' no longer exists.");
    EXPECT_EQ(Window().Item("GN9      N"), nullptr);

    // An id of blanks reaches the store, which refuses it.
    test::WindowScript script;
    script.AnswerInputBox("   ");
    Run("mnuGroupOpsAddGroup");
    EXPECT_EQ(Prompt(2), "Unable to add group: GroupID cannot be blank.");
}

// Without a connection, loading leaves the tree empty and a refresh reports failure through its
// result, not through a message box.
TEST_P(GroupTree, WithoutAConnectionTheTreeStaysEmpty) {
    CFGroupListMaint bare;
    auto* window = static_cast<FGroupListMaint*>(bare.Widget());
    window->Load();
    EXPECT_EQ(Find<QTreeWidget>(window, "tvwGroups")->topLevelItemCount(), 0);
    EXPECT_FALSE(window->RefreshTree());
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// Checks which window opens for each kind of node, in order, so an extra or missing window changes
// the recorded list.
TEST_P(GroupTree, DoubleClicksAndOptionsOpenTheirWindows) {
    Window();
    test::WindowScript script;
    std::vector<std::string> opened;
    const auto record = [&](QWidget& window) {
        opened.push_back(window.objectName().toStdString());
        window.hide();
    };
    for (const char* name : {"FUserMaint", "FReportMaint", "FClientMaint",
                             "FUserConfigOptionLstMaint", "FGroupConfigOptLstMaint"})
        script.When(name, record);
    const auto doubleClick = [&](const std::string& key) {
        Select(key);
        // The signal is emitted directly, so the test does not depend on where the node is drawn
        // or whether it is scrolled into view.
        emit Tree()->itemDoubleClicked(Tree()->currentItem(), 0);
    };
    doubleClick("Ujdoe    GSALES   ");
    doubleClick(MakeReportKey(2, "EMPTY"));
    doubleClick(MakeClientKey("ABC1", "ADM"));
    // A prefix that is no client's code opens nothing.
    doubleClick(MakeClientKey("ABC", "ADM"));
    Select("Ujdoe    GSALES   ");
    Run("mnuUserOpsConfigOptions");
    Select("GSALES   N");
    Run("mnuGroupOpsConfigOptions");
    EXPECT_EQ(opened,
              (std::vector<std::string>{"FUserMaint", "FReportMaint", "FClientMaint",
                                        "FUserConfigOptionLstMaint", "FGroupConfigOptLstMaint"}));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(GroupTree, AClientThatCannotBeReadSaysWhyInsteadOfOpeningNothing) {
    Window();
    // The script fails the test for any window shown: the editor must not open.
    test::WindowScript script;
    // Renamed after the tree is built, so the load succeeds and the later read of the client's
    // contacts is what fails.
    conn->Execute("ALTER TABLE TAVOClientContact RENAME TO zz_contact");
    Select(MakeClientKey("ABC1", "ADM"));
    emit Tree()->itemDoubleClicked(Tree()->currentItem(), 0);
    EXPECT_TRUE(script.Shown().empty());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0).rfind("Unable to read account code 'ABC1': ", 0), 0u) << Prompt(0);
    // The prompt must be longer than its fixed opening, which means that a reason follows the
    // colon, whatever the database's wording.
    EXPECT_GT(Prompt(0).size(), std::string("Unable to read account code 'ABC1': ").size());
    test::SaveScreenshot({&Window()}, "GroupTree_ClientUnread");
}

// Uses a second form that has the connection and settings but was lent no windows, and checks that
// its commands neither show a message nor store anything.
TEST_P(GroupTree, WithoutTheOtherWindowsTheirCommandsOpenNothing) {
    // Any window shown here fails the test (no script answers it).
    CFGroupListMaint bare;
    bare.AdoConnectionRef(conn);
    bare.ConfigSettingsRef(settings);
    auto* window = static_cast<FGroupListMaint*>(bare.Widget());
    window->Load();
    auto* tree = Find<QTreeWidget>(window, "tvwGroups");
    const auto select = [&](const std::string& key) {
        QTreeWidgetItem* item = window->Item(key);
        // A failed ASSERT inside a lambda leaves the lambda, not the test, so the steps after it
        // would still run on the previous selection.
        ASSERT_NE(item, nullptr) << key;
        tree->setCurrentItem(item);
    };
    select("GSALES   N");
    // SALES has two users, so child 2 is its "Reports Allowed" folder.
    tree->setCurrentItem(tree->currentItem()->child(2));
    window->Entry("mnuReportOpsAdd")->trigger();
    select(MakeReportKey(2, "EMPTY"));
    emit tree->itemDoubleClicked(tree->currentItem(), 0);
    select(MakeClientKey("ABC1", "ADM"));
    emit tree->itemDoubleClicked(tree->currentItem(), 0);
    for (const char* button : {"btnReportMaintenance", "btnClientMaintenance"})
        Find<QPushButton>(window, button)->click();
    EXPECT_TRUE(host.msgBox->shown.empty());
    EXPECT_EQ(Query("SELECT ReportID FROM TAVOUserGroupReport WHERE GroupID = 'SALES'"),
              std::vector<std::string>{});
}

// Checks the popup for each kind of node, including two that have none: an Administrator group's
// report folder and the "All Reports" placeholder.
TEST_P(GroupTree, RightClickPopsUpTheNodesMenu) {
    FGroupListMaint& window = Window();
    EXPECT_EQ(window.HelpTopic(), "groups");
    struct Case {
        QTreeWidgetItem* item;
        const char* menu;  ///< nullptr: no menu
    };
    QTreeWidgetItem* admins = Item("GADM     Y");
    QTreeWidgetItem* sales = Item("GSALES   N");
    const std::vector<Case> cases{{admins, "mnuGroupOps"},
                                  {sales->child(0), "mnuUserOps"},
                                  {sales->child(2), "mnuReportOps"},
                                  {admins->child(1), nullptr},
                                  {sales->child(2)->child(0), nullptr},
                                  {sales->child(3), "mnuClientOps"}};
    for (const Case& c : cases) {
        Tree()->setCurrentItem(c.item);
        // The point is the same in every case, so the menu has to follow the current node and not
        // the position clicked.
        emit Tree()->customContextMenuRequested(QPoint(5, 5));
        for (const char* name : {"mnuGroupOps", "mnuUserOps", "mnuReportOps", "mnuClientOps"}) {
            auto* menu = Find<QMenu>(&window, name);
            // All four menus are checked for each node, so a wrong menu beside the right one fails
            // as well.
            EXPECT_EQ(menu->isVisible(), c.menu != nullptr && std::string(name) == c.menu)
                << c.item->text(0).toStdString() << " " << name;
            // Hidden before the next case, or a menu left open would be counted against the next
            // node.
            menu->hide();
        }
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(GroupTree);

}  // namespace
}  // namespace tavo
