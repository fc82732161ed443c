#pragma once

#include <functional>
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
/// 50 ms. A program that cannot answer raises
/// `win::ComponentProgram::ErrProgramUnavailable`.
class CComponentProgramClient : public IComponentProgram {
  public:
    /// The program of `component`, started; nullptr with the reason.
    static std::unique_ptr<IComponentProgram> Start(const win::Component& component,
                                                    const std::function<void()>& idle,
                                                    std::string& reason);
    ~CComponentProgramClient() override;

    void Let(const std::string& name, const std::string& value) override;
    std::string Call(const std::string& method, const std::string& argument) override;

  private:
    CComponentProgramClient(std::unique_ptr<win::ComponentProgram> program,
                            std::function<void()> idle);

    std::unique_ptr<win::ComponentProgram> program_;
    std::function<void()> idle_;
};

}  // namespace tavo
