#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "feedfiles/CTavoMVSFile.h"
#include "feedfiles/ICBSSummaryRecord.h"
#include "vb/OleDate.h"

namespace tavo {

/// The mainframe summary file: fixed-column "SUMMARY" lines (level lengths,
/// account code, rate table, source system, rate code, start and end date,
/// nine bill flags, rate value with 7 implied decimals, resource units with
/// 5, money value with 2, break id). Total lines (rate code "ZTOT    "),
/// subtotal lines (bill flag 5 "T" or "S") and every other line are passed
/// over. Without a current record every text field is "", every number 0
/// and both dates the date 0.
class CTavoMVSSummaryFile : public CTavoMVSFile {
  public:
    /// Reads the accounting calendar's periods in list order; False when it
    /// cannot (the period is then the start date's month number).
    using CalendarSource = std::function<bool(std::vector<SummaryCalendarPeriod>&)>;

    /// Where the calendar comes from: read on the first period lookup and
    /// kept for the reader's life (read again while it gives no rows).
    void SetCalendarSource(CalendarSource Source) { calendarSource_ = std::move(Source); }

    /// The account code cut to level 1 to 4 (blanks kept); "" for another
    /// index or a level whose length is no number. Levels 2 to 4 take the
    /// level-1 length when the level-2 length text sorts before the level-1
    /// one.
    std::string Field_AccountCode(long Idx) const;
    /// Bill flag 1 to 9, untrimmed; "" for another index.
    std::string Field_BillFlag(long Idx) const;
    int32_t Field_BreakId() const;
    /// The end date; month 13 or day 32 roll over. A part that is no number
    /// raises the type-mismatch error.
    vb::Date Field_EndDate() const;
    /// The length written for level 1 to 4; 0 for another index or no number.
    int32_t Field_LenLevel(long Idx) const;
    double Field_MoneyValue() const;
    /// The accounting period of the start date: of the first calendar row
    /// that holds it, else the start date's month number.
    std::string Field_Period();
    /// The accounting year of the calendar row that gives the period, else
    /// the start date's calendar year.
    int32_t Field_Year();
    std::string Field_RateCode() const;
    std::string Field_RateTable() const;
    double Field_RateValue() const;
    double Field_ResourceUnits() const;
    std::string Field_SourceSystem() const;
    /// The start date, as `Field_EndDate`.
    vb::Date Field_StartDate() const;

  private:
    bool IsRecord(std::string_view Line) const override;
    vb::Date DateAt(std::size_t Column, std::string_view Field) const;
    /// The length text of a level's columns.
    std::string_view LengthText(long Idx) const;
    const SummaryCalendarPeriod* LookupPeriod();

    CalendarSource calendarSource_;
    std::vector<SummaryCalendarPeriod> calendar_;
};

}  // namespace tavo
