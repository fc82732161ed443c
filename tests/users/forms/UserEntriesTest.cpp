#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "../AccessTables.h"
#include "AccessMainWindowTest.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/FormsHarness.h"
#include "users/CTableUserGroup.h"
#include "users/forms/FGroupListMaint.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

TEST(UserWindowsFromTheMainWindow, UsersOpensTheListOnlyWhenItCanBeRead) {
    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
    AddUserWindows(controller.RegisteredWindows());
    host.msgBox->shown.clear();
    // The memory connection holds no user table: the list is not shown.
    controller.NodeClick("KEY_MAINT_USERS");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load user list: ", 0), 0u);

    controller.AdoConnection()->Execute(
        "CREATE TABLE TAVOUser (UserID VARCHAR(8), Password VARCHAR(128), SessionID INTEGER, "
        "UserFullName VARCHAR(255), UserFlag1 CHAR(1), UserFlag2 CHAR(1), CrystalViewer "
        "SMALLINT, DomainUserName VARCHAR(255), EmailToAddress VARCHAR(255))");
    test::WindowScript script;
    int rows = -1;
    script.When("FUserLstMaint", [&](QWidget& window) {
        rows = Find<CKeyedList>(&window, "lvwUsers")->Count();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick("KEY_MAINT_USERS");
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
}

TEST(UserWindowsFromTheMainWindow, GroupsAlwaysOpensTheTree) {
    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
    AddUserWindows(controller.RegisteredWindows());
    host.msgBox->shown.clear();
    // Without the group tables the tree holds only the root, and says why.
    test::WindowScript script;
    int top = -1;
    script.When("FGroupListMaint", [&](QWidget& window) {
        auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
        top = tree->topLevelItemCount();
        EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "Groups");
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick("KEY_MAINT_GROUPS");
    EXPECT_EQ(top, 1);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load group list: ", 0), 0u)
        << host.msgBox->shown[0].prompt;
}

/// Two groups over the access tables, opened through the main window.
class UsersFromTheMainWindow : public test::AccessMainWindowTest {
  protected:
    void SetUp() override {
        AccessMainWindowTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(
            store.AddGroup("ADMIN", "Administrators", EGroupType_Administrator, "9", "9", "9", ""));
        ASSERT_TRUE(store.AddGroup("SALES", "Sales Group", EGroupType_Normal, "0", "0", "0", ""));
        host.msgBox->shown.clear();
    }

    /// Opens "Groups" through the main window and runs `action` on the tree
    /// window while it is shown; the action ends by closing it.
    void InGroupTree(test::WindowScript& script, const std::function<void(QWidget&)>& action) {
        script.When("FGroupListMaint", action);
        main->controller.NodeClick("KEY_MAINT_GROUPS");
    }
    static QTreeWidgetItem* ItemCaptioned(QWidget& window, const std::string& caption) {
        auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
        for (QTreeWidgetItemIterator it(tree); tree && *it; ++it)
            if ((*it)->text(0).toStdString() == caption) return *it;
        ADD_FAILURE() << "no node '" << caption << "'";
        return nullptr;
    }
    std::vector<std::string> Query(const std::string& sql) { return test::Rows(conn, sql); }
    std::string Prompt(std::size_t i) const {
        return i < host.msgBox->shown.size() ? host.msgBox->shown[i].prompt : "";
    }
};

// A user whose id was stored with a blank before ids were trimmed is a user
// of his own: double-clicking him in the group tree opens him, not the user
// whose id he shares once trimmed, and what is saved there goes to him.
TEST_P(UsersFromTheMainWindow, TheGroupTreeOpensAUserStoredWithABlankAsHimself) {
    ASSERT_TRUE(store.AddUser("carol", "", "Carol New", false, false, 1, ""));
    ASSERT_TRUE(store.AddUserToGroup("carol", "SALES"));
    // Only SQLite keeps a trailing blank apart: the others pad CHAR columns.
    std::vector<std::string> older{" carol"};
    if (GetParam() == test::DbKind::SQLite) older.push_back("carol ");
    for (std::size_t i = 0; i < older.size(); ++i) {
        const std::string id = older[i];
        conn->Execute("INSERT INTO TAVOUser (UserID, Password, UserFullName) VALUES ('" + id +
                      "', '-1', 'Carol Blank " + std::to_string(i + 1) + "')");
        conn->Execute("INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES ('" + id +
                      "', 'SALES')");
    }
    for (std::size_t i = 0; i < older.size(); ++i) {
        SCOPED_TRACE("'" + older[i] + "'");
        const std::string caption = "Carol Blank " + std::to_string(i + 1);
        const std::string email = "blank" + std::to_string(i + 1) + "@example.com";
        test::WindowScript script;
        std::string opened, name, reselected;
        InGroupTree(script, [&](QWidget& window) {
            auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
            QTreeWidgetItem* item = ItemCaptioned(window, caption);
            ASSERT_NE(item, nullptr);
            tree->setCurrentItem(item);
            QApplication::processEvents();
            script.When("FUserMaint", [&](QWidget& editor) {
                opened = Find<QGroupBox>(&editor, "fraMain")->title().toStdString();
                name = Find<QLineEdit>(&editor, "txtUserFullName")->text().toStdString();
                Find<QLineEdit>(&editor, "txtEmailToAddress")
                    ->setText(QString::fromStdString(email));
                Find<QPushButton>(&editor, "btnOk")->click();
            });
            emit tree->itemDoubleClicked(item, 0);
            // The tree is built again after the editor's OK and finds him again.
            reselected = tree->currentItem() ? tree->currentItem()->text(0).toStdString() : "";
            test::SaveScreenshot({&window}, "FGroupListMaint-user-stored-with-a-blank");
            Find<QPushButton>(&window, "btnOK")->click();
        });
        EXPECT_EQ(opened, older[i]);
        EXPECT_EQ(name, caption);
        EXPECT_EQ(reselected, caption);
        EXPECT_EQ(Query("SELECT UserFullName, EmailToAddress FROM TAVOUser WHERE EmailToAddress "
                        "IS NOT NULL AND EmailToAddress <> ''"),
                  std::vector<std::string>(1, caption + "|" + email + "|"));
        conn->Execute("UPDATE TAVOUser SET EmailToAddress = ''");
    }
    EXPECT_TRUE(host.msgBox->shown.empty()) << Prompt(0);
}

// Removing a group's last allowed report takes away its restriction: the
// question says that the group then runs every report, and No is its default.
TEST_P(UsersFromTheMainWindow, RemovingTheLastAllowedReportSaysTheGroupThenRunsEveryReport) {
    conn->Execute(
        "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (1, "
        "'Invoice', 'inv.rdl'), (2, 'Usage', 'use.rdl')");
    ASSERT_TRUE(store.AddReportToGroup(1, "SALES"));
    ASSERT_TRUE(store.AddReportToGroup(2, "SALES"));
    const std::string grants = "SELECT GroupID, ReportID FROM TAVOUserGroupReport";
    test::WindowScript script;
    std::vector<std::string> reports;
    InGroupTree(script, [&](QWidget& shown) {
        auto& window = static_cast<FGroupListMaint&>(shown);
        auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
        const auto remove = [&](const std::string& caption) {
            QTreeWidgetItem* item = ItemCaptioned(window, caption);
            if (item == nullptr) return;
            tree->setCurrentItem(item);
            window.Entry("mnuReportOpsRemove")->trigger();
        };
        host.msgBox->Answer(host::vbYes);
        remove("Usage");
        remove("Invoice");  // not answered: the default button
        test::SaveScreenshot({&window}, "FGroupListMaint-last-report-kept");
        host.msgBox->Answer(host::vbYes);
        remove("Invoice");
        QTreeWidgetItem* folder = ItemCaptioned(window, "Sales Group")->child(0);
        for (int i = 0; folder && i < folder->childCount(); ++i)
            reports.push_back(folder->child(i)->text(0).toStdString());
        Find<QPushButton>(&window, "btnOK")->click();
    });
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(Prompt(0), "Okay to remove report 'Usage' from group 'Sales Group'?");
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbDefaultButton2, 0);
    const std::string last =
        "Okay to remove report 'Invoice' from group 'Sales Group'?\r\n\r\nIt is the last report "
        "allowed to the group: once it is removed, the group may run every report.";
    EXPECT_EQ(Prompt(1), last);
    EXPECT_EQ(host.msgBox->shown[1].style & host::vbDefaultButton2, host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[1].answer, host::vbNo);
    EXPECT_EQ(Prompt(2), last);
    EXPECT_EQ(reports, std::vector<std::string>{"All Reports"});
    EXPECT_TRUE(Query(grants).empty());
}

// Another administrator changes SALES's allowed reports while this tree shows
// them as they were. Whether a removal here takes the group's last report
// (after which the group runs every report, so the question says so and
// defaults to No) is told by the stored rows, and after each removal the
// folder shows what is stored.
TEST_P(UsersFromTheMainWindow, TheLastAllowedReportIsToldByTheStoredRowsNotByTheTree) {
    conn->Execute(
        "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (1, 'Invoice', "
        "'inv.rdl'), (2, 'Usage', 'use.rdl'), (3, 'Costs', 'cost.rdl')");
    ASSERT_TRUE(store.AddReportToGroup(1, "SALES"));
    ASSERT_TRUE(store.AddReportToGroup(2, "SALES"));
    auto otherSettings = std::make_shared<CConfigSettings>();
    otherSettings->SetConnectionString(main->env.DatabaseConnectionString());
    CTableUserGroup other;
    other.SetAdoConnectionRef(main->env.Database().Open());
    other.SetConfigSettingsRef(otherSettings.get());
    std::vector<std::vector<std::string>> folders;
    test::WindowScript script;
    InGroupTree(script, [&](QWidget& shown) {
        auto& window = static_cast<FGroupListMaint&>(shown);
        auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
        const auto folder = [&] {
            std::vector<std::string> reports;
            QTreeWidgetItem* sales = ItemCaptioned(window, "Sales Group");
            QTreeWidgetItem* allowed = sales ? sales->child(0) : nullptr;
            for (int i = 0; allowed && i < allowed->childCount(); ++i)
                reports.push_back(allowed->child(i)->text(0).toStdString());
            return reports;
        };
        const auto remove = [&](const std::string& caption) {
            QTreeWidgetItem* item = ItemCaptioned(window, caption);
            if (item == nullptr) return;
            tree->setCurrentItem(item);
            window.Entry("mnuReportOpsRemove")->trigger();
            folders.push_back(folder());
        };
        // The tree shows Invoice and Usage; the other administrator removes
        // Invoice, so Usage is the last: not answered, the default keeps it.
        ASSERT_TRUE(other.RemoveReportFromGroup(1, "SALES"));
        remove("Usage");
        test::SaveScreenshot({&window}, "FGroupListMaint-last-stored-report-kept");
        // He allows Costs: Usage is no longer the last.
        ASSERT_TRUE(other.AddReportToGroup(3, "SALES"));
        host.msgBox->Answer(host::vbYes);
        remove("Usage");
        host.msgBox->Answer(host::vbYes);
        remove("Costs");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    const std::string last =
        "\r\n\r\nIt is the last report allowed to the group: once it is removed, the group may run "
        "every report.";
    ASSERT_EQ(host.msgBox->Prompts(),
              (std::vector<std::string>{
                  "Okay to remove report 'Usage' from group 'Sales Group'?" + last,
                  "Okay to remove report 'Usage' from group 'Sales Group'?",
                  "Okay to remove report 'Costs' from group 'Sales Group'?" + last}));
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbDefaultButton2, host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[0].answer, host::vbNo);
    EXPECT_EQ(folders,
              (std::vector<std::vector<std::string>>{{"Usage"}, {"Costs"}, {"All Reports"}}));
    EXPECT_TRUE(Query("SELECT GroupID, ReportID FROM TAVOUserGroupReport").empty());
}

// "(none)" takes a member out of his group: OK asks first, naming the group,
// with No as the default, and No writes nothing.
TEST_P(UsersFromTheMainWindow, NoneForAMemberAsksFirstNamingTheGroupHeLeaves) {
    ASSERT_TRUE(store.AddUser("ADMIN", "", "Administrator", false, false, 1, ""));
    ASSERT_TRUE(store.AddUserToGroup("ADMIN", "ADMIN"));
    const std::string memberships = "SELECT UserID, GroupID FROM TAVOUserToUserGroup";
    const auto edit = [&](const std::function<void(QWidget&)>& inEditor) {
        test::WindowScript script;
        script.When("FUserLstMaint", [&](QWidget& list) {
            Find<CKeyedList>(&list, "lvwUsers")->SelectKey("U#ADMIN");
            Find<QPushButton>(&list, "btnEdit")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FUserMaint", inEditor);
        main->controller.NodeClick("KEY_MAINT_USERS");
    };
    const auto chooseNone = [](QWidget& editor) {
        auto* groups = Find<QComboBox>(&editor, "cmbGroup");
        EXPECT_EQ(groups->currentText().toStdString(), "ADMIN");
        groups->setCurrentIndex(0);
        EXPECT_EQ(groups->currentText().toStdString(), "(none)");
        Find<QLineEdit>(&editor, "txtUserFullName")->setText("Admin");
    };
    bool stayedOpen = false;
    edit([&](QWidget& editor) {
        chooseNone(editor);
        Find<QPushButton>(&editor, "btnOk")->click();  // not answered: the default button
        stayedOpen = editor.isVisible();
        test::SaveScreenshot({&editor}, "FUserMaint-none-asked");
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0),
              "Okay to take user 'ADMIN' out of group 'ADMIN' (Administrators)?\r\n\r\nThe user "
              "will then belong to no group.");
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbDefaultButton2, host::vbDefaultButton2);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Query(memberships), std::vector<std::string>{"ADMIN|ADMIN|"});
    EXPECT_EQ(Query("SELECT UserFullName FROM TAVOUser"),
              std::vector<std::string>{"Administrator|"});

    host.msgBox->Answer(host::vbYes);
    edit([&](QWidget& editor) {
        chooseNone(editor);
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_TRUE(Query(memberships).empty());
    EXPECT_EQ(Query("SELECT UserFullName FROM TAVOUser"), std::vector<std::string>{"Admin|"});

    // A user in no group is not asked.
    edit([&](QWidget& editor) {
        EXPECT_EQ(Find<QComboBox>(&editor, "cmbGroup")->currentText().toStdString(), "(none)");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    EXPECT_EQ(host.msgBox->shown.size(), 2u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UsersFromTheMainWindow);

}  // namespace
}  // namespace tavo
