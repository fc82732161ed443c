#include "WindowOpeners.h"
#include "reports/CReportingServices.h"
#include "reports/forms/CFHeadlineLstMaint.h"
#include "reports/forms/CFReportCycleLstMaint.h"

namespace tavo {

/// Registers the report distribution windows with the main window, and the
/// deployment of the report logo image through the reporting component.
void AddReportDistributionWindows(CMainController::Windows& windows) {
    windows.byKey["KEY_MAINT_REPORTDISTRIBUTION"] = [](CMainController& main) {
        CFReportCycleLstMaint wrapper;
        wrapper.AdoConnectionRef(main.AdoConnection());
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        if (!wrapper.RefreshList()) return;
        wrapper.ShowForm(1, main.RegisteredWindows().owner);
    };
    windows.byKey["KEY_MAINT_HEADLINE"] = [](CMainController& main) {
        CFHeadlineLstMaint wrapper;
        wrapper.AdoConnectionRef(main.AdoConnection());
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        if (!wrapper.RefreshList()) return;
        wrapper.ShowForm(1, main.RegisteredWindows().owner);
    };
    // The logo needs no report folder, so no configuration object is lent.
    windows.deployReportImage = [](const std::string& imageFile, std::string& reason) {
        CReportingServices reportingServices;
        const bool deployed = reportingServices.DeployReportLogoImage(imageFile);
        reason = reportingServices.LastErrorMessage();
        return deployed;
    };
}

}  // namespace tavo
