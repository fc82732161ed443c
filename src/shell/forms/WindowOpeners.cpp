/*
 * Holds the table of registration functions, one per area, and runs them over the main window's
 * registry so that its keys and hooks get their openers. An area left out of the table is not
 * registered by a default call of AddWindows.
 */
#include "WindowOpeners.h"

namespace tavo {

const std::vector<WindowOpener>& WindowOpeners() {
    static const std::vector<WindowOpener> openers{{
        {"RateWindows", &AddRateWindows},
        {"ClientWindows", &AddClientWindows},
        {"UsageWindows", &AddUsageWindows},
        {"FeedWindows", &AddFeedWindows},
        {"DataSourceWindows", &AddDataSourceWindows},
        {"ToolsWindows", &AddToolsWindows},
        {"InspectionWindows", &AddInspectionWindows},
        {"ReportCatalogueWindows", &AddReportCatalogueWindows},
        {"ReportDistributionWindows", &AddReportDistributionWindows},
        {"TaskSchedulerWindows", &AddTaskSchedulerWindows},
        {"InputSourceWindows", &AddInputSourceWindows},
        {"ConfigWindows", &AddConfigWindows},
        {"ProcessingWindows", &AddProcessingWindows},
        {"UserWindows", &AddUserWindows},
        {"ArchiveWindows", &AddArchiveWindows},
    }};
    return openers;
}

void AddWindows(CMainController::Windows& windows, const std::vector<WindowOpener>& openers) {
    // A later opener that assigns the same key or hook replaces the earlier one's.
    for (const WindowOpener& opener : openers) opener.add(windows);
}

}  // namespace tavo
