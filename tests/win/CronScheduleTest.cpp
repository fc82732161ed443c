#include "win/CronSchedule.h"

#include <ctime>

#include <gtest/gtest.h>

#include "testsupport/TimeZone.h"

namespace tavo::win {
namespace {

struct NextCase {
    const char* expression;
    const char* after;
    const char* next;
};

void ExpectNextRun(const NextCase& c, const char* zone) {
    CronSchedule s;
    std::string error;
    ASSERT_TRUE(CronSchedule::Parse(c.expression, s, error)) << c.expression << ": " << error;
    vb::Date after;
    ASSERT_TRUE(vb::ParseIsoDateTime(c.after, after));
    vb::Date next;
    ASSERT_TRUE(s.NextRun(after, next)) << c.expression;
    EXPECT_EQ(vb::ToIsoDateTime(next), c.next)
        << c.expression << " after " << c.after << " in " << zone;
}

TEST(CronScheduleTest, NextRunFromFixedTimes) {
    // Days without a clock change give the same times with or without
    // daylight saving.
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
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        test::ScopedTimeZone tz(zone);
        for (const NextCase& c : cases) ExpectNextRun(c, zone);
    }
}

// Europe/Berlin in 2026: the clock goes from 02:00 to 03:00 on 29 March and
// from 03:00 back to 02:00 on 25 October.
TEST(CronScheduleTest, NextRunFollowsCronAcrossDaylightSavingChanges) {
    test::ScopedTimeZone tz("Europe/Berlin");
    const NextCase cases[] = {
        // Spring: a fixed time the clock skips runs at the first minute after
        // the change, once.
        {"30 2 * * *", "2026-03-29 01:00:00", "2026-03-29 03:00:00"},
        {"30 2 * * *", "2026-03-28 02:30:00", "2026-03-29 03:00:00"},
        {"0 2 * * *", "2026-03-29 01:59:00", "2026-03-29 03:00:00"},
        {"15,45 2 * * 0", "2026-03-29 00:00:00", "2026-03-29 03:00:00"},
        {"30 2 * * *", "2026-03-29 03:00:00", "2026-03-30 02:30:00"},
        {"0 3 * * *", "2026-03-29 01:59:00", "2026-03-29 03:00:00"},
        {"30 2,3 * * *", "2026-03-29 03:00:00", "2026-03-29 03:30:00"},
        // A clock reading the change skips: as the last moment before it.
        {"30 2 * * *", "2026-03-29 02:40:00", "2026-03-29 03:00:00"},
        // '*' in the minute or hour field: by the new time, nothing caught up.
        {"0 * * * *", "2026-03-29 01:30:00", "2026-03-29 03:00:00"},
        {"30 * * * *", "2026-03-29 01:45:00", "2026-03-29 03:30:00"},
        {"*/15 * * * *", "2026-03-29 01:50:00", "2026-03-29 03:00:00"},
        {"30 */2 * * *", "2026-03-29 00:31:00", "2026-03-29 04:30:00"},
        {"* 2 * * *", "2026-03-28 23:00:00", "2026-03-30 02:00:00"},
        // Autumn: a fixed time the clock repeats runs the first time only (a
        // time shown twice is read as its first occurrence).
        {"30 2 * * *", "2026-10-25 01:00:00", "2026-10-25 02:30:00"},
        {"30 2 * * *", "2026-10-25 02:30:00", "2026-10-26 02:30:00"},
        {"0 3 * * *", "2026-10-25 02:30:00", "2026-10-25 03:00:00"},
    };
    for (const NextCase& c : cases) ExpectNextRun(c, "Europe/Berlin");
}

// Instants make the two passes of the repeated hour distinct.
TEST(CronScheduleTest, NextRunInTheRepeatedHourOfAutumn) {
    test::ScopedTimeZone tz("Europe/Berlin");
    // UTC 00:00-00:59 is 02:00-02:59 CEST, 01:00-01:59 is 02:00-02:59 CET.
    const struct {
        const char* expression;
        std::time_t after;
        std::time_t next;
    } cases[] = {
        // The instant after the first 02:30: the daily 02:30 is tomorrow's.
        {"30 2 * * *", test::Utc(2026, 10, 25, 0, 30, 30), test::Utc(2026, 10, 26, 1, 30)},
        {"30 2 * * *", test::Utc(2026, 10, 25, 1, 10), test::Utc(2026, 10, 26, 1, 30)},
        {"30 2 * * *", test::Utc(2026, 10, 24, 23, 0), test::Utc(2026, 10, 25, 0, 30)},
        {"0 3 * * *", test::Utc(2026, 10, 25, 0, 30), test::Utc(2026, 10, 25, 2, 0)},
        // '*' entries run by the new time, in both passes.
        {"30 * * * *", test::Utc(2026, 10, 25, 0, 30, 30), test::Utc(2026, 10, 25, 1, 30)},
        {"*/20 2 * * *", test::Utc(2026, 10, 25, 0, 50), test::Utc(2026, 10, 25, 1, 0)},
        {"0 * * * *", test::Utc(2026, 10, 25, 1, 59), test::Utc(2026, 10, 25, 2, 0)},
        // Fixed times before the change are untouched.
        {"59 2 * * *", test::Utc(2026, 10, 25, 0, 30), test::Utc(2026, 10, 25, 0, 59)},
        {"0 2 * * *", test::Utc(2026, 10, 25, 0, 0), test::Utc(2026, 10, 26, 1, 0)},
    };
    for (const auto& c : cases) {
        CronSchedule s;
        std::string error;
        ASSERT_TRUE(CronSchedule::Parse(c.expression, s, error)) << c.expression;
        std::time_t next = 0;
        ASSERT_TRUE(s.NextRun(c.after, next)) << c.expression;
        EXPECT_EQ(next, c.next) << c.expression << " after " << c.after;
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
