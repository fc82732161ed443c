#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DefinitionHolder.h"
#include "platform/CConfigSettings.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionLock.h"
#include "processing/CProcessDefList.h"
#include "processing/CProcessTAVO.h"
#include "processing/MProcessDefinition.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"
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

const std::string RootRefusal =
    "The Process Definition Path '/' is the root of the file system, where no process "
    "definitions are kept: nothing is listed, made, renamed, removed or written there. Choose "
    "another folder as the \"Process Definition Path\" in System Administration > "
    "Configuration Information, on the Processing page.";

TEST(CProcessDefList, TheRootOfTheFileSystemIsKnownByEveryNameThatLeadsThere) {
    test::TempDir folder;
    fs::create_directory_symlink("/", folder / "to-root");
    fs::create_directory(folder / "defs");
    fs::create_directory_symlink(folder / "defs", folder / "to-defs");
    struct Case {
        std::string path;
        bool root;
    };
    const std::vector<Case> cases = {
        {"/", true},
        {"//", true},
        {"/./", true},
        {"/tmp/../", true},
        {(folder / "to-root").string() + "/", true},
        {(folder / "defs").string() + "/", false},
        {(folder / "to-defs").string() + "/", false},
        {(folder / "missing").string() + "/", false},
        {folder.path().string() + "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MProcessDefinition::IsFileSystemRoot(c.path), c.root);
        EXPECT_EQ(MProcessDefinition::FolderRefusal(c.path).empty(), !c.root);
    }
    EXPECT_EQ(MProcessDefinition::FolderRefusal("/"), RootRefusal);
}

// At the root of the file system the store, the control files and a run
// refuse to work. The calls run in another process whose root folder is a
// folder of the test's (the real root is never within their reach, even when
// the refusal is broken): afterwards that folder is exactly as it was.
constexpr const char* PrivateRootVariable = "TAVO_TEST_PRIVATE_ROOT";
constexpr const char* RootMarker = "private-root-of-a-test";
constexpr int CannotEnterPrivateRoot = 42;
constexpr const char* MachineStore = "machine-store";

/// Makes `folder` the root folder of this process: "" once "/" is that
/// folder, else why not. A superuser changes its root at once; another user
/// first takes a user and mount namespace of its own.
std::string EnterPrivateRoot(const std::string& folder) {
    if (::geteuid() != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    if (::chroot(folder.c_str()) != 0 || ::chdir("/") != 0)
        return std::string("chroot: ") + std::strerror(errno);
    if (::access((std::string("/") + RootMarker).c_str(), F_OK) != 0)
        return "the root folder is not the test's folder";
    return {};
}

/// The calls at the root, in a process whose root folder is `folder`: the
/// exit status is 0 when each refused, 1 when one did not, and
/// CannotEnterPrivateRoot when the process could not have a root of its own.
[[noreturn]] void RefuseEverythingAtAPrivateRoot(const std::string& folder) {
    // The failed run's entry in the event log goes to a machine store of the
    // private root's own.
    ::setenv("TAVO_MACHINE_DIR", (std::string("/") + MachineStore).c_str(), 1);
    CConfigSettings settings;
    settings.SetProcessDefinitionPath("/");
    EXPECT_EQ(settings.ProcessDefinitionPath(), "/");
    CProcessDefList list;
    list.ConfigSettingsRef(&settings);
    CControlFileProcess process;
    process.DefinitionPath("/");
    process.DefinitionName("bin");
    CProcessTAVO run;
    run.DefinitionPath("/");
    run.DefinitionName("bin");
    if (const std::string reason = EnterPrivateRoot(folder); !reason.empty()) {
        std::cerr << "no private root: " << reason << std::endl;
        std::_Exit(CannotEnterPrivateRoot);
    }
    std::vector<std::string> names{"x"};
    long count = 5;
    EXPECT_FALSE(list.GetDefinitionList(names, count));
    EXPECT_EQ(list.LastErrorMessage(), RootRefusal);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(list.AddDefinition("made"));
    EXPECT_EQ(list.LastErrorMessage(), RootRefusal);
    EXPECT_FALSE(list.RenameDefinition("bin", "renamed"));
    EXPECT_EQ(list.LastErrorMessage(), RootRefusal);
    EXPECT_FALSE(list.RemoveDefinition("bin"));
    EXPECT_EQ(list.LastErrorMessage(), RootRefusal);
    EXPECT_FALSE(process.LoadFile());
    EXPECT_EQ(process.LastErrorMessage(), RootRefusal);
    EXPECT_FALSE(process.SaveFile());
    EXPECT_FALSE(run.ProcessTAVO());
    EXPECT_EQ(vb::CStr(run.LastErrorMessage()), RootRefusal);
    // No clean-up at exit: this process's own folders are out of its reach.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

/// The other process of the test below. The calls run in a process of its
/// own (forked here), so that this one ends in the real root and removes its
/// folders as every test program does.
TEST(CProcessDefListAtTheRoot, RefusesEverythingInItsOwnRoot) {
    const char* folder = std::getenv(PrivateRootVariable);
    if (folder == nullptr) GTEST_SKIP() << "started by other tests only";
    const pid_t calls = ::fork();
    ASSERT_GE(calls, 0);
    if (calls == 0) RefuseEverythingAtAPrivateRoot(folder);
    int status = 0;
    ASSERT_EQ(::waitpid(calls, &status, 0), calls);
    ASSERT_TRUE(WIFEXITED(status)) << "the calls ended with signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == CannotEnterPrivateRoot) std::exit(CannotEnterPrivateRoot);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CProcessDefList, AtTheRootOfTheFileSystemNothingIsListedMadeRenamedRemovedOrWritten) {
    test::TempDir root;
    root.Write(RootMarker, "");
    fs::create_directories(root / "bin" / "lib");
    root.Write("bin/tool", "kept");
    const std::map<std::string, std::string> before = Contents(root.path());
    const pid_t child =
        test::StartTestChild("CProcessDefListAtTheRoot.RefusesEverythingInItsOwnRoot",
                             {std::string(PrivateRootVariable) + "=" + root.path().string()});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the other process ended with signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == CannotEnterPrivateRoot)
        GTEST_SKIP() << "this machine gives a process no root folder of its own";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a call at the root did not refuse";
    std::map<std::string, std::string> after = Contents(root.path());
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with(MachineStore); });
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace tavo
