#pragma once

#include <memory>
#include <string>

#include "processing/IComponentProgram.h"

namespace tavo {
namespace win {
class ComponentProgram;
struct Component;
}  // namespace win

/// A component program of the processing run, started and spoken to through
/// the component-program protocol client (`win::ComponentProgram`, whose
/// header describes the protocol). An answer is awaited without a time bound
/// (engines run for hours), with the caller's idle callback about every
/// 50 ms and its cancel question after each. A program that cannot answer
/// raises `win::ComponentProgram::ErrProgramUnavailable`; a request given up
/// stops the program and raises `win::ComponentProgram::ErrCancelled`.
class CComponentProgramClient : public IComponentProgram {
  public:
    /// The program of `component`, started; nullptr with the reason.
    static std::unique_ptr<IComponentProgram> Start(const win::Component& component,
                                                    const ProgramWait& wait, std::string& reason);
    ~CComponentProgramClient() override;

    void Let(const std::string& name, const std::string& value) override;
    std::string Call(const std::string& method, const std::string& argument) override;

  private:
    CComponentProgramClient(std::unique_ptr<win::ComponentProgram> program, ProgramWait wait);

    std::unique_ptr<win::ComponentProgram> program_;
    ProgramWait wait_;
};

}  // namespace tavo
