/*
 * Works out consecutive monthly periods, taking each begin from FirstBegin and each end from the
 * begin that follows.
 */
#include "usage/forms/MCalendarDates.h"

#include <algorithm>

namespace tavo {
namespace {

/// `months` months after `start`, the day kept or clamped to the month's length.
vb::Date MonthsAfter(vb::Date start, int months) {
    const int year = vb::Year(start);
    const int month = vb::Month(start) + months;
    const int lastDay = vb::Day(vb::DateSerial(year, month + 1, 0));
    return vb::DateSerial(year, month, std::min(vb::Day(start), lastDay));
}

}  // namespace

std::vector<CalendarPeriod> PeriodsFromFirstBegin(vb::Date FirstBegin, int Count) {
    std::vector<CalendarPeriod> periods;
    for (int k = 0; k < Count; ++k) {
        // Counting from FirstBegin, not from the begin before, keeps a clamped day from sticking:
        // 31 January gives 28 February 2023, then 31 March again.
        const vb::Date begin = MonthsAfter(FirstBegin, k);
        const vb::Date next = MonthsAfter(FirstBegin, k + 1);
        periods.push_back({begin, vb::DateSerial(vb::Year(next), vb::Month(next), vb::Day(next) - 1)});
    }
    return periods;
}

}  // namespace tavo
