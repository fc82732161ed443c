#include "WindowOpeners.h"

namespace tavo {

/// Registers the feed windows with the main window.
void AddFeedWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
