#pragma once

#include <string>
#include <vector>

namespace tavo {
class CReportingServices;
}

/// The rules of the report editor that need no window: the template entries
/// and how a stored template name chooses one, the first folder of the
/// definition file dialog, and the deployment of a saved definition with the
/// text that reports it.
namespace tavo::MReportEditor {

/// The entries of the template box, in order.
const std::vector<std::string>& TemplateFiles();

/// The first of `Entries` equal to `Stored` without regard to case; -1 when
/// none is (the box then shows the stored name as typed text).
int TemplateIndex(const std::vector<std::string>& Entries, const std::string& Stored);

/// The first folder of the definition file dialog: the custom report folder
/// when it is set, else the standard one, else "" (the current folder).
std::string BrowseFolder(const std::string& ReportCustomPath,
                         const std::string& ReportStandardPath);

/// Whether a saved definition file is deployed to the report server: its
/// name, trimmed, ends in "RDL" in any case.
bool IsDeployed(const std::string& ReportFile);

/// Deploys the saved definition `ReportFile` through `Server` (its
/// configuration already lent): the folder structure, the data source, then
/// the file, each step only when the one before succeeded. Answers the text
/// of the information box that reports the outcome. Raises what
/// `CReportingServices::DeployReport` raises.
std::string Deploy(CReportingServices& Server, const std::string& ReportFile);

}  // namespace tavo::MReportEditor
