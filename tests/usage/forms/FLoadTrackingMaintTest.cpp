/*
 * Drives the load tracking window on registry and detail rows that the tests insert by SQL, and
 * checks list keys, labels, prompts, stored settings and the tables afterwards. Load has to run
 * before Show, which reads the filters and then the list; later changes appear after a refresh or
 * an action that rebuilds the list. FailOn plants a trigger that makes the removal of one load
 * fail, to show what is rolled back. Filter values are stored outside the window and survive it,
 * so they are blanked before a test starts. The last test leaves the fixture aside and opens the
 * window through the main controller.
 */
#include "ConnectedMainWindow.h"
#include "usage/forms/CFLoadTrackingMaint.h"

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "UsageFixture.h"
#include "WindowOpeners.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"
#include "usage/CTableLoadTracking.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

/// The load tracking window on a registry of detail and summary loads with
/// detail rows; the remembered values of earlier tests are cleared.
class LoadTrackingWindow : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        CFormSettings remembered;
        remembered.FormName("LoadTrackingMaint");
        // Blank values give the starting state the tests count on: deleted loads hidden and the
        // spreadsheet copy format checked.
        remembered.UpdateSettingValue("FilterShowDeletedLoads", "");
        remembered.UpdateSettingValue("ClipboardCopyFormat", "");
        Open();
    }

    // Can be called again within a test to stand for a later opening. The window and list pointers
    // belong to the former wrapper by then, so they are looked up anew each time.
    void Open() {
        wrapper = std::make_unique<CFLoadTrackingMaint>();
        wrapper->AdoConnectionRef(conn);
        wrapper->ConfigSettingsRef(settings);
        window = wrapper->Widget();
        list = Find<CKeyedList>(window, "lvwLoadTracking");
    }

    // Fills the filters before the list that is read through them. It does not make the window
    // visible; a test that needs that calls window->show() itself.
    void Show() {
        EXPECT_FALSE(wrapper->RefreshFilter()) << "the result carries no outcome";
        wrapper->LoadInitialList();
    }

    /// A completed load with `rows` detail rows; `deleted` empty for a live one.
    void Load(int id, int group, const std::string& type, int rows = 0,
              const std::string& deleted = "", const std::string& file = "/srv/feeds/FeedA/x.txt") {
        // The day loaded is id % 9 + 1, which stays a single digit behind the fixed "0": load 1
        // gets 2 February, load 8 the 9th and load 9 the 1st. TotalRecsLoaded repeats the number
        // of detail rows.
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
            "DateLoaded, StartDate, EndDate, SourceSystem, SourceFeed, TotalRecsLoaded, "
            "DateDeleted) VALUES (" +
            std::to_string(id) + "," + std::to_string(group) + ",'" + type + "','" + file +
            "','2026-02-0" + std::to_string(id % 9 + 1) +
            " 04:05:06','2026-01-01 00:00:00','2026-01-31 00:00:00','SYS','FEED'," +
            std::to_string(rows) + "," + (deleted.empty() ? "NULL" : "'" + deleted + "'") + ")");
        for (int line = 1; line <= rows; ++line)
            conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine) VALUES (" +
                          std::to_string(id) + "," + std::to_string(line) + ",1)");
    }

    /// A statement on `table` (DELETE or UPDATE) that fails for load `id`.
    void FailOn(const std::string& table, const std::string& operation, int id) {
        // The name is built from table and operation, so a test can plant one trigger for each
        // such pair.
        const std::string name = "Fail" + table + operation;
        // SQLite takes the failing statement in the trigger body itself.
        if (GetParam() == test::DbKind::SQLite) {
            conn->Execute("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " + table +
                          " WHEN OLD.LoadTrackingUID = " + std::to_string(id) +
                          " BEGIN SELECT RAISE(ABORT, 'load " + std::to_string(id) +
                          " is locked'); END");
            return;
        }
        // PostgreSQL needs a trigger function, which has to exist before the trigger that names
        // it.
        conn->Execute("CREATE FUNCTION " + name +
                      "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'load is locked'; END $$ "
                      "LANGUAGE plpgsql");
        conn->Execute("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " + table +
                      " FOR EACH ROW WHEN (OLD.LoadTrackingUID = " + std::to_string(id) +
                      ") EXECUTE FUNCTION " + name + "()");
    }

    // The keys from top to bottom. "L#" carries the load's number; "G#" is a separator row and
    // carries the position of the load that follows it, so L#1, L#2, G#3, L#3 has its separator
    // ahead of the third listed load.
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (int row = 0; row < list->Count(); ++row) keys.push_back(list->Key(row).toStdString());
        return keys;
    }
    long DetailRows(int id) {
        return Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=" + std::to_string(id));
    }
    // Gives 1 for a load that is marked deleted but still registered. A live load and a removed
    // entry both give 0, so the two have to be told apart by another query.
    long Deleted(int id) {
        return Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE DateDeleted IS NOT NULL AND "
                     "LoadTrackingUID=" + std::to_string(id));
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(window, name); }
    QCheckBox* TypeBox(int i) {
        return Find<QCheckBox>(window, ("chkFilterLoadTypes(" + std::to_string(i) + ")").c_str());
    }
    // Returns null when the window has no action of that name.
    QAction* Action(const char* name) { return window->findChild<QAction*>(name); }
    std::vector<std::string> Prompts() { return host.msgBox->Prompts(); }
    std::string Label() { return Find<QLabel>(window, "lblLoadCount")->text().toStdString(); }
    // Selects whole rows and makes the first one given the current row. The list must not be
    // empty; a row named twice does no harm, which lets callers put the current row in front of
    // the full set.
    void SelectRows(const std::vector<int>& rows) {
        list->selectionModel()->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->Model().index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current row without disturbing the selection just made.
        list->selectionModel()->setCurrentIndex(list->Model().index(rows.front(), 0),
                                                QItemSelectionModel::NoUpdate);
    }

    std::unique_ptr<CFLoadTrackingMaint> wrapper;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

