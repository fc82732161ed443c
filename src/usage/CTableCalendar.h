#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ICalendarCloseDates.h"
#include "schema/ICalendarYears.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Connection;
class Recordset;
}  // namespace tavo::ado

namespace tavo {

class CConfigSettings;
class IDBInfo;

/// The accounting calendar, table `TAVOCalendar`: per year its numbered
/// periods (12, or 13 with `Use13Periods`) with begin, end and close date.
///
/// Rules shared by every member:
/// - Without a connection a member fails with "The ADO Connection reference
///   has not been set."; otherwise `LastErrorMessage` is emptied when it starts.
/// - A statement that fails, or a row read from an empty result, ends the
///   member with False and the library's "Err#" text.
/// - A member that writes several rows does so in one transaction (a
///   savepoint inside a caller's): after a failure the calendar is as before.
/// - Lists are 0-based text arrays (column, row) with a count; numbers as
///   digits, dates in the user's short date form (with the time of day when
///   one is stored; a missing close date as the empty date of year 100).
class CTableCalendar : public ICalendarYears, public ICalendarCloseDates {
  public:
    /// One period with its dates, for readers that map dates to periods.
    struct PeriodDates {
        long Year = 0;
        long Period = 0;
        vb::Date Begin;
        vb::Date End;
    };

    /// One period as the calendar window read it and holds it now.
    struct PeriodEdit {
        long Period = 0;
        bool Stored = false;  ///< the period had a row when the window read it
        vb::Date ReadBegin;   ///< the dates read (those shown when it had no row)
        vb::Date ReadEnd;
        vb::Date Begin;  ///< the dates the window holds
        vb::Date End;
    };

    /// Where `SaveYearEdits` stopped.
    struct SaveFailure {
        long Period = 0;     ///< the period refused or failing; 0 for the year as a whole
        bool Stale = false;  ///< another administrator changed or removed what was read
    };

    CTableCalendar();

    /// The open connection the statements run on; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) override {
        conn_ = std::move(Conn);
    }
    /// The settings object (not owned): its dialect, `Use13Periods`, and its
    /// object prefix before the table name (put there once).
    void SetConfigSettingsRef(CConfigSettings* Settings);
    const std::string& LastErrorMessage() const override { return lastErrorMessage_; }
    /// The table name as used in statements.
    const std::string& TableName() const { return table_; }
    /// 13 when the settings are set and use 13 periods a year, else 12.
    long NumberOfPeriods() const;

    // ---- Lists -------------------------------------------------------------

    /// The periods of one year by period: 0 period, 1 begin, 2 end, 3 close date.
    bool GetPeriodList(long PeriodYear, vb::Variant& PeriodListRet, long& PeriodListCntRet);
    /// The periods of every year by year and period: 0 period, 1 begin, 2 end.
    bool GetAllPeriodsList(vb::Variant& PeriodListRet, long& PeriodListCntRet);
    /// The periods of every year by year and period, with their dates as dates.
    bool GetAllPeriods(std::vector<PeriodDates>& Periods);
    /// The years of the calendar, ascending, one dimension.
    bool GetYearList(vb::Variant& YearListRet, long& YearListCntRet);

    // ---- Periods -----------------------------------------------------------

    /// For web pages: the open result (Year, Period, PeriodBeginDate,
    /// PeriodEndDate) of every period ending before `PeriodEndDate`, latest
    /// first; nullptr on failure.
    std::shared_ptr<ado::Recordset> GetCalendarInfo(vb::Date PeriodEndDate);
    /// The begin and end of a period as list-cell texts. "Period must be
    /// between 1 and 13."; "You must enter a valid year.  Year: <y> is
    /// invalid." below 1995; a period without a row fails with the read's text.
    bool GetDatesForPeriod(int16_t Period, int16_t Year, std::string& FromDate,
                           std::string& ToDate);
    /// The period covering today (of the later year when two do). With
    /// `Keyword` exactly "Previous" the period before it: period 1 goes to the
    /// last period (`NumberOfPeriods`) of the year before. Needs the settings
    /// ("The ConfigSettings reference has not been set."). False when no row
    /// covers today or the previous period has no row.
    bool GetPeriod(int16_t& Period, int16_t& Year, vb::Date& FromDate, vb::Date& ToDate,
                   const std::string& Keyword);
    bool GetCurrentPeriod(int16_t& Period, int16_t& Year, vb::Date& FromDate, vb::Date& ToDate);
    bool GetPreviousPeriod(int16_t& Period, int16_t& Year, vb::Date& FromDate, vb::Date& ToDate);
    /// For web pages: the current period as Integer and Date variants; the
    /// arguments stay as they were on failure.
    bool GetCurrentPeriodForWeb(vb::Variant& varPeriod, vb::Variant& varYear,
                                vb::Variant& varFromDate, vb::Variant& varToDate);

