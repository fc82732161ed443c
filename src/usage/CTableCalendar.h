#pragma once

#include <memory>
#include <string>

#include "platform/ICalendarCloseDates.h"
#include "schema/ICalendarYears.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

class CConfigSettings;
class IDBInfo;

/// The accounting calendar, table `TAVOCalendar`: per year and period its
/// begin, end and close date. The members here re-date the close dates of
/// the recent periods (those ending after one month before today).
class CTableCalendar : public ICalendarYears, public ICalendarCloseDates {
  public:
    CTableCalendar();

    /// The open connection the statements run on; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) override {
        conn_ = std::move(Conn);
    }
    /// The settings object (not owned): its dialect, and its object prefix
    /// before the table name (put there once).
    void SetConfigSettingsRef(CConfigSettings* Settings);
    const std::string& LastErrorMessage() const override { return lastErrorMessage_; }
    /// The table name as used in statements.
    const std::string& TableName() const { return table_; }

    /// Every period ending after one month before today gets as close date
    /// day `DayOfMonth` (1 to 30; others are moved into that range) of the
    /// month after its end, the day carried on into the next month where the
    /// month is shorter. Rows are written one by one with keyed updates; rows
    /// written before a failure stay. False with the error text on failure.
    bool UpdateCloseDateFromDayOfMonth(long DayOfMonth) override;
    /// The same periods lose their close date (NULL).
    bool UpdateCloseDateToNoDate() override;

    /// Writes the periods of `NewYear` (12, or 13 with Use13Periods): period i
    /// runs from the 1st of month i to the day before the 1st of month i + 1
    /// (period 13 is January of the next year). Accepts the years 1980 to
    /// 2099 ("The year '<y>' is not within the range 1980 - 2099." otherwise);
    /// needs both references. Does not look for rows of the year already
    /// there; periods written before a failing row stay.
    bool AddYear(long NewYear) override;

  private:
    bool UpdateRecentCloseDates(long DayOfMonth);
    std::shared_ptr<IDBInfo> Dialect();

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;
    std::string table_;
};

}  // namespace tavo
