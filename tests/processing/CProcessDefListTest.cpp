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
#include "PrivateRoot.h"
#include "platform/CConfigSettings.h"
#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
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
using test::CannotEnterPrivateRoot;
using test::EnterPrivateRoot;
using test::PrivateRootVariable;
constexpr const char* RootMarker = test::PrivateRootMarker;
constexpr const char* MachineStore = test::PrivateMachineStore;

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

/// The other process of a test below. The calls run in a process of its
/// own (forked here), so that this one ends in the real root and removes its
/// folders as every test program does.
void CallsInTheirOwnRoot(void (*calls)(const std::string& folder)) {
    const char* folder = std::getenv(PrivateRootVariable);
    if (folder == nullptr) GTEST_SKIP() << "started by other tests only";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) calls(folder);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the calls ended with signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == CannotEnterPrivateRoot) std::exit(CannotEnterPrivateRoot);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CProcessDefListAtTheRoot, RefusesEverythingInItsOwnRoot) {
    CallsInTheirOwnRoot(RefuseEverythingAtAPrivateRoot);
}

/// Runs the test `childTest` in another process whose root folder is `root`
/// (which holds the marker): its exit status, or -1 when it ended otherwise.
int ExitStatusInPrivateRoot(const test::TempDir& root, const std::string& childTest) {
    const pid_t child = test::StartTestChild(
        childTest, {std::string(PrivateRootVariable) + "=" + root.path().string()});
    EXPECT_GT(child, 0);
    if (child <= 0) return -1;
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the other process ended with signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// What a private root holds, but the machine store its process writes.
std::map<std::string, std::string> PrivateRootContents(const test::TempDir& root) {
    std::map<std::string, std::string> files = test::FilesUnder(root.path());
    std::erase_if(files, [](const auto& entry) { return entry.first.starts_with(MachineStore); });
    return files;
}

/// Runs `childTest` in a private root that `write` prepared, expecting each
/// of its calls to refuse: false when no process could have a root of its
/// own here; else what the root held before and holds after.
bool CallsInAPrivateRoot(void (*write)(const test::TempDir& root), const std::string& childTest,
                         std::map<std::string, std::string>& before,
                         std::map<std::string, std::string>& after) {
    test::TempDir root;
    write(root);
    before = test::FilesUnder(root.path());
    const int status = ExitStatusInPrivateRoot(root, childTest);
    if (status == CannotEnterPrivateRoot) return false;
    EXPECT_EQ(status, 0) << "a call did not refuse";
    after = PrivateRootContents(root);
    return true;
}

TEST(CProcessDefList, AtTheRootOfTheFileSystemNothingIsListedMadeRenamedRemovedOrWritten) {
    std::map<std::string, std::string> before, after;
    if (!CallsInAPrivateRoot(
            [](const test::TempDir& root) {
                root.Write(RootMarker, "");
                fs::create_directories(root / "bin" / "lib");
                root.Write("bin/tool", "kept");
            },
            "CProcessDefListAtTheRoot.RefusesEverythingInItsOwnRoot", before, after))
        GTEST_SKIP() << "this machine gives a process no root folder of its own";
    EXPECT_EQ(after, before);
}

// The definitions of WriteDefinitionsLinkedToTheRoot.
constexpr const char* LinkedDefinitions = "/defs";

/// Makes `folder` the root folder of this process, its machine store (for a
/// failed run's event log entry) within it; ends the process with
/// CannotEnterPrivateRoot when it cannot.
void EnterOrEnd(const std::string& folder) {
    ::setenv("TAVO_MACHINE_DIR", (std::string("/") + MachineStore).c_str(), 1);
    if (const std::string reason = EnterPrivateRoot(folder); !reason.empty()) {
        std::cerr << "no private root: " << reason << std::endl;
        std::_Exit(CannotEnterPrivateRoot);
    }
}

/// A run of the definition `name` in LinkedDefinitions, and its failure.
struct RunCase {
    std::string name, failure;
};

void ExpectRunsFail(const std::vector<RunCase>& runs) {
    for (const RunCase& c : runs) {
        SCOPED_TRACE(c.name);
        CProcessTAVO run;
        run.DefinitionPath(LinkedDefinitions);
        run.DefinitionName(c.name);
        EXPECT_FALSE(run.ProcessTAVO());
        EXPECT_EQ(vb::CStr(run.LastErrorMessage()), c.failure);
    }
}

/// The calls on those definitions, in a process whose root folder is
/// `folder`: the exit status as RefuseEverythingAtAPrivateRoot's.
[[noreturn]] void RefuseTheDefinitionsLinkedToAPrivateRoot(const std::string& folder) {
    EnterOrEnd(folder);
    const std::string rootDefinition = test::RootDefRefusal;
    // The editor's loads and saves of each control file.
    CControlFileProcess process;
    CControlFileAcct acct;
    CControlFileBill bill;
    for (CControlFile* file : std::vector<CControlFile*>{&process, &acct, &bill}) {
        SCOPED_TRACE(file->FilePath());
        file->DefinitionPath(LinkedDefinitions);
        file->DefinitionName("RootDef");
        EXPECT_FALSE(file->LoadFile());
        EXPECT_EQ(file->LastErrorMessage(), rootDefinition);
        EXPECT_FALSE(file->LoadFile(CControlFile::Missing::KeepMissing));
        EXPECT_EQ(file->LastErrorMessage(), rootDefinition);
        EXPECT_FALSE(file->SaveFile());
        EXPECT_EQ(file->LastErrorMessage(), rootDefinition);
    }
    process.SetField_Description("changed");
    EXPECT_FALSE(process.SaveFile());
    EXPECT_EQ(process.LastErrorMessage(), rootDefinition);
    ExpectRunsFail({{"RootDef", rootDefinition}, {"Linked", test::LinkedRunFailure}});
    // The way out: removing the definition removes its link alone.
    CConfigSettings settings;
    settings.SetProcessDefinitionPath(LinkedDefinitions);
    CProcessDefList list;
    list.ConfigSettingsRef(&settings);
    EXPECT_TRUE(list.RemoveDefinition("RootDef")) << list.LastErrorMessage();
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(CProcessDefListAtTheRoot, RefusesTheDefinitionsLinkedToItsOwnRoot) {
    CallsInTheirOwnRoot(RefuseTheDefinitionsLinkedToAPrivateRoot);
}

// Editing or running a definition that is a link to the root writes no
// control file there, and a run deletes none of the files it would make
// again (RemoveFilesBeforeProcessing), archives nothing there and hands no
// engine the root as its folder; nor does a run whose output file lies behind
// a link inside the definition folder delete that file. Removing the
// definition then removes only its link.
TEST(CProcessDefList, ADefinitionLinkedToTheRootWritesAndDeletesNothingThere) {
    std::map<std::string, std::string> before, after;
    if (!CallsInAPrivateRoot(test::WriteDefinitionsLinkedToTheRoot,
                             "CProcessDefListAtTheRoot.RefusesTheDefinitionsLinkedToItsOwnRoot",
                             before, after))
        GTEST_SKIP() << "this machine gives a process no root folder of its own";
    before.erase("defs/RootDef");
    EXPECT_EQ(after, before);
}

/// The calls on the definitions of WriteFilesLinkedToTheRoot, in a process
/// whose root folder is `folder`: the exit status as
/// RefuseEverythingAtAPrivateRoot's.
[[noreturn]] void RefuseTheFilesLinkedToAPrivateRoot(const std::string& folder) {
    EnterOrEnd(folder);
    // Where each link leads, and whether that is the root folder.
    struct Target {
        std::string file, atRoot;
    };
    const std::vector<Target> targets = {
        {"/defs/Files/ProcessCntl.txt", "/victim.txt"},
        {"/defs/Files/AcctCntl.txt", "/made-acct.txt"},
        {"/defs/Files/BillCntl.txt", "/made-bill.txt"},
        {"/defs/Files/chain", "/made-bill.txt"},
        {"/defs/Sorted/Detail.txt", "/victim.txt"},
        {"/defs/Elsewhere/ProcessCntl.txt", ""},
        {"/defs/Sorted/CurrentXsr.txt", ""},
        {"/defs/Sorted/missing.txt", ""},
        {"/victim.txt", ""},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.file);
        EXPECT_EQ(MProcessDefinition::LinkTargetAtRoot(t.file), t.atRoot);
    }
    // The editor's loads and saves of each control file, and the first load
    // of a definition, which writes a missing file's defaults.
    CControlFileProcess process;
    CControlFileAcct acct;
    CControlFileBill bill;
    const std::vector<std::pair<CControlFile*, std::string>> files = {
        {&process, test::LinkedControlFileRefusal("ProcessCntl.txt", "/victim.txt")},
        {&acct, test::LinkedControlFileRefusal("AcctCntl.txt", "/made-acct.txt")},
        {&bill, test::LinkedControlFileRefusal("BillCntl.txt", "/made-bill.txt")},
    };
    for (const auto& [file, refusal] : files) {
        SCOPED_TRACE(file->FilePath());
        file->DefinitionPath(LinkedDefinitions);
        file->DefinitionName("Files");
        EXPECT_FALSE(file->LoadFile());
        EXPECT_EQ(file->LastErrorMessage(), refusal);
        EXPECT_FALSE(file->LoadFile(CControlFile::Missing::KeepMissing));
        EXPECT_EQ(file->LastErrorMessage(), refusal);
        EXPECT_EQ(file->SaveRefusal(), refusal);
        EXPECT_FALSE(file->SaveFile());
        EXPECT_EQ(file->LastErrorMessage(), refusal);
    }
    process.SetField_Description("changed");
    EXPECT_FALSE(process.SaveFile());
    EXPECT_EQ(process.LastErrorMessage(), files[0].second);
    std::size_t failed = 9, renamed = 9;
    EXPECT_FALSE(CControlFile::SaveTogether({&process, &acct, &bill}, failed, renamed));
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(renamed, 0u);
    // A link elsewhere is the administrator's own: read and saved through.
    CControlFileProcess elsewhere;
    elsewhere.DefinitionPath(LinkedDefinitions);
    elsewhere.DefinitionName("Elsewhere");
    EXPECT_TRUE(elsewhere.LoadFile()) << elsewhere.LastErrorMessage();
    std::string description;
    elsewhere.GetField_Description(description);
    EXPECT_EQ(description, "kept");
    elsewhere.SetField_Description("changed elsewhere");
    EXPECT_TRUE(elsewhere.SaveFile()) << elsewhere.LastErrorMessage();
    // Runs that would write or replace a file through a link into the root.
    ExpectRunsFail({
        {"Files", "Error loading process control file: " + files[0].second},
        {"Sorted", test::SortedRunFailure},
        {"Messages", test::MessagesRunFailure},
        {"Dangling", test::DanglingRunFailure},
    });
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(CProcessDefListAtTheRoot, RefusesTheFilesLinkedToItsOwnRoot) {
    CallsInTheirOwnRoot(RefuseTheFilesLinkedToAPrivateRoot);
}

// A control file or a file a run writes that is a symbolic link into the
// root of the file system (absolute or leading up, to a file there or to one
// a write would make there, directly or through another link) is neither
// read nor written nor made by an edit, and a run refuses before anything is
// written; a control file linked elsewhere is saved through its link.
TEST(CProcessDefList, FilesLinkedIntoTheRootAreNeitherReadNorWrittenThere) {
    std::map<std::string, std::string> before, after;
    if (!CallsInAPrivateRoot(test::WriteFilesLinkedToTheRoot,
                             "CProcessDefListAtTheRoot.RefusesTheFilesLinkedToItsOwnRoot", before,
                             after))
        GTEST_SKIP() << "this machine gives a process no root folder of its own";
    before["kept/ProcessCntl.txt"] = "Description changed elsewhere\r\n";
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace tavo
