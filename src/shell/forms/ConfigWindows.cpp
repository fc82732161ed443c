#include "WindowOpeners.h"
#include "configui/forms/CFConfig.h"

namespace tavo {

/// Registers the config windows with the main window.
void AddConfigWindows(CMainController::Windows& windows) {
    // "Configuration Information": the dialog opens only when its settings
    // pages could be filled.
    AddWindow<CFConfig>(windows, "KEY_MAINT_CONFIG",
                        [](CFConfig& wrapper, CMainController&) {
                            return wrapper.RefreshConfigInfo();
                        });
}

}  // namespace tavo
