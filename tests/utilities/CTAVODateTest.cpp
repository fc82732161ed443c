/*
 * Checks how a date keyword becomes a start and an end date, with the clock set by the test so
 * that the current day is known. A table of clock value, keyword and expected range drives one
 * parameterized test. The tests after it cover failure, where the two kinds of call differ: the
 * plain forms overwrite a date with the empty date, while the Variant forms leave the caller's
 * values as they were.
 */
#include <string>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "utilities/CTAVODate.h"

namespace tavo {
namespace {

// One row of the table. The name becomes part of the test's name through the lambda at the end of
// the table, so it must be unique and made of letters and digits; start and end are compared as
// ISO text.
struct KeywordCase {
    const char* name;
    vb::Date today;
    std::string keyword;
    std::string start;
    std::string end;
};

/// 23:59:59 and `fraction` of a second of a day: the clock a second before midnight.
vb::Date LastMoment(int year, int month, int day, double fraction) {
    // The serial counts days, so a part of a second is divided by the 86400 seconds of a day: 0.8
    // adds about 0.0000093. Rounding such a clock to the nearest second would give midnight of the
    // next day, yet the rows that use it expect the range of the day still running.
    return vb::Date{vb::MakeDate(year, month, day, 23, 59, 59).serial + fraction / 86400.0};
}

class CTAVODateKeywords : public testing::TestWithParam<KeywordCase> {
protected:
    // GoogleTest builds a new fixture object for each row, so each row gets its own host.
    host::ScopedScriptedHost host;
};

// The rows fix these rules: a week runs from Sunday to Saturday, a range ends at 23:59:59 of its
// last day, and letter case does not matter. For Wednesday 2004-03-10, CURWEK gives 2004-03-07 to
// 2004-03-13, PREWEK the seven days before that, and CURDAY starts a day early, on 2004-03-09.
TEST_P(CTAVODateKeywords, GiveTheRangeAroundToday) {
    const KeywordCase& c = GetParam();
    // Set before the object is made, so the result does not depend on whether the clock is read at
    // construction or at the call.
    host.clock->SetNow(c.today);
    CTAVODate dates;
    vb::Date start, end;
    ASSERT_TRUE(dates.GetDateRangeFromTAVOKeyword(c.keyword, start, end));
    EXPECT_EQ(vb::ToIsoDateTime(start), c.start);
    EXPECT_EQ(vb::ToIsoDateTime(end), c.end);
}

// 2004-03-07 is a Sunday, 2004-03-10 a Wednesday, 2004-03-13 a Saturday.
INSTANTIATE_TEST_SUITE_P(
    Table, CTAVODateKeywords,
    testing::Values(KeywordCase{"CurrentWeekOnWednesday", vb::MakeDate(2004, 3, 10, 14, 0, 0),
                                "CURWEK", "2004-03-07 00:00:00", "2004-03-13 23:59:59"},
                    KeywordCase{"PreviousWeekOnWednesday", vb::MakeDate(2004, 3, 10), "**PREWEK",
                                "2004-02-29 00:00:00", "2004-03-06 23:59:59"},
                    KeywordCase{"CurDayIsYesterdayToToday", vb::MakeDate(2004, 3, 10, 23, 59, 59),
                                "**CURDAY", "2004-03-09 00:00:00", "2004-03-10 23:59:59"},
                    KeywordCase{"RunDateIsToday", vb::MakeDate(2004, 3, 10, 8, 0, 0), "**RNDATE",
                                "2004-03-10 00:00:00", "2004-03-10 23:59:59"},
                    KeywordCase{"RunDateJustBeforeMidnightIsToday", LastMoment(2004, 3, 10, 0.8),
                                "RNDATE", "2004-03-10 00:00:00", "2004-03-10 23:59:59"},
                    KeywordCase{"RunDateJustBeforeTheMonthEnds", LastMoment(2004, 3, 31, 0.999),
                                "RNDATE", "2004-03-31 00:00:00", "2004-03-31 23:59:59"},
                    KeywordCase{"CurrentMonthJustBeforeTheYearEnds",
                                LastMoment(2004, 12, 31, 0.999), "CURMON", "2004-12-01 00:00:00",
                                "2004-12-31 23:59:59"},
                    KeywordCase{"CurrentWeekOnSunday", vb::MakeDate(2004, 3, 7), "CURWEK",
                                "2004-03-07 00:00:00", "2004-03-13 23:59:59"},
                    KeywordCase{"PreviousWeekOnSunday", vb::MakeDate(2004, 3, 7), "PREWEK",
                                "2004-02-29 00:00:00", "2004-03-06 23:59:59"},
                    KeywordCase{"CurrentWeekOnSaturday", vb::MakeDate(2004, 3, 13), "CURWEK",
                                "2004-03-07 00:00:00", "2004-03-13 23:59:59"},
                    KeywordCase{"PreviousDayAcrossTheYear", vb::MakeDate(2004, 1, 1), "PREDAY",
                                "2003-12-31 00:00:00", "2003-12-31 23:59:59"},
                    KeywordCase{"PreviousMonthAcrossTheYear", vb::MakeDate(2004, 1, 1), "**PREMON",
                                "2003-12-01 00:00:00", "2003-12-31 23:59:59"},
                    KeywordCase{"PreviousIsPreviousMonth", vb::MakeDate(2004, 3, 31), "PREVIOUS",
                                "2004-02-01 00:00:00", "2004-02-29 23:59:59"},
                    KeywordCase{"CurrentMonthInLeapFebruary", vb::MakeDate(2004, 2, 10), "CURMON",
                                "2004-02-01 00:00:00", "2004-02-29 23:59:59"},
                    KeywordCase{"LowerCaseKeyword", vb::MakeDate(2004, 2, 10), "curmon",
                                "2004-02-01 00:00:00", "2004-02-29 23:59:59"},
                    KeywordCase{"CurrentIsCurrentMonth", vb::MakeDate(2004, 12, 5), "Current",
                                "2004-12-01 00:00:00", "2004-12-31 23:59:59"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CTAVODate, UnknownKeywordsGiveTheEmptyDate) {
    host::ScopedScriptedHost host;
    CTAVODate dates;
    // CURRENT and PREVIOUS are known without the asterisks but not with them, and a trailing space
    // is not trimmed, so "CURMON " fails where "CURMON" works.
    for (const std::string keyword : {"**CURRENT", "**PREVIOUS", "XYZ", "", "CURMON "}) {
        SCOPED_TRACE(keyword);
        // Real dates go in so that a cleared value can be told from an untouched one.
        vb::Date start = vb::MakeDate(2000, 1, 1);
        vb::Date end = vb::MakeDate(2000, 1, 2);
        EXPECT_FALSE(dates.GetDateRangeFromTAVOKeyword(keyword, start, end));
        EXPECT_TRUE(start.IsNoDate());
        // A failed range call clears the start alone; the end keeps what the caller passed until
        // the call for the end date clears it below.
        EXPECT_EQ(end, vb::MakeDate(2000, 1, 2));
        EXPECT_FALSE(dates.GetDateEndFromTAVOKeyword(keyword, end));
        EXPECT_TRUE(end.IsNoDate());
    }
}

TEST(CTAVODate, VariantFormsSetTheirDatesOnlyOnSuccess) {
    host::ScopedScriptedHost host;
    host.clock->SetNow(vb::MakeDate(2004, 3, 10, 9, 0, 0));
    CTAVODate dates;
    // Starting with text shows that success replaces the type of the Variant as well as its value.
    vb::Variant start("untouched"), end("untouched");

    vb::Variant ok = dates.VtGetDateRangeFromTAVOKeyword(vb::Variant("PREDAY"), start, end);
    ASSERT_EQ(ok.Type(), vb::VarType::Boolean);
    EXPECT_TRUE(vb::CBool(ok));
    ASSERT_EQ(start.Type(), vb::VarType::Date);
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(start)), "2004-03-09 00:00:00");
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(end)), "2004-03-09 23:59:59");

    // One Variant goes through three failing calls, in the last as both start and end, so the
    // single check after them catches a write by any of them. A Null keyword counts as unknown and
    // raises no error.
    vb::Variant kept("kept");
    EXPECT_FALSE(vb::CBool(dates.VtGetDateStartFromTAVOKeyword(vb::Variant("nope"), kept)));
    EXPECT_FALSE(vb::CBool(dates.VtGetDateEndFromTAVOKeyword(vb::Variant::Null(), kept)));
    EXPECT_FALSE(vb::CBool(dates.VtGetDateRangeFromTAVOKeyword(vb::Variant("XYZ"), kept, kept)));
    EXPECT_EQ(vb::CStr(kept), "kept");

    // The end still holds 2004-03-09 from the PREDAY call, so 2004-03-31 can only come from this
    // one.
    EXPECT_TRUE(vb::CBool(dates.VtGetDateEndFromTAVOKeyword(vb::Variant("**CURMON"), end)));
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(end)), "2004-03-31 23:59:59");
}

}  // namespace
}  // namespace tavo
