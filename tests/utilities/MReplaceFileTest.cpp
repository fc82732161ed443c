#include "utilities/MReplaceFile.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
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

}  // namespace
}  // namespace tavo
