#include "WindowOpeners.h"

namespace tavo {

/// Registers the config windows with the main window.
void AddConfigWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
