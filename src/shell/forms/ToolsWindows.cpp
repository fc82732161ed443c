#include "WindowOpeners.h"

namespace tavo {

/// Registers the tools windows with the main window.
void AddToolsWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
