#include "WindowOpeners.h"

namespace tavo {

/// Registers the rate windows with the main window.
void AddRateWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
