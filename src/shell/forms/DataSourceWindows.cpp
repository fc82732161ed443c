#include "WindowOpeners.h"
#include "datasources/forms/CFRestartIIS.h"
#include "datasources/forms/CFShowDBConnectionInfo.h"
#include "datasources/forms/CFWebDSNLstMaint.h"

namespace tavo {

/// Registers the data source windows with the main window: the data-source
/// maintenance window (first start and "TAVO Data Source Maintenance"), the
/// connection information window and the web server restart window.
void AddDataSourceWindows(CMainController::Windows& windows) {
    windows.dataSourceMaintenance = [&windows] {
        CFWebDSNLstMaint wrapper;
        wrapper.AllowMachineSelection(false);
        if (windows.dataSourceInUse) wrapper.DataSourceInUse(windows.dataSourceInUse());
        if (!wrapper.RefreshList()) return false;
        wrapper.ShowForm(1, windows.owner);
        return true;
    };
    windows.connectionInformation = [&windows](const ConnectionInformation& info) {
        CFShowDBConnectionInfo wrapper;
        wrapper.InfoDataSourceName(info.dataSourceName);
        wrapper.InfoConnectionString(info.connectionString);
        wrapper.InfoUserId(info.userId);
        wrapper.InfoPassword(info.password);
        wrapper.InfoParameters(info.parameters);
        wrapper.InfoDriver(info.driver);
        wrapper.InfoDatabaseFile(info.databaseFile);
        wrapper.InfoConnectionType(info.connectionType);
        wrapper.ShowForm(1, windows.owner);
    };
    // The restart window is shown without its (empty) refresh.
    AddWindow<CFRestartIIS>(windows, "KEY_MAINT_RESTARTIIS",
                            [](CFRestartIIS&, CMainController&) { return true; });
}

}  // namespace tavo
