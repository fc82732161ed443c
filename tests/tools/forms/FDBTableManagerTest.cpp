/*
 * Drives the table manager window through its own widgets on a SQLite database and checks the
 * list, the message boxes and the tables behind them. The fixture gives one connection and one
 * settings object to both the schema manager and the window, and the tests read results back
 * through that same connection. Answers and folder choices are queued before the click that uses
 * them, and the recorded boxes are compared afterwards. The last tests cover the registration for
 * the main window and the plain functions for row keys and captions.
 */
#include "tools/forms/CFDBTableManager.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ToolsWindowTest.h"
#include "SchemaTestSupport.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "schema/CTableManager.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "tools/CTableManagerRows.h"
#include "utilities/forms/CFormWindow.h"
#include "vb/Variant.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::Find;


/// The window on an empty SQLite database, the shipped definitions the
/// current folder, loaded as ShowForm loads it.
class TableManagerWindow : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it uses the database.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        manager = std::make_shared<CTableManager>();
        manager->SetAdoConnectionRef(conn);
        manager->SetConfigSettingsRef(settings);
        wrapper.TableManagerRef(manager);
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        qobject_cast<CFormWindow*>(window)->Load();
        window->show();
    }
    QTreeWidget* List() { return Find<QTreeWidget>(window, "lvwMain"); }
    // Finds a row by the key stored in column 0, "T#6" for id 6, because a row's position does not
    // follow from its id. Gives null for an id that is not listed, so Check may be called for
    // listed ids only.
    QTreeWidgetItem* Row(long id) {
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            if (List()->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString() ==
                CTableManagerRows::Key(id))
                return List()->topLevelItem(i);
        return nullptr;
    }
    void Check(long id) { Row(id)->setCheckState(0, Qt::Checked); }
    void Click(const char* name) { Find<QPushButton>(window, name)->click(); }
    std::vector<std::string> Prompts() const { return test::Prompts(host); }
    long Count(const std::string& table) {
        return vb::CLng(conn->Execute("SELECT COUNT(*) FROM " + table)->Fields(0L).Value());
    }

    host::ScopedScriptedHost host;
    test::ScopedCommonDialogs dialogs;
    test::CurrentFolder folder{fs::path(TAVO_SOURCE_DIR) / "product/Admin"};
    std::shared_ptr<CConfigSettings> settings;
    std::shared_ptr<CTableManager> manager;
    CFDBTableManager wrapper;
    // Borrowed from wrapper.Widget(); the fixture never deletes it.
    QWidget* window = nullptr;
};

TEST_P(TableManagerWindow, ListsTheTablesAndSelectsThemAll) {
    // Must stop the test on a wrong count, since the loop below dereferences 51 items without
    // checking them.
    ASSERT_EQ(List()->topLevelItemCount(), 51);
    const auto& rows = CTableManagerRows::Rows();
    for (int i = 0; i < 51; ++i) {
        QTreeWidgetItem* item = List()->topLevelItem(i);
        EXPECT_EQ(item->text(0).toStdString(), rows[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(item->text(1).toStdString(), "No");
        EXPECT_EQ(item->foreground(1).color(), QColor(255, 0, 0));
        EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    }
    EXPECT_EQ(Row(30), nullptr) << "the Reporting Services report table is not listed";
    test::SaveScreenshot({window}, "FDBTableManager");

    Check(13);
    Check(14);
    EXPECT_EQ(wrapper.Widget() != nullptr, true);
    auto* typed = qobject_cast<FDBTableManager*>(window);
    // Table 13 was checked first and has the lower id, yet 14 comes first: the order is that of
    // the rows, not of the clicks or the ids.
    EXPECT_EQ(typed->CheckedTables(), (std::vector<long>{14, 13})) << "in list order";

    // With two of the 51 rows checked, the click still goes by the caption: it checks the rest and
    // turns the caption round.
    Click("btnSelectAllTables");
    EXPECT_EQ(Find<QPushButton>(window, "btnSelectAllTables")->text().toStdString(),
              "&Unselect all tables");
    EXPECT_EQ(typed->CheckedTables().size(), 51u);
    Find<QAction>(window, "mnuViewRefresh")->trigger();
    EXPECT_TRUE(typed->CheckedTables().empty()) << "Refresh clears the check marks";
    EXPECT_EQ(Find<QPushButton>(window, "btnSelectAllTables")->text().toStdString(),
              "&Unselect all tables");
    // Refresh took the marks away but left the caption at Unselect, so this click finds nothing to
    // clear and only brings the caption back.
    Click("btnSelectAllTables");
    EXPECT_EQ(Find<QPushButton>(window, "btnSelectAllTables")->text().toStdString(),
              "Select &all tables");
    EXPECT_TRUE(typed->CheckedTables().empty());

    Click("btnCreateTables");
    EXPECT_EQ(Prompts(), std::vector<std::string>{"No tables selected."});
    EXPECT_EQ(host.msgBox->shown[0].title, "TAVO Administrator - Create Table");
}

TEST_P(TableManagerWindow, CreateAndDropAskAndUpdateTheRows) {
    Check(6);
    Check(7);
    // Refusing the question must leave the row at "No" and the marks in place, as the next click
    // relies on tables 6 and 7 still being checked.
    host.msgBox->Answer(host::vbNo);
    Click("btnCreateTables");
    EXPECT_EQ(Row(6)->text(1).toStdString(), "No");

    host.msgBox->Answer(host::vbYes);
    Click("btnCreateTables");
    EXPECT_EQ(Prompts().back(), "Selected tables created.");
    // The last box is the closing message, so the question is the one before it. Only its start is
    // compared, as the table names follow.
    EXPECT_EQ(Prompts()[Prompts().size() - 2].rfind("You are about to create the following tables: ", 0), 0u);
    for (long id : {6L, 7L}) {
        EXPECT_EQ(Row(id)->text(1).toStdString(), "Yes");
        EXPECT_EQ(Row(id)->foreground(1).color(), QColor(Qt::black));
        EXPECT_EQ(Row(id)->checkState(0), Qt::Checked) << "still checked";
    }
    // Reading a count at all needs the table to exist, so this confirms the row's "Yes" in the
    // database and shows the new table is empty.
    EXPECT_EQ(Count("TAVOCalendar"), 0);

    // Clearing the record makes the indexes below count from this click. Dropping asks twice,
    // first Yes or No, then OK or Cancel, and here the second answer stops it.
    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbCancel);
    Click("btnDropTables");
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[1], "THIS OPERATION CANNOT BE UNDONE.\n\nClick on Cancel now to prevent "
                            "deletion of selected tables.");
    EXPECT_EQ(Row(6)->text(1).toStdString(), "Yes") << "Cancel keeps the tables";

    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbOK);
    Click("btnDropTables");
    EXPECT_EQ(Prompts().back(), "Selected tables dropped.");
    EXPECT_EQ(Row(6)->text(1).toStdString(), "No");
    EXPECT_EQ(Row(7)->text(1).toStdString(), "No");
}

