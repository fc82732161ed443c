// The definition windows over a definition that is a link to the root of the
// file system. The windows work in another process whose root folder is a
// folder of the test's, so that the real root is never within their reach,
// even when the refusal is broken: afterwards that folder is exactly as it
// was.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "PrivateRoot.h"
#include "WindowOpeners.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Find;

using test::CannotEnterPrivateRoot;
using test::EnterPrivateRoot;
using test::PrivateRootVariable;
constexpr const char* MachineStore = test::PrivateMachineStore;
const std::string Screenshot = "FProcessDefLstMaint-definition-at-the-root";

const std::string RootDefinition = test::RootDefRefusal;
const std::string LinkedOutput = test::LinkedRunFailure;
const std::string EventLogQuestion = "\r\n\r\nWould you like to see the event log?";

/// The other process of a test below: the main window opens the list window
/// over the definitions folder "/defs" of the private root its test named,
/// where `inRoot` works with the list; each event log question is answered
/// No. `Exit` ends the process with the exit status 0 when no expectation
/// failed, 1 when one did, and CannotEnterPrivateRoot when it could not have
/// a root of its own.
struct ListInPrivateRoot {
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    test::ConnectedMainWindow main;
    test::WindowScript script;
    /// The definitions listed in the private root.
    std::vector<std::string> listed;

    ListInPrivateRoot() {
        settings->SetConnectionString("DSN=admin");
        main.env.settingsObject = settings;
        AddProcessingWindows(main.controller.RegisteredWindows());
    }

    /// True in the process a test below started.
    static bool Started() { return std::getenv(PrivateRootVariable) != nullptr; }

