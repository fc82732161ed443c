/*
 * Checks the reader of summary feed files, which hold summary lines in two layouts, 200106 and
 * 200306, and links to detail UIDs. The helpers below build such lines column by column, and the
 * tests read them through the file object or hand them straight to a record object. FileMoveNext
 * passes over lines that are no data and picks a record for the line's layout, which the test then
 * queries through FileRecord. Periods missing from the older layout come from a calendar callback
 * that has to be set before they are asked for.
 */
#include "feedfiles/CTavoCBSSummaryFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedLines.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

using test::FeedLine;
using test::Left;

/// A summary line of `version` with the charge fields at that layout's columns.
std::string Summary(const std::string& version, const std::string& rateCode = "CPU",
                    const std::string& start = "20030315") {
    // Columns are counted from 1. The newer layout has 11 bill flags instead of 9, which moves the
    // charge fields two columns to the right; the version stands at column 262 in both, so it can
    // be read before the layout is known.
    const bool v2003 = version == "200306";
    FeedLine l(v2003 ? 303 : 287);
    l.Put(1, "SUMMARY").Put(9, "003004005006").Put(21, Left("ACCT.01", 128));
    l.Put(149, " TBL1   ").Put(158, Left(rateCode, 8)).Put(166, "2");
    l.Put(167, start).Put(175, "20030331");
    l.Put(183, v2003 ? "ABCDEFGHIJK" : "ABCDEFGHI");
    // The numbers have no decimal point. The rate implies 7 decimals, the units 5 and the money 2,
    // so 250000 with a trailing minus is -2.5 and 12345 is 123.45.
    l.Put(v2003 ? 194 : 192, "000000000012345678");  // 1.2345678
    l.Put(v2003 ? 212 : 210, "00000000000250000-");  // -2.5
    l.Put(v2003 ? 230 : 228, "000000000000012345");  // 123.45
    l.Put(v2003 ? 248 : 246, "7");
    l.Put(262, version).Put(268, "20030401").Put(276, "235959");
    if (v2003) l.Put(282, " 3").Put(284, "2003").Put(288, "20030301").Put(296, "20030331");
    return l.Text();
}

// Builds a 38-column link line: the UID takes columns 11 to 20, and the dates begin at 22 and 31.
std::string DetailLink(const std::string& uid, const std::string& start, const std::string& end) {
    return FeedLine(38).Put(1, "DetailUID").Put(11, uid).Put(22, start).Put(31, end).Text();
}

class SummaryFile : public ::testing::Test {
  protected:
    // Ends the last line with CR LF too. A second call overwrites summary.txt, so a test opens one
    // text after the other under the same name.
    std::string Write(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return dir.Write("summary.txt", text).string();
    }
    test::TempDir dir;
};

