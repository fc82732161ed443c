// The bulk-copy character format: format files and data files.
#include <gtest/gtest.h>

#include <algorithm>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/CBCPDataFile.h"
#include "platform/CBCPFormatFile.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

// Each field line holds the position in the data file, type, prefix length, length, terminator,
// column position, name and collation. The doubled backslashes put a backslash and a letter into
// the file, not a real tab or line end, so the reader has to decode them.
constexpr const char* TwoFields =
    "10.0\r\n"
    "2\r\n"
    "1       SQLCHAR       0       12      \"\\t\"       1     DetailUID     \"\"\r\n"
    "2       SQLCHAR       0       255     \"\\r\\n\"     2     AuditCode     "
    "SQL_Latin1_General_CP1_CI_AS\r\n";

TEST(BCPFormatFile, ReadsFieldsWithEscapedTerminatorsAndCollations) {
    test::TempDir dir;
    CBCPFormatFile format;
    ASSERT_TRUE(format.Read(dir.Write("t.fmt", TwoFields))) << format.LastErrorMessage();
    EXPECT_EQ(format.Version, "10.0");
    ASSERT_EQ(format.Fields.size(), 2u);
    EXPECT_EQ(format.Fields[0].Terminator, "\t");
    EXPECT_EQ(format.Fields[0].Length, 12);
    EXPECT_EQ(format.Fields[0].Name, "DetailUID");
    // The quoted empty collation must come back as empty text, not as two quote characters.
    EXPECT_EQ(format.Fields[0].Collation, "");
    EXPECT_EQ(format.Fields[1].Terminator, "\r\n");
    EXPECT_EQ(format.Fields[1].ServerOrder, 2);
    EXPECT_EQ(format.Fields[1].Collation, "SQL_Latin1_General_CP1_CI_AS");
}

TEST(BCPFormatFile, WritesWhatItReadsBack) {
    test::TempDir dir;
    // The terminator is three characters: a bar, a quote and a backslash. The last two have a
    // meaning of their own inside a quoted field, so the round trip works only if both are escaped
    // on writing and decoded on reading.
    CBCPFormatFile format = CBCPFormatFile::ForColumns({"A", "B", "C"}, "|\"\\");
    format.Fields[1].ServerOrder = 0;
    format.Fields[2].Length = 24;
    ASSERT_TRUE(format.Write(dir / "w.fmt")) << format.LastErrorMessage();
    const std::string text = test::ReadFile(dir / "w.fmt");
    // The version line takes six bytes with its line end and the count line three, which makes
    // nine.
    EXPECT_EQ(text.substr(0, 9), "10.0\r\n3\r\n");
    // In the file this reads as a quote, the bar, an escaped quote, an escaped backslash and the
    // closing quote.
    EXPECT_NE(text.find("\"|\\\"\\\\\""), std::string::npos) << text;
    CBCPFormatFile back;
    ASSERT_TRUE(back.Read(dir / "w.fmt")) << back.LastErrorMessage();
    ASSERT_EQ(back.Fields.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Fields[i].HostOrder, format.Fields[i].HostOrder);
        EXPECT_EQ(back.Fields[i].Terminator, format.Fields[i].Terminator);
        EXPECT_EQ(back.Fields[i].ServerOrder, format.Fields[i].ServerOrder);
        EXPECT_EQ(back.Fields[i].Length, format.Fields[i].Length);
        EXPECT_EQ(back.Fields[i].Name, format.Fields[i].Name);
    }
}

struct BadFormat {
    // The name becomes the suffix of the generated test's name, so it must be unique and hold only
    // letters, digits or underscores.
    std::string name, text, error;
};

class BCPFormatFileRefuses : public testing::TestWithParam<BadFormat> {};

