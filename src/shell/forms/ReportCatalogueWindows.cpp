#include "WindowOpeners.h"

#include "reports/forms/CFReportGroupMaint.h"
#include "reports/forms/CFReportLstMaint.h"

namespace tavo {

/// Registers the report catalogue windows with the main window.
void AddReportCatalogueWindows(CMainController::Windows& windows) {
    // "Reports": shown only when the catalogue could be read.
    AddWindow<CFReportLstMaint>(
        windows, "KEY_MAINT_REPORTLIST",
        [](CFReportLstMaint& wrapper, CMainController&) { return wrapper.RefreshList(); });
    // "Report Groups": the tree builds itself when the window loads; shown
    // only when the stored groups could be read.
    AddWindow<CFReportGroupMaint>(
        windows, "KEY_MAINT_REPORTGROUPS",
        [](CFReportGroupMaint& wrapper, CMainController&) { return wrapper.TreeRead(); });
}

}  // namespace tavo
