// Two administrators, each with a connection of their own, change one year of
// the accounting calendar at the same time: A in the calendar window opened
// through the main window's "Calendar" entry, B in a calendar window of his
// own.

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CalendarFixture.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "platform/CConfigSettings.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "usage/CTableCalendar.h"
#include "usage/forms/CFCalendar.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

QDateEdit* Begin(QWidget& w, int period) {
    return Find<QDateEdit>(&w, ("dtpPeriodBegin_" + std::to_string(period - 1)).c_str());
}
QDateEdit* End(QWidget& w, int period) {
    return Find<QDateEdit>(&w, ("dtpPeriodEnd_" + std::to_string(period - 1)).c_str());
}
void Click(QWidget& w, const char* button) {
    Find<QPushButton>(&w, button)->click();
}

/// The years 2025 and 2026 with the months as periods; today is 15 January
/// 2026, so both windows show 2026.
class TwoCalendars : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddUsageWindows(main->controller.RegisteredWindows());
        conn->Execute(test::kCreateCalendarTable);
        CTableCalendar calendar;
        calendar.SetAdoConnectionRef(conn);
        calendar.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(calendar.AddYear(2025)) << calendar.LastErrorMessage();
        ASSERT_TRUE(calendar.AddYear(2026)) << calendar.LastErrorMessage();
        otherConn = main->env.Database().Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(main->env.DatabaseConnectionString());
        other.AdoConnectionRef(otherConn);
        other.ConfigSettingsRef(otherSettings);
        ASSERT_TRUE(other.RefreshCalendar());
        B().show();
        host.msgBox->shown.clear();
    }

    QWidget& B() { return *other.Widget(); }

    /// Opens "Calendar" through the main window and runs `action` on A's
    /// window while it is shown; the window is then left with Cancel.
    void InCalendar(const std::function<void(QWidget&)>& action, const char* screenshot = nullptr,
                    const char* shownYear = "2026") {
        test::WindowScript script;
        bool shown = false;
        script.When("FCalendar", [&](QWidget& a) {
            shown = true;
            EXPECT_EQ(Find<QComboBox>(&a, "cmbYear")->currentText().toStdString(), shownYear);
            action(a);
            if (screenshot) test::SaveScreenshot({&a}, screenshot);
            if (a.isVisible()) Click(a, "btnCancel");
        });
        main->controller.NodeClick("KEY_MAINT_CALENDAR");
        EXPECT_TRUE(shown);
    }

    Rows Periods(const std::string& where) {
        return test::Rows(conn,
                          "SELECT Year, Period, PeriodBeginDate, PeriodEndDate FROM "
                          "TAVOCalendar WHERE " +
                              where);
    }

    /// Removes the years `years` as another program would, and lets B's
    /// window show what is stored then.
    void RemoveYears(std::initializer_list<long> years) {
        CTableCalendar calendar;
        calendar.SetAdoConnectionRef(conn);
        for (long year : years) ASSERT_TRUE(calendar.RemoveYear(year));
        ASSERT_TRUE(other.RefreshCalendar());
    }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
    CFCalendar other;
};

/// The text of A's box when B removed the year `year` that A's window shows,
/// followed by what A's window shows then.
std::string RemovedYearRefused(const std::string& year, const std::string& shown) {
    return "Unable to update period information: \r\n\r\nYear:" + year +
           "\r\n\r\nThe calendar year " + year + " was removed by another administrator.\r\n\r\n" +
           shown;
}

const std::string kNothingStoredOf2026 =
    "No period of year 2026 is stored: the window shows its calendar months from 1 January.";

// B's Apply of period 6 and A's later Apply of period 8 both stand: A's
// window writes only the period A changed.
TEST_P(TwoCalendars, EachApplyWritesOnlyThePeriodsItsWindowChanged) {
    InCalendar([&](QWidget& a) {
        End(B(), 6)->setDate(QDate(2026, 6, 29));
        Click(B(), "btnApply");
        Begin(a, 8)->setDate(QDate(2026, 8, 2));
        Click(a, "btnApply");
        EXPECT_TRUE(a.isVisible());
        EXPECT_EQ(End(a, 6)->date(), QDate(2026, 6, 29)) << "Apply shows the stored periods";
    });
    EXPECT_EQ(host.msgBox->Prompts(), Rows{});
    EXPECT_EQ(Periods("Year = 2026 AND Period IN (6, 7, 8)"),
              (Rows{"2026|6|2026-06-01 00:00:00|2026-06-29 00:00:00|",
                    "2026|7|2026-07-01 00:00:00|2026-07-31 00:00:00|",
                    "2026|8|2026-08-02 00:00:00|2026-08-31 00:00:00|"}));
}

