#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reports/IReportFormatter.h"
#include "schema/IReportServer.h"

namespace tavo {

class CConfigSettings;

/// Puts report definitions (files whose name ends in "RDL") and the report
/// logo image on the report server through the reporting component
/// "TAVOReporting.ReportFormatter" (`MReportFormatter::Create`): every
/// operation creates a new component, tells it the web-service address, calls
/// it and reads the status digit of its result text.
///
/// The web-service address is read anew by every operation from the
/// reporting web site's configuration file "web.Config" (name matched without
/// regard to case) in "Server/Web/TAVOReporting/" below the parent of the
/// current folder: the `value` of the `add` element whose `key` is
/// "TAVOReporting.localhost.ReportingService" (without regard to case); a file
/// that is no well-formed XML is searched as text for the key, and the value
/// is read between the ninth character after it and the next "/>". Without
/// the file or the key the address is
/// "http://localhost/ReportServer/ReportService.asmx".
///
/// Failures: `CreateFolderStructure`, `CreateDataSource` and
/// `DeployReportLogoImage` never raise; they answer False with the reason in
/// `LastErrorMessage` (number + " : " + description for a run-time error).
/// `DeployReport` and `DeployReports` answer False for a report server that
/// cannot be reached or is not available here, and raise every other
/// run-time error again (vb::RuntimeError) with their own name as source.
class CReportingServices : public IReportServer {
  public:
    using FormatterFactory = std::function<std::unique_ptr<IReportFormatter>()>;
    /// Called at the start of each operation for what makes its components.
    using FactoryMaker = std::function<FormatterFactory()>;

    /// The result text of the connection failure.
    static constexpr const char* ConnectionFailedText =
        "TAVO Server Administrator was not able to make a connection to Reporting Services.  "
        "Make sure IIS and Reporting Services is running";
    /// `LastErrorMessage` after a `DeployReports` that found no report file.
    static constexpr const char* NoReportsText =
        "No reporting service reports were found to be deployed";

    /// Components from `MReportFormatter`, the registration looked up once
    /// per operation.
    CReportingServices();
    /// Components from `factory` (which may raise vb::RuntimeError).
    explicit CReportingServices(FormatterFactory factory);
    ~CReportingServices() override;

    /// Lends the configuration object (its two report folders); also an
    /// empty reference counts as set.
    void SetConfigSettingsRef(CConfigSettings* settings);

    std::string LastErrorMessage() const override { return lastError_; }
    int32_t DeployedinCustomFolder() const { return deployedCustom_; }
    std::string NonDeployedinCustomFolder() const { return std::to_string(notDeployedCustom_); }
    int32_t DeployedinStandardFolder() const { return deployedStandard_; }
    std::string NonDeployedinStandardFolder() const { return std::to_string(notDeployedStandard_); }

    /// Uploads `ReportFileName` from the custom folder and from the standard
    /// folder, each where it exists (custom first). True only when every
    /// upload made succeeded; False with a text naming both folders when
    /// neither holds the file. A name that would leave its folder ("/", "\",
    /// "..", NUL) is held by neither.
    bool DeployReport(const std::string& ReportFileName);
    /// Uploads every report file of the custom folder, then of the standard
    /// folder, raising the status message once per file and counting the
    /// outcomes. Both folders must exist (error 80042712, raised).
    bool DeployReports() override;
    bool CreateFolderStructure() override;
    bool CreateDataSource() override;
    bool DeployReportLogoImage(const std::string& ImageFile) override;
    void SetStatusMessageHandler(StatusMessageHandler handler) override;

    /// The web-service address as the next operation reads it. Raises
    /// vb::RuntimeError for a configuration file that cannot be read, or an
    /// entry of a file that is no XML without "/>" after its value.
    static std::string GetReportServiceUrl();

  private:
    enum class Kind { Custom, Standard };

    template <typename Operation>
    bool ServerOperation(Operation operation);
    template <typename Operation>
    bool DeployOperation(const char* source, Operation operation);

    bool DeployFolderReports(Kind kind);
    void UploadReportDefinition(const std::string& reportPath, Kind kind);
    std::unique_ptr<IReportFormatter> NewFormatter(const std::string& url);
    /// Reads the two report folders of the configuration object for the
    /// running operation; raises without one.
    void ReadFolders(const char* source);

    FactoryMaker factoryMaker_;
    /// What makes the components of the running operation.
    FormatterFactory factory_;
    CConfigSettings* settings_ = nullptr;
    bool settingsSet_ = false;
    std::string customFolder_;
    std::string standardFolder_;
    std::string lastError_;
    int32_t deployedCustom_ = 0;
    int32_t notDeployedCustom_ = 0;
    int32_t deployedStandard_ = 0;
    int32_t notDeployedStandard_ = 0;
    StatusMessageHandler statusMessage_;
};

}  // namespace tavo
