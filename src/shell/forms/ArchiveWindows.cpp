#include "WindowOpeners.h"
#include "archive/forms/CFLoadArchiving.h"

namespace tavo {

/// Registers the archive windows with the main window.
void AddArchiveWindows(CMainController::Windows& windows) {
    // "Load Archiving & Purging": the window fills its list when it loads.
    AddWindow<CFLoadArchiving>(windows, "KEY_DATALOAD_ARCHIVING");
}

}  // namespace tavo
