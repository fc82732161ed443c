#include "WindowOpeners.h"

namespace tavo {

/// Registers the inspection windows with the main window.
void AddInspectionWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
