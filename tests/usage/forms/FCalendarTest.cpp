/*
 * Drives the calendar window through its named Qt widgets on a real database and checks both what
 * the date boxes show and which rows are stored. A test calls RefreshCalendar first, which fills
 * the year list and the period boxes, then edits the boxes and clicks buttons as a user would.
 * Message and input boxes are answered by the scripted host, so an answer has to be queued before
 * the click that raises the box. The window tests run on both database kinds; the last test needs
 * no database and looks only at the window registry.
 */
#include "usage/forms/CFCalendar.h"

#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "shell/CMainController.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "usage/CTableCalendar.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

using test::Find;

/// The calendar window on an empty calendar table that refuses period end
/// dates after 2099; today is 15 January 2026.
class CalendarWindow : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        // The CHECK lets the database itself refuse one period: an end date of 2150-01-01 breaks
        // it, which the failed save test relies on.
        conn->Execute(
            "CREATE TABLE TAVOCalendar (Year INTEGER NOT NULL, Period INTEGER NOT NULL, "
            "PeriodBeginDate TIMESTAMP, PeriodEndDate TIMESTAMP, CloseDate TIMESTAMP, "
            "PRIMARY KEY (Year, Period), CHECK (PeriodEndDate < '2100-01-01 00:00:00'))");
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        wrapper.ConfigSettingsRef(settings);
        wrapper.AdoConnectionRef(conn);
        window = wrapper.Widget();
    }

    // Periods count from 1 and the widgets from 0, so Begin(1) finds dtpPeriodBegin_0.
    QDateEdit* Begin(int line) {
        return Find<QDateEdit>(window, ("dtpPeriodBegin_" + std::to_string(line - 1)).c_str());
    }
    QDateEdit* End(int line) {
        return Find<QDateEdit>(window, ("dtpPeriodEnd_" + std::to_string(line - 1)).c_str());
    }
    // Joins both ends of a period as ISO dates, so one comparison covers the pair and no locale
    // setting enters into it.
    std::string Line(int line) {
        return Begin(line)->date().toString(Qt::ISODate).toStdString() + ".." +
               End(line)->date().toString(Qt::ISODate).toStdString();
    }
    QComboBox* Years() { return Find<QComboBox>(window, "cmbYear"); }
    void Click(const char* name) { Find<QPushButton>(window, name)->click(); }
    long Count(const std::string& where) {
        auto rs = conn->Execute("SELECT COUNT(*) FROM TAVOCalendar WHERE " + where);
        return vb::CLng(rs->Fields(0L).Value());
    }

    // Declared ahead of the wrapper, so the scripted host is built before it and destroyed after
    // it.
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CFCalendar wrapper;
    QWidget* window = nullptr;
};

