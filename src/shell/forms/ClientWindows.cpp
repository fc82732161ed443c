#include "WindowOpeners.h"

#include "clients/forms/CFAcctStructLstMaint.h"
#include "clients/forms/CFCBTableManager.h"
#include "clients/forms/CFClientLstMaint.h"
#include "clients/forms/CFIdentLstMaint.h"

namespace tavo {

/// Registers the client windows with the main window.
void AddClientWindows(CMainController::Windows& windows) {
    // "Clients": shown only when the list could be read.
    AddWindow<CFClientLstMaint>(windows, "KEY_MAINT_CLIENT",
                                [](CFClientLstMaint& wrapper, CMainController&) {
                                    return wrapper.RefreshList();
                                });
    // "Account Code Structure": shown only when the list could be read.
    AddWindow<CFAcctStructLstMaint>(windows, "KEY_MAINT_ACCTCODESTRUCT",
                                    [](CFAcctStructLstMaint& wrapper, CMainController&) {
                                        return wrapper.RefreshList();
                                    });
    // "Table Manager": the main window's table registry and configuration, no connection.
    windows.byKey["KEY_MAINT_CBTABLES"] = [](CMainController& main) {
        CFCBTableManager wrapper;
        wrapper.TableManagerRef(main.TableManager());
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        wrapper.ShowForm(1, CMainController::IsOwnerless("KEY_MAINT_CBTABLES")
                                ? nullptr
                                : main.RegisteredWindows().owner);
    };
    // "Identifiers Maintenance": shown only when the list could be read.
    AddWindow<CFIdentLstMaint>(windows, "KEY_MAINT_IDENTDESC",
                               [](CFIdentLstMaint& wrapper, CMainController&) {
                                   return wrapper.RefreshList();
                               });
}

}  // namespace tavo
