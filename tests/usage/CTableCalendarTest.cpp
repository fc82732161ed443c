/*
 * Checks how the close dates of calendar periods are set to a day of the month or cleared. The
 * fixture writes its rows with plain SQL, a test calls an update on the table object, and plain
 * SQL reads the dates back, so the checks do not lean on the class's own reading. The starting
 * periods lie on both sides of the limit for recent ones, so one call shows both what changes and
 * what stays.
 */
#include "usage/CTableCalendar.h"

#include <string>

#include <gtest/gtest.h>

#include "CalendarFixture.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "host/Scripted.h"
#include "testsupport/Database.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

/// A calendar table on a fresh database; today is 15 January 2026, so the
/// recent periods are those ending after 15 December 2025.
class Calendar : public test::DatabaseTest {
  protected:
    // A skip in the base SetUp returns only from that function, hence the second check before the
    // connection is used. November 2025 has a close date that must survive, February 2026 one that
    // must be replaced.
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        conn->Execute(test::kCreateCalendarTable);
        Add(2025, 11, "2025-11-30", "2025-12-05");
        Add(2025, 12, "2025-12-31", nullptr);
        Add(2026, 1, "2026-01-31", nullptr);
        Add(2026, 2, "2026-02-28", "2026-03-01");
        calendar.SetAdoConnectionRef(conn);
    }

    void Add(int year, int period, const char* end, const char* close) {
        conn->Execute("INSERT INTO TAVOCalendar (Year, Period, PeriodEndDate, CloseDate) VALUES (" +
                      std::to_string(year) + ", " + std::to_string(period) + ", '" + end +
                      " 00:00:00', " + (close ? std::string("'") + close + " 00:00:00'" : "NULL") +
                      ")");
    }

    // The period must exist, since its row is read without an end check. A null close date comes
    // back as the text NULL.
    std::string CloseDate(int year, int period) {
        auto rs =
            conn->Execute("SELECT CloseDate FROM TAVOCalendar WHERE Year=" + std::to_string(year) +
                          " AND Period=" + std::to_string(period));
        const vb::Variant& v = rs->Fields(0L).Value();
        return v.IsNull() ? "NULL" : vb::ToIsoDate(vb::CDate(v));
    }

    host::ScopedScriptedHost host;
    CTableCalendar calendar;
};

TEST_P(Calendar, DayOfMonthGoesToTheMonthAfterEachRecentPeriod) {
    ASSERT_TRUE(calendar.UpdateCloseDateFromDayOfMonth(15)) << calendar.LastErrorMessage();
    EXPECT_EQ(calendar.LastErrorMessage(), "");
    EXPECT_EQ(CloseDate(2025, 11), "2025-12-05");
    EXPECT_EQ(CloseDate(2025, 12), "2026-01-15");
    EXPECT_EQ(CloseDate(2026, 1), "2026-02-15");
    EXPECT_EQ(CloseDate(2026, 2), "2026-03-15");
}

TEST_P(Calendar, APeriodEndingOnTheDayAMonthAgoIsNotRecent) {
    // Ends exactly one month before today, so the limit is exclusive: this period keeps 20
    // December while period 12, ending on the 31st, is changed by the same call.
    Add(2025, 13, "2025-12-15", "2025-12-20");
    ASSERT_TRUE(calendar.UpdateCloseDateFromDayOfMonth(10)) << calendar.LastErrorMessage();
    EXPECT_EQ(CloseDate(2025, 13), "2025-12-20");
    EXPECT_EQ(CloseDate(2025, 12), "2026-01-10");
    auto rs = conn->Execute(
        "SELECT COUNT(*) FROM TAVOCalendar WHERE CloseDate = '2026-01-10 00:00:00'");
    EXPECT_EQ(vb::CLng(rs->Fields(0L).Value()), 1) << "close dates are stored as midnights";
}

TEST_P(Calendar, DayIsKeptBetween1And30AndStaysInTheMonthAfterTheEnd) {
    // 31 is cut to 30, which the period ending in December shows with 30 January; 0 is raised to 1
    // further down.
    ASSERT_TRUE(calendar.UpdateCloseDateFromDayOfMonth(31));
    EXPECT_EQ(CloseDate(2026, 1), "2026-02-28") << "day 30 of February 2026 is its last day";
    EXPECT_EQ(CloseDate(2025, 12), "2026-01-30");
    ASSERT_TRUE(calendar.UpdateCloseDateFromDayOfMonth(0));
    EXPECT_EQ(CloseDate(2025, 12), "2026-01-01");
}

TEST_P(Calendar, NoDateClearsTheRecentPeriodsOnly) {
    ASSERT_TRUE(calendar.UpdateCloseDateToNoDate());
    // February started with 1 March, so a null here proves the clearing; December and January were
    // null from the start.
    EXPECT_EQ(CloseDate(2026, 2), "NULL");
    EXPECT_EQ(CloseDate(2025, 11), "2025-12-05");
}

TEST_P(Calendar, FailuresAreReported) {
    CTableCalendar bare;
    EXPECT_FALSE(bare.UpdateCloseDateToNoDate());
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    conn->Execute("DROP TABLE TAVOCalendar");
    EXPECT_FALSE(calendar.UpdateCloseDateFromDayOfMonth(5));
    EXPECT_EQ(calendar.LastErrorMessage().rfind("Err#", 0), 0u) << calendar.LastErrorMessage();
    EXPECT_FALSE(calendar.UpdateCloseDateToNoDate());
    EXPECT_EQ(calendar.LastErrorMessage().rfind("Err#", 0), 0u) << calendar.LastErrorMessage();
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(Calendar);

}  // namespace
}  // namespace tavo
