#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "ado/Connection.h"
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
    // Without the group tables the tree holds only the root.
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
    EXPECT_TRUE(host.msgBox->shown.empty());
}

}  // namespace
}  // namespace tavo
