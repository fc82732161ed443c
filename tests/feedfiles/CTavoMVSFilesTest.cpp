/*
 * Covers three readers of fixed-column mainframe files, for clients, rates and summaries. They
 * share one pattern: FileOpen, then FileMoveNext until it returns false, with the Field_ getters
 * reading the current line. Lines come from builder objects whose members a test changes before
 * calling Line, and Write puts them into a temporary file. The tests pin down column positions,
 * implied decimals, the lines that are skipped and the calendar lookup for periods. Getters give
 * empty text or 0 for a bad index or a missing column, while an impossible summary date throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainframeLines.h"
#include "feedfiles/CTavoMVSClientFile.h"
#include "feedfiles/CTavoMVSRateFile.h"
#include "feedfiles/CTavoMVSSummaryFile.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

using test::FeedLine;
using test::Left;
using test::MainframeClient;
using test::MainframeRate;
using test::MainframeSummary;

class MainframeFiles : public ::testing::Test {
  protected:
    /// The lines joined by CR LF; the last one without a line end unless `finalEnd`.
    std::string Write(const std::vector<std::string>& lines, bool finalEnd = false) {
        // Leaving out the final line end by default makes the tests cover a last record that ends
        // with the file. The name stays the same, so a later call replaces the earlier text.
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + (i + 1 < lines.size() || finalEnd ? "\r\n" : "");
        return dir.Write("mainframe.txt", text).string();
    }
    test::TempDir dir;
};

TEST_F(MainframeFiles, ClientRecordOf1120ColumnsGivesEveryField) {
    MainframeClient c;
    c.Descriptions = {"Finance", "", "Third line", "Fourth", "Fifth"};
    // The four figures of a period are current budget, prior budget, current actual and prior
    // actual, in hundredths: 12345 is 123.45.
    c.Figures[0] = {12345, -12345, 100, 0};
    c.Figures[13] = {999999999, 1, -1, 250};
    // The figures start at column 449 with 12 columns apiece: 448 + 14 periods * 4 figures * 12 =
    // 1120.
    ASSERT_EQ(c.Line().size(), 1120u);
    CTavoMVSClientFile file;
    ASSERT_TRUE(file.FileOpen(Write({c.Line()})));
    EXPECT_EQ(file.Field_AccountCode(), "") << "nothing is current before the first read";
    ASSERT_TRUE(file.FileMoveNext());
    // End of file is already true while the last record is still current. A loop that tests
    // FileEOF before using the record would lose that record, so it has to run on the result of
    // FileMoveNext.
    EXPECT_TRUE(file.FileEOF()) << "the last line is read by the move that ends the file";
    EXPECT_EQ(file.Field_AccountCode(), "ACCT01");
    EXPECT_EQ(file.Field_RateTable(), "STANDARD");
    EXPECT_EQ(file.Field_Description(1), "Finance");
    EXPECT_EQ(file.Field_Description(2), "");
    EXPECT_EQ(file.Field_Description(5), "Fifth");
    EXPECT_EQ(file.Field_Description(6), "");
    EXPECT_EQ(file.Field_AltAccountCode(), "ALT01");
    EXPECT_EQ(file.Field_ActionCode(1), "A");
    EXPECT_EQ(file.Field_ActionCode(8), "H");
    EXPECT_EQ(file.Field_ActionCode(0), "");
    EXPECT_EQ(file.Field_ActionCode(9), "");
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(ETavoMVSClientYear_Current, 0), 123.45);
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(ETavoMVSClientYear_Prior, 0), -123.45);
    EXPECT_DOUBLE_EQ(file.Field_ClientActual(ETavoMVSClientYear_Current, 0), 1.0);
    EXPECT_DOUBLE_EQ(file.Field_ClientActual(ETavoMVSClientYear_Prior, 0), 0.0);
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(ETavoMVSClientYear_Current, 13), 9999999.99);
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(ETavoMVSClientYear_Prior, 13), 0.01);
    EXPECT_DOUBLE_EQ(file.Field_ClientActual(ETavoMVSClientYear_Current, 13), -0.01);
    EXPECT_DOUBLE_EQ(file.Field_ClientActual(ETavoMVSClientYear_Prior, 13), 2.5);
    // Periods run from 0 to 13. Period 14 and the year 3 are out of range and give 0 instead of
    // reading other columns.
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(ETavoMVSClientYear_Current, 14), 0.0);
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(3, 0), 0.0);
    // Combined descriptions: 1 is line 1, 2 to 4 lines 1 and 2 (line 2 blank here).
    EXPECT_EQ(file.Field_JDescription(1), "Finance");
    // The blank second line adds no line break, so the text equals the first description alone.
    EXPECT_EQ(file.Field_JDescription(2), "Finance");
    EXPECT_EQ(file.Field_JDescription(5), "");
    // The new choice works on the record already read, because the text is put together when the
    // getter is called. The chosen lines are joined by CR LF.
    file.SetJLines(3, ETavoMVSClientJLines_Line3 | ETavoMVSClientJLines_Line5);
    EXPECT_EQ(file.Field_JDescription(3), "Third line\r\nFifth");
    // The move that finds no further record also clears the current one, so no stale fields remain
    // after the loop.
    EXPECT_FALSE(file.FileMoveNext());
    EXPECT_EQ(file.Field_AccountCode(), "");
}

TEST_F(MainframeFiles, ClientFigureSignsAndShortRecords) {
    // Two blanks and "12345-" with 2 implied decimals is -123.45; a leading "-" also counts.
    MainframeClient c;
    // The line starts empty and grows with what is put into it. It ends at column 489, inside the
    // fourth figure of period 0, so period 1 has no columns.
    FeedLine l(0);
    l.Put(1, c.Line().substr(0, 448)).Put(449, "  12345-").Put(461, "-00000012345");
    l.Put(473, "abc").Put(485, "    5");
    CTavoMVSClientFile file;
    ASSERT_TRUE(file.FileOpen(Write({l.Text()})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(ETavoMVSClientYear_Current, 0), -123.45);
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(ETavoMVSClientYear_Prior, 0), -123.45);
    EXPECT_DOUBLE_EQ(file.Field_ClientActual(ETavoMVSClientYear_Current, 0), 0.0) << "no number";
    EXPECT_DOUBLE_EQ(file.Field_ClientActual(ETavoMVSClientYear_Prior, 0), 0.0)
        << "fewer digits than decimals";
    EXPECT_DOUBLE_EQ(file.Field_ClientBudget(ETavoMVSClientYear_Current, 1), 0.0)
        << "beyond the end of the line";

    // A record cut after its first description.
    ASSERT_TRUE(
        file.FileOpen(Write({"CLIENT  ACCT02                          RT1     Only line"})));
    // A short record is still a record: the fields before the cut are read, and the later ones are
    // empty or 0.
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_AccountCode(), "ACCT02");
    EXPECT_EQ(file.Field_Description(1), "Only line");
    EXPECT_EQ(file.Field_Description(2), "");
    EXPECT_EQ(file.Field_ActionCode(3), "");
    EXPECT_DOUBLE_EQ(file.Field_ClientActual(ETavoMVSClientYear_Prior, 13), 0.0);
}

TEST_F(MainframeFiles, ClientAndRateReadersPassOverLinesThatAreNoRecords) {
    MainframeClient config;
    // The configuration record begins like a client record, and the reader returns it as one. Code
    // that wants real accounts has to filter it by its account code.
    config.AccountCode = "TAVO CONFIGURATION RECORD";
    MainframeClient second;
    second.AccountCode = "ACCT02";
    CTavoMVSClientFile clients;
    ASSERT_TRUE(clients.FileOpen(Write({"HEADER 2005-03-31", "", config.Line(), "client lower case",
                                        MainframeClient().Line(), "", second.Line(), "TRAILER 2"},
                                       /*finalEnd=*/true)));
    std::vector<std::string> codes;
    while (clients.FileMoveNext()) codes.push_back(clients.Field_AccountCode());
    EXPECT_EQ(codes, (std::vector<std::string>{"TAVO CONFIGURATION RECORD", "ACCT01", "ACCT02"}));
    EXPECT_TRUE(clients.FileEOF());
    EXPECT_EQ(clients.FileLineNumber(), 8);
    EXPECT_EQ(clients.FileLineText(), "TRAILER 2");

    CTavoMVSRateFile rates;
    ASSERT_TRUE(rates.FileOpen(Write({"RATE FILE HEADER", "", MainframeRate().Line(), "END"})));
    // The reader looks at the beginning of the line and nothing more, so a heading that starts
    // with RATE arrives as a record and callers have to expect it.
    ASSERT_TRUE(rates.FileMoveNext());
    EXPECT_EQ(rates.FileLineNumber(), 1) << "'RATE FILE HEADER' begins with RATE";
    ASSERT_TRUE(rates.FileMoveNext());
    EXPECT_EQ(rates.Field_RateCode(), "CPU");
    EXPECT_FALSE(rates.FileMoveNext());
}

