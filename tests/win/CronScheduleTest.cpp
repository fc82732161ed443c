#include "win/CronSchedule.h"

#include <gtest/gtest.h>

namespace tavo::win {
namespace {

struct NextCase {
    const char* expression;
    const char* after;
    const char* next;
};

TEST(CronScheduleTest, NextRunFromFixedTimes) {
    const NextCase cases[] = {
        {"0 2 * * *", "2026-01-15 01:59:30", "2026-01-15 02:00:00"},
        {"0 2 * * *", "2026-01-15 02:00:00", "2026-01-16 02:00:00"},
        {"0 2 * * *", "2026-12-31 23:00:00", "2027-01-01 02:00:00"},
        {"30 23 31 * *", "2026-02-01 00:00:00", "2026-03-31 23:30:00"},
        {"0 0 29 2 *", "2026-03-01 00:00:00", "2028-02-29 00:00:00"},
        {"*/15 * * * *", "2026-05-05 10:07:00", "2026-05-05 10:15:00"},
        {"*/15 * * * *", "2026-05-05 23:59:00", "2026-05-06 00:00:00"},
        {"5/20 * * * *", "2026-05-05 10:26:00", "2026-05-05 10:45:00"},
        // Day of month or day of week when both are restricted.
        {"0 12 15 * mon", "2026-06-09 13:00:00", "2026-06-15 12:00:00"},
        {"0 12 20 * mon", "2026-06-09 13:00:00", "2026-06-15 12:00:00"},
        {"0 12 * * Sun", "2026-06-09 13:00:00", "2026-06-14 12:00:00"},
        {"0 12 * * 7", "2026-06-09 13:00:00", "2026-06-14 12:00:00"},
        {"0 12 1-7 jan-mar 1-5", "2026-12-01 00:00:00", "2027-01-01 12:00:00"},
        {"0 8,17 * * 1-5", "2026-06-12 09:00:00", "2026-06-12 17:00:00"},
        {"0 8,17 * * 1-5", "2026-06-12 18:00:00", "2026-06-15 08:00:00"},
    };
    for (const NextCase& c : cases) {
        CronSchedule s;
        std::string error;
        ASSERT_TRUE(CronSchedule::Parse(c.expression, s, error)) << c.expression << ": " << error;
        vb::Date after;
        ASSERT_TRUE(vb::ParseIsoDateTime(c.after, after));
        vb::Date next;
        ASSERT_TRUE(s.NextRun(after, next)) << c.expression;
        EXPECT_EQ(vb::ToIsoDateTime(next), c.next) << c.expression << " after " << c.after;
    }
}

TEST(CronScheduleTest, ReadableTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"0 2 * * *", "At 02:00 every day"},
        {"0  2 *  * *", "At 02:00 every day"},
        {"0 2 * * 1,4", "At 02:00 every Monday and Thursday"},
        {"30 6 * * sun,mon,fri", "At 06:30 every Monday, Friday and Sunday"},
        {"0 2 15 * *", "At 02:00 on day 15 of every month"},
        {"*/15 * * * *", "Every 15 minutes"},
        {"0 2 * 6 *", "Cron schedule: 0 2 * 6 *"},
        {"0 */2 * * *", "Cron schedule: 0 */2 * * *"},
    };
    for (const auto& [expression, text] : cases) {
        CronSchedule s;
        std::string error;
        ASSERT_TRUE(CronSchedule::Parse(expression, s, error)) << expression;
        EXPECT_EQ(s.Text(), text) << expression;
    }
}

TEST(CronScheduleTest, RefusedExpressions) {
    for (const char* expression :
         {"", "0 2 * *", "0 2 * * * *", "60 2 * * *", "0 24 * * *", "0 2 0 * *", "0 2 32 * *",
          "0 2 * 13 *", "0 2 * * 8", "0 2 * * xyz", "5-1 * * * *", "*/0 * * * *", "a * * * *",
          "0 2 * jan-foo *", "1,,2 * * * *", "@daily", "0 2 * * mon;touch"}) {
        CronSchedule s;
        std::string error;
        EXPECT_FALSE(CronSchedule::Parse(expression, s, error)) << expression;
        EXPECT_FALSE(error.empty()) << expression;
    }
}

}  // namespace
}  // namespace tavo::win
