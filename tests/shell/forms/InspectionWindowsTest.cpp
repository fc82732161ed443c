/*
 * Opens the event viewer, the database profiler and the stored procedure runner by sending
 * navigation keys to a real controller, then checks what each window shows. The fixture redirects
 * the settings folders, logs one event and connects before each test. Handlers registered on a
 * WindowScript run while NodeClick opens the window, so they must be in place before the click,
 * and they pass their findings back through captured variables.
 */
#include <cstdlib>
#include <string>

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/EventLogTestSupport.h"

namespace tavo {
namespace {

using test::Find;

/// The inspection entries of the main window, chosen through the controller
/// on a SQLite data source, with the event-log store and the user's settings
/// in fresh folders.
class InspectionFromTheMainWindow : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"TAVO_MACHINE_DIR", "XDG_CONFIG_HOME"}) {
            const char* old = std::getenv(name);
            old_.emplace_back(name, old ? old : "");
        }
        // Both variables must point into the temporary folder before the event is appended and the
        // controller connects, so that neither works on the user's own files.
        setenv("TAVO_MACHINE_DIR", (dir_.path() / "machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        test::Append("TAVO", 4, 2, 0x60000001u, "Process: Feed Load\r\nProcess Id: 7\r\nstarted", now);
        env_.Add("Main", {"good", "admin", "secret", "", ""});
        env_.defaultId = "Main";
        controller_.ConnectAndRefresh();
        AddInspectionWindows(controller_.RegisteredWindows());
        // Drops any box shown while connecting, so a test that expects no boxes judges only the
        // windows it opens.
        host_.msgBox->shown.clear();
    }
    void TearDown() override {
        for (const auto& [name, value] : old_) setenv(name.c_str(), value.c_str(), 1);
    }
    /// The event viewer's top-level texts when `key` opens it.
    std::vector<std::string> EventViewerRoots(const std::string& key, bool& adminTab) {
        std::vector<std::string> roots;
        test::WindowScript script;
        script.When("FEventViewer", [&](QWidget& window) {
            auto* tree = Find<QTreeWidget>(&window, "tvwMain");
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                roots.push_back(tree->topLevelItem(i)->text(0).toStdString());
            adminTab = Find<QTabWidget>(&window, "sstMain")->isTabVisible(1);
            window.hide();
        });
        controller_.NodeClick(key);
        // Catches a window that never opened, which would otherwise look like a viewer with no
        // roots.
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FEventViewer"});
        return roots;
    }

    test::TempDir dir_;
    host::ScopedScriptedHost host_;
    test::MemoryMainView view_;
    test::MemoryEnvironment env_;
    // Members are built in declaration order, so view_ and env_ must stay above the controller
    // that takes them.
    CMainController controller_{view_, env_};

  private:
    std::vector<std::pair<std::string, std::string>> old_;
};

TEST_F(InspectionFromTheMainWindow, TheAdministrationEventViewerReadsEveryRootWithTheFilesTab) {
    // Starts at the opposite of the expected value, so the check fails if the handler never writes
    // it.
    bool adminTab = false;
    EXPECT_EQ(EventViewerRoots("KEY_MAINT_EVENTVIEWER", adminTab),
              (std::vector<std::string>{"Administration", "Processing", "Reporting"}));
    EXPECT_TRUE(adminTab);
}

TEST_F(InspectionFromTheMainWindow, TheProcessingEventViewerReadsOnlyProcessingEntries) {
    bool adminTab = true;
    EXPECT_EQ(EventViewerRoots("KEY_PROCESS_EVENTVIEWER", adminTab),
              std::vector<std::string>{"Processing"});
    EXPECT_FALSE(adminTab);
}

TEST_F(InspectionFromTheMainWindow, WithTheLeftShiftHeldTheProcessingEventViewerOpensWithoutReading) {
    // Set after SetUp has connected, so the held key affects only the opening of the viewer.
    host_.keyboard->shift = true;
    bool adminTab = true;
    EXPECT_TRUE(EventViewerRoots("KEY_PROCESS_EVENTVIEWER", adminTab).empty());
    EXPECT_FALSE(adminTab);
}

TEST_F(InspectionFromTheMainWindow, TheProfilerAndTheRunnerOpen) {
    test::WindowScript script;
    script.When("FDatabaseProfiler", [](QWidget& window) {
        // The memory environment lends no configuration object: the tree stays empty.
        EXPECT_EQ(Find<QTreeWidget>(&window, "tvwDbInfo")->topLevelItemCount(), 0);
        Find<QPushButton>(&window, "btnOK")->click();
    });
    script.When("FDBSPExec", [](QWidget& window) {
        auto* list = Find<QTreeWidget>(&window, "lvwSPList");
        // Stops the handler unless there is exactly one row, because topLevelItem(0) is null on an
        // empty list.
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "No stored procedures available.");
        Find<QPushButton>(&window, "btnClose")->click();
    });
    controller_.NodeClick("KEY_DATABASE_PROFILER");
    controller_.NodeClick("KEY_MAINT_DBSPEXEC");
    EXPECT_EQ(script.Shown(), (std::vector<std::string>{"FDatabaseProfiler", "FDBSPExec"}));
    // The streamed front() is evaluated only when the check fails, which means the list has an
    // element to read.
    EXPECT_TRUE(host_.msgBox->shown.empty()) << host_.msgBox->shown.front().prompt;
}

}  // namespace
}  // namespace tavo
