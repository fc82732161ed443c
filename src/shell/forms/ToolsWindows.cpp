#include "CFSelectCrystalVersion.h"
#include "WindowOpeners.h"
#include "shell/CStartupSetCrystalVersion.h"
#include "tools/forms/CFDBInitialize.h"
#include "tools/forms/CFDBObjectsMaint.h"
#include "tools/forms/CFDBTableManager.h"
#include "tools/forms/CFDBUpgrade.h"
#include "tools/forms/MTableViewer.h"
#include "reports/CReportingServices.h"
#include "usage/CTableCalendar.h"

namespace tavo {

/// Registers the tools windows with the main window.
void AddToolsWindows(CMainController::Windows& windows) {
    windows.tableViewer = [](const std::string& connectionString, const std::string& text,
                             QWidget* owner) {
        MTableViewer::ShowTableOrQuery(connectionString, text, owner);
    };
    // The start-up upgrade check's Yes: modal, centred on the screen. A
    // window whose database version could not be read is not shown (its box
    // said why): it would show "000.000" as the version.
    windows.upgradeWindow = [](const std::shared_ptr<ado::Connection>& connection,
                               const std::shared_ptr<CConfigSettings>& settings) {
        CFDBUpgrade upgrade;
        upgrade.AdoConnectionRef(connection);
        upgrade.ConfigSettingsRef(settings);
        if (!upgrade.RefreshForm()) return;
        upgrade.ShowForm(1, nullptr);
    };
    AddWindow<CFDBUpgrade>(windows, "KEY_MAINT_DBUPGRADE",
                           [](CFDBUpgrade& upgrade, CMainController&) {
                               return upgrade.RefreshForm();
                           });
    AddWindow<CFDBObjectsMaint>(windows, "KEY_MAINT_DBOBJECTS",
                                [](CFDBObjectsMaint& objects, CMainController&) {
                                    return objects.RefreshList();
                                });
    // The main window's own table manager, connection and configuration;
    // a list that could not be read is not shown (its box said why).
    windows.byKey["KEY_MAINT_DBTABLES"] = [](CMainController& main) {
        CFDBTableManager manager;
        manager.TableManagerRef(main.TableManager());
        manager.AdoConnectionRef(main.AdoConnection());
        manager.ConfigSettingsRef(main.ConfigSettings());
        if (!manager.LoadForm()) return;
        manager.ShowForm(1, main.RegisteredWindows().owner);
    };
    // The initialisation asks the web report version as the start-up step
    // does, fills the accounting calendar of the new database and deploys the
    // reports to the configured report server.
    AddWindow<CFDBInitialize>(
        windows, "KEY_MAINT_DBINITIALIZE", [](CFDBInitialize& window, CMainController& main) {
            auto chooser = std::make_shared<CStartupSetCrystalVersion>([] {
                CFSelectCrystalVersion dialog;
                dialog.ShowForm(1);
                return dialog.CrystalVersion();
            });
            chooser->AdoConnectionRef(main.AdoConnection());
            chooser->ConfigSettingsRef(main.ConfigSettings());
            window.WebReportsVersion(chooser);
            auto calendar = std::make_shared<CTableCalendar>();
            calendar->SetAdoConnectionRef(main.AdoConnection());
            calendar->SetConfigSettingsRef(main.ConfigSettings().get());
            window.CalendarRef(calendar);
            auto reportServer = std::make_shared<CReportingServices>();
            reportServer->SetConfigSettingsRef(main.ConfigSettings().get());
            window.ReportServer(reportServer);
            return true;
        });
}

}  // namespace tavo
