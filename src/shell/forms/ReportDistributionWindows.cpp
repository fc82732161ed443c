#include "WindowOpeners.h"
#include "reports/CReportingServices.h"

namespace tavo {

/// Registers the report distribution windows with the main window, and the
/// deployment of the report logo image through the reporting component.
void AddReportDistributionWindows(CMainController::Windows& windows) {
    // The logo needs no report folder, so no configuration object is lent.
    windows.deployReportImage = [](const std::string& imageFile, std::string& reason) {
        CReportingServices reportingServices;
        const bool deployed = reportingServices.DeployReportLogoImage(imageFile);
        reason = reportingServices.LastErrorMessage();
        return deployed;
    };
}

}  // namespace tavo
