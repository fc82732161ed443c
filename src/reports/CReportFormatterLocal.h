#pragma once

#include <string>
#include <vector>

#include "reports/IReportFormatter.h"

namespace tavo {

/// The built-in reporting component: it reads report definitions (RDL files)
/// for real and refuses every operation that needs a report server, since
/// none is available here.
///
/// `Load` is True for a file whose root element is a `Report` of an RDL
/// namespace (any version of
/// "http://schemas.microsoft.com/sqlserver/reporting/<version>/reportdefinition"),
/// False for anything else. A parameter is a `ReportParameter` of the
/// definition's `ReportParameters`: its `Name` attribute, `Hide` when its
/// `Hidden` element reads "true", `ConstantType` when it has no `Prompt`.
/// `InitFolderStruct`, `CreateSharedDataSource`, `DeployReportImage` and
/// `UploadRDL` raise `ReportErrors::ErrNoReportServer` with
/// `ReportErrors::NoReportServerText`.
class CReportFormatterLocal : public IReportFormatter {
  public:
    void RSWebServiceURL(const std::string& url) override;
    void CustomReportPath(const std::string& path) override;
    void StandardReportPath(const std::string& path) override;

    bool Load(const std::string& reportPath) override;
    std::string UploadRDL(const std::string& folderKind) override;
    std::string InitFolderStruct() override;
    std::string CreateSharedDataSource() override;
    std::string DeployReportImage(const std::string& imageFile) override;

    int32_t ParameterCount() override;
    /// Raises vb::RuntimeError 9 for an index outside the list.
    Parameter GetParameterCOM(int32_t index) override;

  private:
    std::vector<Parameter> parameters_;
};

}  // namespace tavo
