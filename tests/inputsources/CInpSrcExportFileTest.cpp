#include "inputsources/CInpSrcExportFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport/SharedFolder.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The permission bits of the hidden temporary files in `folder`, by name.
std::map<std::string, mode_t> Temporaries(const fs::path& folder) {
    std::map<std::string, mode_t> modes;
    for (const std::string& name : test::Names(folder))
        if (name.starts_with(".tavo-")) modes[name] = test::ModeOf(folder / name);
    return modes;
}

// The temporary file of an input-source or category file has the bits of the
// file it replaces from the moment it is made, also once it turns into UTF-8
// half way: lines saved over a file only its owner reads are never readable
// by others while they are written.
TEST(CInpSrcExportFile, TheTemporaryFileHasTheFilesBitsFromTheStart) {
    const test::ScopedUmask mask(022);  // a file made without its bits gets 0644
    test::TempDir dir;
    const fs::path file = dir.Write("sources.txt", "old\r\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::map<std::string, mode_t>> seen;
    std::string error;
    ASSERT_TRUE(CInpSrcExportFile::Export(
        file.string(), "# Automated Export of Input Sources",
        [&](CInpSrcExportFile& out) {
            seen.push_back(Temporaries(dir.path()));
            // Beyond Windows-1252: the file turns into UTF-8 behind the mark.
            if (!out.WriteLine("\xE6\x97\xA5 Tokyo", "unwritable")) return false;
            seen.push_back(Temporaries(dir.path()));
            return true;
        },
        error))
        << error;
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& temporaries : seen) {
        ASSERT_EQ(temporaries.size(), 1u);
        EXPECT_EQ(temporaries.begin()->second, 0600u) << temporaries.begin()->first;
    }
    EXPECT_EQ(test::ModeOf(file), 0600u);
    EXPECT_TRUE(test::ReadFile(file).starts_with("\xEF\xBB\xBF# Automated Export of Input Sources"));
    EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"sources.txt"});
}

}  // namespace
}  // namespace tavo