// Six loads, the last of them deleted, cover the grouping, the column texts and the button states
// of a first opening.
TEST_P(LoadTrackingWindow, AFirstOpeningListsEveryLoadInItsGroupsOnTheLoadsTab) {
    Load(1, 7, "Detail", 2);
    Load(2, 5, "ResUtil");
    Load(3, 5, "Summary");
    Load(4, 0, "Ident");
    Load(5, 0, "Detail");
    Load(6, 8, "Summary", 0, "2026-03-01 10:00:00");
    Show();
    window->show();
    EXPECT_EQ(window->windowTitle().toStdString(), "Load Tracking");
    EXPECT_EQ(Find<QTabWidget>(window, "SSTab1")->currentIndex(), 1);
    // The highest group comes first. Loads 2 and 3 share group 5 and stand together, while loads 4
    // and 5 have group 0 and are still separated: 0 does not join loads.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"L#1", "G#2", "L#2", "L#3", "G#4", "L#4", "G#5",
                                                "L#5"}));
    EXPECT_EQ(Label(), "Matching Loads: 5");
    EXPECT_EQ(list->Text(0, 1).toStdString(), "TAVOBILL Detail");
    // The type column shows a display name, not the stored code: this row is stored as ResUtil.
    EXPECT_EQ(list->Text(2, 1).toStdString(), "TAVOACCT Detail");
    EXPECT_EQ(list->Text(0, 2).toStdString(), "FeedA") << "the folder in its stored case";
    EXPECT_EQ(list->Text(0, 3).toStdString(), "1/1/2026");
    EXPECT_EQ(list->Text(0, 6).toStdString(), "2/2/2026 4:05:06 AM");
    EXPECT_EQ(list->Text(0, 7).toStdString(), "") << "deleted loads are not shown";
    EXPECT_EQ(list->SelectedKey().toStdString(), "L#1");
    EXPECT_TRUE(Button("btnRemoveLoad")->isEnabled());
    EXPECT_TRUE(Button("btnView")->isEnabled());
    EXPECT_FALSE(Button("btnRemoveEntry")->isEnabled());
    EXPECT_TRUE(Button("btnSelectAll")->isEnabled());
    EXPECT_EQ(Find<QComboBox>(window, "cmbFilterSourceLocation")->currentText().toStdString(), "All");
    EXPECT_EQ(Find<QComboBox>(window, "cmbFilterEndDateOption")->currentText().toStdString(),
              "Show All Dates");
    EXPECT_EQ(Find<QComboBox>(window, "cmbFilterDateLoadedOption")->currentText().toStdString(),
              "Show All Dates");
    EXPECT_FALSE(Find<QDateEdit>(window, "dtpFilterEndDateStart")->isEnabled());
    // The disabled boxes already hold a range, the whole month before the scripted clock's January
    // 2026.
    EXPECT_EQ(Find<QDateEdit>(window, "dtpFilterEndDateStart")->date(), QDate(2025, 12, 1));
    EXPECT_EQ(Find<QDateEdit>(window, "dtpFilterEndDateEnd")->date(), QDate(2025, 12, 31));
    test::SaveScreenshot({window}, "FLoadTrackingMaint");
    EXPECT_TRUE(host.msgBox->shown.empty()) << Prompts().front();

    // A separator row leaves the buttons as they were.
    list->SelectRow(1);
    EXPECT_TRUE(Button("btnView")->isEnabled());
    // The deleted load is listed with its time and allows only its entry to go.
    Find<QCheckBox>(window, "chkFilterShowDeletedLoads")->click();
    Find<QPushButton>(window, "btnRefresh")->click();
    EXPECT_EQ(Label(), "Matching Loads: 6");
    // Selecting the deleted load moves the current row, and the buttons follow that row.
    ASSERT_TRUE(list->SelectKey("L#6"));
    EXPECT_EQ(list->Text(list->SelectedRow(), 7).toStdString(), "3/1/2026 10:00:00 AM");
    EXPECT_FALSE(Button("btnRemoveLoad")->isEnabled());
    EXPECT_FALSE(Button("btnView")->isEnabled());
    EXPECT_TRUE(Button("btnRemoveEntry")->isEnabled());
}

