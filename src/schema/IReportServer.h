#pragma once

#include <string>

namespace tavo {

/// The report server that the database initialisation deploys to when
/// Reporting Services is the web report version: its folders, data source,
/// logo image and reports. Each member returns False with the reason in
/// LastErrorMessage.
class IReportServer {
  public:
    virtual ~IReportServer() = default;
    virtual bool CreateFolderStructure() = 0;
    virtual bool CreateDataSource() = 0;
    virtual bool DeployReportLogoImage(const std::string& ImageFile) = 0;
    /// True also when no report was found; LastErrorMessage then reads
    /// "No reporting service reports were found to be deployed".
    virtual bool DeployReports() = 0;
    virtual std::string LastErrorMessage() const = 0;
};

}  // namespace tavo