    /// False when not started by a test below. `editor`, when given, works
    /// with the one definition editor the list opens.
    bool Show(const std::function<void(QWidget& list)>& inRoot,
              const test::WindowScript::Action& editor = {}) {
        const char* folder = std::getenv(PrivateRootVariable);
        if (folder == nullptr) return false;
        // The main window opens the list over the test's own folder, so that
        // what the windows load (fonts, styles) and the main window's check
        // of its connection come before the root changes; then the list is
        // read again at the private root.
        settings->SetProcessDefinitionPath((fs::path(folder) / "defs").string());
        host.msgBox->shown.clear();
        for (int i = 0; i < 8; ++i) host.msgBox->Answer(host::vbNo);  // the event log questions
        script.When("FProcessDefLstMaint", [this, folder, inRoot](QWidget& window) {
            QApplication::processEvents();
            window.grab();
            // A failed run's event log entry goes to a machine store of the
            // private root's own.
            ::setenv("TAVO_MACHINE_DIR", (std::string("/") + MachineStore).c_str(), 1);
            if (const std::string reason = EnterPrivateRoot(folder); !reason.empty()) {
                std::cerr << "no private root: " << reason << std::endl;
                std::_Exit(CannotEnterPrivateRoot);
            }
            settings->SetProcessDefinitionPath("/defs");
            Find<QAction>(&window, "mnuViewRefresh")->trigger();
            auto* list = Find<CKeyedList>(&window, "lvwMain");
            for (int row = 0; row < list->Count(); ++row) listed.push_back(list->Value(row, 0));
            inRoot(window);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        if (editor) script.When("FProcessDefMaint", editor);
        main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
        return true;
    }

    [[noreturn]] static void Exit() {
        // No clean-up at exit: this process's own folders are out of its reach.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
};

/// Runs the test `childTest` in another process whose root folder is `root`:
/// false when that process could have no root of its own. The screenshots it
/// saved are copied to the build's screenshot folder; what it wrote into its
/// stores (the machine store's event log, its window placement) is left out
/// of `after`, which is every file under `root` afterwards (FilesUnder).
bool RunInPrivateRoot(const test::TempDir& root, const std::string& childTest,
                      std::map<std::string, std::string>& after) {
    const pid_t child = test::StartTestChild(
        childTest, {std::string(PrivateRootVariable) + "=" + root.path().string()});
    EXPECT_GT(child, 0);
    if (child <= 0) return true;
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the other process ended with signal " << WTERMSIG(status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == CannotEnterPrivateRoot) return false;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a window did not refuse";

    // The screenshots the other process saved lie where the build's
    // screenshot folder is within its root.
    const fs::path shots = root.path() / test::ScreenshotDir().relative_path();
    std::error_code ec;
    fs::create_directories(test::ScreenshotDir(), ec);
    bool saved = false;
    for (const auto& shot : fs::directory_iterator(shots, ec)) {
        saved = true;
        fs::copy_file(shot.path(), test::ScreenshotDir() / shot.path().filename(),
                      fs::copy_options::overwrite_existing, ec);
    }
    EXPECT_TRUE(saved) << "no screenshot in " << shots;
    fs::remove_all(root.path() / *test::ScreenshotDir().relative_path().begin(), ec);

    // The user store's folder (within the test's root) lies where that is
    // within its root.
    const std::string userStore = test::TestRoot().relative_path().begin()->string();
    after = test::FilesUnder(root.path());
    std::erase_if(after, [&](const auto& entry) {
        return entry.first.starts_with(MachineStore) || entry.first == userStore ||
               entry.first.starts_with(userStore + "/");
    });
    return true;
}

/// Runs `childTest` in a private root that `write` prepared, and expects
/// every file there as it was.
void ExpectPrivateRootKept(void (*write)(const test::TempDir& root), const std::string& childTest) {
    test::TempDir root;
    write(root);
    const std::map<std::string, std::string> before = test::FilesUnder(root.path());
    std::map<std::string, std::string> after;
    if (!RunInPrivateRoot(root, childTest, after))
        GTEST_SKIP() << "this machine gives a process no root folder of its own";
    EXPECT_EQ(after, before);
}

/// The list window edits and processes the definitions that are links to
/// the root.
TEST(DefinitionAtTheRootWindows, RefuseInTheirOwnRoot) {
    ListInPrivateRoot in;
    if (!in.Show([](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, "lvwMain");
            list->SelectKey("PID#RootDef");
            Find<QPushButton>(&window, "btnEdit")->click();
            Find<QPushButton>(&window, "btnProcess")->click();
            test::SaveScreenshot({&window}, Screenshot);
            list->SelectKey("PID#Linked");
            Find<QPushButton>(&window, "btnProcess")->click();
        }))
        GTEST_SKIP() << "started by other tests only";
    EXPECT_EQ(in.script.Shown(), std::vector<std::string>{"FProcessDefLstMaint"});
    EXPECT_EQ(in.listed, (std::vector<std::string>{"Linked", "RootDef"}));
    EXPECT_EQ(in.host.msgBox->Prompts(),
              (std::vector<std::string>{
                  RootDefinition, "Process TAVO failed: " + RootDefinition + EventLogQuestion,
                  "Process TAVO failed: " + LinkedOutput + EventLogQuestion}));
    ListInPrivateRoot::Exit();
}

// Edit of a definition that is a link to the root says why and opens no
// editor, writing no control file there; Process of it, and of a definition
// whose output file lies behind a link to the root, says why the run failed
// and deletes none of the files the run would make again
// (RemoveFilesBeforeProcessing) nor writes anything there.
TEST(DefinitionAtTheRootWindows, WriteAndDeleteNothingThere) {
    ExpectPrivateRootKept(test::WriteDefinitionsLinkedToTheRoot,
                          "DefinitionAtTheRootWindows.RefuseInTheirOwnRoot");
}

/// The list window edits a definition whose control files are links into
/// the root, applies, and processes definitions whose run files are.
TEST(DefinitionAtTheRootWindows, RefuseFilesLinkedIntoTheirOwnRoot) {
    if (!ListInPrivateRoot::Started()) GTEST_SKIP() << "started by other tests only";
    ListInPrivateRoot in;
    std::vector<std::string> inEditor;
    in.Show(
        [](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, "lvwMain");
            list->SelectKey("PID#Files");
            Find<QPushButton>(&window, "btnEdit")->click();
            for (const char* name : {"PID#Sorted", "PID#Messages", "PID#Dangling"}) {
                list->SelectKey(name);
                Find<QPushButton>(&window, "btnProcess")->click();
            }
        },
        [&](QWidget& editor) {
            QApplication::processEvents();
            const std::size_t shown = in.host.msgBox->shown.size();
            Find<QPushButton>(&editor, "btnApply")->click();
            for (std::size_t i = shown; i < in.host.msgBox->shown.size(); ++i)
                inEditor.push_back(in.host.msgBox->shown[i].prompt);
            test::SaveScreenshot({&editor}, "FProcessDefMaint-files-linked-to-the-root");
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
    EXPECT_EQ(in.script.Shown(),
              (std::vector<std::string>{"FProcessDefLstMaint", "FProcessDefMaint"}));
    const std::string process = test::LinkedControlFileRefusal("ProcessCntl.txt", "/victim.txt");
    EXPECT_EQ(inEditor, std::vector<std::string>{"Unable to update the Process control file: " +
                                                 process + "\r\n\r\nNo control file was saved."});
    EXPECT_EQ(
        in.host.msgBox->Prompts(),
        (std::vector<std::string>{
            "Unable to load Process control information: " + process,
            "Unable to load Account control information: " +
                test::LinkedControlFileRefusal("AcctCntl.txt", "/made-acct.txt"),
            "Unable to load Bill control information: " +
                test::LinkedControlFileRefusal("BillCntl.txt", "/made-bill.txt"),
            inEditor.empty() ? std::string() : inEditor.front(),
            "Process TAVO failed: " + std::string(test::SortedRunFailure) + EventLogQuestion,
            "Process TAVO failed: " + std::string(test::MessagesRunFailure) + EventLogQuestion,
            "Process TAVO failed: " + std::string(test::DanglingRunFailure) + EventLogQuestion}));
    ListInPrivateRoot::Exit();
}

// Edit of a definition whose control files are links into the root says so
// for each and makes none of them there, Apply replaces none, and Process of
// a definition whose output, bill input or engine message file is such a
// link says why the run failed before anything is written.
TEST(DefinitionAtTheRootWindows, FilesLinkedIntoTheRootAreNeitherMadeNorReplaced) {
    ExpectPrivateRootKept(test::WriteFilesLinkedToTheRoot,
                          "DefinitionAtTheRootWindows.RefuseFilesLinkedIntoTheirOwnRoot");
}

}  // namespace
}  // namespace tavo
