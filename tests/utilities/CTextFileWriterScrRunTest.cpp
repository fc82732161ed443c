/*
 * Checks a writer that takes UTF-8 lines and stores them in Windows-1252 with CR LF after each, by
 * comparing the file's bytes with the expected ones. Failing calls return false, and the tests
 * read the reason from LastErrorMessage. A refused line leaves nothing in the file, and the writer
 * can go on with the next one.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"
#include "utilities/CTextFileWriterScrRun.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

TEST(CTextFileWriterScrRun, CreatesFileWithCrLfLinesInWindows1252) {
    test::TempDir dir;
    const std::string file = (dir / "out.txt").string();
    CTextFileWriterScrRun writer;
    ASSERT_TRUE(writer.FileOpen(file));
    EXPECT_TRUE(writer.WriteLine("caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_TRUE(writer.WriteLine(""));
    EXPECT_TRUE(writer.WriteLine("\xC5\xA0"));
    // The size counts the bytes as stored: 6 + 2 for the first line, 2 for the blank one and 1 + 2
    // for the last make 13. Counted in UTF-8 it would be 17.
    EXPECT_EQ(writer.FileSize(), 13);
    writer.FileClose();
    EXPECT_EQ(test::ReadFile(file), "caf\xE9 \x80\r\n\r\n\x8A\r\n");
    EXPECT_EQ(writer.FileSize(), 0);
    EXPECT_FALSE(writer.WriteLine("after close"));
}

TEST(CTextFileWriterScrRun, RefusesALineWindows1252CannotHoldNamingIt) {
    test::TempDir dir;
    const std::string file = (dir / "out.txt").string();
    CTextFileWriterScrRun writer;
    ASSERT_TRUE(writer.FileOpen(file));
    EXPECT_TRUE(writer.WriteLine("one"));
    EXPECT_FALSE(writer.WriteLine("two \xE4\xB8\xAD"));
    EXPECT_EQ(writer.LastErrorMessage(), "Line 2 of '" + file +
                                             "': the character '\xE4\xB8\xAD' (U+4E2D) cannot "
                                             "be written in Windows-1252.");
    EXPECT_TRUE(writer.WriteLine("two"));
    // The byte 0xFF cannot occur in UTF-8, so this takes the other error text, which names no
    // character.
    EXPECT_FALSE(writer.WriteLine("\xFF"));
    EXPECT_EQ(writer.LastErrorMessage(), "Line 3 of '" + file +
                                             "': a byte sequence that is not UTF-8 cannot be "
                                             "written in Windows-1252.");
    writer.FileClose();
    EXPECT_EQ(test::ReadFile(file), "one\r\ntwo\r\n");
}

TEST(CTextFileWriterScrRun, EmptiesAnExistingFile) {
    test::TempDir dir;
    const auto file = dir.Write("old.txt", "old content that is longer\r\n");
    CTextFileWriterScrRun writer;
    ASSERT_TRUE(writer.FileOpen(file));
    writer.WriteLine("new");
    writer.FileClose();
    EXPECT_EQ(test::ReadFile(file), "new\r\n");
}

// Opening empties an existing file, so the refusal must come before the content is touched.
TEST(CTextFileWriterScrRun, RefusesReadOnlyFile) {
    test::TempDir dir;
    const auto file = dir.Write("ro.txt", "keep");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    CTextFileWriterScrRun writer;
    EXPECT_FALSE(writer.FileOpen(file));
    EXPECT_EQ(writer.LastErrorMessage(), "File '" + file.string() + "' is read-only.");
    EXPECT_EQ(test::ReadFile(file), "keep");
}

// The writer does not create the folder. After the failed open, writing returns false just as it
// does after a close.
TEST(CTextFileWriterScrRun, MissingFolderFailsWithRunTimeErrorText) {
    test::TempDir dir;
    const std::string file = (dir / "no-such-folder" / "out.txt").string();
    CTextFileWriterScrRun writer;
    EXPECT_FALSE(writer.FileOpen(file));
    EXPECT_EQ(writer.LastErrorMessage(), "Error #76 (Path not found) opening file '" + file + "'");
    EXPECT_FALSE(writer.WriteLine("x"));
}

TEST(CTextFileWriterScrRun, WritesManyLinesWholly) {
    test::TempDir dir;
    const std::string file = (dir / "big.txt").string();
    std::string expected;
    {
        CTextFileWriterScrRun writer;
        ASSERT_TRUE(writer.FileOpen(file));
        for (int i = 0; i < 20000; ++i) {
            const std::string line = "line " + std::to_string(i);
            ASSERT_TRUE(writer.WriteLine(line));
            expected += line + "\r\n";
        }
    }  // released without FileClose: what is pending is still written
    EXPECT_EQ(test::ReadFile(file), expected);
}

}  // namespace
}  // namespace tavo
