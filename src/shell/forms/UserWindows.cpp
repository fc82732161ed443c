#include "WindowOpeners.h"

namespace tavo {

/// Registers the user windows with the main window.
void AddUserWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
