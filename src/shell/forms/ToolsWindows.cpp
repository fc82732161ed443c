#include "WindowOpeners.h"
#include "tools/forms/MTableViewer.h"

namespace tavo {

/// Registers the tools windows with the main window.
void AddToolsWindows(CMainController::Windows& windows) {
    windows.tableViewer = [](const std::string& connectionString, const std::string& text,
                             QWidget* owner) {
        MTableViewer::ShowTableOrQuery(connectionString, text, owner);
    };
}

}  // namespace tavo