// Reading the list also cleans the registry: a registration left without a running load is
// deleted, while that of a load still running stays in the table but is not listed.
TEST_P(LoadTrackingWindow, RegistrationsOfLoadsThatNothingRunsGoWhenTheListIsRead) {
    Load(1, 7, "Detail", 2);
    CTableLoadTracking running;
    running.SetAdoConnectionRef(conn);
    running.SetConfigSettingsRef(settings.get());
    int32_t live = 0;
    ASSERT_TRUE(running.AddLoad(live)) << running.LastErrorMessage();
    // A bare registration with no file type or dates, which no running load stands behind.
    conn->Execute("INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID) VALUES (90, 4)");
    Show();
    window->show();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"L#1"}));
    // Rows ends each column with "|", hence "1|". The running load is still stored although the
    // list above shows only load 1.
    EXPECT_EQ(test::Rows(conn, "SELECT LoadTrackingUID FROM TAVOLoadTracking ORDER BY 1"),
              (std::vector<std::string>{"1|", std::to_string(live) + "|"}));
    test::SaveScreenshot({window}, "FLoadTrackingMaint-AbandonedRegistration");
    EXPECT_TRUE(host.msgBox->shown.empty()) << Prompts().front();
}

TEST_P(LoadTrackingWindow, FiltersChooseTheListedLoads) {
    Load(1, 1, "Detail", 0, "", "/srv/feeds/FeedA/a.txt");
    // A folder name of 51 characters, one more than the filter shows in full.
    Load(2, 2, "Summary", 0, "", "/srv/feeds/" + std::string(51, 'x') + "/b.txt");
    Show();
    QComboBox* folders = Find<QComboBox>(window, "cmbFilterSourceLocation");
    ASSERT_EQ(folders->count(), 3);
    // The filter offers folders in upper case, unlike the list, which keeps the stored case.
    EXPECT_EQ(folders->itemText(1).toStdString(), "FEEDA");
    // The name is cut to its last 47 characters behind three dots, 50 in all.
    EXPECT_EQ(folders->itemText(2).toStdString(), "..." + std::string(47, 'X'));
    folders->setCurrentIndex(2);
    // The shortened entry still has to find its load, although the stored path contains no such
    // text.
    Find<QPushButton>(window, "btnRefresh")->click();
    EXPECT_EQ(Keys(), std::vector<std::string>{"L#2"});

    folders->setCurrentIndex(0);
    TypeBox(1)->click();  // TAVOBILL Detail off
    Find<QPushButton>(window, "btnRefresh")->click();
    EXPECT_EQ(Keys(), std::vector<std::string>{"L#2"});

    // Box 1 is off already, so these clicks clear 0 and 2 and then try the last one, 3, which is
    // refused.
    for (int i : {0, 2, 3}) TypeBox(i)->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"At least one load type must be selected."});
    EXPECT_TRUE(TypeBox(3)->isChecked()) << "the last box is checked again";

    // A specific end-date range that no load matches.
    QComboBox* endOption = Find<QComboBox>(window, "cmbFilterEndDateOption");
    // Choosing specific dates enables the date boxes. Both loads end on 31 January 2026, so
    // January 2025 matches none.
    endOption->setCurrentIndex(1);
    EXPECT_TRUE(Find<QDateEdit>(window, "dtpFilterEndDateStart")->isEnabled());
    Find<QDateEdit>(window, "dtpFilterEndDateStart")->setDate(QDate(2025, 1, 1));
    Find<QDateEdit>(window, "dtpFilterEndDateEnd")->setDate(QDate(2025, 1, 31));
    Find<QPushButton>(window, "btnRefresh")->click();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(Label(), "Matching Loads: 0");
    EXPECT_FALSE(Button("btnSelectAll")->isEnabled());

    // Resets the type, folder and date filters together and reads the list again without a click
    // on Refresh.
    Action("mnuViewShowAllLoads")->trigger();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"L#2", "G#2", "L#1"}));
    EXPECT_EQ(endOption->currentIndex(), 0);
}

