/*
 * Checks how text and Variants are recognised and read as numbers and dates under regional
 * settings. The two parameterized tables run on the settings in force when the test starts and
 * expect US forms, while tests for other regions install theirs through a RegionalScope that puts
 * the old ones back on leaving its block. Numbers are compared through the region-free string that
 * ParseNumericText fills in, dates through ISO text, so the expected values stay the same in each
 * region. The round-trip tests send a date through CStr and back under one and the same region.
 */
#include "vb/Information.h"

#include <gtest/gtest.h>

#include "RegionalScope.h"
#include "vb/Variant.h"

namespace tavo::vb {
namespace {

using test::RegionalScope;

// For rows with numeric false, the invariant text is not compared, so the "" there demands nothing
// of what the parser leaves in its output.
struct NumericCase {
    const char* name;
    const char* text;
    bool numeric;
    const char* invariant;  // the number read, when numeric
};

// No RegionalScope is installed for these rows: they need "." as decimal and "," as group
// separator in the settings already in force.
class NumericTextUs : public testing::TestWithParam<NumericCase> {};

// Parser and predicate get the same text, so a form accepted by one and refused by the other fails
// here.
TEST_P(NumericTextUs, ReadsWhatVbReads) {
    std::string invariant;
    EXPECT_EQ(ParseNumericText(GetParam().text, invariant), GetParam().numeric);
    EXPECT_EQ(IsNumericText(GetParam().text), GetParam().numeric);
    if (GetParam().numeric) {
        EXPECT_EQ(invariant, GetParam().invariant);
    }
}

// The invariant form has its sign in front, no group separators, "E" for the exponent and a digit
// before the point. Four hex digits fill a 16-bit Integer, so &HFFFF is 65535 - 65536 = -1. 1e400
// is well formed but larger than a double can hold (about 1.8E308), so it is refused. The row
// names become part of the test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, NumericTextUs,
    testing::Values(
        NumericCase{"Integer", "12", true, "12"},
        NumericCase{"SurroundingBlanks", "  12345 ", true, "12345"},
        NumericCase{"LeadingMinus", "-12345", true, "-12345"},
        NumericCase{"TrailingMinus", "12345-", true, "-12345"},
        NumericCase{"LeadingPlus", "+1.5", true, "1.5"},
        NumericCase{"Parentheses", "(12)", true, "-12"},
        NumericCase{"GroupSeparators", "1,234.56", true, "1234.56"},
        NumericCase{"Exponent", "1.5E-3", true, "1.5E-3"},
        NumericCase{"ExponentWithD", "2d2", true, "2E2"}, NumericCase{"Hex", "&H1F", true, "31"},
        NumericCase{"HexFourDigitsIsInteger", "&HFFFF", true, "-1"},
        NumericCase{"Octal", "&O17", true, "15"}, NumericCase{"LeadingPoint", ".5", true, "0.5"},
        NumericCase{"BadHex", "&HZZ", false, ""}, NumericCase{"Empty", "", false, ""},
        NumericCase{"Blanks", "   ", false, ""}, NumericCase{"PointAlone", ".", false, ""},
        NumericCase{"Letters", "ABC", false, ""},
        NumericCase{"TrailingLetters", "12abc", false, ""},
        NumericCase{"CurrencySymbol", "$12", false, ""},
        NumericCase{"TwoPoints", "1.2.3", false, ""}, NumericCase{"TwoSigns", "-12-", false, ""},
        NumericCase{"ExponentWithoutDigits", "1e", false, ""},
        NumericCase{"DateText", "1/2/2026", false, ""},
        NumericCase{"BeyondDoubleRange", "1e400", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The separators change roles: in "1.234,5-" the point is dropped as a group mark, the comma
// becomes the point and the minus moves to the front. "1,2,3" fails because the comma is now a
// decimal separator and may occur once.
TEST(Information, NumericTextUnderCommaDecimals) {
    RegionalScope regional(RegionalScope::German());
    std::string invariant;
    ASSERT_TRUE(ParseNumericText("1,5", invariant));
    EXPECT_EQ(invariant, "1.5");
    ASSERT_TRUE(ParseNumericText("1.234,5-", invariant));
    EXPECT_EQ(invariant, "-1234.5");
    EXPECT_FALSE(IsNumericText("1,2,3"));
}

// Empty and Boolean count as numeric, Null and Date do not, although a Date holds a double. Text
// is judged by its content, blanks around it allowed.
TEST(Information, IsNumericOfVariants) {
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_TRUE(IsNumeric(Variant(true)));
    EXPECT_TRUE(IsNumeric(Variant(2.5)));
    EXPECT_TRUE(IsNumeric(Variant(Currency{1})));
    EXPECT_TRUE(IsNumeric(Variant(" 7 ")));
    EXPECT_FALSE(IsNumeric(Variant::Null()));
    EXPECT_FALSE(IsNumeric(Variant(MakeDate(2026, 1, 31))));
    EXPECT_FALSE(IsNumeric(Variant("x")));
}

struct DateTextCase {
    const char* name;
    const char* text;
    const char* iso;  // nullptr: no date
};

class DateTextUs : public testing::TestWithParam<DateTextCase> {};

TEST_P(DateTextUs, ReadsInTheRegionalOrder) {
    Date d;
    // IsDate is held against the parser's own answer before the row's expectation is looked at, so
    // the two must agree for refused text as well.
    const bool ok = ParseDateText(GetParam().text, d);
    EXPECT_EQ(IsDate(Variant(GetParam().text)), ok);
    if (GetParam().iso == nullptr) {
        EXPECT_FALSE(ok);
        return;
    }
    // ASSERT rather than EXPECT, because d holds no meaningful result to compare when parsing
    // fails.
    ASSERT_TRUE(ok);
    EXPECT_EQ(ToIsoDateTime(d), GetParam().iso);
}

// In "31/1/2026" 31 cannot be a month, so day and month change places; "1/2/2026" stays month
// first. Two-digit years split into 26 for 2026 and 45 for 1945. A time alone falls on 1899-12-30,
// the day of serial 0. 12 AM is hour 0 and 3 PM hour 15, while 13 PM is refused. "April" and "Aug"
// begin with the A of AM and must still be read as months. Plain numbers such as "12" are not
// dates.
INSTANTIATE_TEST_SUITE_P(
    Table, DateTextUs,
    testing::Values(
        DateTextCase{"IsoDate", "2026-01-31", "2026-01-31 00:00:00"},
        DateTextCase{"IsoDateTime", "2026-01-31 13:05:09", "2026-01-31 13:05:09"},
        DateTextCase{"MonthFirst", "1/2/2026", "2026-01-02 00:00:00"},
        DateTextCase{"DayThatCannotBeAMonthIsSwapped", "31/1/2026", "2026-01-31 00:00:00"},
        DateTextCase{"TwoDigitYear", "3/7/26", "2026-03-07 00:00:00"},
        DateTextCase{"TwoDigitYearOfLastCentury", "3/7/45", "1945-03-07 00:00:00"},
        DateTextCase{"YearFirstWithSlashes", "2026/3/7", "2026-03-07 00:00:00"},
        DateTextCase{"DateAndTwelveHourTime", "1/31/2026 1:05:09 PM", "2026-01-31 13:05:09"},
        DateTextCase{"MidnightAm", "1/31/2026 12:00 AM", "2026-01-31 00:00:00"},
        DateTextCase{"TimeOnly", "13:05", "1899-12-30 13:05:00"},
        DateTextCase{"HourWithPm", "3 PM", "1899-12-30 15:00:00"},
        DateTextCase{"MonthNameFirst", "January 31, 2026", "2026-01-31 00:00:00"},
        DateTextCase{"MonthNameInMiddle", "31 Jan 2026", "2026-01-31 00:00:00"},
        DateTextCase{"MonthNameStartingWithA", "5 April 2026", "2026-04-05 00:00:00"},
        DateTextCase{"MonthNameThenHourWithPm", "5 Aug 2026 3 pm", "2026-08-05 15:00:00"},
        DateTextCase{"Year100", "1/1/0100", "0100-01-01 00:00:00"},
        DateTextCase{"NotADayOfFebruary", "2/30/2026", nullptr},
        DateTextCase{"HourOutOfRange", "25:00", nullptr},
        DateTextCase{"ThirteenPm", "13 PM", nullptr}, DateTextCase{"PlainNumber", "12", nullptr},
        DateTextCase{"DecimalNumber", "1.5", nullptr}, DateTextCase{"Word", "abc", nullptr},
        DateTextCase{"Empty", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Day first: "01.02.2026" is 1 February.
TEST(Information, DateTextUnderGermanOrder) {
    RegionalScope regional(RegionalScope::German());
    Date d;
    ASSERT_TRUE(ParseDateText("01.02.2026", d));
    EXPECT_EQ(ToIsoDate(d), "2026-02-01");
    ASSERT_TRUE(ParseDateText("31.12.2025 23:59", d));
    EXPECT_EQ(ToIsoDateTime(d), "2025-12-31 23:59:00");
    ASSERT_TRUE(ParseDateText("2026-02-01", d));  // ISO stays year-month-day
    EXPECT_EQ(ToIsoDate(d), "2026-02-01");
}

// Dates travel through their text form (CStr, then IsDate and CDate) in lists and grids.
TEST(Information, DateTextOfCStrReadsBackInBothRegions) {
    // The dates bring out different CStr forms: midnight drops the time, one second past midnight
    // must keep it, NoDate lies in year 100, 0.75 shows a time alone (18:00), and 06:00 on
    // 1899-12-29 has the negative serial -1.25.
    const Date dates[] = {MakeDate(2026, 1, 31),
                          MakeDate(2026, 1, 31, 13, 5, 9),
                          MakeDate(2026, 12, 1, 0, 0, 1),
                          Date::NoDate(),
                          Date{0.75},
                          MakeDate(1899, 12, 29, 6, 0, 0)};
    for (const RegionalSettings& region : {RegionalSettings{}, RegionalScope::German()}) {
        RegionalScope regional(region);
        for (const Date d : dates) {
            // Text is written and read inside the same scope; a date such as 1 December would
            // change its meaning if the region changed in between.
            const std::string text = CStr(Variant(d));
            EXPECT_TRUE(IsDate(Variant(text))) << text;
            EXPECT_EQ(ToIsoDateTime(CDate(Variant(text))), ToIsoDateTime(d)) << text;
        }
    }
}

// A short date pattern may show words of its own ("13.12.2026 г."): a
// date shown in it reads back as that date.
TEST(Information, ADateShownWithTheWordsOfItsPatternReadsBack) {
    struct Case {
        const char* pattern;
        const char* text;  // of 13 December 2026
    };
    // Pattern words come quoted, or escaped one character at a time by a backslash. The last
    // pattern puts invisible right-to-left marks (U+200F) beside the separators, and the reader
    // has to pass over them.
    const Case cases[] = {
        {"d.MM.yyyy \"\u0433\".", "13.12.2026 \u0433."},
        {"\"Den\" d.M.yyyy", "Den 13.12.2026"},
        {"yyyy\\Ym\\Md\\D", "2026Y12M13D"},
        {"d\u200f/M\u200f/yyyy", "13\u200f/12\u200f/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        RegionalSettings region;
        region.shortDateFormat = c.pattern;
        RegionalScope regional(region);
        const Date day = MakeDate(2026, 12, 13);
        EXPECT_EQ(CStr(Variant(day)), c.text);
        Date read;
        ASSERT_TRUE(ParseDateText(c.text, read));
        EXPECT_EQ(ToIsoDateTime(read), "2026-12-13 00:00:00");
        // A word from the pattern without any digits is still no date.
        EXPECT_FALSE(IsDate(Variant(std::string("Den"))));
    }
}

// The type decides, not the value: 46053.0 is the serial of 2026-01-31 and CDate would convert it,
// yet as a Double it is not a date.
TEST(Information, IsDateOfVariants) {
    EXPECT_TRUE(IsDate(Variant(Date{})));
    EXPECT_FALSE(IsDate(Variant(46053.0)));
    EXPECT_FALSE(IsDate(Variant::Null()));
    EXPECT_FALSE(IsDate(Variant()));
}

}  // namespace
}  // namespace tavo::vb
