/*
 * Checks Format, which turns a value and a mask into text, for date masks, number masks and values
 * that suit neither. One table-driven fixture covers the US patterns and another the German ones,
 * both comparing the whole resulting text. The last tests change the regional patterns between
 * calls and repeat masks in turn, because what is kept for a mask must not carry over the patterns
 * of an earlier call or the pieces of another mask.
 */
#include "vb/Format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RegionalScope.h"
#include "vb/Variant.h"

namespace tavo::vb {
namespace {

using test::RegionalScope;

// One row of a table: the name becomes part of the test's name, so it must be unique within its
// table and hold only letters, digits and underscores.
struct FormatCase {
    const char* name;
    Variant value;
    const char* mask;
    const char* text;
};

const Date kAfternoon = MakeDate(2026, 1, 31, 13, 5, 9);
// Month, day and hour have one digit each, so padding shows, and day and month differ, so a swap
// of the two would show as well.
const Date kMorning = MakeDate(2026, 3, 7, 8, 4, 0);

// Sets no regional patterns of its own, so the expected US texts rely on those being in force when
// the test runs.
class FormatUs : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatUs, GivesVbText) {
    EXPECT_EQ(Format(GetParam().value, GetParam().mask), GetParam().text);
}

// The letter m depends on its place: right after an hour it means minutes, so "hh:mm" gives 13:05,
// while in "mm/dd/yyyy" it is the month. Serials count days from 1899-12-30, and the fraction is
// the time of day even below zero: -1.25 is one day earlier at 06:00. Weeks start on Sunday and
// week 1 holds January 1, so Saturday, January 31, 2026 is weekday 7 of week 5.
INSTANTIATE_TEST_SUITE_P(
    DateMasks, FormatUs,
    testing::Values(
        FormatCase{"IsoDate", kAfternoon, "yyyy-mm-dd", "2026-01-31"},
        FormatCase{"IsoDateTime", kAfternoon, "yyyy-mm-dd hh:nn:ss", "2026-01-31 13:05:09"},
        FormatCase{"CompactStampMixedCase", kAfternoon, "YYYYMMDDHhNnSs", "20260131130509"},
        FormatCase{"UsDate", kMorning, "mm/dd/yyyy", "03/07/2026"},
        FormatCase{"SingleDigitMonthAndDay", kMorning, "m/d/yyyy", "3/7/2026"},
        FormatCase{"TwoDigitYear", kMorning, "dd.mm.yy", "07.03.26"},
        FormatCase{"TwelveHourClock", kAfternoon, "h:nn AMPM", "1:05 PM"},
        FormatCase{"TwelveHourMorning", kMorning, "hh:nn:ss AM/PM", "08:04:00 AM"},
        FormatCase{"LowerCaseAmPm", kAfternoon, "h am/pm", "1 pm"},
        FormatCase{"MinuteAfterHour", kAfternoon, "hh:mm", "13:05"},
        FormatCase{"MonthAndDayNames", kAfternoon, "dddd, mmmm d", "Saturday, January 31"},
        FormatCase{"ShortNames", kAfternoon, "ddd mmm", "Sat Jan"},
        FormatCase{"QuotedAndEscapedLiterals", kAfternoon, "\"Day\" d \\h", "Day 31 h"},
        FormatCase{"NumberIsADateSerial", 46053.5, "yyyy-mm-dd hh:nn:ss", "2026-01-31 12:00:00"},
        FormatCase{"NegativeSerial", -1.25, "yyyy-mm-dd hh:nn", "1899-12-29 06:00"},
        FormatCase{"IsoTextIsADate", "2026-01-31 13:05:09", "yyyymmdd", "20260131"},
        FormatCase{"NoDate", Date::NoDate(), "yyyy-mm-dd", "0100-01-01"},
        FormatCase{"ShortDate", kAfternoon, "Short Date", "1/31/2026"},
        FormatCase{"GeneralDate", kAfternoon, "General Date", "1/31/2026 1:05:09 PM"},
        FormatCase{"GeneralDateMidnight", MakeDate(2026, 1, 31), "general date", "1/31/2026"},
        FormatCase{"GeneralDateTimeOnly", 0.75, "General Date", "6:00:00 PM"},
        FormatCase{"TimestampWithDots", MakeDate(2007, 3, 5, 14, 5, 9), "yyyy-mm-dd-hh.mm.ss",
                   "2007-03-05-14.05.09"},
        FormatCase{"ZerosAreLiteralInADateMask", MakeDate(2007, 3, 5, 14, 5, 9),
                   "yyyy-mm-dd-00.00.00", "2007-03-05-00.00.00"},
        FormatCase{"UpperCaseTime", kAfternoon, "HH:MM:SS", "13:05:09"},
        FormatCase{"HourMinuteSecondRunTogether", MakeDate(2026, 1, 31, 9, 5, 3), "hms", "953"},
        FormatCase{"LongDate", kAfternoon, "Long Date", "Saturday, January 31, 2026"},
        FormatCase{"MediumTime", kAfternoon, "Medium Time", "01:05 PM"},
        FormatCase{"LongTime", kAfternoon, "Long Time", "1:05:09 PM"},
        FormatCase{"ShortDateAndLongTimeTokens", kAfternoon, "ddddd ttttt", "1/31/2026 1:05:09 PM"},
        FormatCase{"LongDateToken", kAfternoon, "dddddd", "Saturday, January 31, 2026"},
        FormatCase{"GeneralDateToken", kMorning, "c", "3/7/2026 8:04:00 AM"},
        FormatCase{"OneLetterAmPm", kAfternoon, "h a/p, H A/P", "1 p, 1 P"},
        FormatCase{"DayOfYearAndQuarter", kAfternoon, "y q", "31 1"},
        FormatCase{"WeekdayAndWeekOfYear", kAfternoon, "w ww", "7 5"},
        FormatCase{"TLettersShortOfFiveAreText", kAfternoon, "tt h", "tt 13"},
        FormatCase{"MidnightHourOnTwelveHourClock", MakeDate(2026, 1, 31), "h:nn AMPM", "12:00 AM"}),
    [](const auto& info) { return std::string(info.param.name); });

// Halves go away from zero on the decimal value, so 1.005 shows as 1.01 and -2.5 as -3, and a
// result that rounds to zero loses its minus sign. A place "0" forces a digit where "#" leaves it
// out, yet no integer digit is ever cut off. A percent sign multiplies by 100 first: 0.256 becomes
// 25.6 and then 26%. A second section replaces the minus sign by its own text, and a third is used
// for zero.
INSTANTIATE_TEST_SUITE_P(
    NumberMasks, FormatUs,
    testing::Values(FormatCase{"FourDigits", 7, "0000", "0007"},
                    FormatCase{"TwoDigitsTakeAThirdWhenNeeded", 100, "00", "100"},
                    FormatCase{"NineDigits", 12345, "000000000", "000012345"},
                    FormatCase{"SixDigits", int32_t{123}, "000000", "000123"},
                    FormatCase{"MoreDigitsThanPlaces", 1234567, "0000", "1234567"},
                    FormatCase{"TwoPlacesHalfUp", 2.675, "0.00", "2.68"},
                    FormatCase{"TwoPlacesOnePointOhOhFive", 1.005, "0.00", "1.01"},
                    FormatCase{"NegativeHalfAwayFromZero", -2.5, "0", "-3"},
                    FormatCase{"HalfAwayFromZero", 2.5, "0", "3"},
                    FormatCase{"RoundsToZeroWithoutSign", -0.001, "0.00", "0.00"},
                    FormatCase{"Grouped", 1234567.891, "#,##0.00", "1,234,567.89"},
                    FormatCase{"GroupedNegative", -1234.5, "#,##0.00", "-1,234.50"},
                    FormatCase{"GroupedSmall", 0.5, "#,##0.00", "0.50"},
                    FormatCase{"GroupedZero", 0, "#,##0.00", "0.00"},
                    FormatCase{"OptionalIntegerDigit", 0.5, "#.00", ".50"},
                    FormatCase{"OptionalFractionDigits", 5.1, "0.##", "5.1"},
                    FormatCase{"Fixed", 1234.567, "Fixed", "1234.57"},
                    FormatCase{"Standard", 1234.567, "Standard", "1,234.57"},
                    FormatCase{"Percent", 0.256, "0%", "26%"},
                    FormatCase{"NegativeSection", -5, "0.00;(0.00)", "(5.00)"},
                    FormatCase{"ZeroSection", 0, "0.00;(0.00);\"nil\"", "nil"},
                    FormatCase{"NumericText", "12.5", "0.00", "12.50"},
                    FormatCase{"CurrencyValue", Currency{25000}, "0.00", "2.50"},
                    FormatCase{"DecimalValue", *Decimal::Parse("0.125"), "0.00", "0.13"},
                    FormatCase{"BooleanIsMinusOne", true, "0", "-1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text that is neither number nor date passes through unchanged, and an empty mask gives the same
// text as CStr. Null gives empty text unless the mask has a fourth section, which is there for it.
INSTANTIATE_TEST_SUITE_P(
    OtherValues, FormatUs,
    testing::Values(FormatCase{"TextThatIsNoNumber", "abc", "0.00", "abc"},
                    FormatCase{"TextThatIsNoDate", "abc", "yyyy", "abc"},
                    FormatCase{"NullGivesEmptyText", Variant::Null(), "0.00", ""},
                    FormatCase{"NullSection", Variant::Null(), "0;0;0;\"none\"", "none"},
                    FormatCase{"EmptyGivesEmptyText", Variant(), "0.00", ""},
                    FormatCase{"NoMaskIsCStr", 2.5, "", "2.5"}),
    [](const auto& info) { return std::string(info.param.name); });

class FormatGerman : public testing::TestWithParam<FormatCase> {
  protected:
    // Held as a member so that the German settings are in force before the test body runs and
    // until the fixture is destroyed after it.
    RegionalScope regional_{RegionalScope::German()};
};

TEST_P(FormatGerman, UsesTheRegionalSeparators) {
    EXPECT_EQ(Format(GetParam().value, GetParam().mask), GetParam().text);
}

// In a number mask "." and "," stand for the decimal and grouping signs of the region, so the same
// mask that gives 1,234.50 in the US gives 1.234,50 here. In a date mask "/" becomes the regional
// separator but "-" is plain text. Numeric text is read by the same regional rules: "1.234,5" is
// 1234.5.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatGerman,
    testing::Values(FormatCase{"Grouped", 1234.5, "#,##0.00", "1.234,50"},
                    FormatCase{"Fixed", 2.5, "Fixed", "2,50"},
                    FormatCase{"DateSeparatorFollowsRegion", kMorning, "dd/mm/yyyy", "07.03.2026"},
                    FormatCase{"IsoMaskKeepsItsDashes", kMorning, "yyyy-mm-dd", "2026-03-07"},
                    FormatCase{"ShortDate", kMorning, "Short Date", "07.03.2026"},
                    FormatCase{"GeneralDate", kAfternoon, "General Date", "31.01.2026 13:05:09"},
                    FormatCase{"NumericTextInRegionalForm", "1.234,5", "0.00", "1234,50"}),
    [](const auto& info) { return std::string(info.param.name); });

// A mask is read once and kept; what it shows must still follow the regional
// patterns of the moment and every mask must keep its own pieces.
TEST(FormatDateMasks, FollowTheRegionalPatternsAsTheyChange) {
    // The second round meets masks that were already used under other patterns, and must still
    // give the US texts first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(CStr(Variant(kAfternoon)), "1/31/2026 1:05:09 PM");
        EXPECT_EQ(Format(kMorning, "dd/mm/yyyy"), "07/03/2026");
        {
            // The inner block ends this scope, so the German patterns are gone before the next
            // settings are put in place.
            RegionalScope german(RegionalScope::German());
            EXPECT_EQ(CStr(Variant(kAfternoon)), "31.01.2026 13:05:09");
            EXPECT_EQ(Format(kMorning, "dd/mm/yyyy"), "07.03.2026");
            EXPECT_EQ(Format(kAfternoon, "ddddd ttttt"), "31.01.2026 13:05:09");
        }
        RegionalSettings dashes;
        dashes.shortDateFormat = "yyyy-MM-dd";
        dashes.timeFormat = "hh:mm AM/PM";
        RegionalScope iso(dashes);
        EXPECT_EQ(CStr(Variant(kAfternoon)), "2026-01-31 01:05 PM");
        // Only the short date and time patterns were set, so the dash that replaces "/" comes from
        // the short date pattern "yyyy-MM-dd".
        EXPECT_EQ(Format(kMorning, "dd/mm/yyyy"), "07-03-2026");
    }
}

// A regional pattern whose tokens stand for regional patterns (its own
// included) is shown once: inside it such a token is the built-in pattern.
TEST(FormatDateMasks, ARegionalPatternNeverExpandsIntoItself) {
    struct Case {
        const char* name;
        const char* shortDate;
        const char* time;
        const char* general;  // CStr of the afternoon
        const char* mask;
        const char* masked;  // Format of the afternoon with `mask`
    };
    // In the first row the "c" in the quoted word is text, not the general date token. In the
    // second, the time pattern ends in "c": CStr shows the date and time once, then the built-in
    // general date in place of that token, still with the region's dot as separator, as in
    // 1.31.2026. The remaining rows let a short date or time pattern name itself or the long date,
    // which must end after one step.
    const Case cases[] = {
        {"QuotedWordWithC", "dd.MM.yyyy", "\"Klock\" HH:nn:ss", "31.01.2026 Klock 13:05:09", "c",
         "31.01.2026 Klock 13:05:09"},
        {"GeneralDateInTheTime", "dd.MM.yyyy", "HH:nn:ss c",
         "31.01.2026 13:05:09 1.31.2026 1:05:09 PM", "ttttt", "13:05:09 1.31.2026 1:05:09 PM"},
        {"ShortDateInTheShortDate", "ddddd", "HH:nn", "1/31/2026 13:05", "Short Date", "1/31/2026"},
        {"LongTimeInTheTime", "d.M.yyyy", "ttttt", "31.1.2026 1:05:09 PM", "Long Time",
         "1:05:09 PM"},
        {"LongDateInTheShortDate", "dddddd", "HH:nn", "Saturday, January 31, 2026 13:05", "ddddd",
         "Saturday, January 31, 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionalSettings patterns;
        patterns.shortDateFormat = c.shortDate;
        patterns.timeFormat = c.time;
        // Lives for one row only, so each case starts without the patterns of the one before.
        RegionalScope scope(patterns);
        EXPECT_EQ(CStr(Variant(kAfternoon)), c.general);
        EXPECT_EQ(Format(kAfternoon, c.mask), c.masked);
    }
}

TEST(FormatDateMasks, ManyMasksInTurnEachKeepTheirText) {
    // The masks differ in length, tokens and literals, so pieces mixed up between two of them
    // would change the text. In "\d d" the escaped letter is text and the second is the day,
    // giving "d 31".
    const std::vector<std::pair<std::string, std::string>> masks = {
        {"yyyy", "2026"},         {"yy", "26"},           {"m/d", "1/31"},
        {"mmm d", "Jan 31"},      {"hh:nn", "13:05"},     {"h:nn am/pm", "1:05 pm"},
        {"dddd", "Saturday"},     {"\\d d", "d 31"},      {"\"at\" h", "at 13"},
        {"ddddd", "1/31/2026"},   {"ttttt", "1:05:09 PM"}, {"c", "1/31/2026 1:05:09 PM"},
    };
    // The first round meets each mask in turn, and the later two ask for all of them again after
    // the others have been used.
    for (int round = 0; round < 3; ++round)
        for (const auto& [mask, text] : masks)
            EXPECT_EQ(Format(kAfternoon, mask), text) << "mask " << mask << ", round " << round;
}

}  // namespace
}  // namespace tavo::vb
