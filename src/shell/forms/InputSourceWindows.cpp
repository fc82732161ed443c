#include "WindowOpeners.h"

namespace tavo {

/// Registers the input source windows with the main window.
void AddInputSourceWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
