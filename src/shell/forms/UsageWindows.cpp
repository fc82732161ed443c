#include "WindowOpeners.h"
#include "usage/forms/CFCalendar.h"
#include "usage/forms/CFLoadTrackingMaint.h"

namespace tavo {

/// Registers the usage windows with the main window.
void AddUsageWindows(CMainController::Windows& windows) {
    AddWindow<CFCalendar>(windows, "KEY_MAINT_CALENDAR",
                          [](CFCalendar& wrapper, CMainController&) {
                              return wrapper.RefreshCalendar();
                          });
    // "Load Tracking": always shown. View Load opens the table viewer that is
    // registered when the window opens (its opener may come later in the list).
    AddWindow<CFLoadTrackingMaint>(windows, "KEY_DATALOAD_TRACKING",
                                   [](CFLoadTrackingMaint& wrapper, CMainController& main) {
                                       wrapper.TableViewer(main.RegisteredWindows().tableViewer);
                                       wrapper.RefreshFilter();
                                       wrapper.LoadInitialList();
                                       return true;
                                   });
}

}  // namespace tavo