// The values are changed without a refresh, so this also shows that closing stores what the
// filters hold, not what was last applied to the list.
TEST_P(LoadTrackingWindow, TheTenValuesAreRememberedAcrossOpenings) {
    Load(1, 1, "Detail");
    Show();
    TypeBox(1)->click();
    TypeBox(3)->click();
    Find<QComboBox>(window, "cmbFilterSourceLocation")->setCurrentIndex(1);
    Find<QComboBox>(window, "cmbFilterEndDateOption")->setCurrentIndex(1);
    Find<QDateEdit>(window, "dtpFilterEndDateStart")->setDate(QDate(2026, 1, 2));
    Find<QDateEdit>(window, "dtpFilterEndDateEnd")->setDate(QDate(2026, 1, 31));
    Find<QComboBox>(window, "cmbFilterDateLoadedOption")->setCurrentIndex(3);
    Find<QCheckBox>(window, "chkFilterShowDeletedLoads")->click();
    Action("mnuEditCopyFormatReportNarrow")->trigger();
    EXPECT_FALSE(Action("mnuEditCopyFormatSpreadsheet")->isChecked());
    // Unloading the form is what writes the values; they are read back through a separate settings
    // object.
    wrapper->UnloadForm();

    CFormSettings stored;
    stored.FormName("LoadTrackingMaint");
    // One letter for each checked box, in box order: boxes 0 and 2 are left, giving "SI".
    EXPECT_EQ(stored.GetSettingValue("FilterLoadTypes"), "SI");
    EXPECT_EQ(stored.GetSettingValue("FilterSourceFileLocation"), "FEEDA");
    // The options are stored by their text rather than their index, and the dates as yyyymmdd.
    EXPECT_EQ(stored.GetSettingValue("FilterEndDateOption"), "Use Specific Dates");
    EXPECT_EQ(stored.GetSettingValue("FilterEndDateStart"), "20260102");
    EXPECT_EQ(stored.GetSettingValue("FilterEndDateEnd"), "20260131");
    EXPECT_EQ(stored.GetSettingValue("FilterDateLoadedOption"), "Previous Day to Current Days");
    // The range of the date loaded was never touched, so its default month is stored.
    EXPECT_EQ(stored.GetSettingValue("FilterDateLoadedStart"), "20251201");
    EXPECT_EQ(stored.GetSettingValue("FilterDateLoadedEnd"), "20251231");
    EXPECT_EQ(stored.GetSettingValue("FilterShowDeletedLoads"), "Y");
    EXPECT_EQ(stored.GetSettingValue("ClipboardCopyFormat"), "ReportNarrow");

    // A new window on the same connection has to take up the stored values. Load 1 is still
    // registered, so its folder is in the filter and can be chosen again.
    Open();
    Show();
    EXPECT_TRUE(TypeBox(0)->isChecked());
    EXPECT_FALSE(TypeBox(1)->isChecked());
    EXPECT_TRUE(TypeBox(2)->isChecked());
    EXPECT_FALSE(TypeBox(3)->isChecked());
    EXPECT_EQ(Find<QComboBox>(window, "cmbFilterSourceLocation")->currentText().toStdString(),
              "FEEDA");
    EXPECT_EQ(Find<QComboBox>(window, "cmbFilterEndDateOption")->currentIndex(), 1);
    EXPECT_EQ(Find<QDateEdit>(window, "dtpFilterEndDateStart")->date(), QDate(2026, 1, 2));
    EXPECT_EQ(Find<QDateEdit>(window, "dtpFilterEndDateEnd")->date(), QDate(2026, 1, 31));
    EXPECT_EQ(Find<QComboBox>(window, "cmbFilterDateLoadedOption")->currentIndex(), 3);
    EXPECT_TRUE(Find<QCheckBox>(window, "chkFilterShowDeletedLoads")->isChecked());
    EXPECT_TRUE(Action("mnuEditCopyFormatReportNarrow")->isChecked());
    EXPECT_FALSE(Action("mnuEditCopyFormatSpreadsheet")->isChecked());
}

