/*
 * Reads and maintains the accounting calendar, a table with one row per year and period holding
 * begin, end and close dates. Public calls first check the connection, which also clears the last
 * error, and then do their database work inside a guard that turns exceptions into False and a
 * message. Changes of several rows run in one transaction, committed as the last step. Date
 * literals come from a dialect object, taken from the configuration settings or, for some calls,
 * worked out from the connection; calls that insist on the settings fail without them.
 */
#include "usage/CTableCalendar.h"

#include <algorithm>
#include <map>
#include <utility>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/AccountingYears.h"
#include "platform/CConfigSettings.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "schema/CTableManager.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

vb::Variant Value(ado::Recordset& rs, const char* name) {
    return MAdoHelper::GetFieldValue(rs.Fields(name));
}

long Number(ado::Recordset& rs, const char* name) {
    return vb::CLng(Value(rs, name));
}

// Whether `a` and `b` fall on one day, whatever their time of day.
bool SameDay(vb::Date a, vb::Date b) {
    return vb::DateValueOf(a) == vb::DateValueOf(b);
}

// One month before `d`: the same day of the month before, carried on past its end.
vb::Date MonthBefore(vb::Date d) {
    // DateSerial carries out-of-range parts over: 15 January 2024 asks for month 0 and gives 15
    // December 2023, while 31 March 2023 asks for 31 February and gives 3 March.
    return vb::DateSerial(vb::Year(d), vb::Month(d) - 1, vb::Day(d));
}

// Day `day` of the month after `end`, or that month's last day when it is shorter.
vb::Date DayOfMonthAfter(vb::Date end, int day) {
    const int year = vb::Year(end);
    const int month = vb::Month(end) + 1;
    // Day 0 of a month is the last day of the one before. For an end of 31 January 2023 and day
    // 30, this takes day 0 of March, 28, and the result is 28 February. A December end works as
    // well, since month 13 is January of the next year.
    const int lastDay = vb::Day(vb::DateSerial(year, month + 1, 0));
    return vb::DateSerial(year, month, std::min(day, lastDay));
}

}  // namespace

CTableCalendar::CTableCalendar() : table_(CTableManager().GetTableName(EAdminTable_Calendar)) {}

// The settings are kept as a plain pointer and read by later calls, so they must outlive their use
// here. The prefix is added only when the table name does not start with it yet, so passing the
// same settings twice does not double it.
void CTableCalendar::SetConfigSettingsRef(CConfigSettings* Settings) {
    settings_ = Settings;
    if (!settings_) return;
    const std::string prefix = settings_->DatabaseObjectPrefix();
    if (!prefix.empty() && table_.compare(0, prefix.size(), prefix) != 0) table_ = prefix + table_;
}

// Without settings the calendar counts as one of 12 periods.
long CTableCalendar::NumberOfPeriods() const {
    return settings_ && settings_->Use13Periods() ? 13 : 12;
}

// ---- Shared steps ---------------------------------------------------------------

bool CTableCalendar::CheckConnection() {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    // Clearing here keeps the message of an earlier failure from being taken for one of the call
    // now starting.
    lastErrorMessage_.clear();
    return true;
}

// Exceptions of other types are wrapped in a RuntimeError, so the message builder gets one kind of
// error, together with the connection's own error list. The result is False so that a caller can
// return it directly.
bool CTableCalendar::Fail(const std::exception& error) {
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&error);
    const vb::RuntimeError other(vb::ErrInvalidProcedureCall, error.what());
    lastErrorMessage_ = MAdoHelper::BuildErrorMessage(runtime ? runtime : &other,
                                                      conn_ ? &conn_->Errors() : nullptr);
    return false;
}

