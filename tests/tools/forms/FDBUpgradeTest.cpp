/*
 * Runs the database upgrade window against a small database and a folder of definition files
 * written by the tests, on SQLite and PostgreSQL. A test writes its upgrade steps, has the window
 * read them by a refresh, queues the answers and clicks the upgrade button; it then compares the
 * status tree, the labels and the version recorded in TAVOConfig. The window finds the definitions
 * through the current folder, which the fixture points at a temporary directory. Further tests
 * cover cancelling a run, changing the version by hand and opening the window from the start-up
 * check.
 */
#include "tools/forms/CFDBUpgrade.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "ToolsWindowTest.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "shell/CStartupDbUpgrade.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "tools/CUpgradeListText.h"
#include "vb/Variant.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::Find;

// Builds an upgrade to the given version from a single statement. The SQL ends up inside XML, so a
// less-than sign must be passed in already escaped, as the cancel test does.
std::string Step(const std::string& version, const std::string& statement) {
    return test::UpgradeStepXml(version, {statement});
}

std::string Table(const std::string& name) {
    return test::TableXml(name);
}

/// A database at version 004.100 whose definition folder has no upgrade yet.
class UpgradeWindow : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // The base class may have skipped the test; its return does not end this function, so the
        // check is needed before conn is used.
        if (IsSkipped()) return;
        fs::create_directories(dir / "DBObjects" / "Standard");
        fs::create_directories(dir / "DBObjects" / "Custom");
        conn->Execute("CREATE TABLE TAVOConfig (DatabaseVersion VARCHAR(20))");
        conn->Execute("INSERT INTO TAVOConfig (DatabaseVersion) VALUES ('004.100')");
        // Describes the one table that exists, so that definitions and database agree until a test
        // adds something.
        Define("TAVOTbl_TAVOConfig.xml", Table("TAVOConfig"));
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        // The window is not refreshed here. Tests write their definitions first and then call
        // RefreshForm, which reads them.
        window = wrapper.Widget();
    }
    void Define(const std::string& file, const std::string& xml) {
        dir.Write("DBObjects/Standard/" + file, xml);
    }
    // Reads the version from the database itself, so a test can tell a stored change from one that
    // merely shows in the labels.
    std::string Recorded() {
        return vb::CStr(conn->Execute("SELECT DatabaseVersion FROM TAVOConfig")->Fields(0L).Value());
    }
    QTreeWidget* Tree() { return Find<QTreeWidget>(window, "tvwStatus"); }
    std::vector<std::string> TopLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            lines.push_back(Tree()->topLevelItem(i)->text(0).toStdString());
        return lines;
    }
    // Searches the whole tree, detail lines included, for the exact text. It gives the first
    // match, or null when there is none; IsRed needs a real item.
    QTreeWidgetItem* FindLine(const std::string& text) {
        auto found = Tree()->findItems(QString::fromStdString(text),
                                       Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    static bool IsRed(QTreeWidgetItem* item) {
        return item->foreground(0).color() == QColor(255, 0, 0);
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(window, name); }
    std::string Label(const char* name) { return Find<QLabel>(window, name)->text().toStdString(); }
    std::vector<std::string> Prompts() const { return test::Prompts(host); }

    host::ScopedScriptedHost host;
    test::TempDir dir;
    // Built from dir.path(), so dir has to be declared before it. Destruction runs the other way
    // round, and the folder object goes before the directory it points at.
    test::CurrentFolder folder{dir.path()};
    std::shared_ptr<CConfigSettings> settings;
    CFDBUpgrade wrapper;
    QWidget* window = nullptr;
};

TEST_P(UpgradeWindow, RefreshListsThePendingUpgrades) {
    // The label's value before the first refresh; the database is already at 004.100.
    EXPECT_EQ(Label("lblCurrentDatabaseVersion"), "000.000");
    wrapper.RefreshForm();
    EXPECT_EQ(TopLines(), CUpgradeListText::Lines({}));
    EXPECT_FALSE(Button("btnUpgradeDatabase")->isEnabled());
    EXPECT_EQ(Label("lblCurrentDatabaseVersion"), "004.100");

    Define("TAVOUpg_1.xml", Step("004.200", "CREATE TABLE UpgA (A INTEGER)"));
    Define("TAVOUpg_2.xml", Step("004.300", "CREATE TABLE UpgB (A INTEGER)"));
    // The menu entry must read the folder again, since both files were written after the first
    // refresh. From 004.100 both upgrades are pending, and the higher one, 004.300, is the latest
    // version.
    Find<QAction>(window, "mnuViewRefresh")->trigger();
    EXPECT_EQ(TopLines(), CUpgradeListText::Lines({"004.200", "004.300"}));
    EXPECT_TRUE(Button("btnUpgradeDatabase")->isEnabled());
    EXPECT_EQ(Label("lblCurrentDatabaseVersion"), "004.100");
    EXPECT_EQ(Label("lblLatestDatabaseVersion"), "004.300");
    EXPECT_EQ(window->windowTitle().toStdString(), "Database Upgrade");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    // isHidden is used because the window has not been shown yet: isVisible would be false for its
    // other buttons too.
    EXPECT_TRUE(Button("btnUpgradeCancel")->isHidden());
    EXPECT_TRUE(host.msgBox->shown.empty());
    window->show();
    test::SaveScreenshot({window}, "FDBUpgrade-" + test::DbKindName(GetParam()));
}

TEST_P(UpgradeWindow, NoToTheQuestionLeavesTheTreeEmpty) {
    Define("TAVOUpg_1.xml", Step("004.200", "CREATE TABLE UpgA (A INTEGER)"));
    wrapper.RefreshForm();
    host.msgBox->Answer(host::vbNo);
    Button("btnUpgradeDatabase")->click();
    // The refresh had filled the tree with the pending upgrade; the click clears it before the
    // answer is known, and No does not bring it back.
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].title, "Upgrade Database");
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(Recorded(), "004.100");
}

