#pragma once

#include <memory>
#include <string>

#include "reports/IReportFormatter.h"

namespace tavo {
namespace win {
class ComponentProgram;
struct Component;
}  // namespace win

/// The reporting component as a registered program, one process per instance,
/// spoken to in the component-program protocol (`win::ComponentProgram`,
/// whose header describes it):
///
///     let   RSWebServiceURL | CustomReportPath | StandardReportPath   value
///     call  Load <path>                        answered True or False
///     call  UploadRDL <CUSTOM|STANDARD>        answered with the result text
///     call  InitFolderStruct, CreateSharedDataSource (no argument),
///           DeployReportImage <image path>     answered with the result text
///     call  Parameters.Count                   answered with a whole number
///     call  GetParameterCOM.Name <index>       the parameter's name
///     call  GetParameterCOM.Hide <index>       True or False
///     call  GetParameterCOM.ConstantType <index>  True or False
///
/// An answer is awaited at most 120 s. A program that does not answer in
/// time, or ends before answering, raises `ReportErrors::ErrServerUnreachable`
/// with a description naming the program and what happened; an `error`
/// answer raises its number and description; an answer of the wrong kind
/// raises run-time error 13. The instance ends by closing the program's
/// input; a program still running 5 s later is killed.
class CReportFormatterProgram : public IReportFormatter {
  public:
    /// How long an answer is awaited.
    static constexpr int AnswerBoundMs = 120000;

    /// Starts the program of `component`; raises vb::RuntimeError 429 with
    /// the reason when it cannot start. `answerBoundMs` is for tests.
    explicit CReportFormatterProgram(const win::Component& component,
                                     int answerBoundMs = AnswerBoundMs);
    ~CReportFormatterProgram() override;

    void RSWebServiceURL(const std::string& url) override;
    void CustomReportPath(const std::string& path) override;
    void StandardReportPath(const std::string& path) override;

    bool Load(const std::string& reportPath) override;
    std::string UploadRDL(const std::string& folderKind) override;
    std::string InitFolderStruct() override;
    std::string CreateSharedDataSource() override;
    std::string DeployReportImage(const std::string& imageFile) override;

    int32_t ParameterCount() override;
    Parameter GetParameterCOM(int32_t index) override;

  private:
    std::string Call(const std::string& method, const std::string& argument);
    bool CallBoolean(const std::string& method, const std::string& argument);

    std::unique_ptr<win::ComponentProgram> program_;
    int answerBoundMs_;
};

}  // namespace tavo
