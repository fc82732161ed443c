/*
 * Checks that CTableCalendar::AddYear writes the twelve months of a year as periods, accepts 1980
 * and 2099 as its outermost years and names a missing reference. The rows are read back by direct
 * SQL in Periods(), not through the calendar's own lists, so an error in reading cannot hide one
 * in writing.
 */
#include <gtest/gtest.h>

#include <string>

#include "CalendarFixture.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "usage/CTableCalendar.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

class CalendarYears : public test::CalendarTableTest {
  protected:
    // "period:begin..end" of every row of a year, in period order.
    std::string Periods(int year) {
        // A year without rows gives an empty string. Each entry ends in a blank, so a search text
        // ending in one matches a complete end date.
        ado::Recordset rs;
        rs.Open("SELECT Period, PeriodBeginDate, PeriodEndDate FROM TAVOCalendar WHERE Year=" +
                    std::to_string(year) + " ORDER BY Period",
                conn);
        std::string out;
        for (; !rs.Eof(); rs.MoveNext())
            out += vb::CStr(rs.Fields("Period").Value()) + ":" +
                   vb::ToIsoDate(vb::CDate(rs.Fields("PeriodBeginDate").Value())) + ".." +
                   vb::ToIsoDate(vb::CDate(rs.Fields("PeriodEndDate").Value())) + " ";
        return out;
    }

};

TEST_P(CalendarYears, WritesTheMonthsOfTheYearsFrom1980To2099) {
    ASSERT_TRUE(calendar.AddYear(2024)) << calendar.LastErrorMessage();
    const std::string year = Periods(2024);
    // The 26 characters are the whole first entry, 24 for "1:2024-01-01..2024-01-31" and one
    // blank, plus the number of the next. That shows period 2 follows directly.
    EXPECT_EQ(year.substr(0, 26), "1:2024-01-01..2024-01-31 2");
    EXPECT_NE(year.find("2:2024-02-01..2024-02-29 "), std::string::npos) << year;
    EXPECT_NE(year.find("12:2024-12-01..2024-12-31 "), std::string::npos) << year;
    EXPECT_EQ(year.find("13:"), std::string::npos);
    // The dates are stored as the midnight of the day, so a stored midnight finds them.
    ado::Recordset count;
    count.Open("SELECT COUNT(*) FROM TAVOCalendar WHERE PeriodEndDate = '2024-02-29 00:00:00' "
               "AND PeriodBeginDate = '2024-02-01 00:00:00'",
               conn);
    EXPECT_EQ(vb::CLng(count.Fields(0L).Value()), 1);
    EXPECT_TRUE(calendar.AddYear(1980)) << calendar.LastErrorMessage();
    EXPECT_TRUE(calendar.AddYear(2099)) << calendar.LastErrorMessage();
    EXPECT_NE(Periods(2099).find("12:2099-12-01..2099-12-31 "), std::string::npos);
    // The nearest year on either side of the range: each is refused by name and leaves no row
    // behind.
    for (long outside : {1979L, 2100L}) {
        EXPECT_FALSE(calendar.AddYear(outside));
        EXPECT_EQ(calendar.LastErrorMessage(), "The year '" + std::to_string(outside) +
                                                   "' is not within the range 1980 - 2099.");
        EXPECT_EQ(Periods(static_cast<int>(outside)), "");
    }
    // A second AddYear of a year meets the table's key at its first period.
    EXPECT_FALSE(calendar.AddYear(2024));
    EXPECT_NE(calendar.LastErrorMessage(), "");
}

TEST_P(CalendarYears, NeedsBothReferences) {
    CTableCalendar bare;
    EXPECT_FALSE(bare.AddYear(2024));
    // The connection is checked before the settings: with both missing, only the connection is
    // reported.
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.AddYear(2024));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CalendarYears);

}  // namespace
}  // namespace tavo
