#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "platform/EAdminTables.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"

namespace tavo::test {

/// The tables of the distribution windows: the cycles, requests, their
/// parameters and types, and what the windows read (configuration, reports,
/// users and groups).
inline std::vector<long> DistributionTables() {
    return {EAdminTable_Config,
            EAdminTable_ConfigOptions,
            EAdminTable_Report,
            EAdminTable_User,
            EAdminTable_UserGroup,
            EAdminTable_ReportDistributionCycle,
            EAdminTable_ReportDistribution,
            EAdminTable_ReportDistributionParm,
            EAdminTable_ReportDistributionType};
}

/// The report definition "inv.rdl" with the parameters InvoiceLevel and
/// Region, in `root`/Reports, which the stored configuration (the table
/// TAVOConfig of `conn`, made before) names as both report folders. The
/// current folder is `root`/Admin while the result lives: beside it no web
/// site offers parameter controls, so every parameter is listed.
inline std::unique_ptr<CurrentFolder> InvoiceDefinition(const TempDir& root,
                                                        ado::Connection& conn) {
    std::filesystem::create_directories(root / "Admin");
    std::filesystem::create_directories(root / "Reports");
    auto here = std::make_unique<CurrentFolder>(root / "Admin");
    root.Write("Reports/inv.rdl",
               "<Report xmlns=\"http://schemas.microsoft.com/sqlserver/reporting/2016/01/"
               "reportdefinition\"><ReportParameters>"
               "<ReportParameter Name=\"InvoiceLevel\"><Prompt>L</Prompt></ReportParameter>"
               "<ReportParameter Name=\"Region\"><Prompt>R</Prompt></ReportParameter>"
               "</ReportParameters></Report>");
    const std::string folder = (root / "Reports").string() + "/";
    conn.Execute("DELETE FROM TAVOConfig");
    conn.Execute(
        "INSERT INTO TAVOConfig (LocationCustomReports, LocationStandardReports) VALUES ('" +
        folder + "', '" + folder + "')");
    return here;
}

/// The run-time error `f` raises; Number 0 when it raises none.
template <typename F>
vb::RuntimeError Raised(F f) {
    try {
        f();
    } catch (const vb::RuntimeError& e) {
        return e;
    }
    return vb::RuntimeError(0, "");
}

}  // namespace tavo::test
