/*
 * Checks how a cron expression becomes a schedule the edit window can show, and how that schedule
 * is written back. The preset chosen from the expression decides which controls apply, what
 * validation demands and how the schedule reads in words. Expressions that fit no preset are kept
 * as custom text, so opening and saving such a task does not change them.
 */
#include "inputsources/forms/CScheduledTaskEditRules.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using Rules = CScheduledTaskEditRules;

TEST(CScheduledTaskEditRulesTest, PresetsAndExpressionsBothWays) {
    struct Case {
        const char* expression;
        Rules::Preset preset;
        const char* written;  // the expression the preset writes back
    };
    // Writing back also tidies: extra blanks go, and days 7,1 come back as 0,1 because 7 and 0
    // both mean Sunday and the days are written in ascending order. A month, an hour step, a day
    // name, or a day of month combined with a weekday makes the expression Custom.
    const Case cases[] = {
        {"0 2 * * *", Rules::Daily, "0 2 * * *"},
        {" 30  23 * * * ", Rules::Daily, "30 23 * * *"},
        {"15 6 * * 1,4", Rules::Weekly, "15 6 * * 1,4"},
        {"15 6 * * 7,1", Rules::Weekly, "15 6 * * 0,1"},
        {"0 3 15 * *", Rules::Monthly, "0 3 15 * *"},
        {"*/20 * * * *", Rules::EveryNMinutes, "*/20 * * * *"},
        {"0 2 * 6 *", Rules::Custom, "0 2 * 6 *"},
        {"0 */2 * * *", Rules::Custom, "0 */2 * * *"},
        {"0 2 * * mon", Rules::Custom, "0 2 * * mon"},
        {"0 2 1 * 1", Rules::Custom, "0 2 1 * 1"},
        {"not a schedule", Rules::Custom, "not a schedule"},
    };
    for (const Case& c : cases) {
        const Rules::Schedule s = Rules::FromExpression(c.expression);
        EXPECT_EQ(s.preset, c.preset) << c.expression;
        EXPECT_EQ(Rules::ToExpression(s), c.written) << c.expression;
    }
    // An empty expression is not Custom: it yields the default schedule, daily at 02:00.
    const Rules::Schedule none = Rules::FromExpression("");
    EXPECT_EQ(none.preset, Rules::Daily);
    EXPECT_EQ(Rules::ToExpression(none), "0 2 * * *");
}

TEST(CScheduledTaskEditRulesTest, ControlsOfEachPreset) {
    const Rules::Controls daily = Rules::ControlsFor(Rules::Daily);
    EXPECT_TRUE(daily.time);
    EXPECT_FALSE(daily.days || daily.dayOfMonth || daily.minutes || daily.expression);
    const Rules::Controls weekly = Rules::ControlsFor(Rules::Weekly);
    EXPECT_TRUE(weekly.time && weekly.days);
    EXPECT_FALSE(weekly.dayOfMonth || weekly.minutes || weekly.expression);
    const Rules::Controls monthly = Rules::ControlsFor(Rules::Monthly);
    EXPECT_TRUE(monthly.time && monthly.dayOfMonth);
    EXPECT_FALSE(monthly.days || monthly.minutes || monthly.expression);
    const Rules::Controls minutes = Rules::ControlsFor(Rules::EveryNMinutes);
    EXPECT_TRUE(minutes.minutes);
    EXPECT_FALSE(minutes.time || minutes.days || minutes.dayOfMonth || minutes.expression);
    const Rules::Controls custom = Rules::ControlsFor(Rules::Custom);
    EXPECT_TRUE(custom.expression);
    EXPECT_FALSE(custom.time || custom.days || custom.dayOfMonth || custom.minutes);
}

TEST(CScheduledTaskEditRulesTest, ValidationNamesTheField) {
    Rules::Schedule s = Rules::FromExpression("0 2 * * *");
    EXPECT_EQ(Rules::Validate("/usr/bin/collect", s), "");
    EXPECT_EQ(Rules::Validate("  ", s), "Application: enter the program the task runs.");
    // The schedule came from a daily expression, so no day is set and switching the preset alone
    // leaves Weekly incomplete.
    s.preset = Rules::Weekly;
    EXPECT_EQ(Rules::Validate("/bin/true", s), "Days: choose at least one day of the week.");
    EXPECT_EQ(Rules::ScheduleText(s), "Choose at least one day of the week.");
    // Days are indexed from Sunday as 0, so index 2 is Tuesday.
    s.days[2] = true;
    EXPECT_EQ(Rules::ScheduleText(s), "At 02:00 every Tuesday");
    s.preset = Rules::Custom;
    s.expression = "0 25 * * *";
    // rfind with position 0 matches at the start or not at all, so this compares the beginning of
    // the message and leaves the rest open.
    EXPECT_EQ(Rules::Validate("/bin/true", s).rfind("Cron expression: The hour field", 0), 0u)
        << Rules::Validate("/bin/true", s);
    s.expression = "*/15 * * * *";
    EXPECT_EQ(Rules::ScheduleText(s), "Every 15 minutes");
}

}  // namespace
}  // namespace tavo
