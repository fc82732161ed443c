#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tavo::win {
struct Component;
}

namespace tavo {

/// One started component program (a class registered as a program in the
/// classes hive), spoken to in the component-program line protocol: each
/// property let and method call is one request that the program answers.
/// Releasing the object closes the program's input and ends it.
///
/// The processing engines are written against this interface;
/// `CComponentProgramClient` implements it over the component-program
/// protocol client, and `MProcessingEngines::SetProgramStarter` can put
/// another starter in its place.
class IComponentProgram {
  public:
    virtual ~IComponentProgram() = default;

    /// `let<TAB>name<TAB>value`. Raises vb::RuntimeError with the program's
    /// error number and description when it answers with an error, or when
    /// it ends without answering.
    virtual void Let(const std::string& name, const std::string& value) = 0;
    /// `call<TAB>method<TAB>argument`; the answer's result. Raises as `Let`.
    virtual std::string Call(const std::string& method, const std::string& argument) = 0;
};

/// Starts the program of `component`. While an answer is awaited (there is no
/// time bound: engines run for hours) `idle` is called about every 50 ms.
/// nullptr with the reason when the program cannot be started.
using ComponentProgramStarter = std::function<std::unique_ptr<IComponentProgram>(
    const win::Component& component, const std::function<void()>& idle, std::string& reason)>;

}  // namespace tavo