// Runs `work` and passes its result through. A False from `work` keeps the message it set itself;
// an exception gets its message from `Fail`. Objects local to `work`, such as an open transaction,
// are destroyed before the handler runs.
template <class Work>
bool CTableCalendar::Guarded(Work&& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

// Works without settings by asking the connection for its product. It raises when that yields
// nothing, so it is called inside `Guarded`.
std::shared_ptr<IDBInfo> CTableCalendar::Dialect(bool ShowWarning) {
    if (settings_) return settings_->DBInfo();
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(conn_, dialect, ShowWarning);
    if (!dialect) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
    return dialect;
}

// For calls that must have settings. It raises instead of returning null, which `Guarded` turns
// into the error message.
std::shared_ptr<IDBInfo> CTableCalendar::SettingsDialect() {
    std::shared_ptr<IDBInfo> dialect = settings_ ? settings_->DBInfo() : nullptr;
    if (!dialect) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
    return dialect;
}

void CTableCalendar::Execute(const std::string& sql) {
    conn_->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
}

// Runs a query and returns the named columns as text in a Variant array, with the row count. One
// column gives a one-dimensional list; several give (column, row).
bool CTableCalendar::FillList(const std::string& sql, const std::vector<const char*>& columns,
                              vb::Variant& ListRet, long& ListCntRet) {
    const long width = static_cast<long>(columns.size());
    // Four columns and three rows give bounds 0 to 3 and 0 to 2. Zero rows give an upper bound of
    // -1, an empty array. Rows are the last dimension because a preserving resize can change only
    // that one.
    const auto shape = [width](long rows) {
        return width == 1 ? vb::VariantArray({{0, rows - 1}})
                          : vb::VariantArray({{0, width - 1}, {0, rows - 1}});
    };
    // Set before the connection check, so a caller that ignores the result still finds an empty
    // list and a count of 0.
    ListRet = vb::Variant(shape(0));
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    vb::VariantArray list = shape(0);
    long count = 0;
    const bool done = Guarded([&] {
        auto rs = conn_->Execute(sql, nullptr, ado::adCmdText);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            // The argument is the new upper bound, not a size: with two rows stored, `count` is 2
            // and index 2 becomes the new last row.
            list.RedimPreserve(count);
            for (long c = 0; c < width; ++c) {
                vb::Variant cell = vb::CStr(Value(*rs, columns[static_cast<std::size_t>(c)]));
                if (width == 1)
                    list.At(count) = std::move(cell);
                else
                    list.At(c, count) = std::move(cell);
            }
            ++count;
        }
        return true;
    });
    // Also reached after a read that failed partway: the rows read so far are handed over, the
    // count covers just the complete ones, and `done` is False.
    ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return done;
}

// ---- Lists ----------------------------------------------------------------------

bool CTableCalendar::GetPeriodList(long PeriodYear, vb::Variant& PeriodListRet,
                                   long& PeriodListCntRet) {
    // The order of the column names fixes the first index of the list, so element (3, n) is the
    // close date of row n. Callers depend on that order.
    return FillList("SELECT Period, PeriodBeginDate, PeriodEndDate, CloseDate FROM " + table_ +
                        " WHERE Year = " + std::to_string(PeriodYear) + " ORDER BY Period",
                    {"Period", "PeriodBeginDate", "PeriodEndDate", "CloseDate"}, PeriodListRet,
                    PeriodListCntRet);
}

bool CTableCalendar::GetAllPeriodsList(vb::Variant& PeriodListRet, long& PeriodListCntRet) {
    // The year sorts the rows but is not among the columns, so period numbers repeat from year to
    // year in the list.
    return FillList(
        "SELECT Period, PeriodBeginDate, PeriodEndDate FROM " + table_ + " ORDER BY Year, Period",
        {"Period", "PeriodBeginDate", "PeriodEndDate"}, PeriodListRet, PeriodListCntRet);
}

