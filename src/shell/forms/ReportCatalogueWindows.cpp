#include "WindowOpeners.h"

#include "reports/forms/CFReportGroupMaint.h"

namespace tavo {

/// Registers the report catalogue windows with the main window.
void AddReportCatalogueWindows(CMainController::Windows& windows) {
    // "Report Groups": the tree builds itself when the window loads.
    AddWindow<CFReportGroupMaint>(windows, "KEY_MAINT_REPORTGROUPS");
}

}  // namespace tavo
