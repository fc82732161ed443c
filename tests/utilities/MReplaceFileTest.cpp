#include "utilities/MReplaceFile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testsupport/SharedFolder.h"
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

enum class Owner { TheUser, AnotherUser, AThirdUser };

uid_t UidOf(Owner owner) {
    switch (owner) {
        case Owner::TheUser:
            return ::geteuid();
        case Owner::AnotherUser:
            return test::kOtherUser;
        case Owner::AThirdUser:
            return test::kOtherUser - 1;
    }
    return ::geteuid();
}

struct SharedFolderCase {
    const char* name;
    /// The folder's bits: 01777 is shared as /tmp is.
    mode_t folderMode;
    Owner folder;
    Owner link;
    /// Whether the save goes through the link.
    bool followed;
};

// In a folder every user may write to and that has the sticky bit, a link is
// followed only where the system follows one: when it is the user's own or
// belongs to the folder's owner. A link another user planted there is refused
// by name and the file it names is left as it was: it may be a file of this
// user that the other could not write himself.
class ALinkInASharedFolder : public ::testing::TestWithParam<SharedFolderCase> {
  protected:
    void SetUp() override {
        if (std::string reason = test::CannotGiveFilesAway(); !reason.empty()) GTEST_SKIP() << reason;
        fs::create_directories(dir / "home");
        profile = dir.Write("home/.profile", "the user's own settings\n");
        ::chmod(profile.c_str(), 0644);
        const SharedFolderCase& c = GetParam();
        test::MakeShared(shared, UidOf(c.folder));
        ::chmod(shared.c_str(), c.folderMode);
        test::PlantLink(profile, link, UidOf(c.link));
    }
    void ExpectFollowedOrRefused(bool saved, const std::string& error, const std::string& bytes) {
        if (GetParam().followed) {
            EXPECT_TRUE(saved) << error;
            EXPECT_EQ(ReadFile(profile), bytes);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(error, "File '" + link.string() + "' cannot be replaced: the symbolic link '" +
                                 link.string() +
                                 "' belongs to another user, in a folder every user may write "
                                 "to; it is not followed.");
            EXPECT_EQ(ReadFile(profile), "the user's own settings\n");
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ModeOf(profile), 0644u);
        EXPECT_EQ(Names(shared), std::vector<std::string>{"rates.txt"});
        EXPECT_EQ(Names(dir / "home"), std::vector<std::string>{".profile"});
    }

    test::TempDir dir;
    const fs::path shared = dir / "shared";
    const fs::path link = shared / "rates.txt";
    fs::path profile;
};

TEST_P(ALinkInASharedFolder, WriteLinesFollowsItOnlyWhereTheSystemWould) {
    std::string error;
    const bool saved = MReplaceFile::WriteLines(link.string(), {"export"}, 0, error) ==
                       MReplaceFile::Failure::None;
    ExpectFollowedOrRefused(saved, error, "export\r\n");
}