TEST_P(UpgradeWindow, ARunThatLeavesAnObjectMissingShowsItsDetailLineInRed) {
    Define("TAVOUpg_1.xml", Step("004.200", "CREATE TABLE UpgA (A INTEGER)"));
    // No step creates this table. The 004.200 step succeeds, and the check of the objects against
    // the definitions is what makes the run fail.
    Define("TAVOTbl_Never.xml", Table("NeverMade"));
    wrapper.RefreshForm();
    for (int i = 0; i < 3; ++i) host.msgBox->Answer(host::vbYes);  // question (and warning)
    Button("btnUpgradeDatabase")->click();

    QTreeWidgetItem* missing = FindLine("NeverMade does not exist in database.");
    ASSERT_NE(missing, nullptr) << ::testing::PrintToString(TopLines());
    EXPECT_TRUE(IsRed(missing));
    ASSERT_NE(missing->parent(), nullptr);
    EXPECT_TRUE(IsRed(missing->parent())) << "its group line too";
    EXPECT_FALSE(IsRed(FindLine("Performing 004.200 upgrade steps...")));
    // The error is the last box shown, and the same text is then looked up in the tree, where it
    // must stand as a detail line in the normal colour.
    const std::string error = Prompts().back();
    EXPECT_EQ(error.rfind("Error upgrading database: ", 0), 0u) << error;
    QTreeWidgetItem* errorLine = FindLine(error);
    ASSERT_NE(errorLine, nullptr);
    EXPECT_NE(errorLine->parent(), nullptr) << "a detail line";
    EXPECT_FALSE(IsRed(errorLine));
    // The run failed after its step had been carried out, so the version has moved on from 004.100
    // although an error is reported.
    EXPECT_EQ(Label("lblCurrentDatabaseVersion"), "004.200") << "the versions are read again";
    EXPECT_TRUE(Button("btnUpgradeDatabase")->isEnabled());
    EXPECT_TRUE(Button("btnClose")->isEnabled());
    EXPECT_TRUE(Button("btnUpgradeCancel")->isHidden());
    window->show();
    test::SaveScreenshot({window}, "FDBUpgrade-run-" + test::DbKindName(GetParam()));
}

/// Clicks "Cancel Upgrade" at the first yield of a run and notes what the
/// window showed then.
class CancelAtFirstYield : public host::IYield {
  public:
    explicit CancelAtFirstYield(QWidget* window) : window_(window) {}
    void Yield() override {
        auto* cancel = window_->findChild<QPushButton*>("btnUpgradeCancel");
        // Yields that come before the button appears are passed over. The flag is set before the
        // click, so a yield raised by the click or later in the run does not press it again.
        if (clicked || cancel->isHidden()) return;
        clicked = true;
        refreshDuringRun = window_->findChild<QAction*>("mnuViewRefresh")->isEnabled();
        closeDuringRun = window_->findChild<QPushButton*>("btnClose")->isEnabled();
        cancel->click();
        // Read straight after the click, while the run is still going on, to show that the button
        // does not wait for the run to end.
        greyedAtOnce = !cancel->isEnabled();
    }
    bool clicked = false;
    bool greyedAtOnce = false;
    // These two start as true so that the test fails if no yield ever came to look at the buttons.
    bool refreshDuringRun = true;
    bool closeDuringRun = true;