bool CTableCalendar::GetAllPeriods(std::vector<PeriodDates>& Periods) {
    // Emptied before the connection check, so entries of an earlier call never remain. After an
    // error partway the periods read until then stay in it, with False as the result.
    Periods.clear();
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT Year, Period, PeriodBeginDate, PeriodEndDate FROM " +
                                     table_ + " ORDER BY Year, Period",
                                 nullptr, ado::adCmdText);
        for (; rs && !rs->Eof(); rs->MoveNext())
            Periods.push_back({Number(*rs, "Year"), Number(*rs, "Period"),
                               vb::CDate(Value(*rs, "PeriodBeginDate")),
                               vb::CDate(Value(*rs, "PeriodEndDate"))});
        return true;
    });
}

bool CTableCalendar::GetYearList(vb::Variant& YearListRet, long& YearListCntRet) {
    // A single column, so the caller gets a one-dimensional list.
    return FillList("SELECT DISTINCT Year FROM " + table_ + " ORDER BY Year", {"Year"}, YearListRet,
                    YearListCntRet);
}

// ---- Periods --------------------------------------------------------------------

std::shared_ptr<ado::Recordset> CTableCalendar::GetCalendarInfo(vb::Date PeriodEndDate) {
    // Gives the periods that ended before the date, latest first. Null stands for failure, with
    // the reason in the last error message; a query without matches gives a recordset without
    // rows.
    if (!CheckConnection()) return nullptr;
    std::shared_ptr<ado::Recordset> result;
    // The result of the guard can be ignored, because `result` is assigned only once the query has
    // succeeded.
    Guarded([&] {
        std::shared_ptr<IDBInfo> dialect;
        MAdoHelper::GetDBInfoFromADOConnection(conn_, dialect, /*ShowWarning=*/false);
        if (!dialect) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
        result =
            conn_->Execute("SELECT Year,Period,PeriodBeginDate,PeriodEndDate FROM " + table_ +
                               " WHERE PeriodEndDate < " + dialect->FormatDateUS(PeriodEndDate) +
                               " ORDER BY PeriodBeginDate DESC",
                           nullptr, ado::adCmdText);
        return true;
    });
    return result;
}

bool CTableCalendar::GetDatesForPeriod(int16_t Period, int16_t Year, std::string& FromDate,
                                       std::string& ToDate) {
    if (!CheckConnection()) return false;
    // Period 13 is accepted whatever the settings say; in a calendar of 12 periods it passes this
    // check and the row is then simply not found.
    if (Period < 1 || Period > 13) {
        lastErrorMessage_ = "Period must be between 1 and 13.";
        return false;
    }
    if (Year < 1995) {
        lastErrorMessage_ =
            "You must enter a valid year.  Year: " + std::to_string(Year) + " is invalid.";
        return false;
    }
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT PeriodBeginDate, PeriodEndDate FROM " + table_ +
                                     " WHERE Period = " + std::to_string(Period) +
                                     " AND Year = " + std::to_string(Year),
                                 nullptr, ado::adCmdText);
        // Both fields are read before `FromDate` is assigned, and `ToDate` is assigned only after
        // its own read, so an error leaves both outputs as they were.
        const std::string from = vb::CStr(Value(*rs, "PeriodBeginDate"));
        ToDate = vb::CStr(Value(*rs, "PeriodEndDate"));
        FromDate = from;
        return true;
    });
}

// Takes the first row that matches `where`. The descending order decides when several do: the
// latest year wins, then the highest period. It raises on failure instead of returning False, so
// callers wrap it in `Guarded`.
bool CTableCalendar::ReadPeriod(const std::string& where, int16_t& Period, int16_t& Year,
                                vb::Date& FromDate, vb::Date& ToDate) {
    auto rs = conn_->Execute("SELECT Year, Period, PeriodBeginDate, PeriodEndDate FROM " + table_ +
                                 " WHERE " + where + " ORDER BY Year DESC, Period DESC",
                             nullptr, ado::adCmdText);
    // A missing row raises "no current record" here, the failure of the read.
    const auto year = static_cast<int16_t>(Number(*rs, "Year"));
    const auto period = static_cast<int16_t>(Number(*rs, "Period"));
    const vb::Date begin = vb::CDate(Value(*rs, "PeriodBeginDate"));
    const vb::Date end = vb::CDate(Value(*rs, "PeriodEndDate"));
    Period = period;
    Year = year;
    FromDate = begin;
    ToDate = end;
    return true;
}

