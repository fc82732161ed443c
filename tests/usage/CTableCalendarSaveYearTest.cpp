#include "usage/CTableCalendar.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CalendarFixture.h"
#include "ado/Connection.h"
#include "platform/CConfigSettings.h"
#include "testsupport/SchemaTables.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using Rows = std::vector<std::string>;
using Edits = std::vector<CTableCalendar::PeriodEdit>;

vb::Date D(int year, int month, int day) {
    return vb::MakeDate(year, month, day);
}

/// The calendar window's save of a year, as two administrators make it on
/// connections of their own: each reads the year's periods as the window
/// shows them, changes some and saves.
class CalendarSaveYear : public test::CalendarTableTest {
  protected:
    void SetUp() override {
        CalendarTableTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(calendar.AddYear(2026)) << calendar.LastErrorMessage();
        otherConn = db->Open();
        otherSettings.SetConnectionString(db->ConnectionString());
        other.SetAdoConnectionRef(otherConn);
        other.SetConfigSettingsRef(&otherSettings);
    }

    /// The 12 periods of `year` as read now: stored ones with their dates,
    /// the others as the months of the year, not stored.
    Edits Read(int year) {
        std::vector<CTableCalendar::PeriodDates> all;
        EXPECT_TRUE(calendar.GetAllPeriods(all)) << calendar.LastErrorMessage();
        std::map<long, CTableCalendar::PeriodDates> stored;
        for (const auto& p : all)
            if (p.Year == year) stored[p.Period] = p;
        Edits edits;
        for (long i = 1; i <= 12; ++i) {
            CTableCalendar::PeriodEdit e;
            e.Period = i;
            const auto row = stored.find(i);
            e.Stored = row != stored.end();
            e.ReadBegin = e.Stored ? row->second.Begin : D(year, static_cast<int>(i), 1);
            e.ReadEnd =
                e.Stored ? row->second.End : vb::DateSerial(year, static_cast<int>(i) + 1, 0);
            e.Begin = e.ReadBegin;
            e.End = e.ReadEnd;
            edits.push_back(e);
        }
        return edits;
    }
    Rows Periods(const std::string& where) {
        return test::Rows(conn,
                          "SELECT Year, Period, PeriodBeginDate, PeriodEndDate FROM "
                          "TAVOCalendar WHERE " +
                              where);
    }

    std::shared_ptr<ado::Connection> otherConn;
    CConfigSettings otherSettings;
    CTableCalendar other;
};

TEST_P(CalendarSaveYear, EditsOfDifferentPeriodsByTwoAdministratorsBothStand) {
    Edits a = Read(2026);
    Edits b = Read(2026);
    CTableCalendar::SaveFailure failure;
    a[5].End = D(2026, 6, 29);
    ASSERT_TRUE(calendar.SaveYearEdits(2026, /*YearKnownStored=*/true, a, failure))
        << calendar.LastErrorMessage();
    b[7].Begin = D(2026, 8, 2);
    ASSERT_TRUE(other.SaveYearEdits(2026, /*YearKnownStored=*/true, b, failure))
        << other.LastErrorMessage();
    EXPECT_EQ(Periods("Year = 2026 AND Period IN (6, 8)"),
              (Rows{"2026|6|2026-06-01 00:00:00|2026-06-29 00:00:00|",
                    "2026|8|2026-08-02 00:00:00|2026-08-31 00:00:00|"}));
}

