/*
 * Checks CFileSystemFileList, which lists the files matching a wildcard pattern, and
 * CFileSystemPath, which turns any path into an existing folder, against real files in a temporary
 * folder. The list tests fill that folder in SetUp and compare sorted names. The path tests change
 * the current folder of the process, so their fixture saves it first and restores it afterwards.
 */
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"
#include "utilities/CFileSystemFileList.h"
#include "utilities/CFileSystemPath.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Entries are numbered from 1. The names are sorted by byte value because a folder listing has no
// fixed order, so upper case comes before lower case in the expected lists.
std::vector<std::string> Names(const CFileSystemFileList& list) {
    std::vector<std::string> names;
    for (long i = 1; i <= list.FileCount(); ++i) names.push_back(list.FileAt(i).FileName);
    std::sort(names.begin(), names.end());
    return names;
}

// Also requires an empty error message, so a missing folder or a pattern without matches counts as
// an empty list and not as a failure.
std::vector<std::string> List(const std::string& pattern) {
    CFileSystemFileList list;
    list.Initialize(pattern);
    EXPECT_EQ(list.LastErrorMessage(), "");
    return Names(list);
}

class CFileSystemFileListTest : public testing::Test {
protected:
    void SetUp() override {
        dir.Write("a.txt", "aaa");
        dir.Write("B.TXT", "b");
        dir.Write("c.csv", "");
        dir.Write("README", "r");
        dir.Write("R\xC3\x89SUM\xC3\x89.txt", "");  // RÉSUMÉ.txt
        dir.Write("#1 [draft].dat", "");
        // A folder whose name fits "*.txt"; it must not show up in any listing.
        fs::create_directories(dir / "sub.txt");
    }
    std::string PathOf(const std::string& pattern) const { return (dir / pattern).string(); }
    test::TempDir dir;
};

TEST_F(CFileSystemFileListTest, WildcardsMatchWithoutRegardToCaseAndSkipFolders) {
    EXPECT_EQ(List(PathOf("*.txt")),
              (std::vector<std::string>{"B.TXT", "R\xC3\x89SUM\xC3\x89.txt", "a.txt"}));
    EXPECT_EQ(List(PathOf("?.TxT")), (std::vector<std::string>{"B.TXT", "a.txt"}));
    // The "?" stands for one character, not one byte: it has to match the two-byte \xC3\x89. The
    // small \xC3\xA9 in the pattern also has to match its capital.
    EXPECT_EQ(List(PathOf("r\xC3\xA9sum?.*")),
              (std::vector<std::string>{"R\xC3\x89SUM\xC3\x89.txt"}));
    EXPECT_EQ(List(PathOf("readme")), (std::vector<std::string>{"README"}));
    // As on Windows, "*.*" includes names without a dot, so README is among the six files.
    EXPECT_EQ(List(PathOf("*.*")).size(), 6u);
    EXPECT_EQ(List(PathOf("*")).size(), 6u);
    // "#" and the brackets are plain characters here; only "*" and "?" are wildcards.
    EXPECT_EQ(List(PathOf("#? [*].DAT")), (std::vector<std::string>{"#1 [draft].dat"}));
    EXPECT_EQ(List(PathOf("a*t")), (std::vector<std::string>{"a.txt"}));
}

TEST_F(CFileSystemFileListTest, NoMatchesMissingFolderAndBarePatternsGiveEmptyLists) {
    EXPECT_TRUE(List(PathOf("*.xml")).empty());
    EXPECT_TRUE(List(PathOf("missing/*.txt")).empty());
    EXPECT_TRUE(List(PathOf("sub.txt")).empty());
    EXPECT_TRUE(List(dir.path().string() + "/").empty());
}

TEST_F(CFileSystemFileListTest, EntriesOutsideTheListAreEmpty) {
    CFileSystemFileList list;
    EXPECT_EQ(list.FileCount(), 0);
    list.Initialize(PathOf("*.txt"));
    ASSERT_EQ(list.FileCount(), 3);
    // With three files the valid positions are 1 to 3; 0, 4 and -1 lie just outside and give an
    // entry with empty fields, not an error.
    for (long idx : {0L, 4L, -1L}) {
        const TFileSystemFileEntry e = list.FileAt(idx);
        EXPECT_EQ(e.FileName, "");
        EXPECT_EQ(e.FileSize, 0);
        EXPECT_EQ(e.DateCreated.serial, 0.0);
        EXPECT_EQ(e.DateAccessed.serial, 0.0);
        EXPECT_EQ(e.DateModified.serial, 0.0);
    }
    list.Initialize(PathOf("missing/*"));  // a second listing replaces the first
    EXPECT_EQ(list.FileCount(), 0);
}

