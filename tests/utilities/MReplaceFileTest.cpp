#include "utilities/MReplaceFile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Names;
using test::ReadFile;

// A read-only file is never replaced through the rename, whoever made the
// new contents: it stays as it was and the new contents go.
TEST(MReplaceFile, CommitRefusesAReadOnlyFile) {
    test::TempDir dir;
    const fs::path target = dir.Write("Sorted.txt", "mine\r\n");
    fs::permissions(target, fs::perms::owner_read);
    const fs::path temporary = MReplaceFile::TemporaryName(target.string());
    dir.Write(temporary.filename().string(), "theirs\r\n");
    std::string error;
    EXPECT_FALSE(MReplaceFile::Commit(temporary.string(), target.string(), error));
    EXPECT_EQ(error, "File '" + target.string() + "' is read-only.");
    EXPECT_EQ(ReadFile(target), "mine\r\n");
    EXPECT_FALSE(fs::exists(temporary));

    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    dir.Write(temporary.filename().string(), "theirs\r\n");
    ASSERT_TRUE(MReplaceFile::Commit(temporary.string(), target.string(), error)) << error;
    EXPECT_EQ(ReadFile(target), "theirs\r\n");
}

mode_t ModeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct LinkCase {
    const char* name;
    /// Where the link "save.txt" leads, relative to its own folder.
    const char* leadsTo;
    /// Whether the file it finally names exists before the save.
    bool targetExists;
};

class SaveThroughALink : public ::testing::TestWithParam<LinkCase> {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "settings");
        if (GetParam().targetExists) {
            dir.Write("settings/target.txt", "old\r\n");
            ::chmod((dir / "settings/target.txt").c_str(), 0640);
        }
        // A link to a link to the file.
        fs::create_symlink("target.txt", dir / "settings" / "inner.txt");
        fs::create_symlink(GetParam().leadsTo, link);
    }
    void ExpectTheLinkStaysAndItsFileHolds(const std::string& bytes) {
        EXPECT_TRUE(fs::is_symlink(link));
        std::error_code ec;
        EXPECT_EQ(fs::read_symlink(link, ec), fs::path(GetParam().leadsTo));
        EXPECT_EQ(ReadFile(dir / "settings" / "target.txt"), bytes);
        if (GetParam().targetExists) {
            EXPECT_EQ(ModeOf(dir / "settings" / "target.txt"), 0640u);
        }
        // No temporary file is left in either folder.
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"save.txt", "settings"}));
        EXPECT_EQ(Names(dir / "settings"), (std::vector<std::string>{"inner.txt", "target.txt"}));
    }

    test::TempDir dir;
    const fs::path link = dir / "save.txt";
};

// A save to a symbolic link writes the file the link names, with the mode
// that file has: the link stays, and the temporary file goes beside the file.
TEST_P(SaveThroughALink, WriteLinesWritesTheFileTheLinkNames) {
    std::string error;
    ASSERT_EQ(MReplaceFile::WriteLines(link.string(), {"new"}, 0, error),
              MReplaceFile::Failure::None)
        << error;
    ExpectTheLinkStaysAndItsFileHolds("new\r\n");
}

TEST_P(SaveThroughALink, CommitReplacesTheFileTheLinkNames) {
    const fs::path temporary = MReplaceFile::TemporaryName(link.string());
    EXPECT_EQ(temporary.parent_path(), dir / "settings");
    dir.Write(fs::relative(temporary, dir.path()).string(), "sorted\r\n");
    std::string error;
    ASSERT_TRUE(MReplaceFile::Commit(temporary.string(), link.string(), error)) << error;
    ExpectTheLinkStaysAndItsFileHolds("sorted\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Links, SaveThroughALink,
    ::testing::Values(LinkCase{"ToAFile", "settings/target.txt", true},
                      LinkCase{"ToALinkToAFile", "settings/inner.txt", true},
                      LinkCase{"ToAFileNotYetMade", "settings/target.txt", false},
                      LinkCase{"ToALinkToAFileNotYetMade", "settings/inner.txt", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A link that leads nowhere a file can be written is refused with its
// reason, and stays as it was.
TEST(MReplaceFile, ALinkThatLeadsToNoFileIsRefused) {
    test::TempDir dir;
    fs::create_directories(dir / "folder");
    fs::create_symlink("folder", dir / "to-folder.txt");
    fs::create_symlink("loop-b.txt", dir / "loop-a.txt");
    fs::create_symlink("loop-a.txt", dir / "loop-b.txt");
    struct Case {
        const char* link;
        std::string error;
    };
    for (const Case& c :
         {Case{"to-folder.txt", "File '" + (dir / "to-folder.txt").string() +
                                    "' cannot be replaced: '" + (dir / "folder").string() +
                                    "' is not a file."},
          Case{"loop-a.txt", "File '" + (dir / "loop-a.txt").string() +
                                 "' cannot be replaced: Too many levels of symbolic links."}}) {
        std::string error;
        EXPECT_EQ(MReplaceFile::WriteLines((dir / c.link).string(), {"new"}, 0, error),
                  MReplaceFile::Failure::Open)
            << c.link;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(fs::is_symlink(dir / c.link));
    }
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"folder", "loop-a.txt", "loop-b.txt", "to-folder.txt"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

}  // namespace
}  // namespace tavo
