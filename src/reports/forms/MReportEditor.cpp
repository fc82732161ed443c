/*
 * Looks up template names, picks a starting folder and tests file endings by plain string rules,
 * and drives a report server object through three dependent calls. Nothing is kept between calls
 * apart from the constant template list, and Deploy puts success and failure alike into its
 * returned text.
 */
#include "reports/forms/MReportEditor.h"

#include "reports/CReportingServices.h"
#include "vb/Strings.h"

namespace tavo::MReportEditor {

const std::vector<std::string>& TemplateFiles() {
    static const std::vector<std::string> files{"RTMPB001.RPT", "RTMPR001.RPT", "RTMPC001.RPT"};
    return files;
}

int TemplateIndex(const std::vector<std::string>& Entries, const std::string& Stored) {
    for (std::size_t i = 0; i < Entries.size(); ++i)
        if (vb::UCase(Entries[i]) == vb::UCase(Stored)) return static_cast<int>(i);
    return -1;
}

std::string BrowseFolder(const std::string& ReportCustomPath,
                         const std::string& ReportStandardPath) {
    return !ReportCustomPath.empty() ? ReportCustomPath : ReportStandardPath;
}

bool IsDeployed(const std::string& ReportFile) {
    // Blanks are trimmed before the last three characters are taken, so "sales.rdl " gives "RDL"
    // and passes, while "sales.rpt" gives "RPT" and does not.
    return vb::UCase(vb::Right(vb::Trim(ReportFile), 3)) == "RDL";
}

std::string Deploy(CReportingServices& Server, const std::string& ReportFile) {
    // A failed step returns at once, so LastErrorMessage is read before a later step can run.
    if (!Server.CreateFolderStructure())
        return "System was not able to create folder structure due to the following condition:  " +
               Server.LastErrorMessage();
    if (!Server.CreateDataSource())
        return "System was not able to create the data source due to the following condition:  " +
               Server.LastErrorMessage();
    if (Server.DeployReport(ReportFile)) return "Reporting Services report successfully deployed.";
    return "The reportfile = " + ReportFile + " had an issue being deployed " +
           "due to the following condition: " + Server.LastErrorMessage() + "\r\n" +
           "Please check the report file or reporting service's report server";
}

}  // namespace tavo::MReportEditor