TEST_P(CalendarSaveYear, WhatAnotherAdministratorChangedSinceTheReadIsRefusedByName) {
    struct Case {
        const char* name;
        std::function<void(Edits&)> edit;  // B's edit of what B read
        std::string text;
        long period;
    };
    const std::vector<Case> cases{
        {"the period A changed",
         [](Edits& b) {
             b[5].End = D(2026, 6, 28);
             b[7].Begin = D(2026, 8, 2);
         },
         "Period 6 of year 2026 was changed by another administrator.", 6},
        {"the year A removed, changed here", [](Edits& b) { b[7].Begin = D(2026, 8, 2); },
         "The calendar year 2026 was removed by another administrator.", 0},
        {"the year A removed, nothing changed here", [](Edits&) {},
         "The calendar year 2026 was removed by another administrator.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edits b = Read(2026);
        Edits a = Read(2026);
        CTableCalendar::SaveFailure failure;
        if (c.period != 0) {
            a[5].End = D(2026, 6, 29);
            ASSERT_TRUE(calendar.SaveYearEdits(2026, /*YearKnownStored=*/true, a, failure))
                << calendar.LastErrorMessage();
        } else {
            ASSERT_TRUE(calendar.RemoveYear(2026));
        }
        const Rows before = Periods("Year = 2026");
        c.edit(b);
        EXPECT_FALSE(other.SaveYearEdits(2026, /*YearKnownStored=*/true, b, failure));
        EXPECT_EQ(other.LastErrorMessage(), c.text);
        EXPECT_TRUE(failure.Stale);
        EXPECT_EQ(failure.Period, c.period);
        EXPECT_EQ(Periods("Year = 2026"), before) << "nothing written";
        // The next case starts from the months of 2026 again.
        ASSERT_TRUE(calendar.RemoveYear(2026));
        ASSERT_TRUE(calendar.AddYear(2026));
    }
}

// A year read without rows, such as the current year of an empty calendar,
// is added whole by its save, unless another administrator added it
// meanwhile. A year without rows that the window knew as stored (another
// administrator removed it) is never made by a save.
TEST_P(CalendarSaveYear, AYearReadWithoutRowsIsAddedUnlessKnownAsStoredOrAddedByAnother) {
    CTableCalendar::SaveFailure failure;
    EXPECT_FALSE(calendar.SaveYearEdits(2027, /*YearKnownStored=*/true, Read(2027), failure));
    EXPECT_EQ(calendar.LastErrorMessage(),
              "The calendar year 2027 was removed by another administrator.");
    EXPECT_TRUE(failure.Stale);
    EXPECT_EQ(failure.Period, 0);
    EXPECT_EQ(Periods("Year = 2027"), Rows{});

    Edits a = Read(2027);
    Edits b = Read(2027);
    a[0].End = D(2027, 1, 30);
    ASSERT_TRUE(calendar.SaveYearEdits(2027, /*YearKnownStored=*/false, a, failure))
        << calendar.LastErrorMessage();
    EXPECT_EQ(Periods("Year = 2027").size(), 12u);
    EXPECT_EQ(Periods("Year = 2027 AND Period = 1"),
              Rows{"2027|1|2027-01-01 00:00:00|2027-01-30 00:00:00|"});
    EXPECT_EQ(Periods("Year = 2027 AND Period = 12"),
              Rows{"2027|12|2027-12-01 00:00:00|2027-12-31 00:00:00|"});
    EXPECT_FALSE(other.SaveYearEdits(2027, /*YearKnownStored=*/false, b, failure));
    EXPECT_EQ(other.LastErrorMessage(),
              "Period 1 of year 2027 was added by another administrator.");
    EXPECT_TRUE(failure.Stale);
    EXPECT_EQ(failure.Period, 1);
    EXPECT_EQ(Periods("Year = 2027 AND Period = 1"),
              Rows{"2027|1|2027-01-01 00:00:00|2027-01-30 00:00:00|"});
}

// A period this save leaves alone keeps a time of day stored with it, and
// the time of day is no change of another administrator.
TEST_P(CalendarSaveYear, APeriodLeftAloneKeepsItsTimeOfDay) {
    conn->Execute(
        "UPDATE TAVOCalendar SET PeriodBeginDate = '2026-03-01 08:00:00' WHERE Year = "
        "2026 AND Period = 3");
    Edits edits = Read(2026);
    for (auto& e : edits) {
        e.ReadBegin = vb::DateValueOf(e.ReadBegin);  // the window shows the dates only
        e.Begin = e.ReadBegin;
    }
    edits[2].End = D(2026, 3, 30);
    CTableCalendar::SaveFailure failure;
    ASSERT_TRUE(calendar.SaveYearEdits(2026, /*YearKnownStored=*/true, edits, failure))
        << calendar.LastErrorMessage();
    EXPECT_EQ(Periods("Year = 2026 AND Period IN (2, 3)"),
              (Rows{"2026|2|2026-02-01 00:00:00|2026-02-28 00:00:00|",
                    "2026|3|2026-03-01 00:00:00|2026-03-30 00:00:00|"}));
    edits = Read(2026);
    edits[3].End = D(2026, 4, 29);
    ASSERT_TRUE(calendar.SaveYearEdits(2026, /*YearKnownStored=*/true, edits, failure))
        << calendar.LastErrorMessage();
    EXPECT_EQ(Periods("Year = 2026 AND Period = 4"),
              Rows{"2026|4|2026-04-01 00:00:00|2026-04-29 00:00:00|"});
}

// A statement that fails names its period and leaves every period as it was.
TEST_P(CalendarSaveYear, AFailingStatementNamesItsPeriodAndWritesNothing) {
    conn->Execute("DELETE FROM TAVOCalendar WHERE Year = 2026 AND Period = 12");
    Edits edits = Read(2026);
    ASSERT_FALSE(edits[11].Stored);
    edits[1].End = D(2026, 2, 27);
    test::RefuseStatements(GetParam(), *conn, "TAVOCalendar", "INSERT");
    CTableCalendar::SaveFailure failure;
    EXPECT_FALSE(calendar.SaveYearEdits(2026, /*YearKnownStored=*/true, edits, failure));
    EXPECT_FALSE(failure.Stale);
    EXPECT_EQ(failure.Period, 12);
    EXPECT_NE(calendar.LastErrorMessage().find("refused by the test"), std::string::npos)
        << calendar.LastErrorMessage();
    EXPECT_EQ(Periods("Year = 2026 AND Period IN (2, 12)"),
              Rows{"2026|2|2026-02-01 00:00:00|2026-02-28 00:00:00|"});
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CalendarSaveYear);

}  // namespace
}  // namespace tavo
