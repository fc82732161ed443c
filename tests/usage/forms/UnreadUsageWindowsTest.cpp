// "Calendar" and "Load Tracking" opened through the main window while the
// database does not answer their reads: on SQLite another program's
// exclusive lock (as a `sqlite3` shell's "BEGIN EXCLUSIVE" left open), on
// PostgreSQL a session the server ended. Each says why in its box, shows no
// defaults or empty lists as what is stored, and stores nothing from what it
// could not read, even once the database answers again.

#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "UnreadWindowTest.h"
#include "WindowOpeners.h"
#include "platform/EAdminTables.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "usage/CTableCalendar.h"
#include "utilities/forms/CFormSettings.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

constexpr const char* kCalendarNotRead = "Unable to retrieve calendar information: ";
constexpr const char* kFoldersNotRead = "Unable to retrieve source file locations: ";

/// The usage windows registered on the main window, over the configuration,
/// calendar and load registry tables; today is 15 January 2026.
class UnreadUsageWindows : public test::UnreadWindowTest {
  protected:
    void SetUp() override {
        UnreadWindowTest::SetUp();
        if (IsSkipped()) return;
        AddUsageWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings,
                           {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_Calendar,
                            EAdminTable_LoadTracking, EAdminTable_Detail, EAdminTable_Summary});
        host.msgBox->shown.clear();
    }

    Rows StoredPeriods() {
        return test::Rows(Reader(),
                          "SELECT Year, Period, PeriodBeginDate, PeriodEndDate FROM TAVOCalendar");
    }
    /// The 13 periods of `year`, each from the 5th of its month to the 4th
    /// of the next.
    void StoreThirteenPeriods(int year) {
        for (int p = 1; p <= 13; ++p) {
            const QDate begin(year, 1, 5);
            const auto text = [](const QDate& d) {
                return "'" + d.toString("yyyy-MM-dd").toStdString() + " 00:00:00'";
            };
            conn->Execute(
                "INSERT INTO TAVOCalendar (Year, Period, PeriodBeginDate, PeriodEndDate) VALUES (" +
                std::to_string(year) + ", " + std::to_string(p) + ", " +
                text(begin.addMonths(p - 1)) + ", " + text(begin.addMonths(p).addDays(-1)) + ")");
        }
    }
    static QDateEdit* Begin(QWidget& w, int period) {
        return Find<QDateEdit>(&w, ("dtpPeriodBegin_" + std::to_string(period - 1)).c_str());
    }
};

// The calendar that cannot be read is not shown as 12 calendar months: the
// window does not open, so no Apply can take the shown defaults for periods
// to add, and nothing is stored.
TEST_P(UnreadUsageWindows, ACalendarThatCannotBeReadIsNotShown) {
    settings->SetUse13Periods(true);
    ASSERT_TRUE(settings->Use13Periods()) << settings->LastErrorMessage();
    StoreThirteenPeriods(2026);
    const Rows before = StoredPeriods();
    ASSERT_EQ(before.size(), 13u);
    host.msgBox->shown.clear();

    // A window shown here fails the test (no script waits for one).
    auto reads = FailReads({"TAVOCalendar"});
    main->controller.NodeClick("KEY_MAINT_CALENDAR");
    ExpectReadFailureBox(kCalendarNotRead, reads->Ended());
    reads->Release();
    EXPECT_EQ(StoredPeriods(), before);
}