TEST_F(SummaryFile, ReadsTheFieldsOfBothLayoutsAndDetailLinks) {
    CTavoCBSSummaryFile file;
    ASSERT_TRUE(file.FileOpen(Write({"header text", Summary("200106"), Summary("200306"),
                                     DetailLink("0000000123", "20030301", "20030331")})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.FileLineNumber(), 2);
    EXPECT_EQ(file.RecordType(), 1);
    ICBSSummaryRecord* r = file.FileRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->AccountCode(4), Left("ACCT.01", 128));
    // The level does not shorten the code here: level 1 gives the full 128 columns although its
    // length is 3.
    EXPECT_EQ(r->AccountCode(1), r->AccountCode(4));
    EXPECT_EQ(r->RateTable(), "TBL1");
    EXPECT_EQ(r->RateCode(), "CPU");
    EXPECT_EQ(r->Shift(), "2");
    EXPECT_EQ(r->LenLevel(1), 3);
    EXPECT_EQ(r->LenLevel(4), 6);
    EXPECT_EQ(r->LenLevel(0), 0);
    EXPECT_EQ(r->LenLevel(5), 0);
    EXPECT_EQ(r->BillFlag(1), "A");
    EXPECT_EQ(r->BillFlag(9), "I");
    // The older layout ends at flag 9; asking for flag 10 gives empty text rather than a character
    // of the rate value that follows.
    EXPECT_EQ(r->BillFlag(10), "");
    EXPECT_DOUBLE_EQ(r->RateValue(), 1.2345678);
    EXPECT_DOUBLE_EQ(r->ResourceUnits(), -2.5);
    EXPECT_DOUBLE_EQ(r->MoneyValue(), 123.45);
    EXPECT_EQ(r->BreakId(), 7);
    EXPECT_EQ(vb::ToIsoDateTime(r->StartDate()), "2003-03-15 00:00:00");
    EXPECT_EQ(vb::ToIsoDateTime(r->EndDate()), "2003-03-31 00:00:00");
    EXPECT_EQ(vb::ToIsoDateTime(r->RunDate()), "2003-04-01 23:59:59");
    EXPECT_EQ(r->Period(), "3") << "no calendar: the month number";
    EXPECT_EQ(r->Year(), "2003");
    EXPECT_TRUE(r->UsageStartDate().IsNoDate());
    EXPECT_EQ(r->SourceSystem(), "Host");
    EXPECT_EQ(r->DetailUID(), 0);

    ASSERT_TRUE(file.FileMoveNext());
    // The record is fetched again after a move, because the next line may need a record of another
    // layout.
    r = file.FileRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->BillFlag(10), "J");
    EXPECT_EQ(r->BillFlag(11), "K");
    EXPECT_EQ(r->BillFlag(12), "");
    EXPECT_DOUBLE_EQ(r->RateValue(), 1.2345678);
    EXPECT_DOUBLE_EQ(r->ResourceUnits(), -2.5);
    EXPECT_DOUBLE_EQ(r->MoneyValue(), 123.45);
    EXPECT_EQ(r->BreakId(), 7);
    EXPECT_EQ(r->Period(), "3");
    EXPECT_EQ(r->Year(), "2003");
    EXPECT_EQ(vb::ToIsoDate(r->UsageStartDate()), "2003-03-01");
    EXPECT_EQ(vb::ToIsoDate(r->UsageEndDate()), "2003-03-31");

    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.RecordType(), 2);
    r = file.FileRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->DetailUID(), 123);
    EXPECT_EQ(vb::ToIsoDate(r->StartDate()), "2003-03-01");
    EXPECT_EQ(vb::ToIsoDate(r->EndDate()), "2003-03-31");
    // A link line has no columns for shift, break ID or period, so the record answers with fixed
    // values.
    EXPECT_EQ(r->Shift(), "1");
    EXPECT_EQ(r->BreakId(), 1);
    EXPECT_EQ(r->Period(), "0");
    EXPECT_EQ(r->RateCode(), "");
    EXPECT_TRUE(r->RunDate().IsNoDate());

    EXPECT_FALSE(file.FileMoveNext());
    EXPECT_TRUE(file.FileEOF());
}

TEST_F(SummaryFile, PassesOverTotalsSubtotalsAndOtherLines) {
    std::string subtotalT = Summary("200306"), subtotalS = Summary("200306");
    // Offset 186 is column 187, the fifth bill flag. T or S there marks a subtotal, and the reader
    // skips such a line so that its amounts are not counted on top of the lines they sum up.
    subtotalT[186] = 'T';
    subtotalS[186] = 'S';
    std::string lowerCase = Summary("200306");
    lowerCase.replace(0, 7, "summary");
    CTavoCBSSummaryFile file;
    // The lower-case summary line and the upper-case DETAILUID line are skipped because line types
    // are matched with case.
    ASSERT_TRUE(file.FileOpen(Write({subtotalT, subtotalS, Summary("200306", "ZTOT"), lowerCase,
                                     "DETAILUID 0000000001", ""})));
    EXPECT_FALSE(file.FileMoveNext());
    EXPECT_EQ(file.FileLineText(), "");
    EXPECT_EQ(file.FileRecord(), nullptr);

    // Only "ZTOT" and four blanks marks a total; "ZTOTAL" is a rate code.
    ASSERT_TRUE(file.FileOpen(Write({Summary("200306", "ZTOTAL")})));
    ASSERT_TRUE(file.FileMoveNext());
    ASSERT_NE(file.FileRecord(), nullptr);
    EXPECT_EQ(file.FileRecord()->RateCode(), "ZTOTAL");
}