TEST_P(BCPFormatFileRefuses, NamingTheLine) {
    test::TempDir dir;
    CBCPFormatFile format;
    EXPECT_FALSE(format.Read(dir.Write("bad.fmt", GetParam().text)));
    EXPECT_EQ(format.LastErrorMessage(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BCPFormatFileRefuses,
    testing::Values(
        BadFormat{"Empty", "", "Format file bad.fmt has no version and field count."},
        BadFormat{"CountMismatch", "10.0\n2\n1 SQLCHAR 0 0 \"\\r\\n\" 1 A \"\"\n",
                  "Line 2 of format file bad.fmt: the file has 1 field lines for a count of 2"},
        BadFormat{"NativeType", "10.0\n1\n1 SQLINT 0 4 \"\" 1 A \"\"\n",
                  "Line 3 of format file bad.fmt: only character fields (SQLCHAR, prefix length "
                  "0) are supported"},
        BadFormat{"NoTerminator", "10.0\n1\n1 SQLCHAR 0 4 \"\" 1 A \"\"\n",
                  "Line 3 of format file bad.fmt: the field has no terminator"},
        BadFormat{"UnclosedQuote", "10.0\n1\n1 SQLCHAR 0 4 \"\\t 1 A \"\"\n",
                  "Line 3 of format file bad.fmt: not a field line"},
        BadFormat{"FieldsOutOfOrder", "10.0\n1\n2 SQLCHAR 0 4 \"\\n\" 1 A \"\"\n",
                  "Line 3 of format file bad.fmt: field 2 stands at position 1"}),
    [](const testing::TestParamInfo<BadFormat>& info) { return info.param.name; });

class BCPDataFileTest : public testing::Test {
  protected:
    // With these default terminators a tab ends A and B, and a carriage return with line feed ends
    // C and so the row.
    CBCPFormatFile format = CBCPFormatFile::ForColumns({"A", "B", "C"});
    test::TempDir dir;
};

TEST_F(BCPDataFileTest, KeepsNullEmptyTextAndWindows1252TextApart) {
    CBCPDataFile out;
    ASSERT_TRUE(out.OpenForWrite(dir / "d.dat", format));
    ASSERT_TRUE(out.WriteRow({std::string("caf\xC3\xA9"), std::nullopt, std::string()}));
    ASSERT_TRUE(out.WriteRow({std::string("x y"), std::string("1.5"), std::nullopt}));
    ASSERT_TRUE(out.Close());
    // A null writes no bytes, while empty text writes a single NUL byte, which keeps the two
    // apart. The rows take 9 and 10 bytes; the length 19 is given because the string would
    // otherwise stop at that NUL. The two UTF-8 bytes of the accented letter become the one byte
    // E9.
    EXPECT_EQ(test::ReadFile(dir / "d.dat"), std::string("caf\xE9\t\t\0\r\nx y\t1.5\t\r\n", 19));

    CBCPDataFile in;
    ASSERT_TRUE(in.OpenForRead(dir / "d.dat", format));
    std::vector<CBCPDataFile::FieldText> row;
    bool atEnd = false;
    ASSERT_TRUE(in.ReadRow(row, atEnd));
    EXPECT_EQ(row, (std::vector<CBCPDataFile::FieldText>{std::string("caf\xC3\xA9"), std::nullopt,
                                                         std::string()}));
    ASSERT_TRUE(in.ReadRow(row, atEnd));
    EXPECT_EQ(row, (std::vector<CBCPDataFile::FieldText>{std::string("x y"), std::string("1.5"),
                                                         std::nullopt}));
    // A false result has two meanings: with atEnd true the rows are used up, with atEnd false the
    // read failed. The end adds nothing to RowCount.
    EXPECT_FALSE(in.ReadRow(row, atEnd));
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(in.RowCount(), 2);
}

TEST_F(BCPDataFileTest, ReadsRowsThatCrossItsReadBuffer) {
    CBCPDataFile out;
    ASSERT_TRUE(out.OpenForWrite(dir / "big.dat", format));
    // A row takes 5,008 bytes, or 5,009 once the number has two digits, so field and row ends keep
    // moving against the edges of a fixed-size buffer. The number in A shows a lost or repeated
    // row.
    const std::string wide(5000, 'w');
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(out.WriteRow({std::to_string(i), wide, std::string("end")}));
    ASSERT_TRUE(out.Close());
    CBCPDataFile in;
    ASSERT_TRUE(in.OpenForRead(dir / "big.dat", format));
    std::vector<CBCPDataFile::FieldText> row;
    bool atEnd = false;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(in.ReadRow(row, atEnd)) << in.LastErrorMessage();
        ASSERT_EQ(row[0], std::to_string(i));
        ASSERT_EQ(row[1], wide);
        ASSERT_EQ(row[2], std::string("end"));
    }
    EXPECT_FALSE(in.ReadRow(row, atEnd));
    EXPECT_TRUE(atEnd);
}

TEST_F(BCPDataFileTest, RefusesAValueHoldingItsTerminator) {
    CBCPDataFile out;
    ASSERT_TRUE(out.OpenForWrite(dir / "d.dat", format));
    // The data file has no escape for a terminator inside a value, so this text would read back as
    // two fields and shift the rest of the row.
    EXPECT_FALSE(out.WriteRow({std::string("a\tb"), std::nullopt, std::nullopt}));
    EXPECT_EQ(out.LastErrorMessage(),
              "Row 1, field 1 (A): the value holds the field's terminator.");
}

TEST_F(BCPDataFileTest, RefusesAValueWindows1252CannotHold) {
    CBCPDataFile out;
    ASSERT_TRUE(out.OpenForWrite(dir / "d.dat", format));
    ASSERT_TRUE(out.WriteRow({std::string("ok"), std::nullopt, std::nullopt}));
    // The first field is valid, yet none of it may reach the file: a row is written whole or not
    // at all. The message names row 2, the one being tried, while RowCount stays at 1.
    EXPECT_FALSE(out.WriteRow({std::string("x"), std::string("Bal\xC4\x81"), std::nullopt}));
    EXPECT_EQ(out.LastErrorMessage(),
              "Row 2, field 2 (B): the character '\xC4\x81' (U+0101) cannot be written in "
              "Windows-1252.");
    EXPECT_EQ(out.RowCount(), 1);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(test::ReadFile(dir / "d.dat"), "ok\t\t\r\n");
}

TEST_F(BCPDataFileTest, AFileThatEndsInsideARowIsAnError) {
    CBCPDataFile in;
    // Row 2 has a complete first field, but its second stops at the end of the file without a tab.
    // Leaving atEnd false keeps a caller from taking the cut file for a finished one.
    ASSERT_TRUE(in.OpenForRead(dir.Write("cut.dat", "1\t2\t3\r\n4\t5"), format));
    std::vector<CBCPDataFile::FieldText> row;
    bool atEnd = false;
    ASSERT_TRUE(in.ReadRow(row, atEnd));
    EXPECT_FALSE(in.ReadRow(row, atEnd));
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(in.LastErrorMessage(), "Row 2 of cut.dat: the file ends inside field 2 (B).");
}

/// `size` bytes of `fill` made as they are read; counts what was read.
class GeneratedBytes : public std::streambuf {
  public:
    GeneratedBytes(std::size_t size, char fill) : left_(size), piece_(1 << 16, fill) {}
    std::size_t Given() const { return given_; }

  protected:
    // Hands out the same 64 KiB piece again and again, so a huge input needs little memory. The
    // count grows by whole pieces as they are handed over, and can therefore run ahead of what the
    // reader has used.
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (left_ == 0) return traits_type::eof();
        const std::size_t n = std::min(left_, piece_.size());
        left_ -= n;
        given_ += n;
        setg(piece_.data(), piece_.data(), piece_.data() + n);
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::size_t left_, given_ = 0;
    std::string piece_;
};

TEST_F(BCPDataFileTest, AFieldIsReadNoFurtherThanItsLongestLength) {
    // A data file of one endless field is refused after little more than the limit.
    GeneratedBytes endless(64u << 20, 'x');
    std::istream stream(&endless);
    CBCPDataFile in;
    ASSERT_TRUE(in.OpenForRead(stream, format, "1.txt"));
    std::vector<CBCPDataFile::FieldText> row;
    bool atEnd = false;
    EXPECT_FALSE(in.ReadRow(row, atEnd));
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(in.LastErrorMessage(), "Row 1 of 1.txt: field 1 (A) is longer than 1048576 bytes.");
    // The 1 MiB above the limit leaves room for read-ahead; the source could give 64 MiB, so a
    // reader that looked for the terminator first would fail here.
    EXPECT_LT(endless.Given(), CBCPDataFile::MaxFieldBytes + (1u << 20));

    // The limit itself is read; a byte more is refused, terminator or not.
    const std::string longest(CBCPDataFile::MaxFieldBytes, 'y');
    // The same object is opened again after a failed read, so its row numbers must start over: the
    // error below names row 2 of the new file.
    ASSERT_TRUE(in.OpenForRead(dir.Write("edge.dat", "1\t" + longest + "\t3\r\n2\t" + longest +
                                                         "z\t3\r\n"),
                               format));
    ASSERT_TRUE(in.ReadRow(row, atEnd)) << in.LastErrorMessage();
    EXPECT_EQ(row[1], longest);
    EXPECT_FALSE(in.ReadRow(row, atEnd));
    EXPECT_EQ(in.LastErrorMessage(),
              "Row 2 of edge.dat: field 2 (B) is longer than 1048576 bytes.");
}

TEST(BCPDataFileValues, TextsRoundTripByColumnType) {
    const vb::Date when = vb::MakeDate(2004, 2, 29, 13, 5, 9);
    EXPECT_EQ(CBCPDataFile::ToText(vb::Variant(when)), std::string("2004-02-29 13:05:09.000"));
    // The time has whole seconds, so the three decimals in the text lose nothing and the dates can
    // be compared exactly.
    EXPECT_EQ(vb::CDate(CBCPDataFile::FromText(std::string("2004-02-29 13:05:09.000"),
                                               ado::adDBTimeStamp)),
              when);
    // The text is short, not the long decimal expansion of the stored double, and still reads back
    // as the same double.
    EXPECT_EQ(CBCPDataFile::ToText(vb::Variant(0.1)), std::string("0.1"));
    EXPECT_EQ(vb::CDbl(CBCPDataFile::FromText(std::string("0.1"), ado::adDouble)), 0.1);
    // This value lies below the 32-bit minimum of -2147483648, so a narrowing conversion would
    // show.
    EXPECT_EQ(CBCPDataFile::ToText(vb::Variant(int64_t{-9000000000})), std::string("-9000000000"));
    EXPECT_EQ(vb::NzStr(CBCPDataFile::FromText(std::string("12.3400"), ado::adNumeric)), "12.34");
    EXPECT_TRUE(CBCPDataFile::FromText(std::nullopt, ado::adInteger).IsNull());
    // The whole text must convert: the leading 12 is not taken by itself. Bad text throws instead
    // of becoming Null, which would look like a missing value.
    EXPECT_THROW(CBCPDataFile::FromText(std::string("12x"), ado::adInteger), vb::RuntimeError);
    EXPECT_THROW(CBCPDataFile::FromText(std::string("2004-13-45"), ado::adDBTimeStamp),
                 vb::RuntimeError);
}

}  // namespace
}  // namespace tavo
