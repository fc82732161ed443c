#include "WindowOpeners.h"
#include "usage/forms/CFCalendar.h"

namespace tavo {

/// Registers the usage windows with the main window.
void AddUsageWindows(CMainController::Windows& windows) {
    AddWindow<CFCalendar>(windows, "KEY_MAINT_CALENDAR",
                          [](CFCalendar& wrapper, CMainController&) {
                              return wrapper.RefreshCalendar();
                          });
}

}  // namespace tavo
