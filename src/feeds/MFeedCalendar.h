#pragma once

#include <memory>
#include <vector>

#include "feedfiles/ICBSSummaryRecord.h"

namespace tavo {

class CConfigSettings;
namespace ado {
class Connection;
}

/// The accounting calendar as the summary file readers look periods up in it.
namespace MFeedCalendar {

/// Every period of the calendar table in the order the table gives them
/// (period as text, accounting year, begin and end dates), appended to
/// `Rows`; False when the calendar cannot be read.
bool ReadPeriods(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
                 std::vector<SummaryCalendarPeriod>& Rows);

}  // namespace MFeedCalendar

}  // namespace tavo
