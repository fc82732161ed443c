/*
 * Adapters that turn the engine and sort interfaces into named requests to a component program.
 * Values go out through Let, work is started through Call, and each answer is a string that is
 * checked strictly before it is turned into a number or a Boolean. Each adapter owns its program,
 * which is released with it.
 */
#include "processing/CEngineProgram.h"

#include <charconv>

#include "vb/RuntimeError.h"

namespace tavo {

namespace {

[[noreturn]] void RaiseUnexpectedAnswer(const std::string& progId, const std::string& method,
                                        const std::string& answer, const char* expected) {
    // The text names the program, the method and the answer itself, so the failure can be traced
    // to the program that gave it.
    throw vb::RuntimeError(vb::ErrTypeMismatch, "The program of '" + progId + "' answered " +
                                                    method + " with '" + answer +
                                                    "', which is not " + expected + ".");
}

}  // namespace

CEngineProgram::CEngineProgram(std::string progId, std::unique_ptr<IComponentProgram> program)
    : progId_(std::move(progId)), program_(std::move(program)) {}

void CEngineProgram::Let(const std::string& name, const std::string& value) {
    program_->Let(name, value);
}

long CEngineProgram::Execute() {
    const std::string answer = program_->Call("Execute", "");
    long result = 0;
    const char* end = answer.data() + answer.size();
    // Reading must use up the whole answer: "16" gives 16, while "16 " or "+16" is refused. A
    // number too large for long is refused through ec.
    const auto [ptr, ec] = std::from_chars(answer.data(), end, result);
    if (answer.empty() || ec != std::errc() || ptr != end) {
        RaiseUnexpectedAnswer(progId_, "Execute", answer, "a whole number");
    }
    return result;
}

CSortProgram::CSortProgram(std::string progId, std::unique_ptr<IComponentProgram> program)
    : progId_(std::move(progId)), program_(std::move(program)) {}

void CSortProgram::InputFilename(const std::string& name) {
    program_->Let("InputFilename", name);
}

void CSortProgram::OutputFileName(const std::string& name) {
    program_->Let("OutputFileName", name);
}

bool CSortProgram::Sort() {
    const std::string answer = program_->Call("Sort", "");
    if (answer == "True") return true;
    if (answer == "False") return false;
    RaiseUnexpectedAnswer(progId_, "Sort", answer, "True or False");
}

std::string CSortProgram::LastErrorMessage() {
    return program_->Call("LastErrorMessage", "");
}

}  // namespace tavo