// Each load is removed in a transaction of its own: the refusal of load 2 neither stops load 3 nor
// undoes load 1.
TEST_P(LoadTrackingWindow, DeleteLoadRemovesEachLoadAloneAndMarksIt) {
    Load(1, 1, "Detail", 2);
    Load(2, 1, "Detail", 3);
    Load(3, 1, "Detail", 1);
    // The trigger refuses the deletion of detail rows, so load 2 fails before it can lose any of
    // its three.
    FailOn("TAVODetail", "DELETE", 2);
    Show();
    Button("btnSelectAll")->click();
    EXPECT_EQ(Button("btnSelectAll")->text().toStdString(), "&Unselect All");
    EXPECT_EQ(list->SelectedRows().size(), 3);
    host.msgBox->Answer(host::vbYes);
    Button("btnRemoveLoad")->click();
    const std::vector<std::string> prompts = Prompts();
    // One question for the whole selection and one error for the single load that failed.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0],
              "Okay to delete all data associated with the selected loads from the database?");
    EXPECT_EQ(prompts[1].rfind("Unable to remove load: ", 0), 0u) << prompts[1];
    // The style combines several flags, so the critical icon is masked out before it is compared.
    EXPECT_EQ(host.msgBox->shown[1].style & host::vbCritical, host::vbCritical);
    EXPECT_EQ(DetailRows(1), 0);
    EXPECT_EQ(Deleted(1), 1);
    EXPECT_EQ(DetailRows(2), 3) << "the failing load is untouched";
    EXPECT_EQ(Deleted(2), 0);
    EXPECT_EQ(DetailRows(3), 0);
    EXPECT_EQ(Deleted(3), 1);
    // Loads 1 and 3 are still registered, but marked deleted, and the filter hides those.
    EXPECT_EQ(Keys(), std::vector<std::string>{"L#2"}) << "the list is rebuilt";
}

// The detail rows and the deletion mark go together or not at all. Here the rows can be deleted
// and only the update that sets the mark is refused.
TEST_P(LoadTrackingWindow, AFailedDeletionMarkLeavesTheLoadsRowsInPlace) {
    Load(1, 1, "Detail", 2);
    FailOn("TAVOLoadTracking", "UPDATE", 1);
    Show();
    host.msgBox->Answer(host::vbYes);
    // Show has already selected the first load, so no row is chosen here. With a single load the
    // question names its type and time loaded.
    Button("btnRemoveLoad")->click();
    const std::vector<std::string> prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], "Okay to delete all data associated with the TAVOBILL Detail load from "
                          "2/2/2026 4:05:06 AM?");
    EXPECT_EQ(prompts[1].rfind("Unable to remove load: ", 0), 0u) << prompts[1];
    EXPECT_EQ(DetailRows(1), 2) << "the removal is rolled back with the failed mark";
    EXPECT_EQ(Deleted(1), 0);
}

// Both remove buttons act only on the selected rows they apply to: Remove Load on live loads,
// Remove Entry on deleted ones.
TEST_P(LoadTrackingWindow, TheSingleQuestionCanBeDeclinedAndSkipsSeparatorsAndDeletedLoads) {
    Load(1, 1, "Summary");
    Load(2, 2, "Detail", 1, "2026-03-01 10:00:00");
    Show();
    Find<QCheckBox>(window, "chkFilterShowDeletedLoads")->click();
    Find<QPushButton>(window, "btnRefresh")->click();
    ASSERT_EQ(list->Count(), 3) << "two loads and their separator";
    // The buttons follow the current row: the live load's for Delete Load.
    SelectRows({list->Row("L#1"), 0, 1, 2});
    host.msgBox->Answer(host::vbCancel);
    Button("btnRemoveLoad")->click();
    // Three rows are selected, yet the question is the one for a single load, because the
    // separator and the deleted load do not count.
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "Okay to delete all data associated with the Summary load from "
                             "2/2/2026 4:05:06 AM?"});
    EXPECT_EQ(Deleted(1), 0);
    EXPECT_EQ(list->Count(), 3) << "rebuilt after Cancel too";

    // Forgets the first question, so that the next comparison sees only the second.
    host.msgBox->shown.clear();
    SelectRows({list->Row("L#2"), 0, 1, 2});
    host.msgBox->Answer(host::vbYes);
    Button("btnRemoveEntry")->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "Okay to delete the load entry for TAVOBILL Detail load from "
                             "2/3/2026 4:05:06 AM?"});
    // The entry itself is gone from the registry, not just marked; the live load selected with it
    // stays.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=2"), 0);
    EXPECT_EQ(Keys(), std::vector<std::string>{"L#1"});
}

