/*
 * Pins down how comma-separated tables are loaded, edited and saved, for a proration table of four
 * columns and a conversion table of three. Load fills the rows that Rows() hands out for direct
 * change, and Save writes them back with CRLF line ends; a failure leaves its reason in
 * LastErrorMessage. The later tests move the digits after '@' in the conversion table's third
 * column, first directly and then through commands that ask the user, played by a scripted host.
 */
#include "processing/CTableFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "testsupport/TempDir.h"
#include "vb/Regional.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using Rows = std::vector<CTableFile::Row>;

TEST(CTableFile, AMissingFileIsAnEmptyTableAndSaveCreatesIt) {
    TempDir dir;
    CProrationTable table;
    ASSERT_TRUE(table.Load((dir / "Prorate.txt").string()));
    EXPECT_TRUE(table.Rows().empty());
    table.Rows().push_back({"A1", "B1", "50", "All"});
    ASSERT_TRUE(table.Save((dir / "Prorate.txt").string())) << table.LastErrorMessage();
    EXPECT_EQ(ReadFile(dir / "Prorate.txt"), "A1,B1,50,All\r\n");
    CAcctConversionTable empty;
    ASSERT_TRUE(empty.Load((dir / "Conv.txt").string()));
    ASSERT_TRUE(empty.Save((dir / "Conv.txt").string()));
    EXPECT_EQ(ReadFile(dir / "Conv.txt"), "");
}

TEST(CTableFile, FieldsAreSplitAtEveryCommaAndMissingOnesAreEmpty) {
    TempDir dir;
    // The three line endings, LF, CR and CRLF, are mixed, and each ends a row. The short first
    // line is filled up to four fields.
    dir.Write("Prorate.txt", "A1,B1\nA2,B2,25,RC1\rA3,,x,\r\n");
    CProrationTable table;
    ASSERT_TRUE(table.Load((dir / "Prorate.txt").string()));
    EXPECT_EQ(table.Rows(),
              (Rows{{"A1", "B1", "", ""}, {"A2", "B2", "25", "RC1"}, {"A3", "", "x", ""}}));
}

TEST(CTableFile, ALineWithTooManyFieldsFailsTheLoad) {
    TempDir dir;
    // A decimal comma splits like the rest: 1,5 turns the second line into five fields. The load
    // then keeps nothing, not even the good first line.
    dir.Write("Prorate.txt", "A1,B1,50,All\r\nA2,B2,1,5,All\r\n");
    CProrationTable table;
    EXPECT_FALSE(table.Load((dir / "Prorate.txt").string()));
    EXPECT_EQ(table.LastErrorMessage(), "line 2 has 5 fields");
    EXPECT_TRUE(table.Rows().empty());
    dir.Write("Conv.txt", "1,9,X,Y\r\n");
    CAcctConversionTable conversion;
    EXPECT_FALSE(conversion.Load((dir / "Conv.txt").string()));
    EXPECT_EQ(conversion.LastErrorMessage(), "line 1 has 4 fields");
}

