#pragma once

#include <bitset>
#include <ctime>
#include <string>

#include "vb/OleDate.h"

namespace tavo::win {

/// A five-field cron expression (minute, hour, day of month, month, day of
/// week) as cron reads it: numbers, "*", lists, ranges and steps, three-letter
/// month and day names in any case, 0 or 7 for Sunday. When both the day of
/// month and the day of week are restricted (neither begins with "*"), a day
/// matches when either matches; otherwise both must.
class CronSchedule {
  public:
    /// Parses `expression`; false with the reason in `error` when it is not a
    /// valid five-field expression.
    static bool Parse(const std::string& expression, CronSchedule& out, std::string& error);

    /// The fields joined by single blanks.
    const std::string& Expression() const { return expression_; }

    /// The first time after `after` (local wall-clock time, to the minute) at
    /// which cron runs the schedule; false when none comes within 28 years.
    /// Around daylight-saving changes it follows cron: a fixed-time entry
    /// whose time the clock skips runs at the first minute after the change,
    /// and one whose time the clock repeats runs only the first time; entries
    /// with '*' in the minute or hour field run by the clock's new time. A
    /// time the clock shows twice is read as its first occurrence.
    bool NextRun(vb::Date after, vb::Date& next) const;

    /// The same for instants: the first instant after `after` at which cron,
    /// on the local clock of the process's time zone, runs the schedule.
    bool NextRun(std::time_t after, std::time_t& next) const;

    /// A readable text: "Every 15 minutes", "At 02:00 every day", "At 02:00
    /// every Monday and Thursday", "At 02:00 on day 15 of every month", else
    /// "Cron schedule: " + the expression.
    std::string Text() const;

  private:
    bool DayMatches(int month, int day, int weekday) const;
    /// The first wall-clock minute in [`from`, `to`] the schedule names
    /// (minutes since 1970-01-01 00:00 of the local clock).
    bool FirstMatch(long long from, long long to, long long& found) const;

    std::string expression_;
    std::string fields_[5];
    std::bitset<60> minutes_;
    std::bitset<24> hours_;
    std::bitset<32> days_;
    std::bitset<13> months_;
    std::bitset<7> weekdays_;
    bool dayStar_ = true;
    bool weekdayStar_ = true;
};

}  // namespace tavo::win
