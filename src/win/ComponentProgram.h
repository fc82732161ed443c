#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "win/PipedChild.h"

namespace tavo::win {

struct Component;

/// How a request waits for its answer.
struct AnswerWait {
    AnswerWait() = default;
    AnswerWait(int bound, std::function<void()> onIdle, std::function<bool()> onCancel = {})
        : boundMs(bound), idle(std::move(onIdle)), cancel(std::move(onCancel)) {}

    /// Milliseconds to wait at most; negative: no bound.
    int boundMs = -1;
    /// Called about every 50 ms while the answer is awaited (a caller on a
    /// window's thread yields in it); empty: just wait.
    std::function<void()> idle;
    /// Asked after each idle call (about every 50 ms); True gives the request
    /// up: the program is stopped (`ComponentProgram::StopGraceMs`) and the
    /// request raises `ComponentProgram::ErrCancelled`. Empty: never.
    std::function<bool()> cancel;
};

/// The client of the component-program protocol: a class registered in the
/// classes hive as a program (`ComponentKind::Program`) is one started
/// program per instance, spoken to in lines on its standard input and output.
///
/// Protocol (UTF-8, one line per message, each line ended by a line feed):
///
///     request  let<TAB>Name<TAB>value        set a property
///     request  call<TAB>Method<TAB>argument  call a method with one argument
///                                            (empty for a method without one)
///     answer   ok<TAB>result                 success; a let answers ok with
///                                            an empty result
///     answer   error<TAB>number<TAB>description
///                                            the request raised a run-time
///                                            error; number in decimal, a
///                                            32-bit signed or unsigned value
///
/// Every request is answered by exactly one line, in order. Inside a field a
/// backslash, tab, carriage return and line feed are written `\\`, `\t`,
/// `\r` and `\n`, so no value can end its field or add a request; other
/// characters stand as they are. The instance ends when the client closes the
/// program's input: the program reads the end of its input and ends; one
/// still running 5 s later is killed, and what it leaves running is ended
/// too. A program whose caller dies is killed (SIGKILL), at work or not,
/// with every program it started (`PipedChild`). A request its caller gives
/// up while the program works stops the program at once: SIGTERM to it and
/// to everything it started, SIGKILL to what is left after a short grace,
/// the wait's `idle` called meanwhile.
///
/// The program is started by the absolute path of its registration, argv
/// holding only that path, without a shell, with the caller's environment
/// and current folder, as the leader of a process group of its own, and with
/// no descriptor of the caller beyond standard input, output (the pipes) and
/// error, and the descriptor the caller hands it to hold (`PipedChild`).
/// Values (passwords among them) pass only in requests, never in argv or the
/// environment, and no failure text of this class repeats a value.
class ComponentProgram {
  public:
    /// The run-time error number of a program that cannot answer (it ended,
    /// closed its output, answered no protocol line or not within the bound)
    /// unless the caller names another: "The remote procedure call server is
    /// unavailable" (800706BA hexadecimal, as a signed 32-bit value).
    static constexpr long ErrProgramUnavailable = static_cast<int32_t>(0x800706BAu);
    /// The run-time error number of a request its caller gave up: "User
    /// interrupt occurred".
    static constexpr long ErrCancelled = 18;
    /// How long a program that was asked to stop (SIGTERM to it and to the
    /// programs it started) may take before it is killed.
    static constexpr int StopGraceMs = 2000;

    /// Starts the program of `component`. nullptr with the reason when the
    /// class is no program, its path is not absolute, or it cannot start.
    /// `unavailableNumber` is the error number raised when the program
    /// cannot answer. A `heldDescriptor` other than -1 is the program's
    /// descriptor 3 while it lives (a lock it keeps taken).
    static std::unique_ptr<ComponentProgram> Start(const Component& component,
                                                   long unavailableNumber, std::string& reason,
                                                   int heldDescriptor = -1);

    /// As `Start`, with the class looked up by ProgID in `Components`
    /// ("The class '<ProgID>' is not registered." when it is not).
    static std::unique_ptr<ComponentProgram> Create(const std::string& progId,
                                                    long unavailableNumber, std::string& reason);

    /// Ends the program (input closed, killed after 5 s) unless `End` did.
    ~ComponentProgram();
    ComponentProgram(const ComponentProgram&) = delete;
    ComponentProgram& operator=(const ComponentProgram&) = delete;

    /// `let<TAB>name<TAB>value`. Raises vb::RuntimeError with the program's
    /// number and description for an `error` answer, with the unavailable
    /// number, naming the program and what happened, when it cannot answer,
    /// and with `ErrCancelled` when the wait's `cancel` gave the request up
    /// (the program has been stopped then).
    void Let(const std::string& name, const std::string& value, const AnswerWait& wait);

    /// `call<TAB>method<TAB>argument`; the answer's result. Raises as `Let`.
    std::string Call(const std::string& method, const std::string& argument,
                     const AnswerWait& wait);

    /// Ends the program now as the destructor would: its input closed, killed
    /// when it has not ended 5 s later. A non-empty `idle` is called about
    /// every 50 ms meanwhile, so a caller on a window's thread lets the window
    /// run its events while a program takes its time to end.
    void End(const std::function<void()>& idle);

    /// The program's path.
    const std::string& Path() const { return path_; }

    /// A field written for a request or answer line, and read back.
    static std::string EscapeField(const std::string& text);
    static std::string UnescapeField(const std::string& field);

  private:
    ComponentProgram(std::string path, long unavailableNumber);

    std::string Request(const std::string& kind, const std::string& name, const std::string& value,
                        const AnswerWait& wait);
    [[noreturn]] void RaiseUnavailable(const std::string& what);
    std::string HowItEnded(const std::function<void()>& idle);

    std::string path_;
    long unavailableNumber_;
    PipedChild child_;
    bool broken_ = false;
};

}  // namespace tavo::win