    // ---- Changes -----------------------------------------------------------

    /// Writes the periods of `NewYear`: period i runs from the 1st of month i
    /// to the day before the 1st of month i + 1 (period 13 is January of the
    /// next year). Needs both references; "The year '<y>' is not within the
    /// range 1980 - 2099." outside those years. A year already there fails on
    /// the table's key and writes nothing.
    bool AddYear(long NewYear) override;
    /// Deletes the periods of a year; True also when there were none.
    bool RemoveYear(long YearToRemove);
    /// Writes the dates of one period, adding the row when it is missing (the
    /// close date is kept, a new row has none). Needs the settings' dialect.
    bool UpdatePeriod(long PeriodYear, long Period, vb::Date PeriodBeginDate,
                      vb::Date PeriodEndDate);

    /// The calendar window's save of one year's periods: writes the begin
    /// and end dates of the periods whose dates differ from those read, and
    /// of the periods read without a row (they are added), nothing else, in
    /// one transaction. Needs the settings' dialect. A year read without any
    /// row that has none now (the empty calendar's current year) is added
    /// whole. Refused, nothing written (`Failure.Stale`), when another
    /// administrator changed what was read: "The calendar year <y> was
    /// removed by another administrator." (the year has no row now, while the
    /// window read periods of it or knew it as stored, `YearKnownStored`:
    /// it listed the year or was told it was removed; also when nothing was
    /// changed here); "Period <p> of year <y> was changed by another
    /// administrator." (a changed period's dates are not those read);
    /// "Period <p> of year <y> was removed by another administrator.";
    /// "Period <p> of year <y> was added by another administrator." (a period
    /// read without a row has one now). A failing statement leaves its text
    /// and period in `Failure` and nothing written either.
    bool SaveYearEdits(long PeriodYear, bool YearKnownStored,
                       const std::vector<PeriodEdit>& Periods, SaveFailure& Failure);

    // ---- Close dates -------------------------------------------------------

    /// Every period ending after one month before today gets as close date day
    /// `DayOfMonth` (moved into 1 to 30) of the month after its end, or that
    /// month's last day when it is shorter. The dialect is the settings' or,
    /// without them, one made from the connection.
    bool UpdateCloseDateFromDayOfMonth(long DayOfMonth) override;
    /// The same periods lose their close date (NULL).
    bool UpdateCloseDateToNoDate() override;
    /// The periods ending after one month before `CloseDate` lose their close
    /// date; the period that ends last before `CloseDate` gets it. "Unable to
    /// find period to update Close Date." (nothing changed) when no period
    /// ends before it.
    bool UpdateCloseDateFromDate(vb::Date CloseDate);

  private:
    bool CheckConnection();
    bool Fail(const std::exception& error);
    template <class Work>
    bool Guarded(Work&& work);
    std::shared_ptr<IDBInfo> Dialect(bool ShowWarning = true);
    std::shared_ptr<IDBInfo> SettingsDialect();
    void Execute(const std::string& sql);
    bool FillList(const std::string& sql, const std::vector<const char*>& columns,
                  vb::Variant& ListRet, long& ListCntRet);
    /// The periods ending after `reference` (year, period, end), by end;
    /// False with "Unable to locate period to update Close Date." when the
    /// selection gives no result.
    bool RecentPeriods(vb::Date reference, const IDBInfo& dialect,
                       std::vector<PeriodDates>& periods);
    bool UpdateRecentCloseDates(long DayOfMonth);
    bool ReadPeriod(const std::string& where, int16_t& Period, int16_t& Year, vb::Date& FromDate,
                    vb::Date& ToDate);

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;
    std::string table_;
};

}  // namespace tavo
