#pragma once

#include <vector>

#include "vb/OleDate.h"

namespace tavo {

/// The begin and end of one accounting period.
struct CalendarPeriod {
    vb::Date Begin;
    vb::Date End;
};

/// `Count` periods of one month each from `FirstBegin`: period k begins k − 1
/// months after period 1, on the same day of the month or the month's last day
/// when it is shorter; each period ends the day before the next begins.
std::vector<CalendarPeriod> PeriodsFromFirstBegin(vb::Date FirstBegin, int Count);

}  // namespace tavo