TEST_F(SummaryFile, ASummaryLineOfAnotherVersionIsReportedWithoutARecord) {
    std::string blankVersion = Summary("200306");
    blankVersion.replace(261, 6, "      ");
    CTavoCBSSummaryFile file;
    ASSERT_TRUE(file.FileOpen(Write({blankVersion})));
    // The line still counts as a summary line, so the move succeeds with type 1. Callers have to
    // check for a null record before reading fields.
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.RecordType(), 1);
    EXPECT_EQ(file.FileRecord(), nullptr);
}

TEST_F(SummaryFile, PeriodsOf200106LinesComeFromTheFirstCalendarRowHoldingTheStart) {
    int reads = 0;
    CTavoCBSSummaryFile file;
    // The calendar lists period, year, start and end. Rows are tried in list order, and the lambda
    // counts how often it is asked.
    file.SetCalendarSource([&](std::vector<SummaryCalendarPeriod>& rows) {
        ++reads;
        rows = {{"13", 2003, vb::MakeDate(2003, 12, 1), vb::MakeDate(2004, 1, 10)},
                {"3", 2003, vb::MakeDate(2003, 3, 1), vb::MakeDate(2003, 3, 31)},
                {"4", 2003, vb::MakeDate(2003, 3, 10), vb::MakeDate(2003, 4, 30)}};
        return true;
    });
    ASSERT_TRUE(file.FileOpen(Write({Summary("200106", "CPU", "20040105"),
                                     Summary("200106", "CPU", "20030315"),
                                     Summary("200106", "CPU", "20030601"),
                                     Summary("200106", "CPU", "20040110")})));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"13", "2003"},  // January 2004 in the last period of the 2003 year
        {"3", "2003"},   // two rows hold the date: the first one in the list
        {"6", "2003"},   // no row: the month and the calendar year
        {"13", "2003"},  // the end date is inclusive
    };
    for (const auto& [period, year] : expected) {
        ASSERT_TRUE(file.FileMoveNext());
        ICBSSummaryRecord* r = file.FileRecord();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Period(), period) << file.FileLineNumber();
        EXPECT_EQ(r->Year(), year) << file.FileLineNumber();
    }
    EXPECT_EQ(reads, 1) << "the calendar is read once per opened file";
    // A new open discards the rows held for the previous file, so a changed calendar takes effect
    // with the next file.
    ASSERT_TRUE(file.FileOpen(Write({Summary("200106")})));
    ASSERT_TRUE(file.FileMoveNext());
    ASSERT_NE(file.FileRecord(), nullptr);
    EXPECT_EQ(reads, 2) << "and again for the next file";

    CTavoCBSSummaryFile failing;
    failing.SetCalendarSource([](std::vector<SummaryCalendarPeriod>& rows) {
        // The row covers March and would give period 9. Since the callback returns false, the row
        // is dropped and the month of 15 March is used.
        rows.push_back({"9", 2003, vb::MakeDate(2003, 1, 1), vb::MakeDate(2003, 12, 31)});
        return false;
    });
    ASSERT_TRUE(failing.FileOpen(Write({Summary("200106")})));
    ASSERT_TRUE(failing.FileMoveNext());
    EXPECT_EQ(failing.FileRecord()->Period(), "3") << "a failed read leaves no rows";
}

