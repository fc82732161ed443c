/*
 * Opens the data-source maintenance, connection information and restart windows through the main
 * controller and checks what they show. Each test first gives a WindowScript an action for the
 * window's name, then calls the controller; the action reads what it needs and closes the window
 * through Close, which leaves the title in the fixture. The expectations on the title and the
 * texts therefore come after the controller call has returned.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "../platform/ConfigTestSupport.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

class DataSourceWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AddDataSourceWindows(controller.RegisteredWindows());
        // Drops any box shown while the main window was set up, so that the tests count only their
        // own.
        host.msgBox->shown.clear();
    }
    /// Clicks a button of the window shown and notes its title.
    test::WindowScript::Action Close(const char* button) {
        return [this, button](QWidget& window) {
            // The title is read before the click, since the click closes the window.
            title = window.windowTitle().toStdString();
            Find<QPushButton>(&window, button)->click();
        };
    }

    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    // Bound to a member of main, so it has to stay declared after it.
    CMainController& controller = main.controller;
    std::string title;
};

TEST_F(DataSourceWindowsTest, MaintenanceEntryOpensTheListWithoutTheExplanationBox) {
    test::WindowScript script;
    script.When("FWebDSNLstMaint", [this](QWidget& window) {
        EXPECT_FALSE(Find<QWidget>(&window, "cmbMachine")->isEnabled());
        Close("btnOK")(window);
    });
    controller.NodeClick("KEY_MAINT_WEBDSN");
    EXPECT_EQ(title, "TAVO Data Source Maintenance");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FWebDSNLstMaint"});
    EXPECT_TRUE(host.msgBox->shown.empty());
    ASSERT_TRUE(static_cast<bool>(controller.RegisteredWindows().dataSourceMaintenance));
}

TEST_F(DataSourceWindowsTest, ConnectionInformationShowsTheMaskedTexts) {
    test::WindowScript script;
    std::string dsn, password, userId, file;
    script.When("FShowDBConnectionInfo", [&](QWidget& window) {
        dsn = Find<QLabel>(&window, "lblDSN")->text().toStdString();
        file = Find<QLabel>(&window, "lblDSNDatabase")->text().toStdString();
        userId = Find<QLabel>(&window, "lblDSNUID")->text().toStdString();
        password = Find<QLineEdit>(&window, "txtDSNPWD")->text().toStdString();
        Close("btnOk")(window);
    });
    controller.ShowConnectionInformation();
    EXPECT_EQ(title, "Database Connection Information");
    EXPECT_EQ(dsn, "good");
    EXPECT_EQ(file, "/data/good.db");
    EXPECT_EQ(userId, "admin");
    // QLineEdit::text() returns the real content whatever the echo mode, so this proves that the
    // field holds the mask itself.
    EXPECT_EQ(password, "********");
}

TEST_F(DataSourceWindowsTest, RestartEntryOpensTheRestartWindow) {
    test::WindowScript script;
    script.When("FRestartIIS", Close("btnOK"));
    controller.NodeClick("KEY_MAINT_RESTARTIIS");
    EXPECT_EQ(title, "Restart IIS");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

}  // namespace
}  // namespace tavo