// Finds the period that contains today and, for the keyword "Previous", goes on to the one before
// it. Any other keyword gives the current period.
bool CTableCalendar::GetPeriod(int16_t& Period, int16_t& Year, vb::Date& FromDate, vb::Date& ToDate,
                               const std::string& Keyword) {
    if (!CheckConnection()) return false;
    if (!settings_) {
        lastErrorMessage_ = "The ConfigSettings reference has not been set.";
        return false;
    }
    return Guarded([&] {
        const std::string today = SettingsDialect()->FormatDateUS(host::Now());
        // The outputs double as working values: the step to the previous period below starts from
        // the period and year stored here.
        ReadPeriod("PeriodBeginDate <= " + today + " AND PeriodEndDate >= " + today, Period, Year,
                   FromDate, ToDate);
        if (Keyword != "Previous") return true;
        // Period 1 steps back into the last period of the year before: with 12 periods, period 1
        // of 2024 leads to period 12 of 2023, while period 5 of 2024 leads to period 4 of the same
        // year.
        const long previousYear = Period == 1 ? Year - 1 : Year;
        const long previousPeriod = Period == 1 ? NumberOfPeriods() : Period - 1;
        return ReadPeriod("Period = " + std::to_string(previousPeriod) +
                              " AND Year = " + std::to_string(previousYear),
                          Period, Year, FromDate, ToDate);
    });
}

bool CTableCalendar::GetCurrentPeriod(int16_t& Period, int16_t& Year, vb::Date& FromDate,
                                      vb::Date& ToDate) {
    return GetPeriod(Period, Year, FromDate, ToDate, "Current");
}

bool CTableCalendar::GetPreviousPeriod(int16_t& Period, int16_t& Year, vb::Date& FromDate,
                                       vb::Date& ToDate) {
    return GetPeriod(Period, Year, FromDate, ToDate, "Previous");
}

// Reads into typed locals first, so the caller's Variants change only when the whole lookup has
// succeeded.
bool CTableCalendar::GetCurrentPeriodForWeb(vb::Variant& varPeriod, vb::Variant& varYear,
                                            vb::Variant& varFromDate, vb::Variant& varToDate) {
    int16_t period = 0, year = 0;
    vb::Date from, to;
    if (!GetPeriod(period, year, from, to, "Current")) return false;
    varPeriod = vb::Variant(period);
    varYear = vb::Variant(year);
    varFromDate = vb::Variant(from);
    varToDate = vb::Variant(to);
    return true;
}

// ---- Changes --------------------------------------------------------------------

bool CTableCalendar::AddYear(long NewYear) {
    // Adds a year whose periods start out as calendar months; the dates can be edited afterwards
    // through `UpdatePeriod` or `SaveYearEdits`.
    if (!CheckConnection()) return false;
    if (!settings_) {
        lastErrorMessage_ = "The Config Settings reference has not been set.";
        return false;
    }
    if (NewYear < FirstAccountingYear || NewYear > LastAccountingYear) {
        lastErrorMessage_ = "The year '" + std::to_string(NewYear) + "' is not within the range " +
                            std::to_string(FirstAccountingYear) + " - " +
                            std::to_string(LastAccountingYear) + ".";
        return false;
    }
    return Guarded([&] {
        const std::shared_ptr<IDBInfo> dialect = SettingsDialect();
        const long periods = NumberOfPeriods();
        const int year = static_cast<int>(NewYear);
        // One transaction around the loop, so that the periods of a year are committed together
        // and not one by one.
        ado::Transaction tx(*conn_);
        for (int i = 1; i <= periods; ++i) {
            const vb::Date begin = vb::DateSerial(year, i, 1);
            // Day 0 of the next month is the last day of this one, leap years included: for 2024,
            // i = 2 gives 29 February, and i = 12 uses month 13 and gives 31 December.
            const vb::Date end = vb::DateSerial(year, i + 1, 0);
            Execute("INSERT INTO " + table_ + " (" + dialect->FormatReservedWord("Year") +
                    ", Period, PeriodBeginDate, PeriodEndDate) VALUES (" + std::to_string(year) +
                    ", " + std::to_string(i) + ", " + dialect->FormatDateUS(begin) + ", " +
                    dialect->FormatDateUS(end) + ")");
        }
        tx.commit();
        return true;
    });
}

