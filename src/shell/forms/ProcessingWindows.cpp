#include "WindowOpeners.h"
#include "processing/forms/CFProcessVersions.h"

namespace tavo {

/// Registers the processing windows with the main window. The engine versions
/// window has no tree node; it is reached by its key.
void AddProcessingWindows(CMainController::Windows& windows) {
    windows.byKey["KEY_PROCESS_VERSIONS"] = [](CMainController& main) {
        CFProcessVersions wrapper;
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        if (!wrapper.RefreshList()) return;
        wrapper.ShowForm(1, main.RegisteredWindows().owner);
    };
}

}  // namespace tavo
