#include <QPushButton>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

TEST(UserWindowsFromTheMainWindow, UsersOpensTheListOnlyWhenItCanBeRead) {
    host::ScopedScriptedHost host;
    test::MemoryMainView view;
    test::MemoryEnvironment env;
    env.Add("Main", {"good", "admin", "secret", "", ""});
    env.defaultId = "Main";
    CMainController controller{view, env};
    controller.ConnectAndRefresh();
    AddUserWindows(controller.RegisteredWindows());
    host.msgBox->shown.clear();
    // The memory connection holds no user table: the list is not shown.
    controller.NodeClick("KEY_MAINT_USERS");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load user list: ", 0), 0u);

    test::CreateTables(controller.AdoConnection(), controller.ConfigSettings(),
                       {EAdminTable_User});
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

}  // namespace
}  // namespace tavo