// A year without rows is no error: the delete then touches nothing and the result is True.
bool CTableCalendar::RemoveYear(long YearToRemove) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        Execute("DELETE FROM " + table_ + " WHERE Year=" + std::to_string(YearToRemove));
        return true;
    });
}

// Updates the row of the period, or inserts it when there is none. It overwrites whatever is
// stored; the check against changes by others is in `SaveYearEdits`.
bool CTableCalendar::UpdatePeriod(long PeriodYear, long Period, vb::Date PeriodBeginDate,
                                  vb::Date PeriodEndDate) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        // Raises without settings, although only the connection was checked above; the caller then
        // gets False and the message.
        const std::shared_ptr<IDBInfo> dialect = SettingsDialect();
        const std::string key =
            "Year=" + std::to_string(PeriodYear) + " AND Period=" + std::to_string(Period);
        const std::string begin = dialect->FormatDateUS(PeriodBeginDate);
        const std::string end = dialect->FormatDateUS(PeriodEndDate);
        ado::Transaction tx(*conn_);
        auto rs = conn_->Execute("SELECT PeriodBeginDate FROM " + table_ + " WHERE " + key, nullptr,
                                 ado::adCmdText);
        if (rs && !rs->Eof())
            Execute("UPDATE " + table_ + " SET PeriodBeginDate=" + begin +
                    ", PeriodEndDate=" + end + " WHERE " + key);
        else
            Execute("INSERT INTO " + table_ +
                    " (Year, Period, PeriodBeginDate, PeriodEndDate) VALUES (" +
                    std::to_string(PeriodYear) + "," + std::to_string(Period) + "," + begin + "," +
                    end + ")");
        tx.commit();
        return true;
    });
}

