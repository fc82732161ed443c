/*
 * Checks how detail records of three layouts turn a feed line into fields: the fixed-column 200106
 * and 200306, and the comma-separated 200411. The fixed-column lines come from DetailLine and
 * Resource, which place the text independently of the readers, so a shifted column shows up as a
 * wrong field. The tests keep three outcomes of a read apart: true with the fields filled, false
 * for a line of another type or version, and a thrown vb::RuntimeError. The last test leaves
 * parsing aside and drives the setters directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "FeedLines.h"
#include "feedfiles/CBSDetailRecord200106.h"
#include "feedfiles/CBSDetailRecord200306.h"
#include "feedfiles/CBSDetailRecord200411.h"
#include "vb/OleDate.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

using test::DetailLine;
using test::Left;
using test::Resource;

// Reduces a read to its error number. The returned bool is dropped, so 0 means only that no error
// was thrown: a line refused with false gives 0 too.
long ErrorOf(ICBSDetailRecord& record, const std::string& line) {
    try {
        record.InitializeFromInputRecord(line);
    } catch (const vb::RuntimeError& e) {
        return e.Number;
    }
    return 0;
}

TEST(DetailRecord, A200306LineGivesEveryField) {
    // The header ends with the two-digit count in columns 380 and 381, so the first resource
    // starts at column 382 and each one takes 31 columns.
    const std::string line =
        DetailLine("200306", "20030615", "20030615", "08:30:00", "24:00:00", "03") +
        Resource("CPU", "1234.5") + Resource("DISK", "12.5-") + Resource("IO", "");
    CBSDetailRecord200306 r;
    ASSERT_TRUE(r.InitializeFromInputRecord(line));
    EXPECT_EQ(r.RecordID(), "SYSTEMAB");
    EXPECT_EQ(r.DetailUID(), 42);
    EXPECT_EQ(r.DetailLineNumber(), 7);
    EXPECT_EQ(r.Aggregate(), 3);
    EXPECT_EQ(r.SortID(), 5);
    EXPECT_EQ(r.SystemID(), Left("SYS-ID", 32));
    EXPECT_EQ(r.WorkID(), Left("WORK-ID", 32));
    EXPECT_EQ(vb::ToIsoDateTime(r.StartDateTime()), "2003-06-15 08:30:00");
    EXPECT_EQ(vb::ToIsoDateTime(r.EndDateTime()), "2003-06-15 23:59:59");
    EXPECT_EQ(vb::ToIsoDateTime(r.AccountingStartDate()), "2003-06-01 00:00:00");
    EXPECT_EQ(vb::ToIsoDateTime(r.AccountingEndDate()), "2003-06-30 00:00:00");
    EXPECT_EQ(r.Shift(), "A");
    // 15 June 2003 was a Sunday, which SetStartDateTime would turn into "0"; the 2 in the line has
    // to survive the read.
    EXPECT_EQ(r.DayOfWeek(), "2") << "taken from the line, not worked out";
    EXPECT_EQ(r.AccountCode(), Left("ACCT.01", 128));
    EXPECT_EQ(r.AuditCode(), "AUD1    ");
    EXPECT_EQ(r.ResourceCount(), 3);
    EXPECT_EQ(r.ResourceRateCode(1), "CPU     ");
    EXPECT_DOUBLE_EQ(r.ResourceValue(1), 1234.5);
    EXPECT_DOUBLE_EQ(r.ResourceValue(2), -12.5);
    EXPECT_DOUBLE_EQ(r.ResourceValue(3), 0);
    EXPECT_EQ(r.ResourceRateCode(4), "        ");
}

TEST(DetailRecord, LinesOfAnotherVersionOrTypeLeaveTheRecordCleared) {
    const std::string line2003 =
        DetailLine("200306", "20030615", "20030615", "08:30:00", "09:00:00", "00");
    CBSDetailRecord200106 r;
    // A value set beforehand shows that a refused read wipes old contents, since a fresh record
    // could hold 0 anyway.
    r.SetDetailUID(9);
    EXPECT_FALSE(r.InitializeFromInputRecord(line2003));
    EXPECT_EQ(r.DetailUID(), 0);
    EXPECT_TRUE(r.StartDateTime().IsNoDate());
    CBSDetailRecord200306 r3;
    EXPECT_FALSE(r3.InitializeFromInputRecord("992" + line2003.substr(3)));
    EXPECT_EQ(r3.RecordID(), "        ");
}

TEST(DetailRecord, UnreadableDatesAreNoDateIn200106AndAnErrorIn200306) {
    CBSDetailRecord200106 r1;
    ASSERT_TRUE(r1.InitializeFromInputRecord(
        DetailLine("200106", "20030615", "20030615", "08:00:00", "24:00:00", "00")));
    EXPECT_EQ(vb::ToIsoDateTime(r1.EndDateTime()), "2003-06-15 23:59:59");
    // Blank and zero-filled dates, and impossible ones, are no date: never the
    // day an impossible one would roll over into. The rest of the line is read.
    struct Unreadable {
        const char* date;
        const char* startTime;
        const char* endTime;
    };
    // r1 still holds a good end date from the read above, so the first row also shows that old
    // dates are not kept. The last row shows that 24:00:00, accepted above as an end time, gives
    // no date as a start time.
    for (const Unreadable& u : {Unreadable{"        ", "        ", "        "},
                                {"00000000", "00:00:00", "00:00:00"},
                                {"20030631", "08:00:00", "09:00:00"},
                                {"2003XX15", "08:00:00", "09:00:00"},
                                {"20030615", "24:00:00", "25:00:00"}}) {
        SCOPED_TRACE(std::string(u.date) + " " + u.startTime);
        ASSERT_TRUE(r1.InitializeFromInputRecord(
            DetailLine("200106", u.date, u.date, u.startTime, u.endTime, "00")));
        EXPECT_TRUE(r1.StartDateTime().IsNoDate());
        EXPECT_TRUE(r1.EndDateTime().IsNoDate());
        EXPECT_EQ(r1.DetailUID(), 42);
        EXPECT_EQ(r1.AccountCode().substr(0, 8), "ACCT.01 ");
    }

    CBSDetailRecord200306 r3;
    EXPECT_EQ(
        ErrorOf(r3, DetailLine("200306", "        ", "        ", "        ", "        ", "00")),
        vb::ErrTypeMismatch);
    EXPECT_EQ(
        ErrorOf(r3, DetailLine("200306", "20030230", "20030615", "08:00:00", "09:00:00", "00")),
        vb::ErrTypeMismatch);
    EXPECT_EQ(
        ErrorOf(r3, DetailLine("200306", "20030615", "20030615", "08:00:00", "09:00:00", "-1")),
        vb::ErrSubscriptOutOfRange);
    std::string overflow =
        DetailLine("200306", "20030615", "20030615", "08:00:00", "09:00:00", "00");
    // Offset 21 is column 22, where the ten-digit DetailUID starts. 9999999999 fits the column but
    // not a 32-bit integer, whose largest value is 2147483647.
    overflow.replace(21, 10, "9999999999");
    EXPECT_EQ(ErrorOf(r3, overflow), vb::ErrOverflow);
}

TEST(DetailRecord, ResourcesBeyondTheLineEndAreBlank) {
    CBSDetailRecord200306 r;
    ASSERT_TRUE(r.InitializeFromInputRecord(
        DetailLine("200306", "20030615", "20030615", "08:00:00", "09:00:00", "05") +
        Resource("A", "1") + Resource("B", "2") + Resource("C", "3")));
    EXPECT_EQ(r.ResourceCount(), 5);
    EXPECT_EQ(r.ResourceRateCode(4), "        ");
    EXPECT_EQ(r.ResourceValue(5), 0);
    // Reading into the same record again must drop the code A left by the first line.
    ASSERT_TRUE(r.InitializeFromInputRecord(
        DetailLine("200306", "20030615", "20030615", "08:00:00", "09:00:00", "00")));
    EXPECT_EQ(r.ResourceRateCode(1), "        ");
}

TEST(DetailRecord, ValueColumnsReadBothSignFormsAndExponents) {
    // The minus may lead the number, follow it directly or stand in the last of the 21 columns. A
    // minus at both ends counts once, so the fourth row is -12.5 and not 12.5. Text that is no
    // number gives 0 without an error.
    const std::pair<std::string, double> cases[] = {
        {"1234.5", 1234.5},
        {"12.5-", -12.5},
        {"", 0},
        {"-12.5               -", -12.5},
        {"0                   -", 0},
        {"1.5E+300", 1.5e300},
        {"2.5E-12             -", -2.5e-12},
        {"abc", 0},
    };
    for (const auto& [text, value] : cases) {
        CBSDetailRecord200306 r;
        ASSERT_TRUE(r.InitializeFromInputRecord(
            DetailLine("200306", "20030615", "20030615", "08:00:00", "09:00:00", "01") +
            Resource("X", text)));
        EXPECT_DOUBLE_EQ(r.ResourceValue(1), value) << "'" << text << "'";
    }
}

TEST(DetailRecord, The200411LayoutIsCommaSeparated) {
    // The quoted ACCT,02 is one field, so its comma does not shift the fields behind it. The count
    // field 123 is read as 12, though only two resources follow.
    const std::string line =
        "991,SYSTEMAB,200411,42,7,3,5,SYS-ID,WORK-ID,20041231,20050101,23:00:00,24:00:00,"
        "20041201,20041231,B,6,\"ACCT,02\",AUD,reserved,123,CPU,1.5,DISK,2.5-";
    CBSDetailRecord200411 r;
    ASSERT_TRUE(r.InitializeFromInputRecord(line));
    EXPECT_EQ(r.DetailUID(), 42);
    EXPECT_EQ(r.SystemID(), Left("SYS-ID", 32));
    EXPECT_EQ(vb::ToIsoDateTime(r.StartDateTime()), "2004-12-31 23:00:00");
    EXPECT_EQ(vb::ToIsoDateTime(r.EndDateTime()), "2005-01-01 23:59:59");
    EXPECT_EQ(vb::ToIsoDateTime(r.AccountingEndDate()), "2004-12-31 00:00:00");
    EXPECT_EQ(r.AccountCode(), Left("ACCT,02", 128));
    EXPECT_EQ(r.ResourceCount(), 12) << "the count is the field's first two characters";
    EXPECT_EQ(r.ResourceRateCode(1), "CPU     ");
    EXPECT_DOUBLE_EQ(r.ResourceValue(2), -2.5);
    EXPECT_EQ(r.ResourceRateCode(3), "        ") << "fields missing at the end are empty";

    EXPECT_FALSE(r.InitializeFromInputRecord("991,X,200412,1"));
    EXPECT_EQ(ErrorOf(r, "991,X,200411,1,1,1,1,S,W,2004XX01,20040101,00:00:00,00:00:00"),
              vb::ErrTypeMismatch);
    ASSERT_TRUE(r.InitializeFromInputRecord(
        "991,X,200411,1,1,1,1,S,W,20040101,20040101,24:00:00,00:00:00,20040101,20040101"));
    EXPECT_EQ(vb::ToIsoDateTime(r.StartDateTime()), "2004-01-02 00:00:00")
        << "a start time of 24:00:00 carries into the next day";
}

TEST(DetailRecord, LetsKeepWidthsAndRanges) {
    CBSDetailRecord200306 r;
    r.SetAccountCode("AB");
    EXPECT_EQ(r.AccountCode(), Left("AB", 128));
    r.SetAccountCode(std::string(130, 'x'));
    EXPECT_EQ(r.AccountCode(), std::string(128, 'x'));
    // Ü and ï take two bytes each in UTF-8, so the eight characters kept are ten bytes; a cut
    // after eight bytes would already end at the d.
    r.SetAuditCode("Ünïcode-long");
    EXPECT_EQ(r.AuditCode(), "Ünïcode-") << "widths count characters";
    r.SetResourceCount(5);
    r.SetResourceCount(101);
    EXPECT_EQ(r.ResourceCount(), 5);
    // Writes to index 0 and 101 are dropped without an error. Reading code 101 gives an empty
    // string, whereas an unused index within range gives eight blanks.
    r.SetResourceRateCode(0, "X");
    r.SetResourceRateCode(101, "X");
    EXPECT_EQ(r.ResourceRateCode(101), "");
    EXPECT_EQ(r.ResourceValue(0), 0);
    // Setting the start date works out the day of the week anew, from 0 for Sunday to 6 for
    // Saturday.
    r.SetStartDateTime(vb::MakeDate(2026, 1, 4, 10, 0, 0));  // a Sunday
    EXPECT_EQ(r.DayOfWeek(), "0");
    r.SetStartDateTime(vb::MakeDate(2026, 1, 10));  // a Saturday
    EXPECT_EQ(r.DayOfWeek(), "6");
}

}  // namespace
}  // namespace tavo
