/*
 * Exercises the periods of CTableCalendar: its lists, the current and previous period, the dates
 * of one period, the writing of whole years and the ways to set close dates. Tests fill the table
 * with AddYear or UpdatePeriod, move the clock with Today() where the answer depends on the date,
 * and check the result through the calendar or by direct SQL in CloseDate() and RowCount(). That
 * SQL runs on the connection lent to the calendar. The last test sets no connection and checks
 * only how the table name gets its prefix.
 */
#include "usage/CTableCalendar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CalendarFixture.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "testsupport/Database.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using Texts = std::vector<std::string>;

/// An empty calendar table with both references lent; today is 15 January 2026.
class CalendarPeriods : public test::CalendarTableTest {
  protected:
    // The calendar holds a reference to these settings, so the change reaches it without lending
    // them again. A failed ASSERT in here ends only this helper, not the test that called it.
    void Use13Periods() {
        settings.SetUse13Periods(true);
        ASSERT_EQ(calendar.NumberOfPeriods(), 13);
    }
    // The clock stands at 9:15, not midnight, while periods are stored as midnights. On 30 June
    // the time is thus already past the stored end of period 6, and the day must still count as
    // inside it.
    void Today(int year, int month, int day) {
        host.clock->SetNow(vb::MakeDate(year, month, day, 9, 15, 0));
    }
    static vb::Date D(int year, int month, int day) { return vb::MakeDate(year, month, day); }

    // Row `row` of a 0-based (column, row) list as "a|b|c|".
    static std::string Row(const vb::Variant& list, long row) {
        // Dimension 1 holds the columns and dimension 2 the rows, so the cells of one row are
        // found by varying the first index.
        const vb::VariantArray& a = list.Array();
        std::string out;
        for (long c = a.LBound(1); c <= a.UBound(1); ++c) out += vb::CStr(a.At(c, row)) + "|";
        return out;
    }
    static Texts Rows(const vb::Variant& list, long count) {
        Texts rows;
        for (long r = 0; r < count; ++r) rows.push_back(Row(list, r));
        return rows;
    }
    // The row has to exist. "NULL" stands for a period without a close date; a stored time of day
    // is dropped from the result.
    std::string CloseDate(int year, int period) {
        auto rs =
            conn->Execute("SELECT CloseDate FROM TAVOCalendar WHERE Year=" + std::to_string(year) +
                          " AND Period=" + std::to_string(period));
        const vb::Variant& v = rs->Fields(0L).Value();
        return v.IsNull() ? "NULL" : vb::ToIsoDate(vb::CDate(v));
    }
    long RowCount() {
        auto rs = conn->Execute("SELECT COUNT(*) FROM TAVOCalendar");
        return vb::CLng(rs->Fields(0L).Value());
    }
};

