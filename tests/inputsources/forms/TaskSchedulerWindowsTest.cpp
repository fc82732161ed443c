#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

TEST(TaskSchedulerOpeners, TheKeyOpensTheSchedulerModallyOverTheMainWindow) {
    host::ScopedScriptedHost host;
    // The window reads the account's crontab: a stand-in with none answers.
    test::TempDir bin;
    const auto fake = bin.Write("crontab", "#!/bin/sh\necho 'no crontab for tester' >&2\nexit 1\n");
    // The script has to be executable to be run by name.
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer from getenv.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
    QWidget owner;
    controller.RegisteredWindows().owner = &owner;
    AddTaskSchedulerWindows(controller.RegisteredWindows());
    host.msgBox->shown.clear();

    bool shown = false;
    test::WindowScript script;
    script.When("FInpSrcScheduler", [&](QWidget& w) {
        shown = true;
        EXPECT_TRUE(w.isModal());
        test::Find<QPushButton>(&w, "btnOK")->click();
    });
    controller.NodeClick("KEY_INPUTSOURCE_SCHED");
    EXPECT_TRUE(shown);
    setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace tavo