// Saves the edited periods of one year as a whole, provided nobody else has changed them since
// they were read. It first locks and rereads the year, then compares every edited period with what
// the window had read, and writes only after all of them have passed. `Failure` tells a stale edit
// (`Stale` set) from a database error, and names the period where one is to blame.
bool CTableCalendar::SaveYearEdits(long PeriodYear, bool YearKnownStored,
                                   const std::vector<PeriodEdit>& Periods, SaveFailure& Failure) {
    Failure = SaveFailure{};
    if (!CheckConnection()) return false;
    const std::string year = std::to_string(PeriodYear);
    // A period that was not stored counts as changed even when nobody touched its dates, so it
    // gets inserted. Stored ones are compared by day, so a differing time of day is no edit.
    const auto changed = [](const PeriodEdit& p) {
        return !p.Stored || !SameDay(p.Begin, p.ReadBegin) || !SameDay(p.End, p.ReadEnd);
    };
    // Sets the failure and its message and gives False, so the checks below can return it directly
    // and leave before the commit.
    const auto refuse = [&](long period, const std::string& what) {
        Failure = {period, /*Stale=*/true};
        lastErrorMessage_ = "Period " + std::to_string(period) + " of year " + year + " was " +
                            what + " by another administrator.";
        return false;
    };
    return Guarded([&] {
        const std::shared_ptr<IDBInfo> dialect = SettingsDialect();
        const std::string ofYear = " WHERE Year=" + year;
        ado::Transaction tx(*conn_);
        // Writing first takes the write lock (SQLite) or the rows' locks
        // (PostgreSQL) before the periods are read, so another administrator's
        // save comes wholly before this one or waits for it.
        Execute("UPDATE " + table_ + " SET PeriodBeginDate=PeriodBeginDate" + ofYear);
        // What the table holds now, by period number, as the yardstick for the checks below.
        std::map<long, std::pair<vb::Date, vb::Date>> stored;
        auto rs =
            conn_->Execute("SELECT Period, PeriodBeginDate, PeriodEndDate FROM " + table_ + ofYear,
                           nullptr, ado::adCmdText);
        for (; rs && !rs->Eof(); rs->MoveNext())
            stored[Number(*rs, "Period")] = {vb::CDate(Value(*rs, "PeriodBeginDate")),
                                             vb::CDate(Value(*rs, "PeriodEndDate"))};
        // A save never brings back a year another administrator removed: one
        // the window knew as stored, or read periods of, and that has no row
        // now. A year the window never knew as stored (the empty calendar's
        // current year) is added whole.
        const bool readStored = std::any_of(Periods.begin(), Periods.end(),
                                            [](const PeriodEdit& p) { return p.Stored; });
        // No row is left, though the window had seen the year stored. Inserting now would recreate
        // part of a deleted year. Period 0 says that the whole year is concerned.
        if (stored.empty() && (YearKnownStored || readStored)) {
            Failure = {0, /*Stale=*/true};
            lastErrorMessage_ =
                "The calendar year " + year + " was removed by another administrator.";
            return false;
        }
        // A separate pass before the first write, so a conflict in a late period is found before
        // an earlier one is written.
        for (const PeriodEdit& p : Periods) {
            // Periods without edits are not compared, so two administrators who edit different
            // periods of one year do not block each other.
            if (!changed(p)) continue;
            const auto row = stored.find(p.Period);
            if (!p.Stored && row != stored.end()) return refuse(p.Period, "added");
            if (p.Stored && row == stored.end()) return refuse(p.Period, "removed");
            // Compares with the dates as read, not as edited. If period 3 was read as ending on 31
            // March and edited to 30 March, but the table now says 29 March, the save is refused
            // as changed.
            if (p.Stored && (!SameDay(row->second.first, p.ReadBegin) ||
                             !SameDay(row->second.second, p.ReadEnd)))
                return refuse(p.Period, "changed");
        }
        for (const PeriodEdit& p : Periods) {
            if (!changed(p)) continue;
            // Noted before the write, so that if the statement raises, the caller learns which
            // period failed; `Stale` stays False then.
            Failure.Period = p.Period;
            const std::string period = std::to_string(p.Period);
            const std::string begin = dialect->FormatDateUS(p.Begin);
            const std::string end = dialect->FormatDateUS(p.End);
            if (p.Stored)
                Execute("UPDATE " + table_ + " SET PeriodBeginDate=" + begin +
                        ", PeriodEndDate=" + end + ofYear + " AND Period=" + period);
            else
                Execute("INSERT INTO " + table_ +
                        " (Year, Period, PeriodBeginDate, PeriodEndDate) VALUES (" + year + "," +
                        period + "," + begin + "," + end + ")");
        }
        // All periods are written; an error of the commit belongs to none of them.
        Failure.Period = 0;
        tx.commit();
        return true;
    });
}

// ---- Close dates ----------------------------------------------------------------

bool CTableCalendar::RecentPeriods(vb::Date reference, const IDBInfo& dialect,
                                   std::vector<PeriodDates>& periods) {
    auto rs = conn_->Execute("SELECT Year,Period,PeriodEndDate,CloseDate FROM " + table_ +
                                 " WHERE PeriodEndDate > " + dialect.FormatDateUS(reference) +
                                 " ORDER BY PeriodEndDate",
                             nullptr, ado::adCmdText);
    if (!rs || rs->State() != ado::adStateOpen) {
        lastErrorMessage_ = "Unable to locate period to update Close Date.";
        return false;
    }
    for (; !rs->Eof(); rs->MoveNext())
        periods.push_back({Number(*rs, "Year"), Number(*rs, "Period"), vb::Date{},
                           vb::CDate(Value(*rs, "PeriodEndDate"))});
    return true;
}