TEST_P(CalendarPeriods, ListsComeInOrderAfterUpdates) {
    // The later year is added first, so the order checked below cannot come from the order of
    // insertion.
    ASSERT_TRUE(calendar.AddYear(2026)) << calendar.LastErrorMessage();
    ASSERT_TRUE(calendar.AddYear(2025)) << calendar.LastErrorMessage();
    // Rewrite the periods out of order, as the calendar window saves them.
    for (long p : {7L, 1L, 12L, 3L})
        ASSERT_TRUE(calendar.UpdatePeriod(2026, p, vb::DateSerial(2026, static_cast<int>(p), 2),
                                          vb::DateSerial(2026, static_cast<int>(p) + 1, 1)))
            << calendar.LastErrorMessage();
    conn->Execute(
        "UPDATE TAVOCalendar SET CloseDate='2026-02-05 00:00:00' WHERE Year=2026 AND "
        "Period=1");

    vb::Variant list;
    // Starts at -1 so that a call which left the count alone would not pass for one that found
    // nothing.
    long count = -1;
    ASSERT_TRUE(calendar.GetPeriodList(2026, list, count)) << calendar.LastErrorMessage();
    ASSERT_EQ(count, 12);
    EXPECT_EQ(list.Array().LBound(1), 0);
    // Four columns, 0 to 3: period, begin, end and close date.
    EXPECT_EQ(list.Array().UBound(1), 3);
    EXPECT_EQ(Row(list, 0), "1|1/2/2026|2/1/2026|2/5/2026|");
    EXPECT_EQ(Row(list, 1), "2|2/1/2026|2/28/2026|1/1/0100|") << "no close date: the empty date";
    for (long r = 0; r < count; ++r)
        EXPECT_EQ(vb::CStr(list.Array().At(0, r)), std::to_string(r + 1));

    ASSERT_TRUE(calendar.GetAllPeriodsList(list, count));
    ASSERT_EQ(count, 24);
    // This list has no close date column. It runs by year, then period, so 2025 fills rows 0 to 11
    // and 2026 starts at row 12.
    EXPECT_EQ(Row(list, 0), "1|1/1/2025|1/31/2025|");
    EXPECT_EQ(Row(list, 11), "12|12/1/2025|12/31/2025|");
    EXPECT_EQ(Row(list, 12), "1|1/2/2026|2/1/2026|");
    // Period 12 was saved with month 13 of 2026 as its end, which DateSerial carries over to 1
    // January 2027.
    EXPECT_EQ(Row(list, 23), "12|12/2/2026|1/1/2027|");

    std::vector<CTableCalendar::PeriodDates> periods;
    ASSERT_TRUE(calendar.GetAllPeriods(periods));
    ASSERT_EQ(periods.size(), 24u);
    EXPECT_EQ(periods[12].Year, 2026);
    EXPECT_EQ(periods[12].Period, 1);
    EXPECT_EQ(periods[12].Begin, D(2026, 1, 2));
    EXPECT_EQ(periods[12].End, D(2026, 2, 1));

    ASSERT_TRUE(calendar.GetYearList(list, count));
    ASSERT_EQ(count, 2);
    // The list of years is one-dimensional, unlike the period lists, and is read with a single
    // index.
    EXPECT_EQ(list.Array().Dimensions(), 1);
    EXPECT_EQ(vb::CStr(list.Array().At(0)), "2025");
    EXPECT_EQ(vb::CStr(list.Array().At(1)), "2026");
}

