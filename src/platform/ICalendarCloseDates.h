#pragma once

#include <memory>
#include <string>

namespace tavo::ado {
class Connection;
}

namespace tavo {

/// The close-date members of the accounting calendar, as the settings object
/// needs them when the close-date setting is saved. The calendar class of the
/// usage data answers it; whoever creates both lends the calendar to the
/// settings object.
class ICalendarCloseDates {
  public:
    virtual ~ICalendarCloseDates() = default;
    /// The open connection the statements run on; never opened or closed here.
    virtual void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) = 0;
    /// The recent periods get day `DayOfMonth` of the following month as close date.
    virtual bool UpdateCloseDateFromDayOfMonth(long DayOfMonth) = 0;
    /// The recent periods lose their close date.
    virtual bool UpdateCloseDateToNoDate() = 0;
    virtual const std::string& LastErrorMessage() const = 0;
};

}  // namespace tavo
