#include "WindowOpeners.h"
#include "processing/forms/CFProcessDefLstMaint.h"
#include "processing/forms/CFProcessVersions.h"

namespace tavo {

/// Registers the processing windows with the main window. The engine versions
/// window has no tree node; it is reached by its key.
void AddProcessingWindows(CMainController::Windows& windows) {
    // The definition list is shown whatever its refresh gave (an empty list
    // after a failed read still lets the administrator add definitions).
    windows.byKey["KEY_PROCESS_DEFINITIONS"] = [](CMainController& main) {
        CFProcessDefLstMaint wrapper;
        wrapper.AdoConnectionRef(main.AdoConnection());
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        wrapper.RefreshList();
        wrapper.ShowForm(1, main.RegisteredWindows().owner);
    };
    windows.byKey["KEY_PROCESS_VERSIONS"] = [](CMainController& main) {
        CFProcessVersions wrapper;
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        if (!wrapper.RefreshList()) return;
        wrapper.ShowForm(1, main.RegisteredWindows().owner);
    };
}

}  // namespace tavo