// A period both changed keeps B's dates: A's Apply is refused, names the
// period, writes nothing (not even A's other period) and shows the stored
// dates.
TEST_P(TwoCalendars, APeriodAnotherAdministratorChangedIsRefusedByName) {
    InCalendar(
        [&](QWidget& a) {
            End(B(), 6)->setDate(QDate(2026, 6, 29));
            Click(B(), "btnApply");
            End(a, 6)->setDate(QDate(2026, 6, 28));
            Begin(a, 8)->setDate(QDate(2026, 8, 2));
            Click(a, "btnApply");
            EXPECT_TRUE(a.isVisible());
            EXPECT_EQ(End(a, 6)->date(), QDate(2026, 6, 29)) << "the window shows fresh data";
            EXPECT_EQ(Begin(a, 8)->date(), QDate(2026, 8, 1));
        },
        "FCalendar_PeriodChangedByAnother");
    EXPECT_EQ(host.msgBox->Prompts(),
              Rows{"Unable to update period information: \r\n\r\nYear:2026\r\nPeriod:6\r\n"
                   "Begin Date:6/1/2026\r\nEnd Date:6/28/2026\r\n\r\nPeriod 6 of year 2026 was "
                   "changed by another administrator.\r\n\r\nThe window shows the stored dates."});
    EXPECT_EQ(Periods("Year = 2026 AND Period IN (6, 8)"),
              (Rows{"2026|6|2026-06-01 00:00:00|2026-06-29 00:00:00|",
                    "2026|8|2026-08-01 00:00:00|2026-08-31 00:00:00|"}));
}

// B removes 2026 while A shows it: A's Apply, with or without a change of
// its own, brings no period of 2026 back and says why.
TEST_P(TwoCalendars, AYearAnotherAdministratorRemovedIsNeverBroughtBack) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "with a change" : "without a change");
        host.msgBox->shown.clear();
        InCalendar([&](QWidget& a) {
            host.msgBox->Answer(host::vbYes);
            Click(B(), "btnRemoveYear");
            if (edited) End(a, 6)->setDate(QDate(2026, 6, 29));
            Click(a, "btnApply");
            EXPECT_TRUE(a.isVisible());
            EXPECT_EQ(Find<QComboBox>(&a, "cmbYear")->currentText().toStdString(), "2025")
                << "the window shows the years stored";
            EXPECT_EQ(Find<QComboBox>(&a, "cmbYear")->findText("2026"), -1);
            Click(a, "btnApply");
        });
        EXPECT_EQ(
            host.msgBox->Prompts(),
            (Rows{"Are you sure want to remove calendar information for '2026'?",
                  RemovedYearRefused("2026", "The window shows the stored dates of year 2025.")}));
        EXPECT_EQ(Periods("Year = 2026"), Rows{});
        EXPECT_EQ(Periods("Year = 2025").size(), 12u);
        // The next round starts from both years again.
        CTableCalendar calendar;
        calendar.SetAdoConnectionRef(conn);
        calendar.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(calendar.AddYear(2026));
        ASSERT_TRUE(other.RefreshCalendar());
    }
}

// B removes 2026, the only year, while A shows it: A's window then shows an
// empty calendar, whose first line is again the current year 2026, and says
// that none of its dates is stored; no Apply or OK of A's ever makes the
// year again: each is refused with the same text and the window stays open.
TEST_P(TwoCalendars, TheOnlyYearAnotherAdministratorRemovedIsRefusedAtEveryApply) {
    RemoveYears({2025});
    const std::string refused = RemovedYearRefused("2026", kNothingStoredOf2026);
    InCalendar(
        [&](QWidget& a) {
            host.msgBox->Answer(host::vbYes);
            Click(B(), "btnRemoveYear");
            End(a, 1)->setDate(QDate(2026, 1, 30));
            Click(a, "btnApply");
            EXPECT_EQ(End(a, 1)->date(), QDate(2026, 1, 31)) << "the window shows no stored date";
            Click(a, "btnApply");
            Click(a, "btnOK");
            EXPECT_TRUE(a.isVisible());
        },
        "FCalendar_OnlyYearRemovedByAnother");
    EXPECT_EQ(host.msgBox->Prompts(),
              (Rows{"Are you sure want to remove calendar information for '2026'?", refused,
                    refused, refused}));
    EXPECT_EQ(Periods("1 = 1"), Rows{});
}

