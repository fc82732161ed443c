/*
 * Reads the calendar table into a local list and appends its periods to the caller's rows, turning
 * each period number into text.
 */
#include "feeds/MFeedCalendar.h"

#include <string>

#include "usage/CTableCalendar.h"

namespace tavo::MFeedCalendar {

bool ReadPeriods(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
                 std::vector<SummaryCalendarPeriod>& Rows) {
    CTableCalendar calendar;
    calendar.SetAdoConnectionRef(Conn);
    calendar.SetConfigSettingsRef(Settings);
    std::vector<CTableCalendar::PeriodDates> periods;
    // A failed read returns before anything is appended, so `Rows` stays as it was.
    if (!calendar.GetAllPeriods(periods)) return false;
    for (const CTableCalendar::PeriodDates& p : periods)
        Rows.push_back({std::to_string(p.Period), static_cast<int32_t>(p.Year), p.Begin, p.End});
    return true;
}

}  // namespace tavo::MFeedCalendar
