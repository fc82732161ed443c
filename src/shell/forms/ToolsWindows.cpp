#include "WindowOpeners.h"
#include "tools/forms/CFDBUpgrade.h"
#include "tools/forms/MTableViewer.h"

namespace tavo {

/// Registers the tools windows with the main window.
void AddToolsWindows(CMainController::Windows& windows) {
    windows.tableViewer = [](const std::string& connectionString, const std::string& text,
                             QWidget* owner) {
        MTableViewer::ShowTableOrQuery(connectionString, text, owner);
    };
    // The start-up upgrade check's Yes: modal, centred on the screen.
    windows.upgradeWindow = [](const std::shared_ptr<ado::Connection>& connection,
                               const std::shared_ptr<CConfigSettings>& settings) {
        CFDBUpgrade upgrade;
        upgrade.AdoConnectionRef(connection);
        upgrade.ConfigSettingsRef(settings);
        upgrade.RefreshForm();
        upgrade.ShowForm(1, nullptr);
    };
    AddWindow<CFDBUpgrade>(windows, "KEY_MAINT_DBUPGRADE", [](CFDBUpgrade& upgrade, CMainController&) {
        upgrade.RefreshForm();
        return true;
    });
}

}  // namespace tavo