  private:
    QWidget* window_;
};

TEST_P(UpgradeWindow, CancelGreysItsButtonAndEndsTheRunThroughTheFailurePath) {
    // Counts 200 million generated rows, which keeps the server busy long enough for the run to
    // yield while the statement is still working.
    Define("TAVOUpg_1.xml",
           Step("004.200", "SELECT COUNT(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                           "SELECT x + 1 FROM c WHERE x &lt; 200000000) SELECT x FROM c) AS t"));
    wrapper.RefreshForm();
    auto yield = std::make_shared<CancelAtFirstYield>(window);
    host::SetYield(yield);
    for (int i = 0; i < 3; ++i) host.msgBox->Answer(host::vbYes);
    Button("btnUpgradeDatabase")->click();
    EXPECT_TRUE(yield->clicked);
    EXPECT_TRUE(yield->greyedAtOnce);
    EXPECT_FALSE(yield->refreshDuringRun);
    EXPECT_FALSE(yield->closeDuringRun);
    EXPECT_EQ(Prompts().back(), "Error upgrading database: Cancelled by user");
    // The cancelled step must not be recorded, so the old version stays.
    EXPECT_EQ(Recorded(), "004.100");
    EXPECT_TRUE(Button("btnUpgradeCancel")->isHidden());
}

TEST_P(UpgradeWindow, TheHiddenVersionChangeRefusesAnyOtherFormAndStoresAGoodOne) {
    wrapper.RefreshForm();
    test::WindowScript script;
    // The form is three digits, a point and three digits. "4.15" brings up the message and leaves
    // the version alone, while "004.150" is stored and shown at once.
    script.AnswerInputBox("4.15");
    QTest::mouseDClick(Find<QLabel>(window, "lblCurrentDatabaseVersion"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), std::vector<std::string>{CUpgradeListText::VersionFormText});
    EXPECT_EQ(Recorded(), "004.100");

    script.AnswerInputBox("004.150");
    // The title beside the version reacts to a double click in the same way as the version label.
    QTest::mouseDClick(Find<QLabel>(window, "lblCurrentDatabaseVersionTitle"), Qt::LeftButton);
    EXPECT_EQ(Recorded(), "004.150");
    EXPECT_EQ(Label("lblCurrentDatabaseVersion"), "004.150");
    // Still the one refusal from before: storing a good version shows no box.
    EXPECT_EQ(host.msgBox->shown.size(), 1u);

    script.CancelInputBox();
    QTest::mouseDClick(Find<QLabel>(window, "lblCurrentDatabaseVersion"), Qt::LeftButton);
    EXPECT_EQ(Recorded(), "004.150");
}

TEST_P(UpgradeWindow, TheStartUpChecksYesOpensTheWindowWithThePendingUpgrades) {
    Define("TAVOUpg_1.xml", Step("004.200", "CREATE TABLE UpgA (A INTEGER)"));
    CMainController::Windows windows;
    AddToolsWindows(windows);
    ASSERT_TRUE(windows.upgradeWindow);
    EXPECT_TRUE(windows.byKey.count("KEY_MAINT_DBUPGRADE"));
    // The start-up check receives the same hook that the main window uses, so a Yes to its
    // question goes through the real window.
    CStartupDbUpgrade step(windows.upgradeWindow);
    step.AdoConnectionRef(conn);
    step.ConfigSettingsRef(settings);
    host.msgBox->Answer(host::vbYes);
    test::WindowScript script;
    std::vector<std::string> shown;
    // The lines are copied while the window is open, and the script closes it so that Startup can
    // return.
    script.When("FDBUpgrade", [&](QWidget& upgradeWindow) {
        auto* tree = upgradeWindow.findChild<QTreeWidget*>("tvwStatus");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            shown.push_back(tree->topLevelItem(i)->text(0).toStdString());
        upgradeWindow.findChild<QPushButton*>("btnClose")->click();
    });
    EXPECT_TRUE(step.Startup());
    EXPECT_EQ(shown, CUpgradeListText::Lines({"004.200"}));
    // One box in total: the start-up question is not followed by another when the window opens.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("A database upgrade is available.", 0), 0u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UpgradeWindow);

}  // namespace
}  // namespace tavo