TEST_P(LoadTrackingWindow, CopyPutsTheSelectedRowsOnTheClipboardInTheCheckedFormat) {
    Load(1, 1, "Detail", 0, "", "/srv/feeds/" + std::string(90, 'F') + "/a.txt");
    Load(2, 2, "Summary");
    Show();
    // Load 2 has the higher group and comes first, then the separator, so row 2 is load 1.
    SelectRows({2});
    Action("mnuEditCopy")->trigger();
    const std::string spreadsheet = host.clipboard->text;
    // Every cell ends with a tab, the last one included, and every line with CR LF. Empty dates
    // keep their cell, so the columns stay aligned with the header.
    EXPECT_EQ(spreadsheet,
              "Load ID\tLoad Type\tSource\tStart Date\tEnd Date\tTotal Records\tDate and Time "
              "Loaded\tDate and Time Deleted\tDate and Time Archived\tArchive Location\tLoad "
              "Group ID\t\r\n1\tTAVOBILL Detail\t" +
                  std::string(90, 'F') +
                  "\t1/1/2026\t1/31/2026\t0\t2/2/2026 4:05:06 AM\t\t\t\t1\t\r\n");

    // Triggered twice because a checkable action would clear its own mark the second time; one
    // format has to stay checked.
    Action("mnuEditCopyFormatReportWide")->trigger();
    Action("mnuEditCopyFormatReportWide")->trigger();
    EXPECT_TRUE(Action("mnuEditCopyFormatReportWide")->isChecked());
    Action("mnuEditCopy")->trigger();
    // A column is as wide as its longest value plus a space. The source has 90 characters, so
    // "Source" with its 6 is followed by 85 spaces.
    EXPECT_EQ(host.clipboard->text.rfind(
                  "Load ID Load Type       Source" + std::string(85, ' ') + "Start Date ", 0),
              0u)
        << host.clipboard->text;

    Action("mnuEditCopyFormatReportNarrow")->trigger();
    SelectRows({0, 1, 2});
    Action("mnuEditCopy")->trigger();
    const std::string narrow = host.clipboard->text;
    EXPECT_NE(narrow.find("\r\n" + std::string(90, 'F') + " \r\n"), std::string::npos)
        << "the wide column stands alone on its line:\n"
        << narrow;
    // The first column is as wide as its title "Load ID", 7 characters, plus the space between
    // columns: 8 blanks.
    EXPECT_NE(narrow.find("\r\n" + std::string(8, ' ') + "\r\n"), std::string::npos)
        << "the separator row is copied as an empty first cell";

    list->selectionModel()->clearSelection();
    Action("mnuEditCopyFormatSpreadsheet")->trigger();
    // With nothing selected the copy still writes the header, so the first line end is also the
    // end of the text.
    Action("mnuEditCopy")->trigger();
    EXPECT_EQ(host.clipboard->text.find("\r\n"), host.clipboard->text.size() - 2)
        << "the header line alone";
}

// All columns share one sort direction, and each click flips it, even on another column or on one
// that cannot be sorted.
TEST_P(LoadTrackingWindow, ColumnClicksOrderTheListThroughTheRegistry) {
    Load(1, 1, "Detail");
    Load(2, 1, "Summary");
    Load(3, 2, "Detail");
    Show();
    ASSERT_EQ(Keys(), (std::vector<std::string>{"L#3", "G#2", "L#1", "L#2"}));
    QHeaderView* header = list->header();
    // The signal is emitted directly, which spares the test from finding the header's position on
    // screen. Column 2 is "Source".
    emit header->sectionClicked(2);
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Sort not available on this column."});
    EXPECT_EQ(Keys(), (std::vector<std::string>{"L#3", "G#2", "L#1", "L#2"}));
    // The click on "Source" flipped the order to ascending: this one is descending.
    emit header->sectionClicked(0);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"L#3", "G#2", "L#2", "L#1"}));
    // The same column again, now ascending. Group 1 comes first, so the separator stands ahead of
    // the third load.
    emit header->sectionClicked(0);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"L#1", "L#2", "G#3", "L#3"}));
    // Column 10 is the load group. The click before was ascending, so this one is descending; the
    // order inside group 1 is left open.
    emit header->sectionClicked(10);
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(Keys()[0], "L#3") << "load group descending";
    EXPECT_EQ(Keys()[1], "G#2");
    EXPECT_EQ(Prompts().size(), 1u);
}

