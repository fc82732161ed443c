/*
 * Tests the window that runs stored procedures, first on a recording fake that plays SQL Server
 * and then on the real SQLite and PostgreSQL databases. With the fake, a test scripts the catalog
 * and the reply, selects a procedure, fills the parameter grid, presses Execute and compares both
 * the recorded call and the result lists. Closing a runner and building a second one on the same
 * settings shows what is remembered. The scripts must be in place before the list is refreshed,
 * since that is when the catalog is read.
 */
#include "tools/forms/CFDBSPExec.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ToolsWindowTest.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using test::Find;

// Reads the first column only, top to bottom, so comparisons cover the order as well.
std::vector<std::string> Items(QTreeWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(list->topLevelItem(i)->text(0).toStdString());
    return out;
}

// Builds the catalog reply, one row per parameter. The third value is the ODBC kind of the column:
// 1 input, 2 in-out, 4 output, 5 return value. The last one is false for a parameter that needs a
// value, such as @Days. Archive has nothing but a return value, and dt_hidden is there to be left
// out of the list.
ado::FakeResult Catalog(const std::vector<std::string>& extraFirst = {}) {
    std::vector<ado::FakeProcedureColumn> columns;
    // Extra procedures come first and have only a return value, which shifts the position of all
    // others in the list.
    for (const std::string& name : extraFirst) columns.push_back({name, "@RETURN_VALUE", 5, 4, 10, false});
    for (const ado::FakeProcedureColumn& c : std::vector<ado::FakeProcedureColumn>{
             {"Archive;2", "@RETURN_VALUE", 5, 4, 10, false},
             {"UpdateRate;1", "@RETURN_VALUE", 5, 4, 10, false},
             {"UpdateRate;1", "@Account", 1, 12, 20, true},
             {"UpdateRate;1", "@Rate", 2, 12, 20, true},
             {"UpdateRate;1", "@Days", 1, 4, 10, false},
             {"UpdateRate;1", "@Note", 4, 12, 200, true},
             {"dt_hidden;1", "@RETURN_VALUE", 5, 4, 10, false}})
        columns.push_back(c);
    return ado::FakeResult::ProcedureColumns(columns);
}

/// The runner on a SQL Server database of the recording fake provider, with
/// the user's settings in a fresh folder.
class RunnerWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because the pointer from getenv need not stay valid after setenv. A
        // variable that was not set is kept as an empty string.
        oldConfig_ = old ? old : "";
        // Sends the user's settings to the temporary folder, so a test neither reads nor changes
        // those of the person running it. It has to happen before a runner is built.
        setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        fake = std::make_shared<ado::FakeProvider>("Microsoft SQL Server");
        // Registered before Open, which reaches the fake through the DSN name.
        ado::FakeProvider::Register("SqlDsn", fake);
        conn = std::make_shared<ado::Connection>();
        conn->Open("DSN=SqlDsn");
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString("DSN=SqlDsn");
    }
    void TearDown() override {
        // The registration is shared by the whole process, so it is removed before the next test
        // sets up its own fake.
        ado::FakeProvider::UnregisterAll();
        setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    }
    // Each call gives a fresh window on the same connection and settings, which lets a test close
    // one and reopen another as a user would.
    std::unique_ptr<CFDBSPExec> Runner() {
        auto runner = std::make_unique<CFDBSPExec>();
        runner->AdoConnectionRef(conn);
        runner->ConfigSettingsRef(settings);
        return runner;
    }
    // ASSERT needs a function returning void and leaves only this helper. If the name is missing
    // the test is marked as failed but carries on with the old selection.
    static void Select(QWidget* window, const std::string& text) {
        auto* list = Find<QTreeWidget>(window, "lvwSPList");
        auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly, 0);
        ASSERT_FALSE(found.isEmpty()) << text;
        list->setCurrentItem(found.front());
    }
    static std::string Selected(QWidget* window) {
        auto selected = Find<QTreeWidget>(window, "lvwSPList")->selectedItems();
        return selected.isEmpty() ? "" : selected.front()->text(0).toStdString();
    }
    // Leaves out the other recorded calls, such as the catalog reading, so a test can count the
    // actual runs.
    std::vector<ado::FakeCall> Procedures() const {
        std::vector<ado::FakeCall> out;
        for (const auto& c : fake->Calls())
            if (c.What == ado::FakeCall::Procedure) out.push_back(c);
        return out;
    }

    test::TempDir dir_;
    std::string oldConfig_;
    host::ScopedScriptedHost host;
    std::shared_ptr<ado::FakeProvider> fake;
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CConfigSettings> settings;
};