TEST_F(MainframeFiles, RateRecordFieldsAndSubtotalFlag) {
    MainframeRate r;
    CTavoMVSRateFile file;
    ASSERT_TRUE(file.FileOpen(Write({r.Line(), MainframeRate::Subtotal("Processing group")})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_RateTable(), "STANDARD");
    EXPECT_EQ(file.Field_RateCode(), "CPU");
    EXPECT_EQ(file.Field_RateIndex(), "1");
    EXPECT_DOUBLE_EQ(file.Field_RateValue(), 1.5);
    EXPECT_EQ(file.Field_RateValueX(1), "F");
    // A blank flag comes back as empty text here, whereas the summary reader returns its blank
    // bill flags as a blank. Flag numbers above the last one give empty text as well.
    EXPECT_EQ(file.Field_RateValueX(2), "");
    EXPECT_EQ(file.Field_RateValueX(3), "1");
    EXPECT_EQ(file.Field_RateValueX(5), "2");
    EXPECT_EQ(file.Field_RateValueX(11), "");
    EXPECT_DOUBLE_EQ(file.Field_ResourceValue(), 2.5);
    EXPECT_DOUBLE_EQ(file.Field_DiscountDollars(), 12.34);
    EXPECT_DOUBLE_EQ(file.Field_Discount(), 0.05);
    EXPECT_EQ(file.Field_DiscountIndex(), 3);
    EXPECT_EQ(file.Field_SourceSystem(), "M");
    EXPECT_EQ(file.Field_Description(), "Processor seconds");
    ASSERT_TRUE(file.FileMoveNext());
    // The T in flag 6 marks a subtotal row. This reader delivers such rows and leaves it to the
    // caller to look at the flag, while the summary reader skips its subtotals.
    EXPECT_EQ(file.Field_RateValueX(6), "T");
    EXPECT_EQ(file.Field_Description(), "Processing group");
}

TEST_F(MainframeFiles, RateValueNeedsAsManyDigitsAsItsImpliedDecimals) {
    struct Case {
        const char* field;
        double value;
    };
    // With eight implied decimals, 12345678 is 0.12345678. The number 12345 needs leading zeros to
    // reach eight digits and become 0.00012345; with blanks in front of it, it gives 0.
    const Case cases[] = {
        {"           12345", 0.0},          // five digits, eight decimals
        {"0000000000012345", 0.00012345},   //
        {"       12345678-", -0.12345678},  // trailing sign
        {"-000000012345678", -0.12345678},  // leading sign
        {"                ", 0.0},         {"12X4", 0.0},
    };
    for (const Case& c : cases) {
        MainframeRate r;
        // The value is padded to its full 16 columns, so the short text 12X4 does not move the
        // fields behind it.
        r.RateValue = Left(c.field, 16);
        CTavoMVSRateFile file;
        ASSERT_TRUE(file.FileOpen(Write({r.Line()})));
        ASSERT_TRUE(file.FileMoveNext());
        EXPECT_DOUBLE_EQ(file.Field_RateValue(), c.value) << "'" << c.field << "'";
    }
}

TEST_F(MainframeFiles, SummaryRecordFieldsAndAccountLevels) {
    MainframeSummary s;
    s.AccountCode = "ABCDEFGHIJKLMNOP";
    CTavoMVSSummaryFile file;
    ASSERT_TRUE(file.FileOpen(Write({s.Line()})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_LenLevel(1), 4);
    EXPECT_EQ(file.Field_LenLevel(4), 16);
    EXPECT_EQ(file.Field_LenLevel(5), 0);
    // The account code of a level is the beginning of the full code, cut at the level's length: 4
    // characters for level 1, 16 for level 4. The summary reader for 200106 and 200306 lines
    // returns the full code for each level instead.
    EXPECT_EQ(file.Field_AccountCode(1), "ABCD");
    EXPECT_EQ(file.Field_AccountCode(2), "ABCDEFGH");
    EXPECT_EQ(file.Field_AccountCode(3), "ABCDEFGHIJKL");
    EXPECT_EQ(file.Field_AccountCode(4), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(file.Field_AccountCode(0), "");
    EXPECT_EQ(file.Field_RateTable(), "STANDARD");
    EXPECT_EQ(file.Field_SourceSystem(), "M");
    EXPECT_EQ(file.Field_RateCode(), "CPU");
    EXPECT_EQ(vb::ToIsoDate(file.Field_StartDate()), "2005-03-01");
    EXPECT_EQ(vb::ToIsoDate(file.Field_EndDate()), "2005-03-31");
    EXPECT_EQ(file.Field_BillFlag(1), "A");
    EXPECT_EQ(file.Field_BillFlag(5), " ") << "bill flags keep their blanks";
    EXPECT_EQ(file.Field_BillFlag(9), "H");
    EXPECT_EQ(file.Field_BillFlag(10), "");
    EXPECT_DOUBLE_EQ(file.Field_RateValue(), 1.5);
    EXPECT_DOUBLE_EQ(file.Field_ResourceUnits(), -2.5);
    EXPECT_DOUBLE_EQ(file.Field_MoneyValue(), 123.45);
    EXPECT_EQ(file.Field_BreakId(), 3);

    struct Case {
        const char* lengths;
        const char* level2;
        const char* level3;
        const char* level4;
    };
    // The lengths stand in columns 9 to 16, two for each level. In "040812  " the levels 2 and 3
    // cut at 8 and 12, and the blank fourth length gives nothing. In "04  1012" the blank length
    // of level 2 sorts before 04, so the levels fall back to 4 characters.
    const Case cases[] = {
        // Columns 11-12 sort before 9-10: every level takes the level-1 length.
        {"04  1012", "ABCD", "ABCD", "ABCD"},
        {"080412  ", "ABCDEFGH", "ABCDEFGH", "ABCDEFGH"},
        // A level whose length is no number gives "".
        {"040812  ", "ABCDEFGH", "ABCDEFGHIJKL", ""},
        {"04080000", "ABCDEFGH", "", ""},
    };
    for (const Case& c : cases) {
        s.Lengths = c.lengths;
        ASSERT_TRUE(file.FileOpen(Write({s.Line()})));
        ASSERT_TRUE(file.FileMoveNext());
        EXPECT_EQ(file.Field_AccountCode(2), c.level2) << c.lengths;
        EXPECT_EQ(file.Field_AccountCode(3), c.level3) << c.lengths;
        EXPECT_EQ(file.Field_AccountCode(4), c.level4) << c.lengths;
    }
    // The account code keeps its blanks.
    s.Lengths = "06080808";
    // The cut is made on the padded field: with length 8, the six characters of the code are
    // followed by two blanks.
    s.AccountCode = "AB  CD";
    ASSERT_TRUE(file.FileOpen(Write({s.Line()})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_AccountCode(2), "AB  CD  ");
}

TEST_F(MainframeFiles, SummaryReaderPassesOverTotalsSubtotalsAndOtherLines) {
    MainframeSummary total;
    total.RateCode = "ZTOT";
    MainframeSummary subtotal;
    // The fifth bill flag decides: T or S there marks a subtotal line, which the reader passes
    // over.
    subtotal.BillFlags = "ABCDTFGHI";
    MainframeSummary subtotalS = subtotal;
    subtotalS.BillFlags = "ABCDSFGHI";
    MainframeSummary kept;
    kept.RateCode = "DISK";
    CTavoMVSSummaryFile file;
    ASSERT_TRUE(file.FileOpen(Write(
        {"SUMMARY REPORT", total.Line(), subtotal.Line(), subtotalS.Line(), kept.Line(), "END"})));
    ASSERT_TRUE(file.FileMoveNext()) << "'SUMMARY REPORT' is a record line (only ZTOT is a total)";
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_RateCode(), "DISK");
    EXPECT_EQ(file.FileLineNumber(), 5);
    EXPECT_FALSE(file.FileMoveNext());

    ASSERT_TRUE(file.FileOpen(Write({total.Line(), total.Line()})));
    EXPECT_FALSE(file.FileMoveNext()) << "a file of totals only holds no record";
    EXPECT_EQ(file.Field_AccountCode(4), "");
    EXPECT_DOUBLE_EQ(file.Field_StartDate().serial, 0.0);
    // With no current record the start date is serial 0, which is 30 December 1899, hence month
    // 12. A period alone therefore does not show that a record was read.
    EXPECT_EQ(file.Field_Period(), "12") << "the period of the date 0";
}

TEST_F(MainframeFiles, SummaryDatesRaiseOnImpossibleDatesAndNonNumbers) {
    MainframeSummary s;
    // The move succeeds with these dates, since they are converted in the getters. Code that reads
    // the dates has to be ready for the exception there.
    s.Start = "20050230";
    s.End = "20051301";
    CTavoMVSSummaryFile file;
    ASSERT_TRUE(file.FileOpen(Write({s.Line()})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_THROW(file.Field_StartDate(), vb::RuntimeError) << "30 February is no date";
    EXPECT_THROW(file.Field_EndDate(), vb::RuntimeError) << "month 13 is no month";
    // 29 February exists in 2004, a leap year, so this pair shows that the day is checked against
    // the month and year.
    s.Start = "20040229";
    s.End = "20051231";
    ASSERT_TRUE(file.FileOpen(Write({s.Line()})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(vb::ToIsoDate(file.Field_StartDate()), "2004-02-29");
    EXPECT_EQ(vb::ToIsoDate(file.Field_EndDate()), "2005-12-31");
    s.Start = "2005AB01";
    ASSERT_TRUE(file.FileOpen(Write({s.Line()})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_THROW(file.Field_StartDate(), vb::RuntimeError);
}

TEST_F(MainframeFiles, SummaryPeriodAndYearComeFromTheCalendar) {
    int reads = 0;
    std::vector<SummaryCalendarPeriod> rows;
    CTavoMVSSummaryFile file;
    // The callback copies rows at the moment it is called, so the test can fill the calendar later
    // and see when it is read again.
    file.SetCalendarSource([&](std::vector<SummaryCalendarPeriod>& out) {
        ++reads;
        out = rows;
        return true;
    });
    MainframeSummary march, january, april;
    january.Start = "20050105";
    april.Start = "20050415";
    ASSERT_TRUE(file.FileOpen(Write({march.Line(), january.Line(), april.Line()})));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_Period(), "3") << "no calendar rows: the month";
    EXPECT_EQ(file.Field_Year(), 2005);
    // Period and year each asked the source once, because an empty result is not kept.
    EXPECT_EQ(reads, 2) << "an empty calendar is read again";
    // Period 13 of 2004 runs into January 2005; period 3 of 2005 covers March.
    rows = {{"13", 2004, vb::MakeDate(2004, 12, 20), vb::MakeDate(2005, 1, 20)},
            {"3", 2005, vb::MakeDate(2005, 2, 26), vb::MakeDate(2005, 3, 31)}};
    EXPECT_EQ(file.Field_Period(), "3");
    ASSERT_TRUE(file.FileMoveNext());
    // 5 January 2005 lies between 20 December 2004 and 20 January 2005, so the first row applies
    // and gives both the period and the year.
    EXPECT_EQ(file.Field_Period(), "13");
    EXPECT_EQ(file.Field_Year(), 2004) << "the accounting year of the period";
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_Period(), "4") << "no row holds the date: the month";
    EXPECT_EQ(file.Field_Year(), 2005);
    EXPECT_EQ(reads, 3) << "rows once read are kept";
}

TEST_F(MainframeFiles, OpenRefusesEmptyAndMissingNames) {
    CTavoMVSClientFile file;
    EXPECT_FALSE(file.FileOpen(""));
    EXPECT_FALSE(file.FileOpen((dir / "missing.txt").string()));
    // The message stays empty after both failures, so a caller has to supply its own text.
    EXPECT_EQ(file.LastErrorMessage(), "");
    EXPECT_TRUE(file.FileEOF());
    EXPECT_FALSE(file.FileMoveNext());
}

}  // namespace
}  // namespace tavo
