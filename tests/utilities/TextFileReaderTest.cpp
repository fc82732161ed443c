/*
 * Runs three line readers behind ITextFileReader through the same files and pins down where they
 * agree and where they differ. EveryReader repeats each of its tests for each reader kind, while
 * LineEnds takes a table of byte sequences and opens each file with the three readers in turn.
 * ReadAll drives a reader as a caller would: open first, then ReadLine until AtEOF. The readers
 * differ in two ways: the VB reader does not end a line at a lone LF, and the mapped reader counts
 * line ends in its percentage.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"
#include "utilities/CTextFileReaderMapped.h"
#include "utilities/CTextFileReaderScrRun.h"
#include "utilities/CTextFileReaderVB.h"

namespace tavo {
namespace {

using Lines = std::vector<std::string>;

enum class Kind { Mapped, VB, ScrRun };

std::unique_ptr<ITextFileReader> MakeReader(Kind kind) {
    switch (kind) {
        case Kind::Mapped:
            return std::make_unique<CTextFileReaderMapped>();
        case Kind::VB:
            return std::make_unique<CTextFileReaderVB>();
        case Kind::ScrRun:
            return std::make_unique<CTextFileReaderScrRun>();
    }
    // The switch handles each enumerator, so this is reached only by a value outside the enum.
    return nullptr;
}

std::string KindName(Kind kind) {
    switch (kind) {
        case Kind::Mapped:
            return "Mapped";
        case Kind::VB:
            return "VB";
        case Kind::ScrRun:
            return "ScrRun";
    }
    return "";
}

/// Every line of the file, read as a caller does (while not AtEOF).
Lines ReadAll(ITextFileReader& reader) {
    Lines lines;
    // The reader writes its own line count here; the check below ties it to the lines collected so
    // far.
    long number = 0;
    while (!reader.AtEOF()) {
        lines.push_back(reader.ReadLine(number));
        EXPECT_EQ(number, static_cast<long>(lines.size()));
        // Stops a reader that does not reach the end of the file, so the test fails instead of
        // running forever.
        if (lines.size() > 1000) break;
    }
    return lines;
}

class EveryReader : public testing::TestWithParam<Kind> {
protected:
    test::TempDir dir;
    // GetParam works in a member initializer because gtest sets the parameter before it constructs
    // the fixture. Being declared after dir, the reader is destroyed before the temporary folder.
    std::unique_ptr<ITextFileReader> reader = MakeReader(GetParam());
};

TEST_P(EveryReader, EmptyFileOpensAtEndOfFile) {
    ASSERT_TRUE(reader->FileOpen(dir.Write("empty.txt", "")));
    EXPECT_TRUE(reader->AtEOF());
    EXPECT_EQ(reader->FileSize(), 0);
    // An empty file gives 0 percent; the division by its size has to be avoided.
    EXPECT_EQ(reader->PercentRead(), 0);
    long number = 99;
    EXPECT_EQ(reader->ReadLine(number), "");
    // A read at the end returns an empty string and leaves the caller's number alone, so only
    // AtEOF tells it from an empty line.
    EXPECT_EQ(number, 99);
}

TEST_P(EveryReader, NumbersLinesCountingEmptyOnes) {
    ASSERT_TRUE(reader->FileOpen(dir.Write("lines.txt", "first\r\n\r\nthird\r\n")));
    // 5 + 2 for the first line, 2 for the empty one and 5 + 2 for the third make 16 bytes.
    EXPECT_EQ(reader->FileSize(), 16);
    EXPECT_EQ(ReadAll(*reader), (Lines{"first", "", "third"}));
    long number = 7;
    EXPECT_EQ(reader->ReadLine(number), "");
    EXPECT_EQ(number, 7);
}

TEST_P(EveryReader, MissingFileFailsWithoutText) {
    EXPECT_FALSE(reader->FileOpen((dir / "missing.txt").string()));
    EXPECT_EQ(reader->LastErrorMessage(), "");
    EXPECT_TRUE(reader->AtEOF());
    EXPECT_FALSE(reader->FileOpen(dir.path().string()));  // a folder is no file
}

TEST_P(EveryReader, ConvertsWindows1252ToUtf8AndKeepsTheBytes) {
    ASSERT_TRUE(reader->FileOpen(dir.Write("ansi.txt", "Z\xFCrich \x80 5\r\nna\xEFve\r\n")));
    long number = 0;
    // The single byte FC becomes C3 BC and 80 becomes E2 82 AC. ReadLineBytes below returns the
    // next line unconverted, yet advances the same line count.
    EXPECT_EQ(reader->ReadLine(number), "Z\xC3\xBCrich \xE2\x82\xAC 5");
    EXPECT_EQ(reader->ReadLineBytes(number), "na\xEFve");
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(reader->AtEOF());
}

TEST_P(EveryReader, ReadsLinesLongerThanItsBuffer) {
    const std::string longLine(100000, 'x');
    ASSERT_TRUE(reader->FileOpen(dir.Write("long.txt", "a\r\n" + longLine + "\r\nb")));
    // The long line spans more than three 32000-byte reads, and the last line counts although no
    // line end follows it.
    EXPECT_EQ(ReadAll(*reader), (Lines{"a", longLine, "b"}));
}

TEST_P(EveryReader, CrLfSplitAcrossBufferRefillsIsOneLineEnd) {
    // 31999 bytes then CR LF: the CR is the last byte of the sequential
    // reader's first 32000-byte read and its LF the first of the next one.
    const std::string line(31999, 'y');
    ASSERT_TRUE(reader->FileOpen(dir.Write("split.txt", line + "\r\nnext\r\n")));
    // A reader that forgot the CR at the refill would take the LF as a second line end and return
    // an empty line between these two.
    EXPECT_EQ(ReadAll(*reader), (Lines{line, "next"}));
}

TEST_P(EveryReader, SecondOpenStartsAgain) {
    ASSERT_TRUE(reader->FileOpen(dir.Write("one.txt", "1\r\n2\r\n")));
    long number = 0;
    reader->ReadLine(number);
    // Opened without a FileClose in between. The number is still 1 from the first file and is 1
    // again after the next read, so the reader restarts its own count rather than adding to the
    // caller's.
    ASSERT_TRUE(reader->FileOpen(dir.Write("two.txt", "A\r\n")));
    EXPECT_EQ(reader->ReadLine(number), "A");
    EXPECT_EQ(number, 1);
    reader->FileClose();
    EXPECT_TRUE(reader->AtEOF());
    EXPECT_EQ(reader->ReadLine(number), "");
}

TEST_P(EveryReader, PercentReadGrowsToTheEnd) {
    ASSERT_TRUE(reader->FileOpen(dir.Write("pct.txt", "abc\r\nde")));
    long number = 0;
    reader->ReadLine(number);
    const int32_t afterFirst = reader->PercentRead();
    reader->ReadLine(number);
    // The mapped reader counts the line end it consumed: 5 of 7 bytes is 71 %;
    // the sequential ones count 3 line bytes: 43 %, and 5 of 7 at the end.
    if (GetParam() == Kind::Mapped) {
        EXPECT_EQ(afterFirst, 71);
        EXPECT_EQ(reader->PercentRead(), 100);
    } else {
        // Percentages are rounded to the nearest whole: 3 of 7 is 42.86 and gives 43, 5 of 7 is
        // 71.43 and gives 71.
        EXPECT_EQ(afterFirst, 43);
        EXPECT_EQ(reader->PercentRead(), 71);
    }
}

// The last argument names each run after its reader; gtest requires these names to be unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Readers, EveryReader,
                         testing::Values(Kind::Mapped, Kind::VB, Kind::ScrRun),
                         [](const auto& info) { return KindName(info.param); });

struct LineEndCase {
    const char* name;
    // A std::string because one case holds a NUL byte, at which a plain C string would end.
    std::string bytes;
    Lines mapped;  // also the stream reader's lines
    // Here CR or CR LF ends a line, while a lone LF stays in the text as an ordinary character.
    Lines vb;
};

class LineEnds : public testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, SplitAsEachReaderDefines) {
    const LineEndCase& c = GetParam();
    test::TempDir dir;
    const std::string file = dir.Write("f.txt", c.bytes);
    for (Kind kind : {Kind::Mapped, Kind::ScrRun, Kind::VB}) {
        // Names the reader in a failure message, since the three share one test.
        SCOPED_TRACE(KindName(kind));
        auto reader = MakeReader(kind);
        ASSERT_TRUE(reader->FileOpen(file));
        EXPECT_EQ(ReadAll(*reader), kind == Kind::VB ? c.vb : c.mapped);
    }
}

// In LfThenCr, "a\n\rb", the mapped and stream readers end one line at the LF and an empty one at
// the CR. The VB reader keeps the LF in "a\n" and ends that line at the CR.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEnds,
    testing::Values(LineEndCase{"CrLf", "abc\r\nde", {"abc", "de"}, {"abc", "de"}},
                    LineEndCase{"LoneLf", "abc\nx", {"abc", "x"}, {"abc\nx"}},
                    LineEndCase{"LfLfAtEnd", "abc\n\n", {"abc", ""}, {"abc\n\n"}},
                    LineEndCase{"CrAtEnd", "abc\r", {"abc"}, {"abc"}},
                    LineEndCase{"LoneCrs", "a\rb\r\rc", {"a", "b", "", "c"}, {"a", "b", "", "c"}},
                    LineEndCase{"EmptyLinesBetween", "a\r\n\r\nb", {"a", "", "b"}, {"a", "", "b"}},
                    LineEndCase{"LfThenCr", "a\n\rb", {"a", "", "b"}, {"a\n", "b"}},
                    LineEndCase{"NulBelongsToTheLine",
                                std::string("a\0b\r\n", 5),
                                {std::string("a\0b", 3)},
                                {std::string("a\0b", 3)}},
                    LineEndCase{"OnlyLineEnds", "\r\n\r\n", {"", ""}, {"", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CTextFileReaderMapped, EmptyNameFailsWithText) {
    CTextFileReaderMapped reader;
    EXPECT_FALSE(reader.FileOpen(""));
    // An empty name gives a message, whereas a missing file fails with an empty one.
    EXPECT_EQ(reader.LastErrorMessage(), "No filename specified.");
}

TEST(CTextFileReaderVB, PercentStaysUnder100WhenLinesHaveEnds) {
    test::TempDir dir;
    CTextFileReaderVB reader;
    ASSERT_TRUE(reader.FileOpen(dir.Write("f.txt", "abc\r\ndef\r\n")));
    EXPECT_EQ(ReadAll(reader).size(), 2u);
    EXPECT_LT(reader.PercentRead(), 100);
    // The file has 10 bytes, of which the two lines make up 6; the four bytes of line ends are not
    // counted.
    EXPECT_EQ(reader.PercentRead(), 60);
}

TEST(CTextFileReaderScrRun, KeepsCountersAfterClose) {
    test::TempDir dir;
    CTextFileReaderScrRun reader;
    ASSERT_TRUE(reader.FileOpen(dir.Write("f.txt", "abcd")));
    long number = 0;
    EXPECT_EQ(reader.ReadLine(number), "abcd");
    reader.FileClose();
    EXPECT_TRUE(reader.AtEOF());
    // Closing ends reading but keeps the size and the percentage; 4 of 4 bytes is 100 because this
    // line has no line end.
    EXPECT_EQ(reader.FileSize(), 4);
    EXPECT_EQ(reader.PercentRead(), 100);
}

}  // namespace
}  // namespace tavo
