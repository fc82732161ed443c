/*
 * These tests open the profiler window on a test database and check its tree of database facts and
 * product tables. The fixture creates the tables and a settings object holding the connection
 * string, and each test hands the profiler what it needs before calling ShowForm. A WindowScript
 * runs the checks inside the open window and ends by clicking OK, after which the test goes on.
 * The last test looks only at how the window is registered.
 */
#include "tools/forms/CFDatabaseProfiler.h"

#include <memory>
#include <string>
#include <vector>

#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

// Takes column 0 of the direct children, in tree order. Callers index the result with at(), so a
// missing child throws instead of reading past the end.
std::vector<std::string> Texts(QTreeWidgetItem* item) {
    std::vector<std::string> out;
    for (int i = 0; i < item->childCount(); ++i) out.push_back(item->child(i)->text(0).toStdString());
    return out;
}

/// The profiler on a database with one product table and one other table.
class ProfilerWindow : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip in the base class returns only from the base SetUp, so without this check the
        // statements below would still run for a skipped test.
        if (IsSkipped()) return;
        conn->Execute("CREATE TABLE TAVOClient (ClientId INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40))");
        conn->Execute("CREATE TABLE Other (A INTEGER)");
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
    }
    /// The top-level item of this database's product table `name` (lower case on PostgreSQL).
    QTreeWidgetItem* TableNode(QTreeWidget* tree, const std::string& name) {
        // The tree must already have its two roots: topLevelItem gives null for a missing index,
        // and the loop would dereference it. Only the item's text is lowered, so `name` has to be
        // passed in lower case.
        QTreeWidgetItem* tables = tree->topLevelItem(1);
        for (int i = 0; i < tables->childCount(); ++i)
            if (tables->child(i)->text(0).toLower().toStdString() == name) return tables->child(i);
        return nullptr;
    }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
};

TEST_P(ProfilerWindow, LoadingBuildsTheTreeAndRefreshRenewsIt) {
    CFDatabaseProfiler profiler;
    profiler.AdoConnectionRef(conn);
    profiler.ConfigSettingsRef(settings);
    test::WindowScript script;
    bool checked = false;
    script.When("FDatabaseProfiler", [&](QWidget& window) {
        auto* tree = Find<QTreeWidget>(&window, "tvwDbInfo");
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* database = tree->topLevelItem(0);
        EXPECT_EQ(database->text(0), "Database");
        EXPECT_TRUE(database->isExpanded());
        EXPECT_EQ(Texts(database->child(0)).at(2), "Cursor Location = Client");
        EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
        QTreeWidgetItem* client = TableNode(tree, "tavoclient");
        ASSERT_NE(client, nullptr);
        // The two columns are ClientId and Name from the fixture's CREATE TABLE.
        EXPECT_EQ(Texts(client).at(1), "Columns (2)");
        EXPECT_FALSE(client->isExpanded());
        // The table Other does exist in the database, so null here means the tree left it out.
        EXPECT_EQ(TableNode(tree, "other"), nullptr);
        EXPECT_EQ(Find<QStatusBar>(&window, "StatusBar1")->currentMessage(), "");
        // Only this database's (on PostgreSQL: this schema's) product table.
        EXPECT_EQ(tree->topLevelItem(1)->text(0), "Tables (1)");
        if (GetParam() == test::DbKind::SQLite) {
            client->setExpanded(true);
            client->child(1)->setExpanded(true);
            database->child(0)->setExpanded(true);
            test::SaveScreenshot({&window}, "FDatabaseProfiler");
        }

        // The table is created while the window is open, so the count can go from 1 to 2 only by a
        // new read. Items are looked up again after the refresh; `client` and `database` come from
        // the earlier tree and are not used any more.
        conn->Execute("CREATE TABLE tavo_added (A INTEGER)");
        Find<QPushButton>(&window, "btnRefresh")->click();
        EXPECT_NE(TableNode(tree, "tavo_added"), nullptr);
        EXPECT_EQ(tree->topLevelItem(1)->text(0), "Tables (2)");
        // Set after the last check, so an ASSERT that leaves the lambda early, or a script that
        // never runs, keeps it false.
        checked = true;
        Find<QPushButton>(&window, "btnOK")->click();
    });
    profiler.ShowForm(1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FDatabaseProfiler"});
    EXPECT_FALSE(profiler.Widget()->isVisible());
}

TEST_P(ProfilerWindow, WithoutTheConfigurationTheTreeStaysEmpty) {
    CFDatabaseProfiler profiler;
    // The fixture's settings are deliberately not handed over; the profiler has a connection
    // alone.
    profiler.AdoConnectionRef(conn);
    test::WindowScript script;
    script.When("FDatabaseProfiler", [&](QWidget& window) {
        auto* tree = Find<QTreeWidget>(&window, "tvwDbInfo");
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        Find<QPushButton>(&window, "btnRefresh")->click();
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(Find<QStatusBar>(&window, "StatusBar1")->currentMessage(), "");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    profiler.ShowForm(1);
}

TEST_P(ProfilerWindow, TheMainWindowsEntryIsRegistered) {
    CMainController::Windows windows;
    AddInspectionWindows(windows);
    EXPECT_TRUE(windows.byKey.count("KEY_DATABASE_PROFILER"));
    EXPECT_TRUE(CMainController::IsOwnerless("KEY_DATABASE_PROFILER"));
}

// TEST_P bodies run only once instantiated; the parameter is the database kind that GetParam()
// returns.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ProfilerWindow);

}  // namespace
}  // namespace tavo
