#include "WindowOpeners.h"

namespace tavo {

/// Registers the usage windows with the main window.
void AddUsageWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
