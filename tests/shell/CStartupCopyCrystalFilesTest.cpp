/*
 * Checks the start-up step that copies report files from below the install location into the
 * folder above the engine's registered common folder. The fixture lays out both trees in a
 * temporary folder and writes their paths as machine values, which is how the step finds them. A
 * test writes source files, calls Install when the engine should be present, runs Startup and
 * reads the engine tree back. A missing engine, source or destination root counts as nothing to
 * do, while a folder that cannot be made fails the step with a text in LastErrorMessage.
 */
#include "shell/CStartupCopyCrystalFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/CConfigSettings.h"
#include "testsupport/TempDir.h"
#include "utilities/CRegValue.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

TEST(CopyCrystalFiles, TheDestinationIsTheFolderAboveTheOneNamed) {
    EXPECT_EQ(CStartupCopyCrystalFiles::DestinationOf("C:\\A\\B\\C\\"), "C:/A/B/");
    EXPECT_EQ(CStartupCopyCrystalFiles::DestinationOf("C:\\A\\B\\C"), "C:/A/B/");
    EXPECT_EQ(CStartupCopyCrystalFiles::DestinationOf("/opt/crystal/common/"), "/opt/crystal/");
    EXPECT_EQ(CStartupCopyCrystalFiles::DestinationOf("ABC"), "ABC/");
}

class CopyCrystal9 : public testing::Test {
  protected:
    void SetUp() override {
        source = dir.path() / "install" / "Server" / "Web" / "Crystal9Files";
        engine = dir.path() / "crystal";
        test::WriteMachineText("SOFTWARE\\TAVO\\Admin", "InstallLocation",
                               (dir.path() / "install").string() + "/");
        step.ConfigSettingsRef(settings);
    }
    // Kept out of SetUp so that a test can run the step before the engine is registered.
    void Install() {
        fs::create_directories(engine / "common");
        test::WriteMachineText("SOFTWARE\\Crystal Decisions\\9.0\\Crystal Reports", "CommonFiles",
                               (engine / "common").string() + "/");
    }
    void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TempDir dir;
    fs::path source, engine;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    CStartupCopyCrystal9Files step;
};

TEST_F(CopyCrystal9, WithoutTheEngineOrTheSourceNothingHappens) {
    Write(source / "a.txt", "a");
    EXPECT_TRUE(step.Startup());
    Install();
    fs::remove_all(source);
    EXPECT_TRUE(step.Startup());
    EXPECT_EQ(step.LastErrorMessage(), "");
}

TEST_F(CopyCrystal9, ADestinationRootThatDoesNotExistIsNeverCreated) {
    Write(source / "a.txt", "a");
    test::WriteMachineText("SOFTWARE\\Crystal Decisions\\9.0\\Crystal Reports", "CommonFiles",
                           (dir.path() / "missing" / "common").string());
    EXPECT_TRUE(step.Startup());
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST_F(CopyCrystal9, CopiesNewAndChangedFilesWithTheirTimesAndLeavesTheSameOnes) {
    Install();
    Write(source / "root.txt", "root");
    Write(source / "X" / "Y" / "f.txt", "deep");
    // Folders are made for the files in them, so this empty one must leave no trace in the
    // destination.
    fs::create_directories(source / "Empty");
    ASSERT_TRUE(step.Startup()) << step.LastErrorMessage();
    EXPECT_EQ(Read(engine / "root.txt"), "root");
    EXPECT_EQ(Read(engine / "X" / "Y" / "f.txt"), "deep");
    EXPECT_FALSE(fs::exists(engine / "Empty"));
    EXPECT_EQ(fs::last_write_time(engine / "root.txt"), fs::last_write_time(source / "root.txt"));

    // Same size and time: not copied again, even though the text differs.
    Write(engine / "root.txt", "ROOT");
    // ROOT and root are both 4 bytes long, but writing the file moved its time. Setting the time
    // back makes the two files look the same to the step.
    fs::last_write_time(engine / "root.txt", fs::last_write_time(source / "root.txt"));
    ASSERT_TRUE(step.Startup());
    EXPECT_EQ(Read(engine / "root.txt"), "ROOT");

    // A different size is copied again.
    Write(source / "root.txt", "root, longer");
    ASSERT_TRUE(step.Startup());
    EXPECT_EQ(Read(engine / "root.txt"), "root, longer");
}

TEST_F(CopyCrystal9, AFolderThatCannotBeCreatedEndsTheWalkWithItsName) {
    Install();
    Write(source / "X" / "f.txt", "x");
    // A plain file already holds the name X, so the folder needed for X/f.txt cannot be made.
    Write(engine / "X", "a file where the folder should be");
    EXPECT_FALSE(step.Startup());
    EXPECT_TRUE(
        step.LastErrorMessage().starts_with("CreateFolder was unable to create the folder '"))
        << step.LastErrorMessage();
}

TEST_F(CopyCrystal9, AReadOnlySourceIsCopiedAndSucceeds) {
    Install();
    Write(source / "ro.txt", "read only");
    fs::permissions(source / "ro.txt", fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_TRUE(step.Startup()) << step.LastErrorMessage();
    EXPECT_EQ(Read(engine / "ro.txt"), "read only");
}

TEST(CopyCrystalFiles, DisplayTextsAndAMissingConfiguration) {
    CStartupCopyCrystal10Files ten;
    EXPECT_EQ(ten.DisplayMessage(), "Copy custom Crystal 10 files");
    EXPECT_EQ(CStartupCopyCrystal9Files().DisplayMessage(), "Copy custom Crystal 9 files");
    EXPECT_FALSE(ten.Startup());
    EXPECT_EQ(ten.LastErrorMessage(), "Config Settings has not been set");
}

}  // namespace
}  // namespace tavo
