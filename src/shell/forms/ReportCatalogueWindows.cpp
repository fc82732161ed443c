#include "WindowOpeners.h"

namespace tavo {

/// Registers the report catalogue windows with the main window.
void AddReportCatalogueWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
