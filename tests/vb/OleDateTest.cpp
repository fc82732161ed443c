/*
 * Checks the date type whose serial counts days from 1899-12-30, with the time of day as the
 * fraction. Values go in as raw serials, as parts or as ISO text and are mostly compared as ISO
 * text, so ParseIsoDateTime and ToIsoDateTime carry many of the other checks; when they break, the
 * DateAdd and DateDiff tables fail too. The tests dwell on the places where serial arithmetic is
 * delicate: negative serials, seconds that a double cannot hold exactly, roll-over of months and
 * days, and the ends of the range from year 100 to 9999.
 */
#include "vb/OleDate.h"

#include <gtest/gtest.h>

#include "RegionalScope.h"

namespace tavo::vb {
namespace {

using test::ErrorNumberOf;

// Each row is used in both directions, so its serial must be the one that building from parts
// yields, and its time must be in whole seconds.
struct SerialCase {
    const char* name;
    double serial;
    const char* iso;
};

class OleDateSerial : public testing::TestWithParam<SerialCase> {};

TEST_P(OleDateSerial, SplitsIntoDateAndTime) {
    EXPECT_EQ(ToIsoDateTime(Date{GetParam().serial}), GetParam().iso);
}

TEST_P(OleDateSerial, IsBuiltBackFromItsParts) {
    Date parsed;
    ASSERT_TRUE(ParseIsoDateTime(GetParam().iso, parsed));
    EXPECT_DOUBLE_EQ(parsed.serial, GetParam().serial);
}

// Below zero the whole part counts days back but the fraction still counts forward: -1.25 is day
// -1 (1899-12-29) plus 0.25 of a day, 06:00, and not 18:00 of the day before. The rows NoDate and
// LastDay hold the first and last day of the range.
INSTANTIATE_TEST_SUITE_P(
    Table, OleDateSerial,
    testing::Values(SerialCase{"Epoch", 0.0, "1899-12-30 00:00:00"},
                    SerialCase{"NoonOfEpoch", 0.5, "1899-12-30 12:00:00"},
                    SerialCase{"NegativeFractionCountsForward", -1.25, "1899-12-29 06:00:00"},
                    SerialCase{"NegativeWholeDay", -1.0, "1899-12-29 00:00:00"},
                    SerialCase{"FirstOfJanuary1900", 2.0, "1900-01-01 00:00:00"},
                    SerialCase{"OrdinaryDate", 46053.0, "2026-01-31 00:00:00"},
                    SerialCase{"OrdinaryDateAtSixPm", 46053.75, "2026-01-31 18:00:00"},
                    SerialCase{"NoDate", -657434.0, "0100-01-01 00:00:00"},
                    SerialCase{"LastDay", 2958465.0, "9999-12-31 00:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole part of -0.5 is zero, so this is noon of the epoch day, the same moment as 0.5. It
// cannot be a row of the table above, because building from the parts gives 0.5 and not -0.5.
TEST(OleDate, NegativeSerialBetweenMinusOneAndZeroIsOnTheEpochDay) {
    EXPECT_EQ(ToIsoDateTime(Date{-0.5}), "1899-12-30 12:00:00");
}

// Far from 1899 a serial holds the time of day to some microseconds only:
// every second of a day still reads back as itself.
TEST(OleDate, EverySecondOfADayFarFrom1899ReadsBack) {
    for (const int year : {100, 1006, 1899, 2026, 5000, 9999}) {
        SCOPED_TRACE(year);
        // Misses are counted and checked once per year, so a fault does not print up to 86400
        // failures.
        int wrong = 0;
        for (int s = 0; s < 86400; ++s) {
            // Most seconds have no exact binary fraction of a day. Near year 9999 a serial is
            // close to three million, where neighbouring doubles lie about 40 microseconds apart,
            // so a stored second may sit slightly below its true value and plain truncation would
            // give the second before.
            const DateParts p = SplitDate(MakeDate(year, 7, 15, s / 3600, s / 60 % 60, s % 60));
            // The day is checked as well, since an error at second 0 or 86399 could move the time
            // over midnight.
            if (p.day != 15 || p.hour * 3600 + p.minute * 60 + p.second != s) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The fraction of a second is cut off: the last moment of a day stays on it,
// at the end of a month and of a year too, whatever part is taken.
TEST(OleDate, CutsTheFractionOfASecondAtMidnight) {
    struct Case {
        Date lastMoment;
        const char* iso;
        int year, month, day;
    };
    // 0.999 of a second as a fraction of a day. It lies one millisecond before midnight, far more
    // than the rounding error of a serial of this size, so it must be cut and not taken for the
    // next full second.
    const double almostOneSecond = 0.999 / 86400.0;
    const Case cases[] = {
        {Date{MakeDate(2026, 1, 15, 23, 59, 59).serial + almostOneSecond}, "2026-01-15 23:59:59",
         2026, 1, 15},
        {Date{MakeDate(2026, 1, 31, 23, 59, 59).serial + almostOneSecond}, "2026-01-31 23:59:59",
         2026, 1, 31},
        {Date{MakeDate(2025, 12, 31, 23, 59, 59).serial + almostOneSecond}, "2025-12-31 23:59:59",
         2025, 12, 31},
        {Date{MakeDate(2024, 2, 29, 23, 59, 59).serial + 0.8 / 86400.0}, "2024-02-29 23:59:59",
         2024, 2, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(ToIsoDateTime(c.lastMoment), c.iso);
        // Taking the date alone must not step to the next day either; the same goes for Year,
        // Month, Day and the day count of DateDiff below, which could each do their own rounding.
        EXPECT_EQ(ToIsoDateTime(DateValueOf(c.lastMoment)),
                  ToIsoDate(MakeDate(c.year, c.month, c.day)) + " 00:00:00");
        EXPECT_EQ(Year(c.lastMoment), c.year);
        EXPECT_EQ(Month(c.lastMoment), c.month);
        EXPECT_EQ(Day(c.lastMoment), c.day);
        EXPECT_EQ(Second(c.lastMoment), 59);
        EXPECT_EQ(DateDiff("d", c.lastMoment, DateValueOf(c.lastMoment)), 0);
    }
    // The other side of midnight: 0.4 seconds into a day is still 00:00:00 of that day.
    EXPECT_EQ(ToIsoDateTime(Date{46053.0 + 0.4 / 86400.0}), "2026-01-31 00:00:00");
}

TEST(OleDate, TimesBuiltFromWholeSecondsKeepTheirSecond) {
    // A step of 7 shares no factor with 60, so the seconds and minutes run through all their
    // values without testing the whole day.
    for (int second = 0; second < 86400; second += 7) {
        const Date d = MakeDate(2026, 3, 1, second / 3600, second / 60 % 60, second % 60);
        ASSERT_EQ(Hour(d) * 3600 + Minute(d) * 60 + Second(d), second);
    }
}

// IsNoDate holds for 15 July of year 100 as well as for the NoDate serial itself, while 1 January
// 101 and serial 0 are ordinary dates.
TEST(OleDate, NoDateIsYear100) {
    EXPECT_EQ(Date::NoDate().serial, -657434.0);
    EXPECT_TRUE(Date::NoDate().IsNoDate());
    EXPECT_DOUBLE_EQ(MakeDate(100, 1, 1).serial, Date::NoDateSerial);
    EXPECT_TRUE(MakeDate(100, 7, 15, 10, 0, 0).IsNoDate());
    EXPECT_FALSE(MakeDate(101, 1, 1).IsNoDate());
    EXPECT_FALSE(Date{0.0}.IsNoDate());
}

struct DateSerialCase {
    const char* name;
    int year, month, day;
    const char* iso;
};

class OleDateSerialRollOver : public testing::TestWithParam<DateSerialCase> {};

TEST_P(OleDateSerialRollOver, RollsOverLikeVb) {
    const DateSerialCase& c = GetParam();
    EXPECT_EQ(ToIsoDate(DateSerial(c.year, c.month, c.day)), c.iso);
}

// Months are carried into the year first, then days are counted from the first of that month, so
// day 0 is the last day of the month before and day -1 the one before that. Day 400 of January
// 2026 is 400 - 365 = day 35 of January 2027, which is 4 February. Two-digit years are widened (26
// to 2026, 45 to 1945), but 100 is taken as it stands.
INSTANTIATE_TEST_SUITE_P(
    Table, OleDateSerialRollOver,
    testing::Values(DateSerialCase{"Month13IsJanuaryNextYear", 2026, 13, 1, "2027-01-01"},
                    DateSerialCase{"Month0IsDecemberBefore", 2026, 0, 1, "2025-12-01"},
                    DateSerialCase{"NegativeMonth", 2026, -1, 15, "2025-11-15"},
                    DateSerialCase{"Day0IsLastDayOfMonthBefore", 2026, 3, 0, "2026-02-28"},
                    DateSerialCase{"Day0InLeapYear", 2024, 3, 0, "2024-02-29"},
                    DateSerialCase{"February30IsMarch2", 2026, 2, 30, "2026-03-02"},
                    DateSerialCase{"NegativeDay", 2026, 1, -1, "2025-12-30"},
                    DateSerialCase{"Day400", 2026, 1, 400, "2027-02-04"},
                    DateSerialCase{"TwoDigitYearBelow30", 26, 1, 31, "2026-01-31"},
                    DateSerialCase{"TwoDigitYearFrom30", 45, 5, 8, "1945-05-08"},
                    DateSerialCase{"Year100StaysYear100", 100, 1, 1, "0100-01-01"}),
    [](const auto& info) { return std::string(info.param.name); });

// The range is checked on the rolled-over date: month 13 of 9999 would be January 10000. MakeDate
// does not widen two-digit years, so 99 lies before the first year allowed.
TEST(OleDate, DateSerialOutsideTheRangeIsError5) {
    EXPECT_EQ(ErrorNumberOf([] { DateSerial(10000, 1, 1); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { DateSerial(9999, 13, 1); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { MakeDate(99, 12, 31); }), 5);
}

// Whole days carry into the date, in both directions. One second before the epoch is 23:59:59 on
// 1899-12-29, whose serial is close to -2 and not close to 0, because the fraction counts forward.
TEST(OleDate, TimeSerialRollsOver) {
    EXPECT_EQ(ToIsoDateTime(TimeSerial(12, 90, 0)), "1899-12-30 13:30:00");
    EXPECT_EQ(ToIsoDateTime(TimeSerial(25, 0, 0)), "1899-12-31 01:00:00");
    EXPECT_EQ(ToIsoDateTime(TimeSerial(0, 0, -1)), "1899-12-29 23:59:59");
    EXPECT_DOUBLE_EQ(TimeSerial(6, 0, 0).serial, 0.25);
}

TEST(OleDate, PartsAndWeekday) {
    const Date d = MakeDate(2026, 1, 31, 13, 5, 9);
    EXPECT_EQ(Year(d), 2026);
    EXPECT_EQ(Month(d), 1);
    EXPECT_EQ(Day(d), 31);
    EXPECT_EQ(Hour(d), 13);
    EXPECT_EQ(Minute(d), 5);
    EXPECT_EQ(Second(d), 9);
    EXPECT_EQ(Weekday(d), 7);  // a Saturday
    EXPECT_EQ(Weekday(MakeDate(2026, 2, 1)), 1);
    // Weekdays run from Sunday 1 to Saturday 7, and the epoch day was a Saturday.
    EXPECT_EQ(Weekday(Date{0.0}), 7);
    EXPECT_EQ(ToIsoDateTime(DateValueOf(d)), "2026-01-31 00:00:00");
    // The time is dropped by cutting toward zero: -1.25 becomes -1. Rounding down would give -2, a
    // day too early.
    EXPECT_EQ(ToIsoDateTime(DateValueOf(Date{-1.25})), "1899-12-29 00:00:00");
}

struct DateAddCase {
    const char* name;
    const char* interval;
    double number;
    const char* from;
    const char* to;
};

class OleDateAdd : public testing::TestWithParam<DateAddCase> {};

TEST_P(OleDateAdd, AddsIntervals) {
    const DateAddCase& c = GetParam();
    Date from;
    ASSERT_TRUE(ParseIsoDateTime(c.from, from));
    EXPECT_EQ(ToIsoDateTime(DateAdd(c.interval, c.number, from)), c.to);
}

// Months, quarters and years keep the day of the month where it exists and otherwise take the last
// day: 31 January plus one month is 28 February, and 31 May less one quarter also ends there. "m"
// is months and "n" minutes. The interval is read without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Table, OleDateAdd,
    testing::Values(
        DateAddCase{"MonthKeepsLastDayOfShortMonth", "m", 1, "2026-01-31 10:00:00",
                    "2026-02-28 10:00:00"},
        DateAddCase{"YearFromLeapDay", "yyyy", 1, "2024-02-29 00:00:00", "2025-02-28 00:00:00"},
        DateAddCase{"QuarterBack", "q", -1, "2026-05-31 00:00:00", "2026-02-28 00:00:00"},
        DateAddCase{"DaysAcrossYear", "d", 2, "2025-12-31 00:00:00", "2026-01-02 00:00:00"},
        DateAddCase{"Weeks", "ww", 1, "2026-01-31 00:00:00", "2026-02-07 00:00:00"},
        DateAddCase{"HoursAcrossMidnight", "h", 25, "2026-01-31 00:00:00", "2026-02-01 01:00:00"},
        DateAddCase{"MinutesBack", "n", -1, "2026-01-01 00:00:00", "2025-12-31 23:59:00"},
        DateAddCase{"SecondsUpperCaseInterval", "S", 61, "2026-01-31 00:00:00",
                    "2026-01-31 00:01:01"}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected difference is b minus a, negative when b is the earlier one.
struct DateDiffCase {
    const char* name;
    const char* interval;
    const char* a;
    const char* b;
    long long diff;
};

class OleDateDiff : public testing::TestWithParam<DateDiffCase> {};

TEST_P(OleDateDiff, CountsBoundariesCrossed) {
    const DateDiffCase& c = GetParam();
    Date a, b;
    ASSERT_TRUE(ParseIsoDateTime(c.a, a));
    ASSERT_TRUE(ParseIsoDateTime(c.b, b));
    EXPECT_EQ(DateDiff(c.interval, a, b), c.diff);
}

// What counts is the boundaries passed, not the time elapsed: 23:00 to 01:00 is two hours but one
// day, and 10:59:59 to 11:00:00 is one hour. "ww" counts the Sundays reached and "w" full spans of
// seven days, so from Saturday 31 January to Sunday 1 February the first gives 1 and the second 0.
INSTANTIATE_TEST_SUITE_P(
    Table, OleDateDiff,
    testing::Values(
        DateDiffCase{"DaysAcrossMidnight", "d", "2026-01-01 23:00:00", "2026-01-02 01:00:00", 1},
        DateDiffCase{"DaysBackwards", "d", "2026-01-10 00:00:00", "2026-01-01 00:00:00", -9},
        DateDiffCase{"MonthsAcrossYearEnd", "m", "2025-12-31 00:00:00", "2026-01-01 00:00:00", 1},
        DateDiffCase{"YearsAcrossYearEnd", "yyyy", "2025-12-31 00:00:00", "2026-01-01 00:00:00", 1},
        DateDiffCase{"Quarters", "q", "2026-03-31 00:00:00", "2026-04-01 00:00:00", 1},
        DateDiffCase{"HoursOnTheHour", "h", "2026-01-01 10:59:59", "2026-01-01 11:00:00", 1},
        DateDiffCase{"SundaysCrossed", "ww", "2026-01-31 00:00:00", "2026-02-01 00:00:00", 1},
        DateDiffCase{"WholeWeeks", "w", "2026-01-31 00:00:00", "2026-02-01 00:00:00", 0},
        DateDiffCase{"Seconds", "s", "2026-01-01 00:00:00", "2026-01-01 01:00:01", 3601}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OleDate, UnknownIntervalIsError5) {
    EXPECT_EQ(ErrorNumberOf([] { DateAdd("x", 1, Date{}); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { DateDiff("", Date{}, Date{}); }), 5);
    // 1e300 does not fit any integer type, and converting such a double is undefined in C++, so it
    // has to be refused before conversion. 3e6 in the next check would fit but lands past the last
    // day, 2958465.
    EXPECT_EQ(ErrorNumberOf([] { DateAdd("d", 1e300, Date{}); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { DateAdd("d", 3e6, Date{}); }), 5);
}

// Fields need their full number of digits, the time may follow a blank or a "T", and seconds may
// be left out. Anything after a complete date, a day that does not exist and hour 24 are refused.
TEST(OleDate, ParsesOnlyIsoText) {
    Date d;
    EXPECT_TRUE(ParseIsoDateTime("2026-01-31", d));
    EXPECT_EQ(ToIsoDateTime(d), "2026-01-31 00:00:00");
    EXPECT_TRUE(ParseIsoDateTime("2026-01-31T13:05:09", d));
    EXPECT_EQ(ToIsoDateTime(d), "2026-01-31 13:05:09");
    EXPECT_TRUE(ParseIsoDateTime("2026-01-31 13:05", d));
    EXPECT_EQ(ToIsoDateTime(d), "2026-01-31 13:05:00");
    // Reading rounds a fraction to the nearest second, 9.6 to 10, whereas splitting a serial into
    // its parts cuts it off.
    EXPECT_TRUE(ParseIsoDateTime("2026-01-31 13:05:09.600", d));
    EXPECT_EQ(ToIsoDateTime(d), "2026-01-31 13:05:10");
    EXPECT_FALSE(ParseIsoDateTime("2026-02-29", d));
    EXPECT_FALSE(ParseIsoDateTime("2026-1-31", d));
    EXPECT_FALSE(ParseIsoDateTime("2026-01-31 24:00:00", d));
    EXPECT_FALSE(ParseIsoDateTime("2026-01-31x", d));
    EXPECT_FALSE(ParseIsoDateTime("01/31/2026", d));
    EXPECT_FALSE(ParseIsoDateTime("", d));
}

}  // namespace
}  // namespace tavo::vb
