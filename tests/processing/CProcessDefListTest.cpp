#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DefinitionHolder.h"
#include "platform/CConfigSettings.h"
#include "processing/CDefinitionLock.h"
#include "processing/CProcessDefList.h"
#include "testsupport/TempDir.h"
#include "utilities/CSysMessage.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The system's text for a missing file, without its line end.
std::string NotFoundText() {
    std::string text = CSysMessage::GetMessage(ENOENT);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

struct DefinitionStore {
    test::TempDir root;
    CConfigSettings settings;
    CProcessDefList list;
    DefinitionStore() {
        settings.SetProcessDefinitionPath(root.path().string());
        list.ConfigSettingsRef(&settings);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        long count = -1;
        EXPECT_TRUE(list.GetDefinitionList(names, count)) << list.LastErrorMessage();
        EXPECT_EQ(count, static_cast<long>(names.size()));
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(CProcessDefList, ListsFoldersOnlyDotFoldersIncluded) {
    DefinitionStore store;
    EXPECT_TRUE(store.Names().empty());
    fs::create_directories(store.root / "Daily" / "Nested");
    store.root.Write("Daily/ProcessCntl.txt", "DSN A\r\n");
    fs::create_directory(store.root / ".hidden");
    store.root.Write("README.txt", "not a definition");
    EXPECT_EQ(store.Names(), (std::vector<std::string>{".hidden", "Daily"}));
}

TEST(CProcessDefList, MissingFolderOrReferenceListsNothing) {
    DefinitionStore store;
    store.settings.SetProcessDefinitionPath((store.root / "missing").string());
    EXPECT_TRUE(store.Names().empty());
    CProcessDefList bare;
    std::vector<std::string> names{"x"};
    long count = 5;
    EXPECT_FALSE(bare.GetDefinitionList(names, count));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bare.LastErrorMessage(), "The ConfigSettings reference has not been set.");
}

TEST(CProcessDefList, AddCreatesAnEmptyFolderOnce) {
    DefinitionStore store;
    ASSERT_TRUE(store.list.AddDefinition("Monthly")) << store.list.LastErrorMessage();
    EXPECT_TRUE(fs::is_directory(store.root / "Monthly"));
    EXPECT_TRUE(fs::is_empty(store.root / "Monthly"));
    EXPECT_FALSE(store.list.AddDefinition("Monthly"));
    EXPECT_EQ(store.list.LastErrorMessage(), "Definition already exists.");
    store.settings.SetProcessDefinitionPath((store.root / "missing").string());
    EXPECT_FALSE(store.list.AddDefinition("Monthly"));
    EXPECT_EQ(store.list.LastErrorMessage(),
              NotFoundText() + " Folder: '" + (store.root / "missing").string() + "/'");
}

TEST(CProcessDefList, NamesThatAreNotOneFolderAreRefused) {
    DefinitionStore store;
    fs::create_directory(store.root / "Keep");
    for (const std::string& name : {std::string(""), std::string("."), std::string(".."),
                                    std::string("a/b"), std::string("a\\b"), std::string("a\0b", 3),
                                    std::string(" a"), std::string("a ")}) {
        const std::string text = "'" + name + "' is not a valid process definition name.";
        EXPECT_FALSE(store.list.AddDefinition(name));
        EXPECT_EQ(store.list.LastErrorMessage(), text);
        EXPECT_FALSE(store.list.RemoveDefinition(name));
        EXPECT_EQ(store.list.LastErrorMessage(), text);
        EXPECT_FALSE(store.list.RenameDefinition("Keep", name));
        EXPECT_EQ(store.list.LastErrorMessage(), text);
    }
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"Keep"}));
    EXPECT_TRUE(fs::exists(store.root.path()));
}

TEST(CProcessDefList, RemoveDeletesTheFolderAndOnlyTheLinkOfALinkedOne) {
    DefinitionStore store;
    fs::create_directories(store.root / "Old" / "Sub");
    store.root.Write("Old/Sub/file.txt", "x");
    ASSERT_TRUE(store.list.RemoveDefinition("Old")) << store.list.LastErrorMessage();
    EXPECT_FALSE(fs::exists(store.root / "Old"));

    test::TempDir elsewhere;
    elsewhere.Write("keep.txt", "x");
    fs::create_directory_symlink(elsewhere.path(), store.root / "Linked");
    ASSERT_TRUE(store.list.RemoveDefinition("Linked"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(store.root / "Linked")));
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));

    EXPECT_FALSE(store.list.RemoveDefinition("Gone"));
    EXPECT_EQ(store.list.LastErrorMessage(),
              NotFoundText() + " Folder: '" + (store.root / "Gone").string() + "'");
}

