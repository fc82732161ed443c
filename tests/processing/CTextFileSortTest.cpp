/*
 * Runs CTextFileSort on real files, each test in a temporary folder of its own, and compares the
 * output byte for byte. A test sets InputFilename and OutputFileName, then calls Sort; when that
 * returns false, LastErrorMessage holds the reason. The parameterised cases fix the line order,
 * and the single tests cover sorting in place, unusual names, permissions, links and failures. The
 * failure tests that write an old output also check that it survives. Leftovers then shows whether
 * work files stayed behind. Two tests change PATH, which the whole process shares, and put it back
 * before they check anything.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "processing/CTextFileSort.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

/// The names in `folder` other than `keep`: what a sort left behind.
std::vector<std::string> Leftovers(const fs::path& folder, const std::vector<std::string>& keep) {
    // Only the folder itself is listed, not its subfolders, so a test that cares about a subfolder
    // calls this again for it. A name in `keep` that does not exist is not reported: an empty
    // result means nothing extra, not that the kept files are there.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) names.push_back(name);
    }
    return names;
}

struct SortCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters, digits and underscores.
    const char* name;
    std::string input;
    std::string sorted;
};

class TextFileSortCases : public ::testing::TestWithParam<SortCase> {};

TEST_P(TextFileSortCases, SortsWholeLinesByteByByteAndStably) {
    const SortCase& c = GetParam();
    TempDir dir;
    dir.Write("in.txt", c.input);
    CTextFileSort sort;
    sort.InputFilename((dir / "in.txt").string());
    sort.OutputFileName((dir / "out.txt").string());
    ASSERT_TRUE(sort.Sort()) << sort.LastErrorMessage();
    EXPECT_EQ(sort.LastErrorMessage(), "");
    EXPECT_EQ(ReadFile(dir / "out.txt"), c.sorted);
    // The input keeps its bytes even where the output gains some: "b\r\na" stays without a final
    // line end while the output ends in "b\r\n".
    EXPECT_EQ(ReadFile(dir / "in.txt"), c.input);
    EXPECT_TRUE(Leftovers(dir.path(), {"in.txt", "out.txt"}).empty());
}

// The whole line is the key: "1,b" comes before "1,a" in the input but after it in the output,
// although both begin with "1,". Bytes compare as unsigned values, so 0xC0 and 0xE9 follow the "z"
// of "zebra" (0x7A); as signed characters they would come first.
INSTANTIATE_TEST_SUITE_P(
    CTextFileSort, TextFileSortCases,
    ::testing::Values(SortCase{"Empty", "", ""}, SortCase{"OneLine", "only\r\n", "only\r\n"},
                      SortCase{"LastLineWithoutLineEndGetsCrLf", "b\r\na", "a\r\nb\r\n"},
                      SortCase{"CrLfStaysWithItsLine", "zz\r\nab\r\nm\r\n", "ab\r\nm\r\nzz\r\n"},
                      // Byte order: upper case before lower case, a shorter prefix first;
                      // lines equal in every byte keep their order, as lines differing only in
                      // case are not equal.
                      SortCase{"ByteOrderNotLocaleOrder", "b\r\nB\r\na\r\nA\r\nab\r\n",
                               "A\r\nB\r\na\r\nab\r\nb\r\n"},
                      SortCase{"EqualLinesAllKept", "2,x\r\n1,b\r\n2,x\r\n1,a\r\n",
                               "1,a\r\n1,b\r\n2,x\r\n2,x\r\n"},
                      SortCase{"BytesAbove127AfterAscii", "\xE9t\xE9\r\nzebra\r\n\xC0\r\n",
                               "zebra\r\n\xC0\r\n\xE9t\xE9\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CTextFileSort, InputMayBeTheOutput) {
    TempDir dir;
    // The last line has no line end, so this covers both replacing the input and completing its
    // last line: 5 bytes of text and line ends after "c" and "a" become three full lines.
    const fs::path file = dir.Write("Detail.txt", "c\r\na\r\nb");
    CTextFileSort sort;
    sort.InputFilename(file.string());
    sort.OutputFileName(file.string());
    ASSERT_TRUE(sort.Sort()) << sort.LastErrorMessage();
    EXPECT_EQ(ReadFile(file), "a\r\nb\r\nc\r\n");
    EXPECT_TRUE(Leftovers(dir.path(), {"Detail.txt"}).empty());
}

TEST(CTextFileSort, RelativeNamesBeginningWithADashAreFiles) {
    TempDir dir;
    dir.Write("-r", "a\r\nc\r\nb\r\n");
    // The names below are relative, so they resolve only while the temporary folder is current.
    // Declared after `dir`, this object is destroyed before it.
    const test::CurrentFolder here(dir.path());
    CTextFileSort sort;
    // Both names are also options of the sort program: -r reverses the order and -o names an
    // output. Read as options, they would give a reversed result or no file called "-o".
    sort.InputFilename("-r");
    sort.OutputFileName("-o");
    ASSERT_TRUE(sort.Sort()) << sort.LastErrorMessage();
    EXPECT_EQ(ReadFile(dir / "-o"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ReadFile(dir / "-r"), "a\r\nc\r\nb\r\n");
    EXPECT_TRUE(Leftovers(dir.path(), {"-r", "-o"}).empty());
}

TEST(CTextFileSort, TheReplacedOutputKeepsItsPermissions) {
    TempDir dir;
    dir.Write("in.txt", "b\r\na\r\n");
    const fs::path output = dir.Write("out.txt", "old\r\n");
    // This is 0640, which differs from the 0644 and 0600 that a new file gets under the common
    // umasks 022 and 077. A freshly created output that did not take over the old mode would
    // therefore show up there.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(output, mode);
    CTextFileSort sort;
    sort.InputFilename((dir / "in.txt").string());
    sort.OutputFileName(output.string());
    ASSERT_TRUE(sort.Sort()) << sort.LastErrorMessage();
    EXPECT_EQ(ReadFile(output), "a\r\nb\r\n");
    EXPECT_EQ(fs::status(output).permissions(), mode);
}

// An output that is a symbolic link: the file it names is replaced, with its
// permissions, and the link stays.
TEST(CTextFileSort, AnOutputLinkStaysAndTheFileItNamesIsReplaced) {
    TempDir dir;
    dir.Write("in.txt", "b\r\na\r\n");
    fs::create_directories(dir / "kept");
    const fs::path target = dir.Write("kept/sorted.txt", "old\r\n");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(target, mode);
    // A relative link target is resolved from the folder that holds the link, not from the current
    // folder, so this reaches `target` wherever the tests are run.
    fs::create_symlink("kept/sorted.txt", dir / "out.txt");
    CTextFileSort sort;
    sort.InputFilename((dir / "in.txt").string());
    sort.OutputFileName((dir / "out.txt").string());
    ASSERT_TRUE(sort.Sort()) << sort.LastErrorMessage();
    EXPECT_TRUE(fs::is_symlink(dir / "out.txt"));
    EXPECT_EQ(ReadFile(target), "a\r\nb\r\n");
    EXPECT_EQ(fs::status(target).permissions(), mode);
    // Work files could be left beside the link or beside the file it names, and Leftovers does not
    // descend, so both folders are checked.
    EXPECT_TRUE(Leftovers(dir.path(), {"in.txt", "out.txt", "kept"}).empty());
    EXPECT_TRUE(Leftovers(dir / "kept", {"sorted.txt"}).empty());
}

// A read-only output, another file or the input itself, is refused before
// anything is sorted, and stays as it was.
TEST(CTextFileSort, AReadOnlyOutputIsRefusedAndLeft) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "the input itself" : "another file");
        TempDir dir;
        const fs::path input = dir.Write("in.txt", "b\r\na\r\n");
        const fs::path output = inPlace ? input : dir.Write("out.txt", "old\r\n");
        const std::string before = ReadFile(output);
        // Mode 0440 leaves no write bit for anyone. It is set after `before` is read and after the
        // files are written, since the setup itself needs to write them.
        fs::permissions(output, fs::perms::owner_read | fs::perms::group_read);
        CTextFileSort sort;
        sort.InputFilename(input.string());
        sort.OutputFileName(output.string());
        EXPECT_FALSE(sort.Sort());
        EXPECT_EQ(sort.LastErrorMessage(), "File '" + output.string() + "' is read-only.");
        EXPECT_EQ(ReadFile(output), before);
        // In the in-place round no "out.txt" exists; listing it does no harm, because only names
        // outside the list are reported.
        EXPECT_TRUE(Leftovers(dir.path(), {"in.txt", "out.txt"}).empty());
    }
}

TEST(CTextFileSort, MissingInputFailsAndLeavesTheOutput) {
    TempDir dir;
    dir.Write("out.txt", "old\r\n");
    CTextFileSort sort;
    sort.InputFilename((dir / "missing.txt").string());
    sort.OutputFileName((dir / "out.txt").string());
    EXPECT_FALSE(sort.Sort());
    EXPECT_EQ(sort.LastErrorMessage(),
              "Unable to open '" + (dir / "missing.txt").string() + "': No such file or directory");
    // Emptying or replacing the output before the input has been opened would lose this text.
    EXPECT_EQ(ReadFile(dir / "out.txt"), "old\r\n");
}

TEST(CTextFileSort, MissingSortProgramFailsAndLeavesNothingBehind) {
    TempDir dir;
    // The unended last line takes the path on which Sort copies the input, as the "Unable to copy"
    // message in the last test shows, so the leftover check covers that copy too.
    dir.Write("in.txt", "b\r\na");
    dir.Write("out.txt", "old\r\n");
    fs::create_directory(dir / "empty-bin");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string path = std::getenv("PATH");
    setenv("PATH", (dir / "empty-bin").c_str(), 1);
    CTextFileSort sort;
    sort.InputFilename((dir / "in.txt").string());
    sort.OutputFileName((dir / "out.txt").string());
    const bool sorted = sort.Sort();
    // Put back before the checks, so that later tests find the real sort program whatever the
    // outcome here; the result waits in `sorted`.
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(sorted);
    EXPECT_EQ(sort.LastErrorMessage(),
              "Unable to start the sort program 'sort': No such file or directory");
    EXPECT_EQ(ReadFile(dir / "out.txt"), "old\r\n");
    EXPECT_TRUE(Leftovers(dir.path(), {"in.txt", "out.txt", "empty-bin"}).empty());
}

TEST(CTextFileSort, UnwritableOutputFolderFailsAndLeavesNothingBehind) {
    TempDir dir;
    dir.Write("in.txt", "b\r\na\r\n");
    // A file where the output's folder should be: nothing can be created there.
    dir.Write("blocked", "a file\r\n");
    CTextFileSort sort;
    sort.InputFilename((dir / "in.txt").string());
    sort.OutputFileName((dir / "blocked" / "out.txt").string());
    EXPECT_FALSE(sort.Sort());
    // The message names the output's folder rather than the output, because the work folder is
    // made beside the file to be replaced.
    EXPECT_EQ(sort.LastErrorMessage(), "Unable to create a work folder in '" +
                                           (dir / "blocked").string() + "': Not a directory");
    EXPECT_EQ(ReadFile(dir / "blocked"), "a file\r\n");
    EXPECT_TRUE(Leftovers(dir.path(), {"in.txt", "blocked"}).empty());
}

TEST(CTextFileSort, AFailingSortProgramGivesItsStatusAndTextAndLeavesTheOutput) {
    TempDir dir;
    dir.Write("in.txt", "b\r\na\r\n");
    dir.Write("out.txt", "old\r\n");
    // The script can run with PATH reduced to this one folder: its interpreter has an absolute
    // path, and echo and exit are built into the shell.
    const fs::path program = dir.Write(
        "bin/sort", "#!/bin/sh\necho 'sort: write failed: No space left on device' >&2\nexit 2\n");
    fs::permissions(program, fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (dir / "bin").c_str(), 1);
    CTextFileSort sort;
    sort.InputFilename((dir / "in.txt").string());
    sort.OutputFileName((dir / "out.txt").string());
    const bool sorted = sort.Sort();
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(sorted);
    // The message joins the exit status with what the program wrote to its error stream, without
    // the line end that echo added.
    EXPECT_EQ(
        sort.LastErrorMessage(),
        "The sort program ended with exit status 2: sort: write failed: No space left on device");
    EXPECT_EQ(ReadFile(dir / "out.txt"), "old\r\n");
    EXPECT_TRUE(Leftovers(dir.path(), {"in.txt", "out.txt", "bin"}).empty());
}

TEST(CTextFileSort, UnwritableFolderWithAnUnendedLastLineFailsBeforeSorting) {
    TempDir dir;
    // Differs from the input of the other blocked-folder test only in its missing last line end,
    // which is enough to make the copy the first step to fail.
    dir.Write("in.txt", "b\r\na");
    dir.Write("blocked", "a file\r\n");
    CTextFileSort sort;
    sort.InputFilename((dir / "in.txt").string());
    sort.OutputFileName((dir / "blocked" / "out.txt").string());
    EXPECT_FALSE(sort.Sort());
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The rest of the message is left open and printed if the check fails.
    EXPECT_EQ(sort.LastErrorMessage().rfind("Unable to copy '" + (dir / "in.txt").string(), 0), 0u)
        << sort.LastErrorMessage();
    EXPECT_TRUE(Leftovers(dir.path(), {"in.txt", "blocked"}).empty());
}

}  // namespace
}  // namespace tavo
