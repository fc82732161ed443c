#pragma once

#include "ShellTestSupport.h"
#include "shell/CMainController.h"

namespace tavo::test {

/// The main window's logic over the memory view and environment, connected to
/// the data source "Main" (DSN "good": a real SQLite database). A test
/// registers its area's windows on `controller.RegisteredWindows()` and clicks
/// the nodes; it makes its scripted host before this, since connecting may
/// show a message.
struct ConnectedMainWindow {
    ConnectedMainWindow() {
        env.Add("Main", {"good", "admin", "secret", "", ""});
        env.defaultId = "Main";
        controller.ConnectAndRefresh();
    }

    MemoryMainView view;
    MemoryEnvironment env;
    CMainController controller{view, env};
};

}  // namespace tavo::test