TEST(SummaryRecord, NumbersDatesAndDetailIdsAsTheColumnsHoldThem) {
    CBSSummaryRecord200306 r;
    // Puts the text, padded to 18 columns, into the money field at offset 229 and returns the
    // parsed value. The line keeps its length, so the later columns stay in place.
    const auto money = [&](const std::string& field) {
        std::string line = Summary("200306");
        line.replace(229, 18, Left(field, 18));
        EXPECT_TRUE(r.InitializeFromInputRecord(line));
        return r.MoneyValue();
    };
    // A sign may stand before or after the digits, but not on both sides, and blanks are accepted
    // around the number but not inside it. Text that breaks these rules gives 0 instead of an
    // error.
    EXPECT_DOUBLE_EQ(money("00000000000000123-"), -1.23);
    EXPECT_DOUBLE_EQ(money("-00000000000000123"), -1.23);
    EXPECT_DOUBLE_EQ(money("          12345   "), 123.45);
    EXPECT_DOUBLE_EQ(money("                  "), 0);
    EXPECT_DOUBLE_EQ(money("1"), 0) << "fewer digits than decimals";
    EXPECT_DOUBLE_EQ(money("12.45"), 0);
    EXPECT_DOUBLE_EQ(money("12 45"), 0);
    EXPECT_DOUBLE_EQ(money("-123-"), 0);

    std::string midnight = Summary("200306", "CPU", "20031231");
    // Offset 275 is the run time. The run date is 1 April, so adding 24 hours moves it to 2 April.
    midnight.replace(275, 6, "240000");
    ASSERT_TRUE(r.InitializeFromInputRecord(midnight));
    EXPECT_EQ(vb::ToIsoDateTime(r.RunDate()), "2003-04-02 00:00:00") << "24:00:00 is next midnight";
    // The line is accepted although its start date is impossible. Dates are converted when they
    // are asked for, so the error surfaces in the getter, not while the line is read.
    ASSERT_TRUE(r.InitializeFromInputRecord(Summary("200306", "CPU", "20031332")));
    try {
        r.StartDate();
        ADD_FAILURE() << "month 13, day 32 is no date";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Description, "Type mismatch (start date '20031332' is not a valid date)");
    }

    // A refused line leaves the record empty instead of keeping the previous line's values, which
    // is why the start date fails next.
    EXPECT_FALSE(r.InitializeFromInputRecord(Summary("200106"))) << "another version";
    EXPECT_THROW(r.StartDate(), vb::RuntimeError) << "dates of an empty line fail";
    r.SetSourceSystem("Other");
    EXPECT_EQ(r.SourceSystem(), "Other");
    r.Clear();
    EXPECT_EQ(r.SourceSystem(), "Host");

    CBSSummaryRecordDetailUID link;
    // Blanks behind the digits count as zeros: 123 and seven blanks become 1230000000, which still
    // fits 32 bits. Blanks in front change nothing, signs are ignored, and a letter makes the
    // whole UID 0.
    const std::vector<std::pair<std::string, int32_t>> uids = {
        {"0000000123", 123}, {"       123", 123}, {"123       ", 1230000000},
        {"   -  +123", 123}, {"12A       ", 0}};
    for (const auto& [field, uid] : uids) {
        link.InitializeFromInputRecord(DetailLink(field, "", ""));
        EXPECT_EQ(link.DetailUID(), uid) << field;
    }
    // In a link line a blank date means no date and does not throw, unlike the dates of an empty
    // summary record above.
    link.InitializeFromInputRecord(DetailLink("1", "        ", "20030315"));
    EXPECT_TRUE(link.StartDate().IsNoDate());
    EXPECT_EQ(vb::ToIsoDate(link.EndDate()), "2003-03-15");

    // The base record refuses a line that the 200306 record accepts, and its getters return
    // neutral values.
    ICBSSummaryRecord empty;
    EXPECT_FALSE(empty.InitializeFromInputRecord(Summary("200306")));
    EXPECT_EQ(empty.StartDate().serial, 0.0);
    EXPECT_EQ(empty.SourceSystem(), "");
}

TEST(SummaryFileOpen, AMissingFileFailsWithoutText) {
    CTavoCBSSummaryFile file;
    EXPECT_FALSE(file.FileOpen("/nonexistent/summary.txt"));
    // The open fails without a message, so the return value has to be checked.
    EXPECT_EQ(file.LastErrorMessage(), "");
    EXPECT_TRUE(file.FileEOF());
    EXPECT_FALSE(file.FileMoveNext());
    EXPECT_EQ(file.FileRecord(), nullptr);
}

}  // namespace
}  // namespace tavo