TEST(CTableFile, CellsRefuseSeparatorsAndUnstorableCharacters) {
    struct Case {
        std::string text;
        std::string refused;
    };
    // An empty second text means the value is accepted. In the fifth case both the snowman and the
    // comma are unacceptable, and the message names the snowman, which comes first; the last case
    // names the four-byte character whole.
    for (const Case& c : std::vector<Case>{{"plain text", ""},
                                           {"caf\xC3\xA9 \xE2\x82\xAC", ""},
                                           {"1,5", ","},
                                           {"say \"hi\"", "\""},
                                           {"\xE2\x98\x83,", "\xE2\x98\x83"},
                                           {"a\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}}) {
        const std::string refusal = CTableFile::CellRefusal(c.text);
        if (c.refused.empty()) {
            EXPECT_EQ(refusal, "") << c.text;
        } else {
            EXPECT_EQ(refusal, "A value cannot contain a comma, a double quote or the character '" +
                                   c.refused + "'.")
                << c.text;
        }
    }
}

TEST(CTableFile, AnUnstorableValueFailsTheSaveAndLeavesTheFile) {
    TempDir dir;
    dir.Write("Conv.txt", "1,9,OLD\r\n");
    CAcctConversionTable table;
    table.Rows().push_back({"1", "9", "\xE2\x98\x83"});
    EXPECT_FALSE(table.Save((dir / "Conv.txt").string()));
    EXPECT_EQ(table.LastErrorMessage(),
              "Row 1 holds characters that cannot be stored: \xE2\x98\x83");
    // The old bytes survive, so Save has to find the unstorable value before it replaces the
    // file's contents.
    EXPECT_EQ(ReadFile(dir / "Conv.txt"), "1,9,OLD\r\n");
}

TEST(CProrationTable, OkNormalisesRowsAsTheRulesSay) {
    CProrationTable table;
    // The first two fields are trimmed, a row with either of them blank goes, a percentage that is
    // no number becomes 100 and an empty rate code becomes All. A rate code of three spaces stays
    // here, although AcceptedRateCode turns it into All.
    table.Rows() = Rows{{"  A1 ", " B1", "50", "RC1"},
                        {"   ", "B2", "100", "All"},
                        {"A3", "", "100", "All"},
                        {"A4", "B4", "abc", ""},
                        {"A5", "B5", "12.5", "   "}};
    table.Normalise();
    EXPECT_EQ(
        table.Rows(),
        (Rows{{"A1", "B1", "50", "RC1"}, {"A4", "B4", "100", "All"}, {"A5", "B5", "12.5", "   "}}));
    EXPECT_EQ(CProrationTable::NewRow(), (CTableFile::Row{"", "", "100", "All"}));
}

TEST(CProrationTable, EditsAreAcceptedAsTheRulesSay) {
    EXPECT_EQ(CProrationTable::AcceptedPercentage("abc"), "100");
    EXPECT_EQ(CProrationTable::AcceptedPercentage(""), "100");
    EXPECT_EQ(CProrationTable::AcceptedPercentage("33.5"), "33.5");
    EXPECT_EQ(CProrationTable::AcceptedRateCode("   "), "All");
    EXPECT_EQ(CProrationTable::AcceptedRateCode("RC9"), "RC9");
    // AcceptedPercentage takes no settings argument, so the decimal comma is set through
    // SetRegional and put back before later tests read numbers by it.
    vb::RegionalSettings comma;
    comma.decimalSeparator = ',';
    comma.groupSeparator = '.';
    vb::SetRegional(comma);
    const std::string typed = CProrationTable::AcceptedPercentage("1,5");
    vb::SetRegional(vb::RegionalSettings{});
    // Written in the invariant form: a "," would add a field to the line.
    EXPECT_EQ(typed, "1.5");
}

TEST(CProrationTable, ANormalisedFileIsWrittenBackAsItWas) {
    TempDir dir;
    const std::string bytes = "A1,B1,50,All\r\nA1,B2,50,RC1\r\nZ,Y,100,All\r\n";
    dir.Write("Prorate.txt", bytes);
    CProrationTable table;
    ASSERT_TRUE(table.Load((dir / "Prorate.txt").string()));
    table.Normalise();
    ASSERT_TRUE(table.Save((dir / "Prorate.txt").string()));
    EXPECT_EQ(ReadFile(dir / "Prorate.txt"), bytes);
}

TEST(CAcctConversionTable, BlankLinesAreDroppedAndEntriesKeepTheirPlaces) {
    TempDir dir;
    // Both a line without text and one of commas only count as blank, so five lines give two rows,
    // and the next save writes the file without the gaps.
    dir.Write("Conv.txt", "1,5,A@0\r\n\r\n6,9,B@1\r\n,,\r\n\r\n");
    CAcctConversionTable table;
    ASSERT_TRUE(table.Load((dir / "Conv.txt").string()));
    EXPECT_EQ(table.Rows(), (Rows{{"1", "5", "A@0"}, {"6", "9", "B@1"}}));
    ASSERT_TRUE(table.Save((dir / "Conv.txt").string()));
    EXPECT_EQ(ReadFile(dir / "Conv.txt"), "1,5,A@0\r\n6,9,B@1\r\n");
}

TEST(CAcctConversionTable, ReferencesMoveOnceAndOnlyInValues) {
    CAcctConversionTable table;
    // Only one digit after '@' counts as the reference: in @12 the 1 is raised and the 2 stays
    // behind it, giving @22. @7 becomes @8 and is not carried on to @9, and the @1 and @2 in the
    // first two columns stay put.
    table.Rows() = Rows{{"@1", "@2", "X@0-@3"}, {"a", "b", "@8@7@12"}, {"c", "d", "none"}};
    // Rows are counted from one, so 0 means that no row holds the text.
    EXPECT_EQ(table.FirstRowHolding("@9"), 0);
    EXPECT_EQ(table.RowsHolding("@0"), (std::vector<long>{1}));
    table.RaiseReferences();
    EXPECT_EQ(table.Rows(),
              (Rows{{"@1", "@2", "X@1-@4"}, {"a", "b", "@9@8@22"}, {"c", "d", "none"}}));
    EXPECT_EQ(table.FirstRowHolding("@9"), 2);
    table.LowerReferences();
    EXPECT_EQ(table.Rows(),
              (Rows{{"@1", "@2", "X@0-@3"}, {"a", "b", "@8@7@12"}, {"c", "d", "none"}}));
    // A second lowering stops at zero: @0 stays while @3 becomes @2.
    table.LowerReferences();
    EXPECT_EQ(table.Rows()[0][2], "X@0-@2");
}

const char* const OneQuestion =
    "This will re-number all of fields prefixed with '@' so that they start with a one field "
    "rather than a zero field.\r\n\r\nDo you want to continue?";
const char* const ZeroQuestion =
    "This will re-number all of fields prefixed with '@' so that they start with a zero field "
    "rather than a one field.\r\n\r\nDo you want to continue?";
const char* const AlreadyOne =
    "It appears the table is already one-relative.\r\n\r\nDo you want to continue anyway?";
const char* const AlreadyZero =
    "It appears the table is already zero-relative.\r\n\r\nDo you want to continue anyway?";

std::vector<std::string> Prompts(const host::ScriptedMessageBox& box) {
    return box.Prompts();
}

/// A re-numbering command on a table with scripted answers: what it returns,
/// the boxes it shows and the rows it leaves.
struct RenumberCase {
    const char* name;
    Rows rows;
    std::vector<host::MsgBoxResult> answers;
    bool changed;
    std::vector<std::string> prompts;
    Rows after;
};

// The command comes in as a member pointer, so both directions share the same checks. Each case
// gets a new host, which keeps its answers and boxes from the next.
void CheckRenumbering(const std::vector<RenumberCase>& cases,
                      bool (CAcctConversionTable::*command)()) {
    for (const RenumberCase& c : cases) {
        host::ScopedScriptedHost host;
        for (auto answer : c.answers) host.msgBox->Answer(answer);
        CAcctConversionTable table;
        table.Rows() = c.rows;
        EXPECT_EQ((table.*command)(), c.changed) << c.name;
        EXPECT_EQ(Prompts(*host.msgBox), c.prompts) << c.name;
        EXPECT_EQ(table.Rows(), c.after) << c.name;
    }
}

// The command refuses an empty table, asks, looks for @9, asks again if the table seems
// one-relative already, and only then changes rows. @9 has no next digit, so a single one blocks
// the whole command; the row number in the message is the place in the table.
TEST(CAcctConversionTable, OneRelativeAsksChecksAndRenumbers) {
    const std::vector<RenumberCase> cases{
        {"EmptyTableAsksNothing", {}, {}, false, {"There are no rows to modify."}, {}},
        {"NoLeavesIt",
         {{"1", "2", "A@0"}},
         {host::vbNo},
         false,
         {OneQuestion},
         {{"1", "2", "A@0"}}},
        {"ZeroAndThreeBecomeOneAndFour",
         {{"@1", "2", "A@0"}, {"3", "4", "B@3"}},
         {host::vbYes},
         true,
         {OneQuestion, "Re-numbering complete."},
         {{"@1", "2", "A@1"}, {"3", "4", "B@4"}}},
        {"NineInTheThirdEntryIsNamed",
         {{"1", "2", "A@0"}, {"3", "4", "B"}, {"5", "6", "C@9"}},
         {host::vbYes},
         false,
         {OneQuestion,
          "Unable to convert row #3 because it contains @9 which is not supported "
          "for one-relative fields."},
         {{"1", "2", "A@0"}, {"3", "4", "B"}, {"5", "6", "C@9"}}},
        {"AlreadyOneRelativeYesRenumbers",
         {{"1", "2", "A@1"}},
         {host::vbYes, host::vbYes},
         true,
         {OneQuestion, AlreadyOne, "Re-numbering complete."},
         {{"1", "2", "A@2"}}},
        {"AlreadyOneRelativeNoLeavesIt",
         {{"1", "2", "A@1"}},
         {host::vbYes, host::vbNo},
         false,
         {OneQuestion, AlreadyOne},
         {{"1", "2", "A@1"}}},
    };
    CheckRenumbering(cases, &CAcctConversionTable::RenumberOneRelative);
}

TEST(CAcctConversionTable, QuestionsDefaultToNoAndRefusalsAreCritical) {
    host::ScopedScriptedHost host;
    CAcctConversionTable table;
    table.Rows() = Rows{{"1", "2", "A@1"}};
    // The first question gets no answer and so ends the call after one box. The next call adds
    // two, the question and the refusal, which makes the three counted below.
    EXPECT_FALSE(table.RenumberOneRelative());  // both questions take their default, No
    table.Rows() = Rows{{"1", "2", "A@9"}};
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(table.RenumberOneRelative());
    const int question = host::vbYesNo | host::vbDefaultButton2;
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[0].style, question | host::vbQuestion);
    EXPECT_EQ(host.msgBox->shown[1].style, question | host::vbQuestion);
    EXPECT_EQ(host.msgBox->shown[2].style, host::vbCritical);
    // One Yes is queued for two questions, so the second falls back to No; it carries the critical
    // icon where the first has the question mark.
    host.msgBox->Answer(host::vbYes);
    table.Rows() = Rows{{"1", "2", "A@1"}};
    EXPECT_FALSE(table.RenumberOneRelative());
    EXPECT_EQ(host.msgBox->shown.back().style, question | host::vbCritical);
    EXPECT_EQ(host.msgBox->shown.back().prompt, AlreadyOne);
}

// Unlike the other direction, an empty table is asked about and reported as changed, and the
// second question comes for each row holding @0. Rows 1 and 3 hold it, and No at the last leaves
// even row 1 unchanged, so no row moves before the questions are over.
TEST(CAcctConversionTable, ZeroRelativeAsksOncePerRowHoldingZero) {
    const std::vector<RenumberCase> cases{
        {"EmptyTableIsAskedAndCompletes",
         {},
         {host::vbYes},
         true,
         {ZeroQuestion, "Re-numbering complete."},
         {}},
        {"NoAtTheSecondQuestionLeavesIt",
         {{"1", "2", "A@0"}, {"3", "4", "B@1"}, {"5", "6", "C@0@2"}},
         {host::vbYes, host::vbYes, host::vbNo},
         false,
         {ZeroQuestion, AlreadyZero, AlreadyZero},
         {{"1", "2", "A@0"}, {"3", "4", "B@1"}, {"5", "6", "C@0@2"}}},
        {"OneAndFourBecomeZeroAndThree",
         {{"@1", "2", "A@1"}, {"3", "4", "B@4"}},
         {host::vbYes},
         true,
         {ZeroQuestion, "Re-numbering complete."},
         {{"@1", "2", "A@0"}, {"3", "4", "B@3"}}},
    };
    CheckRenumbering(cases, &CAcctConversionTable::RenumberZeroRelative);
}

}  // namespace
}  // namespace tavo