TEST_P(ALinkInASharedFolder, NoTemporaryFileIsMadeForALinkThatIsNotFollowed) {
    std::string temporary, error;
    const bool made = MReplaceFile::MakeTemporary(link.string(), 0, temporary, error);
    EXPECT_EQ(made, GetParam().followed) << error;
    if (made) {
        EXPECT_EQ(fs::path(temporary).parent_path(), dir / "home");
        dir.Write("home/" + fs::path(temporary).filename().string(), "sorted\r\n");
        EXPECT_TRUE(MReplaceFile::Commit(temporary, link.string(), error)) << error;
    }
    ExpectFollowedOrRefused(made, error, "sorted\r\n");
    EXPECT_EQ(MReplaceFile::Refusal(link.string()), GetParam().followed ? "" : error);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, ALinkInASharedFolder,
    ::testing::Values(
        SharedFolderCase{"AnotherUsersLinkInTheUsersFolder", 01777, Owner::TheUser,
                         Owner::AnotherUser, false},
        SharedFolderCase{"AnotherUsersLinkInAThirdUsersFolder", 01777, Owner::AThirdUser,
                         Owner::AnotherUser, false},
        SharedFolderCase{"TheUsersOwnLink", 01777, Owner::AnotherUser, Owner::TheUser, true},
        SharedFolderCase{"TheFolderOwnersLink", 01777, Owner::AnotherUser, Owner::AnotherUser,
                         true},
        SharedFolderCase{"AFolderWithoutTheStickyBit", 0777, Owner::TheUser, Owner::AnotherUser,
                         true},
        SharedFolderCase{"AStickyFolderOnlyItsOwnerWrites", 01755, Owner::TheUser,
                         Owner::AnotherUser, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A link of the user that leads into a shared folder, to a link another user
// planted there, is refused at that link, named in the text.
TEST(MReplaceFile, ALinkOfAnotherUserFurtherOnIsRefusedByName) {
    if (std::string reason = test::CannotGiveFilesAway(); !reason.empty()) GTEST_SKIP() << reason;
    test::TempDir dir;
    const fs::path profile = dir.Write(".profile", "settings\n");
    test::MakeShared(dir / "shared", ::geteuid());
    test::PlantLink(profile, dir / "shared" / "planted.txt", test::kOtherUser);
    fs::create_symlink("shared/planted.txt", dir / "mine.txt");
    std::string error;
    EXPECT_EQ(MReplaceFile::WriteLines((dir / "mine.txt").string(), {"export"}, 0, error),
              MReplaceFile::Failure::Open);
    EXPECT_EQ(error, "File '" + (dir / "mine.txt").string() +
                         "' cannot be replaced: the symbolic link '" +
                         (dir / "shared" / "planted.txt").string() +
                         "' belongs to another user, in a folder every user may write to; it is "
                         "not followed.");
    EXPECT_EQ(ReadFile(profile), "settings\n");
    EXPECT_EQ(Names(dir / "shared"), std::vector<std::string>{"planted.txt"});
}

struct TemporaryModeCase {
    const char* name;
    /// The file's bits before the save; 0: there is none yet.
    mode_t fileMode;
    mode_t newFileMode;
    /// The temporary file's bits as it is made, before a byte is in it.
    mode_t made;
};

class TheTemporaryFile : public ::testing::TestWithParam<TemporaryModeCase> {};

// The temporary file has the bits the saved file will have from the moment it
// is made: the new contents of a file only its owner reads are never readable
// by others, not even while they are written.
TEST_P(TheTemporaryFile, HasTheFilesPermissionBitsWhenItIsMade) {
    const TemporaryModeCase& c = GetParam();
    test::TempDir dir;
    const fs::path file = dir / "rates.txt";
    if (c.fileMode != 0) {
        dir.Write("rates.txt", "old\r\n");
        ::chmod(file.c_str(), c.fileMode);
    }
    std::string temporary, error;
    ASSERT_TRUE(MReplaceFile::MakeTemporary(file.string(), c.newFileMode, temporary, error))
        << error;
    EXPECT_EQ(fs::path(temporary).parent_path(), dir.path());
    EXPECT_EQ(fs::file_size(temporary), 0u);
    EXPECT_EQ(ModeOf(temporary), c.made);
    dir.Write(fs::path(temporary).filename().string(), "new\r\n");
    ASSERT_TRUE(MReplaceFile::Commit(temporary, file.string(), error)) << error;
    EXPECT_EQ(ReadFile(file), "new\r\n");
    EXPECT_EQ(ModeOf(file), c.fileMode != 0 ? c.fileMode : c.made);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"rates.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TheTemporaryFile,
    ::testing::Values(TemporaryModeCase{"OwnerOnly", 0600, 0, 0600},
                      TemporaryModeCase{"GroupReads", 0640, 0, 0640},
                      TemporaryModeCase{"EveryoneReads", 0644, 0600, 0644},
                      // The owner may write it until it takes the file's place.
                      TemporaryModeCase{"OnlyTheGroupWrites", 0460, 0, 0660},
                      TemporaryModeCase{"NewWithItsMode", 0, 0600, 0600}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavo
