#include "WindowOpeners.h"

namespace tavo {

/// Registers the archive windows with the main window.
void AddArchiveWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
