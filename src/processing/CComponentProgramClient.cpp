/*
 * Passes named values and method calls on to a started component program, handing the caller's
 * idle and cancel callbacks along with each request. `Start` creates the program first and wraps
 * it only when that succeeded; the destructor ends it.
 */
#include "processing/CComponentProgramClient.h"

#include "win/ComponentProgram.h"

namespace tavo {

CComponentProgramClient::CComponentProgramClient(std::unique_ptr<win::ComponentProgram> program,
                                                 ProgramWait wait)
    : program_(std::move(program)), wait_(std::move(wait)) {}

CComponentProgramClient::~CComponentProgramClient() {
    // A program that takes its time to end keeps its caller waiting, with
    // the window's events run meanwhile.
    program_->End(wait_.idle);
}

std::unique_ptr<IComponentProgram> CComponentProgramClient::Start(const win::Component& component,
                                                                  const ProgramWait& wait,
                                                                  std::string& reason) {
    std::unique_ptr<win::ComponentProgram> program = win::ComponentProgram::Start(
        component, win::ComponentProgram::ErrProgramUnavailable, reason, wait.heldDescriptor);
    // No client is made without a program, so the other methods and the destructor can use
    // `program_` unchecked.
    if (program == nullptr) return nullptr;
    return std::unique_ptr<IComponentProgram>(
        new CComponentProgramClient(std::move(program), wait));
}

void CComponentProgramClient::Let(const std::string& name, const std::string& value) {
    // The -1 means no time bound, so a long wait ends early only through the cancel callback or a
    // program that fails.
    program_->Let(name, value, win::AnswerWait{-1, wait_.idle, wait_.cancel});
}

std::string CComponentProgramClient::Call(const std::string& method, const std::string& argument) {
    return program_->Call(method, argument, win::AnswerWait{-1, wait_.idle, wait_.cancel});
}

}  // namespace tavo
