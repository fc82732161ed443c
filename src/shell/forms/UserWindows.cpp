#include "WindowOpeners.h"

#include "users/forms/CFGroupListMaint.h"
#include "users/forms/CFUserLstMaint.h"

namespace tavo {

/// Registers the user windows with the main window.
void AddUserWindows(CMainController::Windows& windows) {
    // "Users": shown only when the list could be read.
    AddWindow<CFUserLstMaint>(windows, "KEY_MAINT_USERS",
                              [](CFUserLstMaint& wrapper, CMainController&) {
                                  return wrapper.RefreshList();
                              });
    // "Groups": always shown; the window builds its tree when it loads.
    AddWindow<CFGroupListMaint>(windows, "KEY_MAINT_GROUPS");
}

}  // namespace tavo