TEST_P(LoadTrackingWindow, ViewLoadOpensTheViewerOnThePrefixedTableOfTheLoad) {
    Load(1, 1, "Detail", 1);
    Load(2, 2, "ResUtil");
    std::vector<std::string> asked;
    QWidget* owner = nullptr;
    wrapper->TableViewer([&](const std::string& connection, const std::string& query, QWidget* over) {
        asked.push_back(connection);
        asked.push_back(query);
        owner = over;
    });
    Show();
    ASSERT_TRUE(list->SelectKey("L#1"));
    Button("btnView")->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], settings->ConnectionString());
    EXPECT_EQ(asked[1], "SELECT * FROM TAVODetail WHERE LoadTrackingUID=1");
    EXPECT_EQ(owner, window);
    ASSERT_TRUE(list->SelectKey("L#2"));
    // A double click on a row takes the same path as the button, and the resource load leads to a
    // different table.
    emit list->doubleClicked(list->Model().index(list->SelectedRow(), 0));
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[3], "SELECT * FROM TAVOResourceUtilization WHERE LoadTrackingUID=2");
    EXPECT_TRUE(host.msgBox->shown.empty());

    // An empty function stands for a program without a viewer: the button then gives a message and
    // asks for nothing.
    wrapper->TableViewer({});
    Button("btnView")->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"This window is not available in this build."});
}

/// Yields of the list rebuild: records whether the filters and actions could
/// be used and tries to start a second rebuild.
class RebuildYield : public host::IYield {
  public:
    // Runs in the middle of the rebuild, each time the window yields to the event loop. It does
    // nothing until a window is set.
    void Yield() override {
        if (!window) return;
        const auto usable = [this](const char* name) {
            return window->findChild<QWidget*>(name)->isEnabled();
        };
        // Once true, the flag stays true, so a single usable control at one yield is enough to
        // fail the test.
        usableDuringRebuild = usableDuringRebuild || usable("btnRefresh") || usable("btnRemoveLoad") ||
                              usable("btnView") || usable("cmbFilterSourceLocation") ||
                              usable("mnuBar");
        // Tries to start a second rebuild from inside the first. If it ran, it would yield here as
        // well and raise the count.
        window->findChild<QAction*>("mnuViewApplyFilters")->trigger();
        ++yields;
    }
    QWidget* window = nullptr;
    bool usableDuringRebuild = false;
    int yields = 0;
};

