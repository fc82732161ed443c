#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ShellTestSupport.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

/// A main window controller connected to the environment's database, with
/// "Configuration Information" registered.
class ConfigOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        env.Add("Main", {"good", "admin", "secret", "", ""});
        env.defaultId = "Main";
    }
    std::unique_ptr<CMainController> Connect() {
        auto controller = std::make_unique<CMainController>(view, env);
        controller->ConnectAndRefresh();
        AddConfigWindows(controller->RegisteredWindows());
        return controller;
    }

    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    test::MemoryMainView view;
    test::MemoryEnvironment env;
};

TEST_F(ConfigOpener, ConfigurationInformationOpensTheDialogOverTheMainWindow) {
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(env.DatabaseConnectionString());
    env.settingsObject = settings;
    auto controller = Connect();
    ASSERT_NE(view.Node("KEY_MAINT_CONFIG"), nullptr);
    ASSERT_TRUE(controller->AdoConnection());
    test::CreateConfigTables(*controller->AdoConnection());
    settings->Load();
    settings->SetOrgName("Opened Ltd");
    // OK needs a script time-out from 600 to 2700.
    settings->SetWebReportScriptTimeout(900);

    test::WindowScript script;
    std::string org;
    script.When("FConfig", [&](QWidget& window) {
        EXPECT_EQ(window.windowTitle().toStdString(), "Configuration");
        org = Find<QLineEdit>(&window, "txtOrgName")->text().toStdString();
        Find<QPushButton>(&window, "btnOK")->click();
        // A refused OK would keep the modal dialog open: end it so the test fails instead.
        if (window.isVisible()) {
            ADD_FAILURE() << "OK did not close the dialog";
            window.hide();
        }
    });
    controller->NodeClick("KEY_MAINT_CONFIG");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FConfig"});
    EXPECT_EQ(org, "Opened Ltd");
    for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
}

TEST_F(ConfigOpener, WithoutAConfigurationObjectTheDialogIsNotShown) {
    auto controller = Connect();
    host.msgBox->shown.clear();
    test::WindowScript script;
    controller->NodeClick("KEY_MAINT_CONFIG");
    EXPECT_TRUE(script.Shown().empty());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "The Config Settings reference has not been set.");
}

}  // namespace
}  // namespace tavo
