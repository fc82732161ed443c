// The definition windows over a definition that is a link to the root of the
// file system. The windows work in another process whose root folder is a
// folder of the test's, so that the real root is never within their reach,
// even when the refusal is broken: afterwards that folder is exactly as it
// was.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

/// Every file under `folder`, relative, with its contents; links are not
/// followed.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            files[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else
            files[name] = entry.is_regular_file() ? test::ReadFile(entry.path()) : "<folder>";
    }
    return files;
}

const std::string RootDefinition = test::RootDefRefusal;
const std::string LinkedOutput = test::LinkedRunFailure;

/// The other process of the test below: the list window, opened through the
/// main window, edits and processes the definitions. It ends with the exit
/// status 0 when each refused, 1 when one did not, and CannotEnterPrivateRoot
/// when it could not have a root of its own.
TEST(DefinitionAtTheRootWindows, RefuseInTheirOwnRoot) {
    const char* folder = std::getenv(PrivateRootVariable);
    if (folder == nullptr) GTEST_SKIP() << "started by other tests only";
    host::ScopedScriptedHost host;
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString("DSN=admin");
    test::ConnectedMainWindow main;
    main.env.settingsObject = settings;
    AddProcessingWindows(main.controller.RegisteredWindows());
    // The main window opens the list over the test's own folder, so that
    // what the windows load (fonts, styles) and the main window's check of
    // its connection come before the root changes; then the list is read
    // again at the private root.
    settings->SetProcessDefinitionPath((fs::path(folder) / "defs").string());
    host.msgBox->shown.clear();
    for (int i = 0; i < 2; ++i) host.msgBox->Answer(host::vbNo);  // the event log questions
    test::WindowScript script;
    std::vector<std::string> listed;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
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
        list->SelectKey("PID#RootDef");
        Find<QPushButton>(&window, "btnEdit")->click();
        Find<QPushButton>(&window, "btnProcess")->click();
        test::SaveScreenshot({&window}, Screenshot);
        list->SelectKey("PID#Linked");
        Find<QPushButton>(&window, "btnProcess")->click();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FProcessDefLstMaint"});
    EXPECT_EQ(listed, (std::vector<std::string>{"Linked", "RootDef"}));
    const std::string eventLog = "\r\n\r\nWould you like to see the event log?";
    EXPECT_EQ(host.msgBox->Prompts(),
              (std::vector<std::string>{RootDefinition,
                                        "Process TAVO failed: " + RootDefinition + eventLog,
                                        "Process TAVO failed: " + LinkedOutput + eventLog}));
    // No clean-up at exit: this process's own folders are out of its reach.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

// Edit of a definition that is a link to the root says why and opens no
// editor, writing no control file there; Process of it, and of a definition
// whose output file lies behind a link to the root, says why the run failed
// and deletes none of the files the run would make again
// (RemoveFilesBeforeProcessing) nor writes anything there.
TEST(DefinitionAtTheRootWindows, WriteAndDeleteNothingThere) {
    test::TempDir root;
    test::WriteDefinitionsLinkedToTheRoot(root);
    const std::map<std::string, std::string> before = Contents(root.path());

    const pid_t child =
        test::StartTestChild("DefinitionAtTheRootWindows.RefuseInTheirOwnRoot",
                             {std::string(PrivateRootVariable) + "=" + root.path().string()});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the other process ended with signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == CannotEnterPrivateRoot)
        GTEST_SKIP() << "this machine gives a process no root folder of its own";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a window did not refuse";

    // The screenshot the other process saved lies where the build's
    // screenshot folder is within its root.
    const fs::path shots = root.path() / test::ScreenshotDir().relative_path();
    const fs::path shot = shots / (Screenshot + ".png");
    EXPECT_TRUE(fs::exists(shot));
    std::error_code ec;
    fs::create_directories(test::ScreenshotDir(), ec);
    fs::copy_file(shot, test::ScreenshotDir() / shot.filename(),
                  fs::copy_options::overwrite_existing, ec);
    fs::remove_all(root.path() / *test::ScreenshotDir().relative_path().begin(), ec);

    // Besides, the other process wrote its event log entry into the machine
    // store, and its window placement into its user store, whose folder
    // (within the test's root) lies where that is within its root.
    const std::string userStore = test::TestRoot().relative_path().begin()->string();
    std::map<std::string, std::string> after = Contents(root.path());
    std::erase_if(after, [&](const auto& entry) {
        return entry.first.starts_with(MachineStore) || entry.first == userStore ||
               entry.first.starts_with(userStore + "/");
    });
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace tavo
