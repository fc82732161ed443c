#include "WindowOpeners.h"

namespace tavo {

/// Registers the client windows with the main window.
void AddClientWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
