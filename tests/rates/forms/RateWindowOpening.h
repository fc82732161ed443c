#pragma once

#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"

namespace tavo::test {

/// What a click on a main-window node showed.
struct OpenedWindow {
    std::string title;               ///< the title of the window `name`
    std::vector<std::string> shown;  ///< every window shown, in order
};

/// Connects a main window, registers the rate windows, clicks the node `key`
/// and closes the window `name` it shows with its OK button.
inline OpenedWindow OpenRateWindow(const std::string& key, const char* name) {
    host::ScopedScriptedHost host;
    ConnectedMainWindow main;
    CMainController& controller = main.controller;
    AddRateWindows(controller.RegisteredWindows());
    host.msgBox->shown.clear();
    WindowScript script;
    OpenedWindow opened;
    script.When(name, [&](QWidget& window) {
        opened.title = window.windowTitle().toStdString();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick(key);
    opened.shown = script.Shown();
    return opened;
}

}  // namespace tavo::test
