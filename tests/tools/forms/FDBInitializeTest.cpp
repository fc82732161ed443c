#include "tools/forms/CFDBInitialize.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ToolsWindowTest.h"
#include "SchemaTestSupport.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "schema/IReportServer.h"
#include "schema/IWebReportsVersion.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "tools/MAdminWarning.h"
#include "utilities/forms/CFormWindow.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::Find;

// Asked as long as the database has not been initialized.
const std::string kCreateQuestion =
    "This option will create the required database tables and objects and then populate the "
    "tables with an initial set of data.\n\nAny existing data will be removed.\n\nDo you want to "
    "continue?";
// Asked instead of the first question once a run has created the objects.
const std::string kAlreadyQuestion =
    "It appears the database is already initialized.\n\nAll tables and database objects will be "
    "dropped from the database.\n\nDo you want to continue anyway?";


/// The window on an empty database, the shipped definitions the current folder.
class InitializeWindow : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip in the base class only leaves the base SetUp, so this one has to return by itself
        // before it uses the connection.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        // The connection and the settings are handed over before the widget is fetched and loaded.
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        qobject_cast<CFormWindow*>(window)->Load();  // as ShowForm does
    }
    QTreeWidget* Tree() { return Find<QTreeWidget>(window, "tvwStatus"); }
    std::vector<std::string> Prompts() const { return test::Prompts(host); }

    host::ScopedScriptedHost host;
    // Declared before the wrapper, so the current folder is in place when the wrapper is built and
    // is released only after the wrapper is destroyed.
    test::CurrentFolder folder{fs::path(TAVO_SOURCE_DIR) / "product/Admin"};
    std::shared_ptr<CConfigSettings> settings;
    CFDBInitialize wrapper;
    // Obtained from the wrapper and not deleted here; it stays null when the test is skipped.
    QWidget* window = nullptr;
};

TEST_P(InitializeWindow, NoToTheCreateQuestionChangesNothing) {
    window->show();
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0).toStdString(),
              "Choose the 'Initialize Database' button to start.");
    EXPECT_EQ(window->windowTitle().toStdString(), "Database Initialization");
    test::SaveScreenshot({window}, "FDBInitialize-" + test::DbKindName(GetParam()));
    // The answer has to be queued before the click, because the click runs the handler, message
    // boxes included, before it returns.
    host.msgBox->Answer(host::vbNo);
    Find<QPushButton>(window, "btnInitializeDatabase")->click();
    ASSERT_EQ(Prompts().size(), 1u) << "an administrator here: no warning";
    EXPECT_EQ(Prompts()[0], kCreateQuestion);
    // The second button of a Yes/No box is No, so pressing Enter by habit does not remove the
    // data.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[0].title, MAdminWarning::Title);
    EXPECT_EQ(Tree()->topLevelItemCount(), 1) << "the tree unchanged";
}

// One test covers both runs because the second question depends on the objects that the first run
// leaves behind.
TEST_P(InitializeWindow, ARunFillsTheTreeIgnoresClicksAndAsksTheStrongerQuestionNextTime) {
    window->show();
    // Presses both buttons whenever the run yields, as an impatient user would.
    auto clicks = std::make_shared<test::ClickAtYield>(
        window, std::vector<std::string>{"btnInitializeDatabase", "btnClose"});
    host::SetYield(clicks);
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(window, "btnInitializeDatabase")->click();
    // Exactly two boxes, the question and the closing message. A click that started a second run
    // inside the first would have added more.
    ASSERT_EQ(Prompts().size(), 2u) << ::testing::PrintToString(Prompts());
    EXPECT_EQ(Prompts()[1], "Database Initialization Complete.");
    // Makes sure the run really yielded and the clicks took place; without yields the checks below
    // would prove nothing.
    EXPECT_GT(clicks->yields, 5);
    EXPECT_FALSE(clicks->hidden) << "the close button does nothing during a run";
    EXPECT_FALSE(window->isHidden());
    ASSERT_GT(Tree()->topLevelItemCount(), 5);
    // A new database has nothing to drop: the run starts by creating the tables.
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0).toStdString(), "Creating tables...");
    QTreeWidgetItem* last = Tree()->topLevelItem(Tree()->topLevelItemCount() - 1);
    EXPECT_EQ(last->text(0).toStdString(), "Database initialization completed.");
    // Each group must be collapsed, and at least one must hold details, since an empty tree of
    // headings would pass the first check alone.
    bool details = false;
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* heading = Tree()->topLevelItem(i);
        EXPECT_FALSE(heading->isExpanded()) << heading->text(0).toStdString();
        details = details || heading->childCount() > 0;
    }
    EXPECT_TRUE(details);
    test::SaveScreenshot({window}, "FDBInitialize-run-" + test::DbKindName(GetParam()));

    // Replaces the clicking yield before the next click, so that the second run is not disturbed
    // by extra button presses.
    host::SetYield(std::make_shared<host::CountingYield>());
    // No ends the second run at its question; only the wording and the style of the box are of
    // interest here.
    host.msgBox->Answer(host::vbNo);
    Find<QPushButton>(window, "btnInitializeDatabase")->click();
    EXPECT_EQ(Prompts().back(), kAlreadyQuestion);
    EXPECT_EQ(host.msgBox->shown.back().style,
              host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
}

/// Chooses Reporting Services as the web report version.
class ChooseReportingServices : public IWebReportsVersion {
  public:
    // Returning true means a choice was made. The second argument is left as it came.
    bool Choose(std::string& ReportVersion, std::string&) override {
        ReportVersion = "RS";
        return true;
    }
};

/// Records which deployment steps reach it.
class DeployCalls : public IReportServer {
  public:
    bool CreateFolderStructure() override { return Call("folders"); }
    bool CreateDataSource() override { return Call("datasource"); }
    bool DeployReportLogoImage(const std::string&) override { return Call("logo"); }
    bool DeployReports() override { return Call("reports"); }
    std::string LastErrorMessage() const override { return ""; }
    void SetStatusMessageHandler(StatusMessageHandler) override {}
    std::vector<std::string> calls;

  private:
    // Reports success for each step, so that the run goes on to the next one, and keeps the order
    // in which the steps arrive.
    bool Call(const std::string& what) {
        calls.push_back(what);
        return true;
    }
};

TEST_P(InitializeWindow, ReportsGoToTheReportServerTheWindowIsGiven) {
    auto server = std::make_shared<DeployCalls>();
    // Both replacements must be set before the click that starts the run.
    wrapper.WebReportsVersion(std::make_shared<ChooseReportingServices>());
    wrapper.ReportServer(server);
    window->show();
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(window, "btnInitializeDatabase")->click();
    // An ASSERT, because the two lines below index into the calls. Steps after the second are
    // allowed but not checked.
    ASSERT_GE(server->calls.size(), 2u);
    EXPECT_EQ(server->calls[0], "folders");
    EXPECT_EQ(server->calls[1], "datasource");
}

TEST_P(InitializeWindow, TheMainWindowsEntryIsRegistered) {
    // Starts empty, so the key can only come from the registration call.
    CMainController::Windows windows;
    AddToolsWindows(windows);
    EXPECT_TRUE(windows.byKey.count("KEY_MAINT_DBINITIALIZE"));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(InitializeWindow);

}  // namespace
}  // namespace tavo