TEST(CProcessDefList, RenameRefusesATakenName) {
    DefinitionStore store;
    fs::create_directory(store.root / "A");
    store.root.Write("A/ProcessCntl.txt", "DSN A\r\n");
    fs::create_directory(store.root / "B");
    EXPECT_FALSE(store.list.RenameDefinition("A", "B"));
    EXPECT_EQ(store.list.LastErrorMessage(), "Definition already exists.");
    EXPECT_TRUE(fs::exists(store.root / "A" / "ProcessCntl.txt"));
    EXPECT_TRUE(fs::is_empty(store.root / "B"));
    ASSERT_TRUE(store.list.RenameDefinition("A", "C")) << store.list.LastErrorMessage();
    EXPECT_EQ(test::ReadFile(store.root / "C" / "ProcessCntl.txt"), "DSN A\r\n");
    EXPECT_FALSE(store.list.RenameDefinition("A", "D"));
    EXPECT_EQ(store.list.LastErrorMessage(),
              NotFoundText() + " Folder: '" + (store.root / "A").string() + "'");
}

/// Every file under `folder`, relative, with its contents.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? test::ReadFile(entry.path()) : "<folder>";
    return files;
}

TEST(CProcessDefList, ASystemTextEndsItsSentenceBeforeTheFolder) {
    DefinitionStore store;
    const std::string name(300, 'n');
    EXPECT_FALSE(store.list.AddDefinition(name));
    EXPECT_EQ(store.list.LastErrorMessage(),
              "File name too long. Folder: '" + (store.root / name).string() + "'");
}

TEST(CProcessDefList, ALetterCaseChangeIsARename) {
    DefinitionStore store;
    fs::create_directory(store.root / "sample");
    store.root.Write("sample/ProcessCntl.txt", "DSN A\r\n");
    ASSERT_TRUE(store.list.RenameDefinition("sample", "SAMPLE")) << store.list.LastErrorMessage();
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"SAMPLE"}));
    EXPECT_EQ(test::ReadFile(store.root / "SAMPLE" / "ProcessCntl.txt"), "DSN A\r\n");
    // Another folder under the other spelling is another definition.
    fs::create_directory(store.root / "sample");
    EXPECT_FALSE(store.list.RenameDefinition("SAMPLE", "sample"));
    EXPECT_EQ(store.list.LastErrorMessage(), "Definition already exists.");
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"SAMPLE", "sample"}));
}

TEST(CProcessDefList, ADefinitionThatARunHoldsIsNeitherRemovedNorRenamed) {
    DefinitionStore store;
    fs::create_directories(store.root / "Busy" / "Sub");
    store.root.Write("Busy/ProcessCntl.txt", "RunTAVOAcct Yes\r\n");
    store.root.Write("Busy/Sub/Detail.txt", "d\r\n");
    const std::map<std::string, std::string> before = Contents(store.root / "Busy");
    const std::string busy = "The process definition 'Busy' is already being processed.";
    {
        // A run at work in another program.
        test::DefinitionHolder run(store.root / "Busy");
        EXPECT_FALSE(store.list.RemoveDefinition("Busy"));
        EXPECT_EQ(store.list.LastErrorMessage(), busy);
        EXPECT_FALSE(store.list.RenameDefinition("Busy", "Other"));
        EXPECT_EQ(store.list.LastErrorMessage(), busy);
        EXPECT_EQ(store.Names(), (std::vector<std::string>{"Busy"}));
        EXPECT_EQ(Contents(store.root / "Busy"), before);
    }
    {
        // Another object of this program.
        CDefinitionLock run;
        std::string reason;
        ASSERT_EQ(run.Take((store.root / "Busy").string(), reason), CDefinitionLock::Result::Taken)
            << reason;
        EXPECT_FALSE(store.list.RenameDefinition("Busy", "Other"));
        EXPECT_EQ(store.list.LastErrorMessage(), busy);
        EXPECT_FALSE(store.list.RemoveDefinition("Busy"));
        EXPECT_EQ(store.list.LastErrorMessage(), busy);
    }
    // The lock leaves nothing in the folder.
    EXPECT_EQ(Contents(store.root / "Busy"), before);
    // Once the run has ended both work.
    ASSERT_TRUE(store.list.RenameDefinition("Busy", "Other")) << store.list.LastErrorMessage();
    EXPECT_EQ(Contents(store.root / "Other"), before);
    ASSERT_TRUE(store.list.RemoveDefinition("Other")) << store.list.LastErrorMessage();
    EXPECT_TRUE(store.Names().empty());
}

}  // namespace
}  // namespace tavo
