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
/// Releasing the object closes the program's input and ends it; while it
/// waits for the program's end the wait's `idle` is called.
///
/// The processing engines are written against this interface;
/// `CComponentProgramClient` implements it over the component-program
/// protocol client, and `MProcessingEngines::SetProgramStarter` can put
/// another starter in its place.
class IComponentProgram {
  public:
    virtual ~IComponentProgram() = default;

    /// `let<TAB>name<TAB>value`. Raises vb::RuntimeError with the program's
    /// error number and description when it answers with an error, when it
    /// ends without answering, or when the wait's `cancel` gave it up.
    virtual void Let(const std::string& name, const std::string& value) = 0;
    /// `call<TAB>method<TAB>argument`; the answer's result. Raises as `Let`.
    virtual std::string Call(const std::string& method, const std::string& argument) = 0;
};

/// How a started program's requests wait for their answers (there is no time
/// bound: engines run for hours), and what it holds while it lives.
struct ProgramWait {
    /// Called about every 50 ms while an answer is awaited, and while the
    /// program is waited for to end (stopped, or released).
    std::function<void()> idle;
    /// Asked after each idle call; True gives the request up: the program is
    /// stopped and the request raises run-time error 18 ("User interrupt
    /// occurred"). Empty: never.
    std::function<bool()> cancel;
    /// A descriptor the program inherits and holds while it lives (a run's
    /// definition lock, which so stays taken until the program has ended);
    /// -1: none.
    int heldDescriptor = -1;
};

/// Starts the program of `component`, its requests waiting as `wait` says.
/// nullptr with the reason when the program cannot be started.
using ComponentProgramStarter = std::function<std::unique_ptr<IComponentProgram>(
    const win::Component& component, const ProgramWait& wait, std::string& reason)>;

}  // namespace tavo
