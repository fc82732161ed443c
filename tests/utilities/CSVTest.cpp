/*
 * Pins down the CSV dialect: CCSVParser splits one line into fields, while CCSVFile reads and
 * writes whole records. The parser is checked by a table of lines; the file tests write through
 * one CCSVFile and compare the raw bytes or read them back through another. Writer and parser have
 * to agree on quoting, or a record would not come back as it was written.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"
#include "utilities/CCSVFile.h"
#include "utilities/CCSVParser.h"

namespace tavo {
namespace {

using Fields = std::vector<std::string>;

struct ParserCase {
    const char* name;
    std::string line;
    Fields fields;
};

class CCSVParserTable : public testing::TestWithParam<ParserCase> {};

TEST_P(CCSVParserTable, SplitsLine) {
    CCSVParser parser;
    parser.SetLineToParse(GetParam().line);
    // The limit of 20 fields ends the loop if the parser never reports its end, so such a fault
    // fails the comparison instead of hanging.
    Fields got;
    while (!parser.AtEnd() && got.size() < 20) got.push_back(parser.GetField());
    EXPECT_EQ(got, GetParam().fields);
    // Past the end an empty string comes back, just as for an empty field; only AtEnd tells the
    // two apart.
    EXPECT_EQ(parser.GetField(), "");
}

// Blanks belong to a bare value but are dropped around a quoted one, as is other text outside the
// quotes: ab"cd"e gives cd. A comma at the end opens no further field, so an empty last field
// exists only when written as a pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    Dialect, CCSVParserTable,
    testing::Values(ParserCase{"Plain", "a,b,c", {"a", "b", "c"}},
                    ParserCase{"EmptyMiddle", "a,,c", {"a", "", "c"}},
                    ParserCase{"TrailingCommaGivesNoField", "a,b,", {"a", "b"}},
                    ParserCase{"EmptyFirst", ",b", {"", "b"}},
                    ParserCase{"BlanksBelongToValues", "  x , y", {"  x ", " y"}},
                    ParserCase{"QuotedCommaAndBlankAfterQuote", "\"a, b\" ,c", {"a, b", "c"}},
                    ParserCase{"QuotedTrailingComma", "\"x,\",y", {"x,", "y"}},
                    ParserCase{"DoubledQuoteIsOneQuote", "\"a\"\"b\",c", {"a\"b", "c"}},
                    ParserCase{"TextAroundQuotesDropped", "ab\"cd\"e,f", {"cd", "f"}},
                    ParserCase{"UnclosedQuoteRunsToEnd", "\"abc", {"abc"}},
                    ParserCase{"EmptyLine", "", {}},
                    ParserCase{"QuotedEmptyLast", "a,\"\"", {"a", ""}},
                    ParserCase{"OnlyAQuote", "\"\"\"\"", {"\""}},
                    ParserCase{"BlanksBeforeQuote", "  \"q\",z", {"q", "z"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CCSVParser, NewLineStartsAgain) {
    CCSVParser parser;
    EXPECT_TRUE(parser.AtEnd());
    parser.SetLineToParse("1,2");
    EXPECT_EQ(parser.GetField(), "1");
    // The 2 of the first line is still unread and must be dropped.
    parser.SetLineToParse("x");
    EXPECT_EQ(parser.LineToParse(), "x");
    EXPECT_EQ(parser.GetField(), "x");
    EXPECT_TRUE(parser.AtEnd());
}

std::string WriteRecords(const std::vector<Fields>& records, const test::TempDir& dir) {
    const std::string file = (dir / "out.csv").string();
    CCSVFile csv;
    EXPECT_TRUE(csv.OpenFile(file, /*allowWrites=*/true));
    for (const Fields& record : records) {
        for (const std::string& value : record) csv.AddField(value);
        EXPECT_TRUE(csv.WriteRecord());
    }
    // Closed before returning, so that the caller reads a complete file.
    csv.CloseFile();
    return file;
}

std::vector<Fields> ReadRecords(const std::string& file) {
    std::vector<Fields> records;
    CCSVFile csv;
    EXPECT_TRUE(csv.OpenFile(file, /*allowWrites=*/false));
    while (csv.ReadRecord()) {
        Fields fields;
        std::string value;
        while (csv.GetField(value)) fields.push_back(value);
        // The call that finds no further field also empties its argument, so no old value is left
        // in it.
        EXPECT_EQ(value, "");
        records.push_back(fields);
    }
    return records;
}

