#include "WindowOpeners.h"

namespace tavo {

/// Registers the data source windows with the main window.
void AddDataSourceWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
