#include "WindowOpeners.h"

namespace tavo {

/// Registers the report distribution windows with the main window.
void AddReportDistributionWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