// With no rows stored, the year comes from the clock and the periods are plain calendar months;
// they exist only on screen until OK writes them.
TEST_P(CalendarWindow, AnEmptyCalendarShowsTheMonthsOfTheCurrentYear) {
    ASSERT_TRUE(wrapper.RefreshCalendar());
    EXPECT_EQ(window->windowTitle().toStdString(), "Calendar");
    ASSERT_EQ(Years()->count(), 1);
    EXPECT_EQ(Years()->currentText().toStdString(), "2026");
    EXPECT_EQ(Line(1), "2026-01-01..2026-01-31");
    EXPECT_EQ(Line(2), "2026-02-01..2026-02-28");
    EXPECT_EQ(Line(12), "2026-12-01..2026-12-31");
    EXPECT_EQ(Find<QLabel>(window, "lblPeriodClose_0")->text().toStdString(), "Not Available");
    // A child of a hidden window is never visible, so the window has to be shown before the check
    // on period 13 can mean anything.
    window->show();
    EXPECT_FALSE(Find<QLabel>(window, "lblPeriod13")->isVisible()) << "12 periods a year";
    test::SaveScreenshot({window}, "FCalendar");

    // OK writes the shown year's periods, with the edits, and closes.
    End(2)->setDate(QDate(2026, 2, 27));
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
    // The streamed at(0) is evaluated only when the check fails, so an empty prompt list is not
    // indexed.
    EXPECT_TRUE(host.msgBox->Prompts().empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(Count("Year = 2026"), 12);
    EXPECT_EQ(Count("Year = 2026 AND Period = 1 AND PeriodBeginDate = '2026-01-01 00:00:00' AND "
                    "PeriodEndDate = '2026-01-31 00:00:00'"),
              1);
    EXPECT_EQ(Count("Year = 2026 AND Period = 2 AND PeriodEndDate = '2026-02-27 00:00:00'"), 1);
}

// Each period begins a whole number of months after the first begin date, cut to the length of the
// month, and ends the day before the next one. From 31 January 2024 the second begins on 29
// February and the third on 31 March, so the second ends on 30 March. Stepping from the cut date
// instead would drift to 29 March.
TEST_P(CalendarWindow, SetFromPeriod1KeepsEveryMonth) {
    ASSERT_TRUE(wrapper.RefreshCalendar());
    Begin(1)->setDate(QDate(2024, 1, 31));
    Click("btnSetFromFirstPeriod");
    EXPECT_EQ(Line(1), "2024-01-31..2024-02-28");
    EXPECT_EQ(Line(2), "2024-02-29..2024-03-30");
    EXPECT_EQ(Line(12), "2024-12-31..2025-01-30");
    Begin(1)->setDate(QDate(2024, 3, 15));
    Click("btnSetFromFirstPeriod");
    EXPECT_EQ(Line(1), "2024-03-15..2024-04-14");
    EXPECT_EQ(Line(12), "2025-02-15..2025-03-14");
}

TEST_P(CalendarWindow, AddYearShowsTheNewYearAndItsStoredPeriods) {
    ASSERT_TRUE(wrapper.RefreshCalendar());
    test::WindowScript script;
    script.AnswerInputBox("2024");
    Click("btnAddYear");
    ASSERT_FALSE(host.msgBox->shown.empty());
    EXPECT_EQ(host.msgBox->shown.back().prompt,
              "A calendar table for year '2024' has been created.");
    EXPECT_EQ(Years()->currentText().toStdString(), "2024");
    EXPECT_EQ(Line(2), "2024-02-01..2024-02-29");
    // The twelve rows are there without OK or Apply: adding a year stores it at once.
    EXPECT_EQ(Count("Year = 2024"), 12);

    // A year that is no number keeps the box open and says so.
    const auto shown = host.msgBox->shown.size();
    const int years = Years()->count();
    // The handler works inside the open box and has to cancel it at the end, since no slip closes
    // it.
    script.When("FInputBox", [&](QWidget& box) {
        for (const char* slip : {"abc", "20a4", "20.5", "-"}) {
            test::Find<QLineEdit>(&box, "txtValue")->setText(slip);
            test::Find<QPushButton>(&box, "btnOk")->click();
            EXPECT_TRUE(box.isVisible()) << slip;
        }
        test::Find<QPushButton>(&box, "btnCancel")->click();
    });
    Click("btnAddYear");
    // One message for each of the four slips and none for Cancel.
    ASSERT_EQ(host.msgBox->shown.size(), shown + 4);
    EXPECT_EQ(host.msgBox->shown.back().prompt, "Year must be a whole number.");
    EXPECT_EQ(Years()->count(), years);
}

TEST_P(CalendarWindow, AFailedApplySavesNothingAndKeepsTheWindowOpen) {
    CTableCalendar calendar;
    calendar.SetAdoConnectionRef(conn);
    calendar.SetConfigSettingsRef(settings.get());
    // Stores the twelve months first, so that the table holds known values to compare with after
    // the failed save.
    ASSERT_TRUE(calendar.AddYear(2026)) << calendar.LastErrorMessage();
    ASSERT_TRUE(wrapper.RefreshCalendar());
    window->show();
    // Period 4 is a valid edit placed before the refused period 5. Were the periods saved one by
    // one without a common transaction, it would stay in the table.
    End(4)->setDate(QDate(2026, 4, 29));
    End(5)->setDate(QDate(2150, 1, 1));
    Click("btnApply");
    ASSERT_FALSE(host.msgBox->shown.empty());
    // Only the start of the message is compared, because what follows it is not the same text on
    // each database.
    EXPECT_EQ(host.msgBox->shown.back().prompt.rfind(
                  "Unable to update period information: \r\n\r\nYear:2026\r\nPeriod:5\r\n", 0),
              0u)
        << host.msgBox->shown.back().prompt;
    EXPECT_EQ(Count("Year = 2026 AND Period = 4 AND PeriodEndDate = '2026-04-30 00:00:00'"), 1)
        << "period 4 is not kept";
    EXPECT_EQ(Count("Year = 2026 AND Period = 5 AND PeriodEndDate = '2026-05-31 00:00:00'"), 1);
    Click("btnOK");
    EXPECT_TRUE(window->isVisible()) << "OK after a failed save keeps the edits";
    EXPECT_EQ(End(5)->date(), QDate(2150, 1, 1));
}

TEST_P(CalendarWindow, AnotherYearWithUnsavedEditsAsksFirst) {
    // One stored period is enough for 2025 to be the only year offered, in place of the clock's
    // 2026.
    conn->Execute(
        "INSERT INTO TAVOCalendar (Year, Period, PeriodBeginDate, PeriodEndDate, "
        "CloseDate) VALUES (2025, 1, '2025-01-05 00:00:00', '2025-02-04 00:00:00', "
        "'2025-02-10 00:00:00')");
    ASSERT_TRUE(wrapper.RefreshCalendar());
    ASSERT_EQ(Years()->count(), 1);
    EXPECT_EQ(Years()->currentText().toStdString(), "2025");
    EXPECT_EQ(Line(1), "2025-01-05..2025-02-04");
    EXPECT_EQ(Find<QLabel>(window, "lblPeriodClose_0")->text().toStdString(), "2/10/2025");
    EXPECT_EQ(Find<QLabel>(window, "lblPeriodClose_1")->text().toStdString(), "Not Available");

    test::WindowScript script;
    script.AnswerInputBox("2026");
    Click("btnAddYear");
    ASSERT_EQ(Years()->currentText().toStdString(), "2026");
    End(3)->setDate(QDate(2026, 3, 30));
    // The answer is queued first because changing the index raises the question at once, inside
    // setCurrentIndex.
    host.msgBox->Answer(host::vbNo);
    Years()->setCurrentIndex(Years()->findText("2025"));
    EXPECT_EQ(Years()->currentText().toStdString(), "2026") << "No keeps the edited year";
    EXPECT_EQ(End(3)->date(), QDate(2026, 3, 30));
    host.msgBox->Answer(host::vbYes);
    Years()->setCurrentIndex(Years()->findText("2025"));
    EXPECT_EQ(Line(1), "2025-01-05..2025-02-04");
}

TEST(CalendarOpener, TheCalendarEntryIsRegistered) {
    CMainController::Windows windows;
    AddUsageWindows(windows);
    EXPECT_EQ(windows.byKey.count("KEY_MAINT_CALENDAR"), 1u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CalendarWindow);

}  // namespace
}  // namespace tavo
