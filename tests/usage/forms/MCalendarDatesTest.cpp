/*
 * Checks how PeriodsFromFirstBegin turns one begin date and a count into that many monthly
 * periods, where a period ends the day before the next begins.
 */
#include "usage/forms/MCalendarDates.h"

#include <string>

#include <gtest/gtest.h>

namespace tavo {
namespace {

std::string Line(const CalendarPeriod& p) {
    return vb::ToIsoDate(p.Begin) + ".." + vb::ToIsoDate(p.End);
}

TEST(PeriodsFromFirstBegin, TheDayIsClampedToEachMonthsLength) {
    const auto periods = PeriodsFromFirstBegin(vb::DateSerial(2024, 1, 31), 13);
    ASSERT_EQ(periods.size(), 13u);
    EXPECT_EQ(Line(periods[0]), "2024-01-31..2024-02-28");
    EXPECT_EQ(Line(periods[1]), "2024-02-29..2024-03-30") << "February is not swallowed";
    // March begins on the 31st again because the day comes from the first begin date; counting on
    // from the clamped 29 February would give 2024-03-29.
    EXPECT_EQ(Line(periods[2]), "2024-03-31..2024-04-29");
    EXPECT_EQ(Line(periods[3]), "2024-04-30..2024-05-30");
    EXPECT_EQ(Line(periods[12]), "2025-01-31..2025-02-27");
}

TEST(PeriodsFromFirstBegin, MidMonthStartsRunMonthToMonth) {
    const auto periods = PeriodsFromFirstBegin(vb::DateSerial(2024, 3, 15), 12);
    EXPECT_EQ(Line(periods[0]), "2024-03-15..2024-04-14");
    EXPECT_EQ(Line(periods[11]), "2025-02-15..2025-03-14");
    const auto months = PeriodsFromFirstBegin(vb::DateSerial(2026, 1, 1), 13);
    EXPECT_EQ(Line(months[1]), "2026-02-01..2026-02-28");
    EXPECT_EQ(Line(months[12]), "2027-01-01..2027-01-31");
}

}  // namespace
}  // namespace tavo
