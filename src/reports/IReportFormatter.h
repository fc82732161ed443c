#pragma once

#include <cstdint>
#include <string>

namespace tavo {

/// The reporting component "TAVOReporting.ReportFormatter" as the report
/// deployment and the distribution parameter list use it. One instance per
/// operation. Results of the server members are texts whose first character
/// is a status digit. Failures are raised as vb::RuntimeError (number,
/// description); a report server that cannot be reached raises
/// `ErrServerUnreachable`.
class IReportFormatter {
  public:
    /// One parameter of the loaded definition.
    struct Parameter {
        std::string Name;
        /// The definition hides the parameter.
        bool Hide = false;
        /// The parameter is a constant: the report never asks for it.
        bool ConstantType = false;
    };

    virtual ~IReportFormatter() = default;

    virtual void RSWebServiceURL(const std::string& url) = 0;
    virtual void CustomReportPath(const std::string& path) = 0;
    virtual void StandardReportPath(const std::string& path) = 0;

    /// Loads one report definition file; False when it cannot be read as one.
    virtual bool Load(const std::string& reportPath) = 0;
    /// Uploads the loaded definition from the folder of kind "CUSTOM" or
    /// "STANDARD".
    virtual std::string UploadRDL(const std::string& folderKind) = 0;
    virtual std::string InitFolderStruct() = 0;
    virtual std::string CreateSharedDataSource() = 0;
    virtual std::string DeployReportImage(const std::string& imageFile) = 0;

    /// The number of parameters of the loaded definition.
    virtual int32_t ParameterCount() = 0;
    /// Parameter `index` (0 to ParameterCount() - 1).
    virtual Parameter GetParameterCOM(int32_t index) = 0;
};

/// Error numbers around the reporting component, as signed 32-bit values.
namespace ReportErrors {
/// The report server cannot be reached (80131509 hexadecimal).
inline constexpr long ErrServerUnreachable = static_cast<int32_t>(0x80131509u);
/// The configuration object was never set (80042711 hexadecimal).
inline constexpr long ErrNoConfigSettings = static_cast<int32_t>(0x80042711u);
/// A report folder does not exist (80042712 hexadecimal).
inline constexpr long ErrReportPathMissing = static_cast<int32_t>(0x80042712u);
/// No report server is available here (80042713 hexadecimal).
inline constexpr long ErrNoReportServer = static_cast<int32_t>(0x80042713u);
inline constexpr const char* NoReportServerText =
    "No report server is available for the deployment.";
}  // namespace ReportErrors

}  // namespace tavo