// A year chosen in the open window that cannot be read is not shown: the
// window stays on the year it shows, with its stored dates, and says why.
TEST_P(UnreadUsageWindows, AYearThatCannotBeReadIsNotShown) {
    CTableCalendar calendar;
    calendar.SetAdoConnectionRef(conn);
    calendar.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(calendar.AddYear(2025)) << calendar.LastErrorMessage();
    StoreThirteenPeriods(2026);
    const Rows before = StoredPeriods();
    host.msgBox->shown.clear();

    bool ended = false;
    test::WindowScript script;
    script.When("FCalendar", [&](QWidget& window) {
        auto* years = Find<QComboBox>(&window, "cmbYear");
        ASSERT_EQ(years->currentText().toStdString(), "2026");
        ASSERT_EQ(Begin(window, 1)->date(), QDate(2026, 1, 5));
        auto reads = FailReads({"TAVOCalendar"});
        ended = reads->Ended();
        years->setCurrentIndex(years->findText("2025"));
        EXPECT_EQ(years->currentText().toStdString(), "2026");
        EXPECT_EQ(Begin(window, 1)->date(), QDate(2026, 1, 5));
        EXPECT_EQ(Begin(window, 2)->date(), QDate(2026, 2, 5));
        test::SaveScreenshot({&window}, "FCalendarYearUnread");
        reads->Release();
        // Once the database answers, Apply has nothing to store.
        if (!ended) Find<QPushButton>(&window, "btnApply")->click();
        Find<QPushButton>(&window, "btnCancel")->click();
    });
    main->controller.NodeClick("KEY_MAINT_CALENDAR");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FCalendar"});
    ExpectReadFailureBox(kCalendarNotRead, ended);
    EXPECT_EQ(StoredPeriods(), before);
}

// Load Tracking whose folder list cannot be read says so, reads no list
// under a filter it could not restore, and closing keeps the remembered
// folder instead of storing "All".
TEST_P(UnreadUsageWindows, LoadTrackingKeepsTheRememberedFolderItCouldNotList) {
    CFormSettings remembered;
    remembered.FormName("LoadTrackingMaint");
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"FilterShowDeletedLoads", "N"},
             {"FilterLoadTypes", "SDIR"},
             {"FilterSourceFileLocation", "FEEDB"},
             {"FilterEndDateOption", "Show All Dates"},
             {"FilterDateLoadedOption", "Show All Dates"}})
        remembered.UpdateSettingValue(name, value);
    for (const char* row :
         {"1, 1, 'Detail', '/srv/feeds/FeedA/a.txt'", "2, 2, 'Summary', '/srv/feeds/FeedB/b.txt'"})
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
            "DateLoaded, SourceSystem, SourceFeed, TotalRecsLoaded) VALUES (" +
            std::string(row) + ", '2026-01-02 03:04:05', 'SYS', 'FEED', 0)");
    host.msgBox->shown.clear();

    auto reads = FailReads({"TAVOLoadTracking"});
    std::string count;
    std::vector<std::string> folders;
    test::WindowScript script;
    script.When("FLoadTrackingMaint", [&](QWidget& window) {
        count = Find<QLabel>(&window, "lblLoadCount")->text().toStdString();
        auto* box = Find<QComboBox>(&window, "cmbFilterSourceLocation");
        for (int i = 0; i < box->count(); ++i) folders.push_back(box->itemText(i).toStdString());
        test::SaveScreenshot({&window}, "FLoadTrackingMaintUnread");
        reads->Release();
        if (!reads->Ended()) {
            // Once the database answers, Apply Filters lists the loads of
            // the remembered folder.
            Find<QPushButton>(&window, "btnRefresh")->click();
            EXPECT_EQ(box->currentText().toStdString(), "FEEDB");
            EXPECT_EQ(Find<QLabel>(&window, "lblLoadCount")->text().toStdString(),
                      "Matching Loads: 1");
            box->setCurrentIndex(box->findText("All"));
        }
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_DATALOAD_TRACKING");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FLoadTrackingMaint"});
    ExpectReadFailureBox(kFoldersNotRead, reads->Ended());
    EXPECT_EQ(count, "Matching Loads: not known");
    EXPECT_EQ(folders, std::vector<std::string>{}) << "no folder list passes for the stored one";
    // A folder the user chose from the list read is remembered; until then
    // the remembered one stays.
    CFormSettings stored;
    stored.FormName("LoadTrackingMaint");
    EXPECT_EQ(stored.GetSettingValue("FilterSourceFileLocation"), reads->Ended() ? "FEEDB" : "All");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UnreadUsageWindows);

}  // namespace
}  // namespace tavo
