#pragma once

#include <string>

namespace tavo {

/// The accounting calendar as the table manager needs it: fills a newly
/// created calendar table with its years. The calendar class of the usage
/// data answers it, given its connection and settings by whoever lends it.
class ICalendarYears {
  public:
    virtual ~ICalendarYears() = default;
    /// Writes the periods of one year; False with LastErrorMessage set.
    virtual bool AddYear(long NewYear) = 0;
    virtual const std::string& LastErrorMessage() const = 0;
};

}  // namespace tavo
