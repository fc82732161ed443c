/*
 * Checks the text format of table data files from the single field up to the whole file, and the
 * step from a field's text to an SQL literal. Values become text by column type, fields are joined
 * into one-line records, and a writer stores the records in Windows-1252 or in UTF-8 behind a
 * mark. Reading goes the other way, from bytes to lines to fields. Most rules are tables of cases
 * run by a parameterized test, and several tests check that what was written comes back the same.
 */
#include "schema/MTableDataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "ado/Field.h"
#include "platform/CDBInfoSQLite.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using Fields = std::vector<std::string>;

// A record line and the fields expected from it. The name becomes part of the test's name, so it
// must be unique within its list and made of letters, digits and underscores; the same holds for
// the other case tables here.
struct DecodeCase {
    const char* name;
    std::string line;
    Fields fields;
};

class DecodeRecordTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRecordTest, SplitsTheRecord) {
    EXPECT_EQ(MTableDataFile::DecodeRecord(GetParam().line), GetParam().fields);
}

// The C++ literals hide one level of escaping: "a\\\\b,c\\nd" is the record a\\b,c\nd, where the
// doubled backslash becomes one and \n becomes CR LF. A backslash before another letter stays, as
// in C:\temp. A quote that opens inside a bare field discards what stood before it, so ab"cd"
// yields cd. Blanks around a quoted field are dropped, while those leading a bare field are kept
// unless they begin the line.
INSTANTIATE_TEST_SUITE_P(
    Records, DecodeRecordTest,
    ::testing::Values(DecodeCase{"Plain", "A,B,C", {"A", "B", "C"}},
                      DecodeCase{"LineBlanksTrimmed", "  A,B  ", {"A", "B"}},
                      DecodeCase{"LeadingBlanksOfAFieldKept", "A, B", {"A", " B"}},
                      DecodeCase{"EmptyFields", "A,,C", {"A", "", "C"}},
                      DecodeCase{"TrailingCommaAddsNoField", "A,B,", {"A", "B"}},
                      DecodeCase{"Quoted", "\"a, b\",C", {"a, b", "C"}},
                      DecodeCase{"QuotedAfterBlanks", "A,  \"x y\"  ,C", {"A", "x y", "C"}},
                      DecodeCase{"QuoteInsideBareFieldStartsQuotedText", "ab\"cd\",E", {"cd", "E"}},
                      DecodeCase{"DoubledQuote", "\"say \"\"hi\"\"\",X", {"say \"hi\"", "X"}},
                      DecodeCase{"BackslashAndLineBreak", "a\\\\b,c\\nd", {"a\\b", "c\r\nd"}},
                      DecodeCase{"OtherBackslashStays", "C:\\temp", {"C:\\temp"}},
                      DecodeCase{"Empty", "   ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MTableDataFile, EveryAwkwardValueComesBackUnchanged) {
    // The list holds both a real line break and the two characters backslash and n, which must not
    // be confused after a round trip.
    const Fields values{"",   "plain",   "a,b",    " lead", "trail ",       "q\"uote",
                        "\"", "\"a b\"", "back\\", "\\n",   "two\r\nlines", "x\\\\y",
                        ",",  "  ",      "é ü"};
    const std::string record = MTableDataFile::EncodeRecord(values);
    // A raw line feed would split the record in two when the file is read by lines.
    EXPECT_EQ(record.find('\n'), std::string::npos);
    Fields back = MTableDataFile::DecodeRecord(record);
    // A record that ends in an empty field has no last field: the reader pads.
    back.resize(values.size());
    EXPECT_EQ(back, values);
}

TEST(MTableDataFile, EncodesQuotesOnlyWhereNeeded) {
    EXPECT_EQ(MTableDataFile::EncodeField("abc"), "abc");
    // A blank is enough to call for quotes, since blanks at the edges could otherwise be trimmed
    // on reading.
    EXPECT_EQ(MTableDataFile::EncodeField("a b"), "\"a b\"");
    EXPECT_EQ(MTableDataFile::EncodeField("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(MTableDataFile::EncodeField("a\\b"), "a\\\\b");
    // CR LF and a lone LF are both written as \n, and decoding turns \n into CR LF, so a lone LF
    // does not come back as it was.
    EXPECT_EQ(MTableDataFile::EncodeField("a\r\nb\nc"), "a\\nb\\nc");
    // The explicit length keeps the zero byte in the string. It is written as a blank, and that
    // blank then brings the quotes.
    EXPECT_EQ(MTableDataFile::EncodeField(std::string("a\0b", 3)), "\"a b\"");
}

TEST(MTableDataFile, ValuesAreWrittenInvariantly) {
    EXPECT_EQ(MTableDataFile::ValueText(vb::Variant(1.5), ado::adDouble), "1.5");
    // An Empty variant gives empty text even for a number column, while Null gives a default that
    // depends on the column type.
    EXPECT_EQ(MTableDataFile::ValueText(vb::Variant(), ado::adInteger), "");
    EXPECT_EQ(MTableDataFile::ValueText(vb::Variant::Null(), ado::adInteger), "0");
    EXPECT_EQ(MTableDataFile::ValueText(vb::Variant::Null(), ado::adVarChar), "");
    // This date stands for "no date": SqlLiteral turns the same text into NULL, as the EmptyDate
    // case below shows.
    EXPECT_EQ(MTableDataFile::ValueText(vb::Variant::Null(), ado::adDBTimeStamp),
              "0100-01-01 00:00:00");
    EXPECT_EQ(MTableDataFile::ValueText(vb::Variant(vb::MakeDate(2026, 3, 5, 14, 5, 9)),
                                        ado::adDBTimeStamp),
              "2026-03-05 14:05:09");
    EXPECT_EQ(MTableDataFile::ValueText(vb::Variant(true), ado::adBoolean), "True");
}

// A std::string, so that the cases can join it to literals with +.
const std::string kMark(MTableDataFile::kUtf8Mark);

// The records are UTF-8 text without line ends; bytes is the exact content expected in the file,
// with CR LF after each record.
struct WriterCase {
    const char* name;
    std::vector<std::string> records;
    std::string bytes;
};

class WriterTest : public ::testing::TestWithParam<WriterCase> {};

// Windows-1252 while every record fits; UTF-8 behind the mark from the first
// record that does not, the records before it included.
TEST_P(WriterTest, WritesWindows1252UntilARecordDoesNotFit) {
    test::TempDir dir;
    // The inner scope destroys the writer before the file is read and the folder is listed.
    const std::filesystem::path file = dir / "T.txt";
    {
        MTableDataFile::Writer out(file);
        ASSERT_TRUE(out.IsOpen()) << out.Reason();
        for (const std::string& record : GetParam().records)
            ASSERT_EQ(out.Write(record), MTableDataFile::Writer::Outcome::Written) << record;
        ASSERT_TRUE(out.Close()) << out.Reason();
    }
    EXPECT_EQ(test::ReadFile(file), GetParam().bytes);
    // No helper file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    std::vector<std::string> lines;
    std::vector<std::size_t> ends;
    // Reading the expected bytes back must give the records again, whichever encoding the writer
    // settled on.
    MTableDataFile::ReadLines(GetParam().bytes, lines, ends);
    std::vector<std::string> expected = GetParam().records;
    expected.push_back("");  // after the last line end
    EXPECT_EQ(lines, expected);
    // The ends are offsets into the raw bytes, not into the decoded text. In the Ascii case 3 + 2
    // + 3 + 2 bytes make 10, and the empty last line ends there too.
    EXPECT_EQ(ends.back(), GetParam().bytes.size());
}

// In Windows-1252 é is the one byte E9 and € is 80, while the Japanese text has no such bytes and
// forces UTF-8. PastedMojibake would fit, but its C3 83 C2 BC would be stored as C3 BC, which a
// reader without a mark takes for ü; hence the mark. In the last case the byte E9 at the end of a
// line is no valid UTF-8, so the reader cannot be misled. The literal of "Straße" is split because
// the e would otherwise be read as a further hex digit of \x9F.
INSTANTIATE_TEST_SUITE_P(
    Files, WriterTest,
    ::testing::Values(
        WriterCase{"Ascii", {"A,B", "1,x"}, "A,B\r\n1,x\r\n"},
        WriterCase{"Windows1252", {"A", "Caf\xC3\xA9 \xE2\x82\xAC"}, "A\r\nCaf\xE9 \x80\r\n"},
        WriterCase{"FirstRecordBeyond",
                   {"\xE6\x97\xA5\xE6\x9C\xAC", "Caf\xC3\xA9"},
                   kMark + "\xE6\x97\xA5\xE6\x9C\xAC\r\nCaf\xC3\xA9\r\n"},
        WriterCase{"EarlierRecordsReencoded",
                   {"A",
                    "Stra\xC3\x9F"
                    "e \xE2\x82\xAC",
                    "\xE6\x97\xA5", "\xC3\xA9"},
                   kMark + "A\r\nStra\xC3\x9F"
                           "e \xE2\x82\xAC\r\n\xE6\x97\xA5\r\n\xC3\xA9\r\n"},
        WriterCase{"NoRecords", {}, ""},
        // Windows-1252 bytes that would read as UTF-8 ("É™" is C9 99, the UTF-8 of
        // "ə"): the file is UTF-8 behind the mark, so it reads back as written.
        WriterCase{"Windows1252ThatReadsAsUtf8",
                   {"Headline", "New CAF\xC3\x89\xE2\x84\xA2 menu"},
                   kMark + "Headline\r\nNew CAF\xC3\x89\xE2\x84\xA2 menu\r\n"},
        WriterCase{"PastedMojibake",
                   {"Name", "M\xC3\x83\xC2\xBCller", "Names imported as \xC3\x83\xC2\xA9"},
                   kMark + "Name\r\nM\xC3\x83\xC2\xBCller\r\nNames imported as "
                           "\xC3\x83\xC2\xA9\r\n"},
        // One record that is no UTF-8 in Windows-1252 keeps the file in it.
        WriterCase{"Windows1252ThatDoesNotReadAsUtf8",
                   {"Name", "M\xC3\x83\xC2\xBCller", "Caf\xC3\xA9"},
                   "Name\r\nM\xC3\xBCller\r\nCaf\xE9\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MTableDataFile, ABrokenUtf8RecordIsRefusedInEitherEncoding) {
    test::TempDir dir;
    MTableDataFile::Writer out(dir / "T.txt");
    EXPECT_EQ(out.Write("caf\xE9"), MTableDataFile::Writer::Outcome::NotUtf8);
    // The record starts with a character that would need UTF-8, yet a refused record must not
    // switch the encoding, as the next check shows.
    EXPECT_EQ(out.Write("\xE6\x97\xA5 and \xFF"), MTableDataFile::Writer::Outcome::NotUtf8);
    EXPECT_FALSE(out.IsUtf8());
    EXPECT_EQ(out.Write("\xE6\x97\xA5"), MTableDataFile::Writer::Outcome::Written);
    EXPECT_EQ(out.Write("\xC3"), MTableDataFile::Writer::Outcome::NotUtf8);
    EXPECT_TRUE(out.IsUtf8());
    ASSERT_TRUE(out.Close());
    // Only the accepted record is in the file; the three refused ones left no partial bytes.
    EXPECT_EQ(test::ReadFile(dir / "T.txt"), kMark + "\xE6\x97\xA5\r\n");
}

TEST(MTableDataFile, LinesAreUtf8BehindTheMarkOrWhenAllTheirBytesAreUtf8) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The first case also shows that a lone CR and a lone LF each end a line. A file holding just
    // the mark reads as one empty line, like an empty file.
    for (const Case& c : std::vector<Case>{
             {"Caf\xE9\rx\ny", {"Caf\xC3\xA9", "x", "y"}},
             {kMark + "\xC3\xA9\r\n\xE6\x97\xA5", {"\xC3\xA9", "\xE6\x97\xA5"}},
             {kMark, {""}},
             // Without the mark: UTF-8 beyond ASCII, as editors save it.
             {"Name\r\nCaf\xC3\xA9\r\n\xE6\x97\xA5", {"Name", "Caf\xC3\xA9", "\xE6\x97\xA5"}},
             // One line that is no UTF-8 makes the whole file Windows-1252.
             {"\xC3\xA9\r\ncaf\xE9", {"\xC3\x83\xC2\xA9", "caf\xC3\xA9"}},
             // A mark anywhere else is text of the file's own encoding.
             {"A\xE9\r\n" + kMark, {"A\xC3\xA9", "\xC3\xAF\xC2\xBB\xC2\xBF"}}}) {
        std::vector<std::string> lines;
        std::vector<std::size_t> ends;
        MTableDataFile::ReadLines(c.bytes, lines, ends);
        EXPECT_EQ(lines, c.lines) << c.bytes;
        // The two lists run in parallel, one end offset for each line.
        EXPECT_EQ(ends.size(), lines.size());
    }
}

// A text value, its ADO column type and the text expected for the file.
struct TextCase {
    const char* name;
    std::string value;
    int type;
    std::string text;
};

class TextValueTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextValueTest, KeepsTrailingBlanksOfVariableWidthTextsOnly) {
    EXPECT_EQ(MTableDataFile::ValueText(vb::Variant(GetParam().value), GetParam().type),
              GetParam().text);
}

// The fixed-width types adChar and adWChar lose their padding, so "ADMIN" padded to eight
// characters is written as five. Only blanks count as padding: "A\r\n " loses its blank and keeps
// the line break. In the variable-width types trailing blanks are data and stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextValueTest,
    ::testing::Values(TextCase{"PaddedChar", "ADMIN   ", ado::adChar, "ADMIN"},
                      TextCase{"PaddedWChar", "*TOTAL* ", ado::adWChar, "*TOTAL*"},
                      TextCase{"BlankChar", "        ", ado::adChar, ""},
                      TextCase{"CharKeepsLeadingBlanks", " A  ", ado::adChar, " A"},
                      TextCase{"CharKeepsInnerBlanks", "A B     ", ado::adChar, "A B"},
                      TextCase{"CharKeepsATrailingLineBreak", "A\r\n ", ado::adChar, "A\r\n"},
                      TextCase{"VarChar", "trail ", ado::adVarChar, "trail "},
                      TextCase{"VarWChar", "x  ", ado::adVarWChar, "x  "},
                      TextCase{"LongVarChar", "memo ", ado::adLongVarChar, "memo "},
                      TextCase{"BlankVarChar", "  ", ado::adVarChar, "  "}),
    [](const auto& info) { return std::string(info.param.name); });

// A field as read from a file, the type of its target column and the SQL text expected for it.
struct LiteralCase {
    const char* name;
    std::string field;
    int type;
    std::string literal;
};

class SqlLiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(SqlLiteralTest, MakesASafeLiteral) {
    CDBInfoSQLite sqlite;
    std::string literal;
    // Text that does not suit its type still counts as Made, because a default literal takes its
    // place; the other results are tested separately below.
    ASSERT_EQ(MTableDataFile::SqlLiteral(GetParam().field, GetParam().type, sqlite, literal),
              MTableDataFile::LiteralResult::Made);
    EXPECT_EQ(literal, GetParam().literal);
}

// A number is passed on as written, without outer blanks, so -1.2500 keeps its zeros. It needs at
// least one digit, and after an exponent sign as well: ".5" and "+3." pass, while "." and "1e+"
// become 0. Since anything else also becomes 0, the text after the 12 in "12; DROP TABLE x" never
// reaches the statement. The length limit applies to numbers only, so 30000 digits followed by an
// x give 0 instead of an error. Unreadable dates become NULL.
INSTANTIATE_TEST_SUITE_P(
    Literals, SqlLiteralTest,
    ::testing::Values(
        LiteralCase{"Text", "O'Neil", ado::adVarChar, "'O''Neil'"},
        LiteralCase{"LongText", "x", ado::adLongVarChar, "'x'"},
        LiteralCase{"Integer", " 42 ", ado::adInteger, "42"},
        LiteralCase{"Decimal", "-1.2500", ado::adNumeric, "-1.2500"},
        LiteralCase{"Exponent", "1E-5", ado::adDouble, "1E-5"},
        LiteralCase{"NotANumber", "12; DROP TABLE x", ado::adInteger, "0"},
        LiteralCase{"LeadingPoint", ".5", ado::adDouble, ".5"},
        LiteralCase{"TrailingPoint", "+3.", ado::adDouble, "+3."},
        LiteralCase{"PointAlone", ".", ado::adDouble, "0"},
        LiteralCase{"SignAlone", "-", ado::adInteger, "0"},
        LiteralCase{"ExponentWithoutDigits", "1e+", ado::adDouble, "0"},
        LiteralCase{"ExponentAlone", "e5", ado::adDouble, "0"},
        LiteralCase{"TwoPoints", "1.2.3", ado::adDouble, "0"},
        LiteralCase{"LongestNumber", std::string(100, '9'), ado::adNumeric, std::string(100, '9')},
        LiteralCase{"HugeNonNumber", std::string(30000, '1') + "x", ado::adInteger, "0"},
        LiteralCase{"EmptyNumber", "", ado::adBigInt, "0"},
        LiteralCase{"Date", "2026-03-05 14:05:09", ado::adDBTimeStamp, "'2026-03-05 14:05:09'"},
        LiteralCase{"EmptyDate", "0100-01-01 00:00:00", ado::adDBTimeStamp, "NULL"},
        LiteralCase{"NoDate", "soon", ado::adDate, "NULL"},
        LiteralCase{"FlagTrue", "True", ado::adBoolean, "'1'"},
        LiteralCase{"FlagFalse", "False", ado::adBoolean, "'0'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MTableDataFile, BinaryColumnsHaveNoLiteral) {
    CDBInfoSQLite sqlite;
    std::string literal;
    // Here the column type itself is turned down, whatever the field holds, so no default is
    // substituted.
    EXPECT_EQ(MTableDataFile::SqlLiteral("00", ado::adVarBinary, sqlite, literal),
              MTableDataFile::LiteralResult::NoLiteralForType);
}

TEST(MTableDataFile, ANumberOfThirtyThousandDigitsIsRefused) {
    CDBInfoSQLite sqlite;
    // A marker value: a refused number must leave the caller's string untouched.
    std::string literal = "unchanged";
    // 101 digits is the first length refused, as the LongestNumber case above still passes with
    // 100. The last entry shows that a sign, a point and an exponent do not get round the limit.
    for (const std::string& number :
         {std::string(101, '7'), std::string(30000, '7'), "-0." + std::string(30000, '1') + "E5"}) {
        EXPECT_EQ(MTableDataFile::SqlLiteral(number, ado::adDouble, sqlite, literal),
                  MTableDataFile::LiteralResult::NumberTooLong);
    }
    EXPECT_EQ(literal, "unchanged");
}

}  // namespace
}  // namespace tavo