// Follows one successful run from the catalog to the reopened window.
TEST_F(RunnerWindow, ListsSelectsRunsAndRemembers) {
    fake->Script("SQLProcedureColumns", Catalog());
    ado::FakeResult reply = ado::FakeResult::Table(std::vector<std::string>{"Account", "Rate"},
                                                   {ado::Row{"A1", "1.5"}, ado::Row{"A2", "2.5"}});
    // The line break inside @Note is deliberate: the results list shows it as two rows,
    // "@Note=first" and "@Note=second".
    reply.Outputs = {{"@RETURN_VALUE", vb::Variant(int32_t{0})},
                     {"@Rate", vb::Variant("1.75")},
                     {"@Note", vb::Variant("first\r\nsecond")}};
    // An informational message that arrives with a successful reply. It belongs in the messages
    // list and must not open a box.
    reply.Records = {ado::Error(0, "Changed database context to 'Acct'.", "TavoFake", "01000", 5701)};
    fake->Script("call [dbo].[UpdateRate]", reply);

    auto runner = Runner();
    ASSERT_TRUE(runner->RefreshList());
    QWidget* window = runner->Widget();
    auto* list = Find<QTreeWidget>(window, "lvwSPList");
    // The number after the semicolon is cut off, so "UpdateRate;1" is listed as "UpdateRate".
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Archive", "UpdateRate"}));
    EXPECT_EQ(Selected(window), "Archive");
    EXPECT_EQ(Find<QLabel>(window, "lblParamInfo")->text(), "Stored Procedure Parameters (None):");

    Select(window, "UpdateRate");
    auto* grid = Find<QTableWidget>(window, "flxParams");
    // Of the five catalog rows of UpdateRate only the two pure inputs, @Account and @Days, can be
    // filled in. The return value, the in-out @Rate and the output @Note get no row.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "@Account");
    EXPECT_EQ(grid->item(1, 0)->text(), "@Days");
    EXPECT_EQ(grid->item(1, 0)->foreground().color(), QColor(255, 0, 0)) << "required";
    EXPECT_NE(grid->item(0, 0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(Find<QLabel>(window, "lblParamInfo")->text(), "Stored Procedure Parameters (2):");
    // Holds a quote and a semicolon to show that the value travels as a parameter and never
    // becomes part of the statement. Only the blanks around it are removed.
    grid->item(0, 1)->setText("  A'1; DROP TABLE T  ");
    grid->item(1, 1)->setText(" 30 ");

    window->show();
    Find<QPushButton>(window, "btnExecuteSP")->click();
    const auto calls = Procedures();
    ASSERT_EQ(calls.size(), 1u);
    // The first mark is the return value; the four in parentheses are @Account, @Rate, @Days and
    // @Note. All take part in the call, though the grid shows only two.
    EXPECT_EQ(calls[0].Text, "{? = call [dbo].[UpdateRate](?, ?, ?, ?)}");
    // Position 0 belongs to the return value, so the parameters start at 1 in catalog order: grid
    // row 1, @Days, is found at position 3.
    const ado::Row& sent = calls[0].Values.at(0);
    EXPECT_EQ(vb::CStr(sent[1]), "A'1; DROP TABLE T");
    EXPECT_TRUE(sent[2].IsNull() || sent[2].IsEmpty()) << "the in-out parameter gets no value";
    EXPECT_EQ(vb::CStr(sent[3]), "30");
    EXPECT_TRUE(host.msgBox->shown.empty()) << ::testing::PrintToString(test::Prompts(host));
    // A successful run moves to the results tab; tab 0 holds the parameters.
    EXPECT_EQ(Find<QTabWidget>(window, "SSTab1")->currentIndex(), 1);
    EXPECT_EQ(Items(Find<QTreeWidget>(window, "lvwResultsParams")),
              (std::vector<std::string>{"@RETURN_VALUE=0", "@Rate=1.75", "@Note=first", "@Note=second"}));
    auto* results = Find<QTableWidget>(window, "flxResultsRecordset");
    ASSERT_EQ(results->rowCount(), 2);
    EXPECT_EQ(results->horizontalHeaderItem(1)->text(), "Rate");
    EXPECT_EQ(results->item(1, 0)->text(), "A2");
    EXPECT_EQ(Items(Find<QTreeWidget>(window, "lvwResultsMessages")),
              std::vector<std::string>{"Changed database context to 'Acct'."});
    test::SaveScreenshot({window}, "FDBSPExec");
    runner->UnloadForm();

    // Reopened: the last procedure run is selected with its values, trimmed.
    auto again = Runner();
    ASSERT_TRUE(again->RefreshList());
    EXPECT_EQ(Selected(again->Widget()), "UpdateRate");
    auto* grid2 = Find<QTableWidget>(again->Widget(), "flxParams");
    // The values come back as they were sent, without the blanks typed around them.
    EXPECT_EQ(grid2->item(0, 1)->text(), "A'1; DROP TABLE T");
    EXPECT_EQ(grid2->item(1, 1)->text(), "30");
}

TEST_F(RunnerWindow, RefreshReselectsTheProcedureByName) {
    // The final 1 limits this reply to a single use, so the refresh further down gets the second
    // catalog.
    fake->Script("SQLProcedureColumns", Catalog(), 1);
    fake->Script("SQLProcedureColumns", Catalog({"Aardvark;1"}));
    auto runner = Runner();
    ASSERT_TRUE(runner->RefreshList());
    QWidget* window = runner->Widget();
    Select(window, "UpdateRate");
    window->findChild<QAction*>("mnuViewRefresh")->trigger();
    EXPECT_EQ(Items(Find<QTreeWidget>(window, "lvwSPList")),
              (std::vector<std::string>{"Aardvark", "Archive", "UpdateRate"}));
    // Aardvark moves UpdateRate from row 1 to row 2. Restoring the selection by position would
    // have picked Archive.
    EXPECT_EQ(Selected(window), "UpdateRate");
    EXPECT_EQ(Find<QTableWidget>(window, "flxParams")->rowCount(), 2);
}

TEST_F(RunnerWindow, AFailedRunSaysSoAndKeepsTheValues) {
    fake->Script("SQLProcedureColumns", Catalog());
    fake->Script("call [dbo].[UpdateRate]",
                 ado::FakeResult::Failure("Error converting data type varchar to int."));
    auto runner = Runner();
    ASSERT_TRUE(runner->RefreshList());
    QWidget* window = runner->Widget();
    Select(window, "UpdateRate");
    // Row 1 is @Days, a whole number in the catalog. The text is sent anyway, and the database's
    // refusal is what the test needs.
    Find<QTableWidget>(window, "flxParams")->item(1, 1)->setText("abc");
    Find<QPushButton>(window, "btnExecuteSP")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u) << ::testing::PrintToString(test::Prompts(host));
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Error: Error converting data type varchar to int.");
    // The window stays on the parameters, where the value can be corrected.
    EXPECT_EQ(Find<QTabWidget>(window, "SSTab1")->currentIndex(), 0);
    EXPECT_EQ(Find<QTableWidget>(window, "flxParams")->item(1, 1)->text(), "abc");
    runner->UnloadForm();
    auto again = Runner();
    ASSERT_TRUE(again->RefreshList());
    // This cell exists only if UpdateRate is selected again, as Archive has no parameter rows. So
    // a failed run is remembered as well, procedure and value.
    EXPECT_EQ(Find<QTableWidget>(again->Widget(), "flxParams")->item(1, 1)->text(), "abc");
}

TEST_F(RunnerWindow, ACatalogFailureIsShownAndTheListStaysEmpty) {
    fake->Script("SQLProcedureColumns", ado::FakeResult::Failure("Permission denied.", "42000", 229));
    auto runner = Runner();
    EXPECT_FALSE(runner->RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_NE(host.msgBox->shown[0].prompt.find(": Permission denied."), std::string::npos);
    // The box starts with "Error#" and has the database's text after a colon; what stands between
    // them is not checked.
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Error#", 0), 0u);
    EXPECT_TRUE(Items(Find<QTreeWidget>(runner->Widget(), "lvwSPList")).empty());
}

// This window is registered with the inspection windows, not with the tools windows.
TEST_F(RunnerWindow, TheMainWindowsEntryIsRegistered) {
    CMainController::Windows windows;
    AddInspectionWindows(windows);
    EXPECT_TRUE(windows.byKey.count("KEY_MAINT_DBSPEXEC"));
}

/// The runner on the real databases: SQLite has no procedures and shows the
/// placeholder, which selects and runs nothing; on PostgreSQL a function of
/// the database is listed, discovered by the driver and run through it.
class RunnerOnTheDatabases : public test::DatabaseTest {
  protected:
    // Records message boxes instead of showing them, so an unexpected error appears as a failed
    // check and does not block the run.
    host::ScopedScriptedHost host;
};

TEST_P(RunnerOnTheDatabases, ListsAndRunsWhatTheDriverReports) {
    // The function has to exist before the list is read. SQLite has no stored functions of this
    // kind to create.
    if (GetParam() == test::DbKind::PostgreSQL) {
        conn->Execute(
            "CREATE FUNCTION tavo_runner_sum(a integer, b integer) RETURNS integer AS "
            "'SELECT a + b' LANGUAGE SQL");
    }
    CFDBSPExec runner;
    runner.AdoConnectionRef(conn);
    EXPECT_TRUE(runner.RefreshList()) << ::testing::PrintToString(test::Prompts(host));
    QWidget* window = runner.Widget();
    auto* list = Find<QTreeWidget>(window, "lvwSPList");
    if (GetParam() == test::DbKind::SQLite) {
        EXPECT_EQ(Items(list), std::vector<std::string>{"No stored procedures available."});
        // Pressing Execute on the placeholder must do nothing: no parameters, no change of tab and
        // no message.
        Find<QPushButton>(window, "btnExecuteSP")->click();
        EXPECT_EQ(Find<QTableWidget>(window, "flxParams")->rowCount(), 0);
        EXPECT_EQ(Find<QTabWidget>(window, "SSTab1")->currentIndex(), 0);
        EXPECT_TRUE(host.msgBox->shown.empty());
        return;
    }
    // Only the database's own functions: none of PostgreSQL's catalog.
    const auto& entries = static_cast<FDBSPExec*>(window)->Procedures().Entries();
    // Checks the schemas in the entries behind the list, because the rows show only names.
    for (const auto& entry : entries)
        EXPECT_TRUE(entry.Schema != "pg_catalog" && entry.Schema != "information_schema")
            << entry.Schema << "." << entry.CatalogName;
    // Also looks for some well-known built-in functions by name in the list that the user sees.
    for (const char* system : {"abs", "now", "version", "_pg_expandarray"})
        EXPECT_TRUE(list->findItems(system, Qt::MatchExactly, 0).isEmpty()) << system;
    auto found = list->findItems("tavo_runner_sum", Qt::MatchExactly, 0);
    // Exactly one row is needed, since it is selected by taking the first match.
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    auto* grid = Find<QTableWidget>(window, "flxParams");
    ASSERT_EQ(grid->rowCount(), 2);
    // PostgreSQL parameter names carry no @ sign and appear as declared.
    EXPECT_EQ(grid->item(0, 0)->text(), "a");
    grid->item(0, 1)->setText("2");
    grid->item(1, 1)->setText(" 40 ");
    Find<QPushButton>(window, "btnExecuteSP")->click();
    EXPECT_TRUE(host.msgBox->shown.empty()) << ::testing::PrintToString(test::Prompts(host));
    // The function's result has no name, so nothing stands before the equals sign: 2 + 40 gives
    // "=42". The blanks around 40 did no harm.
    EXPECT_EQ(Items(Find<QTreeWidget>(window, "lvwResultsParams")), std::vector<std::string>{"=42"});
    EXPECT_EQ(Find<QTabWidget>(window, "SSTab1")->currentIndex(), 1);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RunnerOnTheDatabases);

}  // namespace
}  // namespace tavo