TEST_P(CalendarPeriods, ListsOfAnEmptyTableAreEmpty) {
    vb::Variant list;
    long count = -1;
    EXPECT_TRUE(calendar.GetPeriodList(2026, list, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(calendar.GetAllPeriodsList(list, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(calendar.GetYearList(list, count));
    EXPECT_EQ(count, 0);
    // Without the table the read itself fails. The caller can so tell an empty calendar, which is
    // a success with count 0, from one that could not be read.
    conn->Execute("DROP TABLE TAVOCalendar");
    EXPECT_FALSE(calendar.GetYearList(list, count));
    EXPECT_EQ(calendar.LastErrorMessage().rfind("Err#", 0), 0u) << calendar.LastErrorMessage();
}

TEST_P(CalendarPeriods, ThirteenPeriodsRunIntoJanuaryOfTheNextYear) {
    Use13Periods();
    ASSERT_TRUE(calendar.AddYear(2024)) << calendar.LastErrorMessage();
    ASSERT_TRUE(calendar.AddYear(2025)) << calendar.LastErrorMessage();
    std::string from, to;
    ASSERT_TRUE(calendar.GetDatesForPeriod(13, 2024, from, to)) << calendar.LastErrorMessage();
    EXPECT_EQ(from + ".." + to, "1/1/2025..1/31/2025") << "month 13 and 14 of 2024";
    ASSERT_TRUE(calendar.GetDatesForPeriod(2, 2024, from, to));
    EXPECT_EQ(from + ".." + to, "2/1/2024..2/29/2024");
    ASSERT_TRUE(calendar.GetDatesForPeriod(2, 2025, from, to));
    EXPECT_EQ(from + ".." + to, "2/1/2025..2/28/2025");

    // In January 2025 period 13 of 2024 and period 1 of 2025 both cover today:
    // the later year's is taken.
    Today(2025, 1, 20);
    int16_t period = 0, year = 0;
    vb::Date begin, end;
    ASSERT_TRUE(calendar.GetCurrentPeriod(period, year, begin, end)) << calendar.LastErrorMessage();
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(period, 1);
    // The period before period 1 is the last of the year before.
    ASSERT_TRUE(calendar.GetPreviousPeriod(period, year, begin, end));
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(period, 13);
    // Period 13 of 2024 has the same dates as period 1 of 2025. The step back goes by period
    // number, not by date, so only year and period tell the two apart.
    EXPECT_EQ(begin, D(2025, 1, 1));
    EXPECT_EQ(end, D(2025, 1, 31));
}

TEST_P(CalendarPeriods, CurrentAndPreviousPeriodWithTwelvePeriods) {
    ASSERT_TRUE(calendar.AddYear(2024));
    ASSERT_TRUE(calendar.AddYear(2025));
    // The first day of a period belongs to it, so the current period is 1 of 2025 and the one
    // before it is 12 of 2024.
    Today(2025, 1, 1);
    int16_t period = 0, year = 0;
    vb::Date begin, end;
    ASSERT_TRUE(calendar.GetPreviousPeriod(period, year, begin, end))
        << calendar.LastErrorMessage();
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(period, 12);
    EXPECT_EQ(begin, D(2024, 12, 1));
    Today(2025, 6, 30);
    // The word is compared with regard to case: the lower-case form is taken as a request for the
    // current period and gives 6, not 5.
    ASSERT_TRUE(calendar.GetPeriod(period, year, begin, end, "previous"))
        << "only \"Previous\" asks for the period before";
    EXPECT_EQ(period, 6);
    ASSERT_TRUE(calendar.GetPreviousPeriod(period, year, begin, end));
    EXPECT_EQ(period, 5);
    EXPECT_EQ(end, D(2025, 5, 31));

    vb::Variant p, y, f, t;
    ASSERT_TRUE(calendar.GetCurrentPeriodForWeb(p, y, f, t));
    // The web form returns its results in Variants, and their types are part of what is checked:
    // Integer for the period, Date for the limits.
    EXPECT_EQ(p.Type(), vb::VarType::Integer);
    EXPECT_EQ(vb::CLng(p), 6);
    EXPECT_EQ(vb::CLng(y), 2025);
    EXPECT_EQ(f.Type(), vb::VarType::Date);
    EXPECT_EQ(vb::CDate(t), D(2025, 6, 30));

    // No period covers today: a failure with the read's text, the web outputs kept.
    Today(2030, 3, 1);
    EXPECT_FALSE(calendar.GetCurrentPeriod(period, year, begin, end));
    EXPECT_EQ(calendar.LastErrorMessage().rfind("Err#", 0), 0u) << calendar.LastErrorMessage();
    EXPECT_FALSE(calendar.GetCurrentPeriodForWeb(p, y, f, t));
    // Still the 6 of the successful call above, since the failed call wrote none of its outputs.
    EXPECT_EQ(vb::CLng(p), 6);
    // The previous period of the first stored one has no row.
    Today(2024, 1, 10);
    // The current period is 1 of 2024, so the one before would be in 2023, a year that was never
    // added.
    EXPECT_FALSE(calendar.GetPreviousPeriod(period, year, begin, end));

    CTableCalendar bare;
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.GetCurrentPeriod(period, year, begin, end));
    // The wording differs from AddYear's "Config Settings reference"; both texts are compared
    // exactly, so neither can be changed to match the other without changing a test.
    EXPECT_EQ(bare.LastErrorMessage(), "The ConfigSettings reference has not been set.");
}

TEST_P(CalendarPeriods, DatesOfAPeriodAreCheckedAndRead) {
    ASSERT_TRUE(calendar.AddYear(2025));
    // Marks both outputs so that the check after the failing calls can show they were left
    // untouched.
    std::string from = "kept", to = "kept";
    // The values just outside the limits. The upper limit is 13 even though this year has only
    // twelve periods stored.
    for (int16_t outside : {int16_t{0}, int16_t{14}}) {
        EXPECT_FALSE(calendar.GetDatesForPeriod(outside, 2025, from, to));
        EXPECT_EQ(calendar.LastErrorMessage(), "Period must be between 1 and 13.");
    }
    // 1994 lies within the range AddYear accepts, yet it is refused here: reading the dates of a
    // period has a later first year.
    EXPECT_FALSE(calendar.GetDatesForPeriod(1, 1994, from, to));
    EXPECT_EQ(calendar.LastErrorMessage(), "You must enter a valid year.  Year: 1994 is invalid.");
    // 2026 passes the check of the year but has no rows, so the failure comes from the read and
    // carries its "Err#" text.
    EXPECT_FALSE(calendar.GetDatesForPeriod(1, 2026, from, to));
    EXPECT_EQ(calendar.LastErrorMessage().rfind("Err#", 0), 0u) << calendar.LastErrorMessage();
    EXPECT_EQ(from + to, "keptkept");
    // The table name without settings is the bare one, as the transaction export uses it.
    CTableCalendar bare;
    bare.SetAdoConnectionRef(conn);
    ASSERT_TRUE(bare.GetDatesForPeriod(12, 2025, from, to)) << bare.LastErrorMessage();
    EXPECT_EQ(from + ".." + to, "12/1/2025..12/31/2025");
    EXPECT_EQ(bare.NumberOfPeriods(), 12);
}

TEST_P(CalendarPeriods, AYearIsWrittenWhollyOrNotAtAll) {
    conn->Execute("INSERT INTO TAVOCalendar (Year, Period) VALUES (2025, 7)");
    // Periods 1 to 6 go in before period 7 meets the row inserted above. Undoing them must leave
    // that earlier row alone, hence a count of 1.
    EXPECT_FALSE(calendar.AddYear(2025));
    EXPECT_EQ(calendar.LastErrorMessage().rfind("Err#", 0), 0u) << calendar.LastErrorMessage();
    EXPECT_EQ(RowCount(), 1) << "periods 1 to 6 were rolled back";
    ASSERT_TRUE(calendar.RemoveYear(2025));
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(calendar.RemoveYear(2025)) << "a year without rows";
    // Inside a caller's transaction the year is a savepoint of it.
    {
        // Nothing commits this transaction, so leaving the block rolls it back. Had AddYear
        // committed for itself, its twelve rows would still be there afterwards.
        ado::Transaction outer(*conn);
        ASSERT_TRUE(calendar.AddYear(2025)) << calendar.LastErrorMessage();
    }
    EXPECT_EQ(RowCount(), 0);
}

TEST_P(CalendarPeriods, UpdatingAPeriodAddsOrRewritesItAndKeepsItsCloseDate) {
    ASSERT_TRUE(calendar.UpdatePeriod(2025, 3, D(2025, 3, 1), D(2025, 3, 31)));
    conn->Execute("UPDATE TAVOCalendar SET CloseDate='2025-04-05 00:00:00'");
    // The period exists now, so this call rewrites its dates in the same row: the count stays 1
    // and the close date set by the SQL above survives.
    ASSERT_TRUE(calendar.UpdatePeriod(2025, 3, D(2025, 2, 27), D(2025, 3, 28)));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(CloseDate(2025, 3), "2025-04-05");
    std::string from, to;
    ASSERT_TRUE(calendar.GetDatesForPeriod(3, 2025, from, to));
    EXPECT_EQ(from + ".." + to, "2/27/2025..3/28/2025");
    CTableCalendar bare;
    bare.SetAdoConnectionRef(conn);
    // Reading the dates of a period works without settings, as another test shows, but writing one
    // does not.
    EXPECT_FALSE(bare.UpdatePeriod(2025, 4, D(2025, 4, 1), D(2025, 4, 30)));
    EXPECT_EQ(bare.LastErrorMessage().rfind("Err#", 0), 0u) << bare.LastErrorMessage();
}

TEST_P(CalendarPeriods, CalendarInfoListsThePeriodsEndingBeforeADateLatestFirst) {
    ASSERT_TRUE(calendar.AddYear(2025));
    // The date is an exclusive limit: period 3 ends on 31 March itself and is left out, while
    // periods 2 and 1 remain.
    auto rs = calendar.GetCalendarInfo(D(2025, 3, 31));
    ASSERT_TRUE(rs) << calendar.LastErrorMessage();
    Texts periods;
    for (; !rs->Eof(); rs->MoveNext())
        periods.push_back(vb::CStr(rs->Fields("Year").Value()) + "/" +
                          vb::CStr(rs->Fields("Period").Value()));
    EXPECT_EQ(periods, (Texts{"2025/2", "2025/1"}));
}

TEST_P(CalendarPeriods, ListCellsFollowTheRegionalDateForm) {
    ASSERT_TRUE(calendar.AddYear(2025));
    vb::RegionalSettings german;
    german.decimalSeparator = ',';
    german.groupSeparator = '.';
    german.shortDateFormat = "dd.MM.yyyy";
    german.timeFormat = "HH:mm:ss";
    host::SetLocale(std::make_shared<host::FixedLocale>(german));
    conn->Execute("UPDATE TAVOCalendar SET CloseDate='2025-02-05 17:30:00' WHERE Period=1");
    vb::Variant list;
    long count = 0;
    // Only the close date has a time other than midnight. The begin and end in the same row are
    // therefore shown as bare dates.
    ASSERT_TRUE(calendar.GetPeriodList(2025, list, count));
    EXPECT_EQ(Row(list, 0), "1|01.01.2025|31.01.2025|05.02.2025 17:30:00|")
        << "the time of day is shown when one is stored";
    std::string from, to;
    ASSERT_TRUE(calendar.GetDatesForPeriod(2, 2025, from, to));
    EXPECT_EQ(from + ".." + to, "01.02.2025..28.02.2025");
}

// ---- Close dates ----------------------------------------------------------------

struct DayCase {
    const char* name;
    int endYear, endMonth, endDay;
    long day;
    const char* expected;
};

// Adds nothing to the fixture; it gives the close date tests a suite name of their own while
// keeping the helpers.
class CloseDayOfMonth : public CalendarPeriods {};

TEST_P(CloseDayOfMonth, DayOfMonthAfterThePeriodsEndStaysInThatMonth) {
    // The close date falls in the month after the period's end. Day 0 gives the first of that
    // month, and a day the month does not have gives its last: 30 after 31 January 2025 becomes 28
    // February.
    const std::vector<DayCase> cases{
        {"day 0 after January", 2025, 1, 31, 0, "2025-02-01"},
        {"day 15 after January", 2025, 1, 31, 15, "2025-02-15"},
        {"day 30 after January", 2025, 1, 31, 30, "2025-02-28"},
        {"day 30 after January of a leap year", 2024, 1, 31, 30, "2024-02-29"},
        {"day 31 counts as 30", 2024, 1, 31, 31, "2024-02-29"},
        {"day 0 after December", 2024, 12, 31, 0, "2025-01-01"},
        {"day 15 after December", 2024, 12, 31, 15, "2025-01-15"},
        {"day 30 after December", 2024, 12, 31, 30, "2025-01-30"},
    };
    for (const DayCase& c : cases) {
        // Each case starts from an empty table, so the period of an earlier case cannot receive
        // the close date.
        conn->Execute("DELETE FROM TAVOCalendar");
        ASSERT_TRUE(calendar.UpdatePeriod(c.endYear, c.endMonth, D(c.endYear, c.endMonth, 1),
                                          D(c.endYear, c.endMonth, c.endDay)));
        // Today is put inside the case's own period; against the fixture's date in January 2026
        // these periods would be long past.
        Today(c.endYear, c.endMonth, 20);
        ASSERT_TRUE(calendar.UpdateCloseDateFromDayOfMonth(c.day)) << calendar.LastErrorMessage();
        EXPECT_EQ(CloseDate(c.endYear, c.endMonth), c.expected) << c.name;
    }
}

TEST_P(CloseDayOfMonth, OnlyPeriodsEndingAfterOneMonthBeforeTodayChange) {
    ASSERT_TRUE(calendar.AddYear(2025));
    conn->Execute("UPDATE TAVOCalendar SET CloseDate='2025-03-05 00:00:00'");
    // One month before 31 March 2025 is 3 March (31 February carried on).
    Today(2025, 3, 31);
    ASSERT_TRUE(calendar.UpdateCloseDateToNoDate()) << calendar.LastErrorMessage();
    // Period 2 ended on 28 February, before 3 March, and keeps its date. Period 3 ends on 31
    // March, after it, and is cleared along with the later ones.
    EXPECT_EQ(CloseDate(2025, 2), "2025-03-05");
    EXPECT_EQ(CloseDate(2025, 3), "NULL");
    EXPECT_EQ(CloseDate(2025, 12), "NULL");
}

TEST_P(CloseDayOfMonth, ACloseDateGoesToThePeriodEndingLastBeforeIt) {
    ASSERT_TRUE(calendar.AddYear(2024));
    conn->Execute("UPDATE TAVOCalendar SET CloseDate='2024-01-05 00:00:00'");
    // Two limits are at work. Periods ending after 10 February lose their close date; of those
    // ending before 10 March, the last, period 2 with its end on 29 February, receives the new
    // one.
    ASSERT_TRUE(calendar.UpdateCloseDateFromDate(D(2024, 3, 10))) << calendar.LastErrorMessage();
    EXPECT_EQ(CloseDate(2024, 1), "2024-01-05") << "ends before 10 February";
    EXPECT_EQ(CloseDate(2024, 2), "2024-03-10");
    EXPECT_EQ(CloseDate(2024, 3), "NULL");
    EXPECT_EQ(CloseDate(2024, 12), "NULL");
    // One month before 15 January is 15 December of the year before (month 0).
    conn->Execute("UPDATE TAVOCalendar SET CloseDate='2024-01-05 00:00:00'");
    // The period to receive the date would be December 2023, which is not stored. The call fails,
    // and the dates of the later periods must survive it.
    EXPECT_FALSE(calendar.UpdateCloseDateFromDate(D(2024, 1, 15)));
    EXPECT_EQ(calendar.LastErrorMessage(), "Unable to find period to update Close Date.");
    EXPECT_EQ(CloseDate(2024, 6), "2024-01-05") << "nothing was cleared";
}

TEST_P(CloseDayOfMonth, OneMonthBeforeCarriesAcrossMonthAndYearEnds) {
    ASSERT_TRUE(calendar.AddYear(2024));
    ASSERT_TRUE(calendar.AddYear(2025));
    conn->Execute("UPDATE TAVOCalendar SET CloseDate='2020-01-01 00:00:00'");
    // One month before 31 March 2024 is 2 March (30 February of a leap year).
    Today(2024, 3, 31);
    ASSERT_TRUE(calendar.UpdateCloseDateToNoDate());
    // Period 2 ended on 29 February and period 3 ends on 31 March, so 2 March falls between them.
    EXPECT_EQ(CloseDate(2024, 2), "2020-01-01");
    EXPECT_EQ(CloseDate(2024, 3), "NULL");
    // One month before 15 January 2025 is 15 December 2024 (month 0).
    conn->Execute("UPDATE TAVOCalendar SET CloseDate='2020-01-01 00:00:00'");
    ASSERT_TRUE(calendar.UpdateCloseDateFromDate(D(2025, 1, 15))) << calendar.LastErrorMessage();
    EXPECT_EQ(CloseDate(2024, 11), "2020-01-01");
    // December 2024 ends after 15 December and before 15 January, so it gets the date; November
    // ended too early to change, and January 2025 is cleared.
    EXPECT_EQ(CloseDate(2024, 12), "2025-01-15");
    EXPECT_EQ(CloseDate(2025, 1), "NULL");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CalendarPeriods);
// The derived fixture needs its own instantiation: the one for CalendarPeriods does not run the
// tests written against CloseDayOfMonth.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CloseDayOfMonth);

TEST(CalendarTableName, TakesTheObjectPrefixOnce) {
    // The prefix comes from the administrator's registered data source.
    CWebDSN store;
    ASSERT_TRUE(store.UpdateDataSource("Admin", "NoSuchDSN", "", "", "", "acct"));
    // The settings below are never handed this store. They find the data source through the
    // default site named here and turn its "acct" into the prefix "acct.".
    store.SetDefaultAdminWebSiteUID("Admin");
    CConfigSettings settings;
    ASSERT_EQ(settings.DatabaseObjectPrefix(), "acct.");
    CTableCalendar calendar;
    EXPECT_EQ(calendar.TableName(), "TAVOCalendar");
    calendar.SetConfigSettingsRef(&settings);
    // Lent a second time on purpose: putting the prefix before the current name at each call would
    // give "acct.acct.TAVOCalendar".
    calendar.SetConfigSettingsRef(&settings);
    EXPECT_EQ(calendar.TableName(), "acct.TAVOCalendar");
    calendar.SetConfigSettingsRef(nullptr);
    // Taking the settings away does not restore the bare name; the prefix once applied stays.
    EXPECT_EQ(calendar.TableName(), "acct.TAVOCalendar");
    // The registration is visible outside this store object, so the test takes back both the
    // default site and the data source.
    store.SetDefaultAdminWebSiteUID("");
    EXPECT_TRUE(store.RemoveDataSource("Admin"));
}

}  // namespace
}  // namespace tavo
