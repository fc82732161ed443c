/*
 * Serves the report formatter interface by sending each request, as a method name and a text, to a
 * component program and converting its text answers. The constructor starts the program or throws,
 * so the methods can use `program_` without a test. Settings go through Let and the other requests
 * through Call, each with the wait bound given at construction. An answer of the wrong form raises
 * a type mismatch error.
 */
#include "reports/CReportFormatterProgram.h"

#include <charconv>

#include "vb/RuntimeError.h"
#include "win/ComponentProgram.h"
#include "win/Components.h"

namespace tavo {
namespace {

/// "ActiveX component can't create object": the component cannot start.
constexpr long ErrCannotCreateObject = 429;

// Naming the program, the method and the answer in the text shows which side of the exchange to
// look at.
[[noreturn]] void RaiseWrongAnswer(const std::string& path, const std::string& method,
                                   const std::string& answer, const char* expected) {
    throw vb::RuntimeError(vb::ErrTypeMismatch, "The program '" + path + "' answered " + method +
                                                    " with '" + answer + "', which is not " +
                                                    expected + ".");
}

}  // namespace

CReportFormatterProgram::CReportFormatterProgram(const win::Component& component, int answerBoundMs)
    : answerBoundMs_(answerBoundMs) {
    std::string reason;
    program_ = win::ComponentProgram::Start(component, ReportErrors::ErrServerUnreachable, reason);
    // Throwing here means that no object exists without a running program; `reason` becomes the
    // error's text.
    if (program_ == nullptr) throw vb::RuntimeError(ErrCannotCreateObject, reason);
}

CReportFormatterProgram::~CReportFormatterProgram() = default;

std::string CReportFormatterProgram::Call(const std::string& method, const std::string& argument) {
    return program_->Call(method, argument, win::AnswerWait{answerBoundMs_, {}});
}

bool CReportFormatterProgram::CallBoolean(const std::string& method, const std::string& argument) {
    const std::string answer = Call(method, argument);
    // The spelling must match exactly: "true", "1" or an empty answer raises the error below.
    if (answer == "True") return true;
    if (answer == "False") return false;
    RaiseWrongAnswer(program_->Path(), method, answer, "True or False");
}

void CReportFormatterProgram::RSWebServiceURL(const std::string& url) {
    program_->Let("RSWebServiceURL", url, win::AnswerWait{answerBoundMs_, {}});
}

void CReportFormatterProgram::CustomReportPath(const std::string& path) {
    program_->Let("CustomReportPath", path, win::AnswerWait{answerBoundMs_, {}});
}

void CReportFormatterProgram::StandardReportPath(const std::string& path) {
    program_->Let("StandardReportPath", path, win::AnswerWait{answerBoundMs_, {}});
}

bool CReportFormatterProgram::Load(const std::string& reportPath) {
    return CallBoolean("Load", reportPath);
}

std::string CReportFormatterProgram::UploadRDL(const std::string& folderKind) {
    return Call("UploadRDL", folderKind);
}

std::string CReportFormatterProgram::InitFolderStruct() {
    return Call("InitFolderStruct", "");
}

std::string CReportFormatterProgram::CreateSharedDataSource() {
    return Call("CreateSharedDataSource", "");
}

std::string CReportFormatterProgram::DeployReportImage(const std::string& imageFile) {
    return Call("DeployReportImage", imageFile);
}

int32_t CReportFormatterProgram::ParameterCount() {
    const std::string answer = Call("Parameters.Count", "");
    int32_t count = 0;
    const char* end = answer.data() + answer.size();
    // from_chars skips no blanks and stops at the first foreign character, so "12 " leaves `ptr`
    // short of `end` and is refused, while a number beyond 32 bits sets `ec`. "-1" parses well,
    // which is why the sign is tested separately.
    const auto [ptr, ec] = std::from_chars(answer.data(), end, count);
    if (answer.empty() || ec != std::errc() || ptr != end || count < 0) {
        RaiseWrongAnswer(program_->Path(), "Parameters.Count", answer, "a count");
    }
    return count;
}

IReportFormatter::Parameter CReportFormatterProgram::GetParameterCOM(int32_t index) {
    const std::string i = std::to_string(index);
    Parameter parameter;
    // One parameter takes three requests with the same index, which is not checked on this side.
    // If one of them throws, the caller gets no half-filled parameter.
    parameter.Name = Call("GetParameterCOM.Name", i);
    parameter.Hide = CallBoolean("GetParameterCOM.Hide", i);
    parameter.ConstantType = CallBoolean("GetParameterCOM.ConstantType", i);
    return parameter;
}

}  // namespace tavo