TEST_P(TableManagerWindow, ExportThenLoadThroughTheRememberedFolderAndNoSecondOperationMeanwhile) {
    Check(6);
    host.msgBox->Answer(host::vbYes);
    Click("btnCreateTables");
    conn->Execute("INSERT INTO TAVOCalendar (Year, Period, PeriodBeginDate, PeriodEndDate) "
                  "VALUES (2026, 1, '2026-01-01 00:00:00', '2026-01-31 00:00:00')");
    test::TempDir out;
    host.msgBox->shown.clear();
    dialogs.dialogs->ChooseFolder(out.path().string());
    Click("btnUnloadTables");
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Selected tables have been exported."});
    EXPECT_TRUE(fs::exists(out.path() / "TAVOCalendar.txt"));
    // No folder has been used yet, so the first request carries no starting folder; the second
    // one, below, must carry the export's.
    EXPECT_TRUE(dialogs.dialogs->folderRequests[0].initDir.empty());

    // Emptied so that the single row counted at the end can only have come from the exported file.
    conn->Execute("DELETE FROM TAVOCalendar");
    host.msgBox->shown.clear();
    // Tries to start a drop and to close the window from inside the load, at the points where it
    // yields to the event loop.
    auto clicks = std::make_shared<test::ClickAtYield>(
        window, std::vector<std::string>{"btnDropTables", "btnOK"});
    host::SetYield(clicks);
    dialogs.dialogs->ChooseFolder(out.path().string());
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbOK);
    Click("btnLoadTables");
    EXPECT_EQ(dialogs.dialogs->folderRequests[1].initDir, out.path().string())
        << "the folder the export used";
    EXPECT_EQ(Prompts().back(), "Selected tables have been loaded.");
    // The three boxes are the two questions answered above and the closing message, which leaves
    // no room for one from the drop.
    EXPECT_EQ(Prompts().size(), 3u) << "no Drop question during the load";
    // Without a yield the two clicks would never have been tried, and the checks around this one
    // would prove nothing.
    EXPECT_GT(clicks->yields, 0);
    EXPECT_FALSE(clicks->hidden) << "Close does nothing during the load";
    EXPECT_EQ(Count("TAVOCalendar"), 1);
    EXPECT_EQ(Row(6)->text(1).toStdString(), "Yes") << "the drop did not run";
}

TEST_P(TableManagerWindow, TheMainWindowsEntryIsRegistered) {
    CMainController::Windows windows;
    AddToolsWindows(windows);
    EXPECT_TRUE(windows.byKey.count("KEY_MAINT_DBTABLES"));
}

INSTANTIATE_TEST_SUITE_P(Db, TableManagerWindow, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

TEST(TableManagerRows, KeysAndCaptions) {
    EXPECT_EQ(CTableManagerRows::Rows().size(), 51u);
    EXPECT_EQ(CTableManagerRows::Key(7), "T#7");
    EXPECT_EQ(CTableManagerRows::IdOfKey("T#52"), 52);
    // Zero means "no such key": a missing number, another prefix, trailing text and a minus sign
    // all end there instead of giving a partial number.
    for (const char* bad : {"", "T#", "X#7", "T#7a", "T#-1"})
        EXPECT_EQ(CTableManagerRows::IdOfKey(bad), 0) << bad;
    bool checkAll = false;
    EXPECT_EQ(CTableManagerRows::NextSelectCaption("Select all tables", checkAll),
              "Unselect all tables");
    EXPECT_TRUE(checkAll);
    // The comparison is case-sensitive. The lower-case caption does not count as "Select all
    // tables", so the result is that caption again and checkAll goes back to false.
    EXPECT_EQ(CTableManagerRows::NextSelectCaption("select all tables", checkAll),
              "Select all tables");
    EXPECT_FALSE(checkAll);
}

}  // namespace
}  // namespace tavo
