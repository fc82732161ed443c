#pragma once

#include <functional>
#include <string>

namespace tavo {

/// The report server that the database initialisation deploys to when
/// Reporting Services is the web report version: its folders, data source,
/// logo image and reports. Each member returns False with the reason in
/// LastErrorMessage; `DeployReports` may also raise vb::RuntimeError.
class IReportServer {
  public:
    /// Receives one status message per report file `DeployReports` uploads;
    /// `IsErrorMessage` is True for a file that was not deployed.
    using StatusMessageHandler =
        std::function<void(const std::string& Msg, bool& IsErrorMessage)>;

    virtual ~IReportServer() = default;
    virtual bool CreateFolderStructure() = 0;
    virtual bool CreateDataSource() = 0;
    virtual bool DeployReportLogoImage(const std::string& ImageFile) = 0;
    /// True also when no report was found; LastErrorMessage then reads
    /// "No reporting service reports were found to be deployed".
    virtual bool DeployReports() = 0;
    virtual std::string LastErrorMessage() const = 0;
    /// Installs the receiver of the status messages (empty: none).
    virtual void SetStatusMessageHandler(StatusMessageHandler handler) = 0;
};

}  // namespace tavo
