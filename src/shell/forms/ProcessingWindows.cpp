#include "WindowOpeners.h"

namespace tavo {

/// Registers the processing windows with the main window.
void AddProcessingWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