// An empty calendar shows the months of the current year, 2026; Apply, or
// OK, writes them with A's edits: the first set-up of a calendar.
TEST_P(TwoCalendars, AnEmptyCalendarIsSetUpByApplyAndByOk) {
    for (const char* button : {"btnApply", "btnOK"}) {
        SCOPED_TRACE(button);
        RemoveYears({2025, 2026});
        host.msgBox->shown.clear();
        InCalendar([&](QWidget& a) {
            ASSERT_EQ(Find<QComboBox>(&a, "cmbYear")->count(), 1);
            End(a, 2)->setDate(QDate(2026, 2, 27));
            Click(a, button);
            EXPECT_EQ(a.isVisible(), std::string(button) == "btnApply");
            EXPECT_EQ(End(a, 2)->date(), QDate(2026, 2, 27));
        });
        EXPECT_EQ(host.msgBox->Prompts(), Rows{});
        EXPECT_EQ(Periods("Year = 2026").size(), 12u);
        EXPECT_EQ(Periods("Period IN (1, 2)"),
                  (Rows{"2026|1|2026-01-01 00:00:00|2026-01-31 00:00:00|",
                        "2026|2|2026-02-01 00:00:00|2026-02-27 00:00:00|"}));
        EXPECT_EQ(Periods("Period = 12"), Rows{"2026|12|2026-12-01 00:00:00|2026-12-31 00:00:00|"});
    }
}

// A sets up the empty calendar with Apply; B then removes 2026 while A's
// window still shows it: no Apply or OK of A's makes the year again, though
// the window shows the empty calendar's 2026 once more.
TEST_P(TwoCalendars, AYearSetUpOnTheEmptyCalendarThatAnotherRemovedIsRefusedAtEveryApply) {
    RemoveYears({2025, 2026});
    const std::string refused = RemovedYearRefused("2026", kNothingStoredOf2026);
    InCalendar([&](QWidget& a) {
        Click(a, "btnApply");
        ASSERT_EQ(Periods("Year = 2026").size(), 12u);
        ASSERT_TRUE(other.RefreshCalendar());
        host.msgBox->Answer(host::vbYes);
        Click(B(), "btnRemoveYear");
        End(a, 3)->setDate(QDate(2026, 3, 30));
        Click(a, "btnApply");
        Click(a, "btnApply");
        End(a, 3)->setDate(QDate(2026, 3, 30));
        Click(a, "btnOK");
        EXPECT_TRUE(a.isVisible());
    });
    EXPECT_EQ(host.msgBox->Prompts(),
              (Rows{"Are you sure want to remove calendar information for '2026'?", refused,
                    refused, refused}));
    EXPECT_EQ(Periods("1 = 1"), Rows{});
}

// B removes 2025, the only year, which A's window shows: A's Apply is
// refused, and the window then shows the empty calendar's current year
// 2026, not stored, and says so; Apply then sets up 2026, as on any empty
// calendar, and 2025 stays removed.
TEST_P(TwoCalendars, AfterTheOnlyYearWasRemovedTheWindowSaysItShowsTheEmptyCalendar) {
    RemoveYears({2026});
    InCalendar(
        [&](QWidget& a) {
            host.msgBox->Answer(host::vbYes);
            Click(B(), "btnRemoveYear");
            Click(a, "btnApply");
            EXPECT_EQ(Find<QComboBox>(&a, "cmbYear")->currentText().toStdString(), "2026");
            Click(a, "btnApply");
        },
        nullptr, "2025");
    EXPECT_EQ(host.msgBox->Prompts(),
              (Rows{"Are you sure want to remove calendar information for '2025'?",
                    RemovedYearRefused("2025", kNothingStoredOf2026)}));
    EXPECT_EQ(Periods("Year = 2025"), Rows{});
    EXPECT_EQ(Periods("Year = 2026").size(), 12u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoCalendars);

}  // namespace
}  // namespace tavo