bool CTableCalendar::UpdateCloseDateFromDayOfMonth(long DayOfMonth) {
    // The lower bound matters beyond the range: 0 means "no date" to `UpdateRecentCloseDates`, so
    // a day of 0 must become 1 here. A day of 31 becomes 30.
    return UpdateRecentCloseDates(std::clamp(DayOfMonth, 1L, 30L));
}

bool CTableCalendar::UpdateCloseDateToNoDate() {
    return UpdateRecentCloseDates(0);
}

// Sets the close date of the recent and future periods to the given day of the month after their
// end, or clears it for day 0.
bool CTableCalendar::UpdateRecentCloseDates(long DayOfMonth) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        std::vector<PeriodDates> periods;
        // Reaches one month back from today: on 15 June 2024 the reference is 15 May, so a period
        // ending on 31 May is still updated and one ending on 30 April is left alone.
        if (!RecentPeriods(MonthBefore(host::Today()), *dialect, periods)) return false;
        ado::Transaction tx(*conn_);
        for (const PeriodDates& p : periods) {
            const std::string closeDate =
                DayOfMonth == 0
                    ? std::string("NULL")
                    : dialect->FormatDateUS(DayOfMonthAfter(p.End, static_cast<int>(DayOfMonth)));
            Execute("UPDATE " + table_ + " SET CloseDate=" + closeDate + " WHERE Year=" +
                    std::to_string(p.Year) + " AND Period=" + std::to_string(p.Period));
        }
        tx.commit();
        return true;
    });
}

// Gives the date to a single period, the last one that ended before it, and clears the close dates
// of the periods ending after the day one month earlier. With monthly periods and 10 June 2024,
// those ending from 31 May on are cleared, and the one ending on 31 May then gets 10 June.
bool CTableCalendar::UpdateCloseDateFromDate(vb::Date CloseDate) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const std::string closeDate = dialect->FormatDateUS(CloseDate);
        std::vector<PeriodDates> periods;
        if (!RecentPeriods(MonthBefore(CloseDate), *dialect, periods)) return false;
        ado::Transaction tx(*conn_);
        // Clearing has to come first, because the period that receives the date is usually among
        // those cleared here.
        for (const PeriodDates& p : periods)
            Execute("UPDATE " + table_ + " SET CloseDate=NULL WHERE Year=" +
                    std::to_string(p.Year) + " AND Period=" + std::to_string(p.Period));
        // The subquery finds the latest end strictly before the date; a period ending on that very
        // day is not chosen.
        auto last = conn_->Execute("SELECT Year,Period FROM " + table_ +
                                       " WHERE (PeriodEndDate IN (SELECT MAX(PeriodEndDate) AS "
                                       "MaxPeriodEndDate FROM " +
                                       table_ + " WHERE (PeriodEndDate < " + closeDate + ")))",
                                   nullptr, ado::adCmdText);
        if (!last || last->State() != ado::adStateOpen) {
            lastErrorMessage_ = "Unable to locate period to update Close Date.";
            return false;
        }
        // The query ran but no period ended before the date. Returning here skips the commit that
        // the clearing above still needs.
        if (last->Eof()) {
            lastErrorMessage_ = "Unable to find period to update Close Date.";
            return false;
        }
        Execute("UPDATE " + table_ + " SET CloseDate=" + closeDate +
                " WHERE Year=" + std::to_string(Number(*last, "Year")) +
                " AND Period=" + std::to_string(Number(*last, "Period")));
        tx.commit();
        return true;
    });
}

}  // namespace tavo