TEST_F(CFileSystemFileListTest, GivesSizesBeyond32BitsAndLocalTimesToTheSecond) {
    const fs::path big = dir / "big.dat";
    dir.Write("big.dat", "");
    // 5 GiB is 5368709120 bytes, more than the 4294967295 that fit into 32 bits.
    fs::resize_file(big, 5LL << 30);  // sparse: no disk space used
    // The first time is the access time, the second the modification time. Both fractions must be
    // dropped: rounding .789 would give second 08.
    const timespec times[2] = {{1078635967, 500000000},
                               {1078635967, 789000000}};  // 2004-03-07 05:06:07 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, big.c_str(), times, 0), 0);

    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the text that getenv returned.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    CFileSystemFileList list;
    list.Initialize(PathOf("BIG.DAT"));
    // Restored before the first ASSERT, which would leave the test early with the zone still
    // changed. The expected UTC times therefore need Initialize itself to do the conversion, as
    // FileAt is called later.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    ASSERT_EQ(list.FileCount(), 1);
    const TFileSystemFileEntry e = list.FileAt(1);
    EXPECT_EQ(e.FileName, "big.dat");
    EXPECT_EQ(e.FileSize, 5LL << 30);
    EXPECT_EQ(vb::ToIsoDateTime(e.DateModified), "2004-03-07 05:06:07");
    EXPECT_EQ(vb::ToIsoDateTime(e.DateAccessed), "2004-03-07 05:06:07");
    // Created (birth, or the change time of the utimensat above) is today.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    const vb::Date today = vb::MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // Serials count days and today is midnight UTC, so a file created now lies less than one day
    // away.
    EXPECT_LE(std::abs(e.DateCreated.serial - today.serial), 1.0);
}

class CFileSystemPathTest : public testing::Test {
protected:
    void SetUp() override { saved = fs::current_path(); }
    // Runs before dir is destroyed, so the process no longer stands inside the temporary folder by
    // then.
    void TearDown() override { fs::current_path(saved); }
    fs::path saved;
    test::TempDir dir;
};

// A file gives its folder, and a missing last part gives the folder above it. If that folder is
// missing too, the path becomes empty. Relative paths start from the current folder, and ".." is
// resolved.
TEST_F(CFileSystemPathTest, PathIsAlwaysAnExistingFolder) {
    const std::string folder = fs::canonical(dir.path()).string();
    const std::string file = dir.Write("f.txt", "x").string();
    CFileSystemPath path;
    path.SetPath(folder);
    EXPECT_EQ(path.Path(), folder);
    path.SetPath(file);
    EXPECT_EQ(path.Path(), folder);
    path.SetPath(folder + "/not-there.txt");
    EXPECT_EQ(path.Path(), folder);
    path.SetPath(folder + "/no-folder/f.txt");
    EXPECT_EQ(path.Path(), "");
    fs::create_directories(dir / "sub");
    fs::current_path(folder);
    path.SetPath("sub/../sub/missing.txt");
    EXPECT_EQ(path.Path(), folder + "/sub");
}

TEST_F(CFileSystemPathTest, ChangeMakesThePathTheCurrentFolder) {
    CFileSystemPath path;
    EXPECT_FALSE(path.Change());
    path.SetPath("");
    EXPECT_FALSE(path.Change());
    EXPECT_EQ(fs::current_path(), saved);

    fs::create_directories(dir / "work");
    path.SetPath((dir / "work").string());
    ASSERT_TRUE(path.Change());
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "work"));

    fs::remove(dir / "work");  // vanished since it was set
    EXPECT_FALSE(path.Change());
}

TEST_F(CFileSystemPathTest, LongAndShortNamesAreTheCanonicalPath) {
    const std::string folder = fs::canonical(dir.path()).string();
    dir.Write("real/data.txt", "x");
    fs::create_directory_symlink(dir / "real", dir / "link");
    CFileSystemPath path;
    // Goes through the link twice, so the result is right only if links and ".." are both resolved
    // down to the real folder.
    const std::string viaLink = (dir / "link" / ".." / "link" / "data.txt").string();
    EXPECT_EQ(path.GetLongFilename(viaLink), folder + "/real/data.txt");
    EXPECT_EQ(path.GetShortFilename(viaLink), folder + "/real/data.txt");
    EXPECT_EQ(path.GetLongFilename((dir / "missing").string()), "");
    EXPECT_EQ(path.GetLongFilename(""), "");

    // Adds names of 200 characters, each within the usual limit for one name, until the whole path
    // exceeds 1024. The folder is then created, so the empty result comes from the length and not
    // from a missing path.
    fs::path deep = folder;
    while (deep.string().size() <= 1024) deep /= std::string(200, 'd');
    fs::create_directories(deep);
    EXPECT_EQ(path.GetLongFilename(deep.string()), "");
}

}  // namespace
}  // namespace tavo