// Uses enough loads for the progress frame to come up, then checks that the filters and actions
// are locked until the list is complete.
TEST_P(LoadTrackingWindow, NothingCanBeStartedWhileTheListIsRebuilt) {
    for (int id = 1; id <= 260; ++id) Load(id, id, "Detail");
    Show();
    auto yield = std::make_shared<RebuildYield>();
    yield->window = window;
    // Set only after Show, so that the yields of the first filling are not counted.
    host::SetYield(yield);
    Find<QPushButton>(window, "btnRefresh")->click();
    // Puts the scripted host's own yield back, so later calls no longer reach the recorder.
    host::SetYield(host.yield);
    EXPECT_EQ(yield->yields, 3) << "before the call, with the progress frame, at the end";
    EXPECT_FALSE(yield->usableDuringRebuild);
    EXPECT_EQ(Label(), "Matching Loads: 260");
    // Each load has a group of its own: 260 loads and 259 separators between them.
    EXPECT_EQ(list->Count(), 519);
    EXPECT_TRUE(Button("btnRefresh")->isEnabled());
    EXPECT_FALSE(Find<QGroupBox>(window, "fraApplyFilterStatus")->isVisible());
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(LoadTrackingWindow, AFailedListReadIsShownAndLeavesTheListEmpty) {
    Load(1, 1, "Detail");
    // Fills the list while the table still exists, so the failed read below has a row to clear
    // away.
    Show();
    conn->Execute("DROP TABLE TAVOLoadTracking");
    Find<QPushButton>(window, "btnRefresh")->click();
    ASSERT_EQ(Prompts().size(), 1u);
    // Only the start is fixed; the number and text after it come from the database.
    EXPECT_EQ(Prompts()[0].rfind("Unable to retrieve load tracking list: Err#", 0), 0u)
        << Prompts()[0];
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(Label(), "Matching Loads: 0");
}

TEST_P(LoadTrackingWindow, CtrlAInTheListTogglesTheSelectionAndF1FollowsTheTab) {
    Load(1, 1, "Detail");
    Load(2, 2, "Summary");
    Show();
    window->show();
    // The window acts on the release of the key, so sending the release alone is enough.
    QTest::keyRelease(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->SelectedRows(), (QList<int>{0, 2})) << "the loads, not the separator";
    EXPECT_EQ(Button("btnSelectAll")->text().toStdString(), "&Unselect All");
    QTest::keyRelease(list, Qt::Key_A, Qt::ControlModifier);
    // The second Ctrl+A clears the selection and turns the button's caption back.
    EXPECT_TRUE(list->SelectedRows().isEmpty());
    EXPECT_EQ(Button("btnSelectAll")->text().toStdString(), "&Select All");

    QTest::keyRelease(list, Qt::Key_F1);
    // The help topic depends on the tab that is open: index 1 holds the loads and index 0 the
    // filters.
    Find<QTabWidget>(window, "SSTab1")->setCurrentIndex(0);
    QTest::keyRelease(Find<QComboBox>(window, "cmbFilterSourceLocation"), Qt::Key_F1);
    ASSERT_EQ(host.help->calls.size(), 2u);
    EXPECT_EQ(host.help->calls[0].topic, "tracking_loads");
    EXPECT_EQ(host.help->calls[1].topic, "tracking_filters");
    test::SaveScreenshot({window}, "FLoadTrackingMaint-Filters");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadTrackingWindow);

// Opens the window as a user does, from its entry in the main window, and follows one load through
// to the viewer.
TEST(LoadTrackingOpener, LoadTrackingOpensOverTheMainWindowWithTheViewerRegisteredLater) {
    host::ScopedScriptedHost host;
    // No fixture runs for this test, so the remembered value that could change the number of
    // listed loads is blanked here.
    CFormSettings remembered;
    remembered.FormName("LoadTrackingMaint");
    remembered.UpdateSettingValue("FilterShowDeletedLoads", "");
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
    AddUsageWindows(controller.RegisteredWindows());
    std::string query;
    // Set after the usage windows are registered: the opener has to look the viewer up when it is
    // needed, not keep the one it found at registration.
    controller.RegisteredWindows().tableViewer = [&](const std::string&, const std::string& text,
                                                     QWidget*) { query = text; };
    const auto conn = controller.AdoConnection();
    ASSERT_TRUE(conn);
    // The table is created on the controller's own connection, since that is the database the
    // opened window reads.
    conn->Execute(
        "CREATE TABLE TAVOLoadTracking (LoadTrackingUID INTEGER, LoadGroupUID INTEGER, FileType "
        "VARCHAR(32), FileName VARCHAR(255), DateLoaded TIMESTAMP, DateDeleted TIMESTAMP, "
        "StartDate TIMESTAMP, EndDate TIMESTAMP, SourceSystem VARCHAR(32), SourceFeed VARCHAR(32), "
        "TotalRecsLoaded INTEGER, DateArchived TIMESTAMP, ArchiveLocation VARCHAR(255))");
    conn->Execute("INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
                  "SourceSystem) VALUES (9, 1, 'Summary', 'a/b/c.txt', 'S')");
    host.msgBox->shown.clear();
    // The script has to be in place before the node is clicked, because its handler works on the
    // window while that is open.
    test::WindowScript script;
    std::string count;
    script.When("FLoadTrackingMaint", [&](QWidget& window) {
        // The label is copied now, as the window is closed by OK two steps later and the check
        // comes after that.
        count = Find<QLabel>(&window, "lblLoadCount")->text().toStdString();
        Find<QPushButton>(&window, "btnView")->click();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick("KEY_DATALOAD_TRACKING");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FLoadTrackingMaint"});
    EXPECT_EQ(count, "Matching Loads: 1");
    EXPECT_EQ(query, "SELECT * FROM TAVOSummary WHERE LoadTrackingUID=9");
}

}  // namespace
}  // namespace tavo