TEST(CCSVFile, QuotesValuesThatNeedIt) {
    test::TempDir dir;
    // The length of 3 keeps the zero byte in the value. It is written as a blank, and the value is
    // quoted like any other with a blank.
    const std::string file = WriteRecords(
        {{"a", "b c", "", "d,e"}, {"", "x"}, {"ab\"cd"}, {std::string("n\0l", 3)}}, dir);
    EXPECT_EQ(test::ReadFile(file),
              "a,\"b c\",\"\",\"d,e\"\r\n\"\",x\r\n\"ab\"\"cd\"\r\n\"n l\"\r\n");
}

TEST(CCSVFile, RecordsSurviveARoundTrip) {
    test::TempDir dir;
    // Empty last values matter most here: unquoted they would leave a trailing comma, which the
    // parser does not count as a field. Zero bytes are left out, as they do not survive writing.
    const std::vector<Fields> records = {
        {"plain", "with blank", "trailing empty", ""}, {"", "", ""},
        {"ab\"cd", "\"quoted\"", "\"", "a,\"b\",c"},   {"  lead", "trail  ", " "},
        {"Z\xC3\xBCrich", "\xE2\x82\xAC 12.50"},
    };
    EXPECT_EQ(ReadRecords(WriteRecords(records, dir)), records);
}

TEST(CCSVFile, ReadRecordSkipsBlankLinesAndCountsThem) {
    test::TempDir dir;
    CCSVFile csv;
    ASSERT_TRUE(csv.OpenFile(dir.Write("in.csv", "\r\n   \r\n\r\n  a,b  \r\nc\r\n\r\n"), false));
    ASSERT_TRUE(csv.ReadRecord());
    EXPECT_EQ(csv.FileLineNumber(), "4");
    EXPECT_EQ(csv.FileLineText(), "a,b");
    std::string value;
    ASSERT_TRUE(csv.GetField(value));
    EXPECT_EQ(value, "a");
    ASSERT_TRUE(csv.ReadRecord());
    EXPECT_EQ(csv.FileLineNumber(), "5");
    // Only a blank line is left. It is skipped, and reaching the end leaves no error text.
    EXPECT_FALSE(csv.ReadRecord());
    EXPECT_TRUE(csv.AtEOF());
    EXPECT_EQ(csv.PercentRead(), 100);
    EXPECT_FALSE(csv.GetField(value));
    EXPECT_EQ(csv.LastErrorMessage(), "");
}

TEST(CCSVFile, OpenFailures) {
    test::TempDir dir;
    CCSVFile csv;
    EXPECT_FALSE(csv.OpenFile("", false));
    EXPECT_EQ(csv.LastErrorMessage(), "Filename not specified.");
    // A missing input file fails without text, so callers must check the result. An output path in
    // a missing folder does give a reason.
    EXPECT_FALSE(csv.OpenFile((dir / "missing.csv").string(), false));
    EXPECT_EQ(csv.LastErrorMessage(), "");
    EXPECT_TRUE(csv.AtEOF());
    EXPECT_FALSE(csv.OpenFile((dir / "nofolder" / "x.csv").string(), true));
    EXPECT_EQ(csv.LastErrorMessage().rfind("Error #76 (Path not found) opening file", 0), 0u);
}

TEST(CCSVFile, RecordCallsWithoutTheirFile) {
    test::TempDir dir;
    CCSVFile csv;
    EXPECT_FALSE(csv.ReadRecord());
    EXPECT_EQ(csv.LastErrorMessage(), "ReadRecord: File reader reference not set");
    // Adding a field needs no open file; the lack of one shows only in WriteRecord.
    csv.AddField("x");
    EXPECT_FALSE(csv.WriteRecord());
    EXPECT_EQ(csv.LastErrorMessage(), "WriteRecord: File writer reference not set");
    // Opening for reading sets up only the reader, so WriteRecord still fails.
    ASSERT_TRUE(csv.OpenFile(dir.Write("in.csv", "a\r\n"), false));
    EXPECT_FALSE(csv.WriteRecord());
    EXPECT_TRUE(csv.ReadRecord());  // a success leaves the last failure's text
    EXPECT_EQ(csv.LastErrorMessage(), "WriteRecord: File writer reference not set");
}

}  // namespace
}  // namespace tavo
