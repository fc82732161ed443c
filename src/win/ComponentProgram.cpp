/*
 * Talks to one child program per object in tab-separated lines and turns its answers into results
 * or run-time errors. Create looks the class up and hands it to Start, which checks it and
 * launches the program. Let and Call both go through Request, which writes one escaped line and
 * then waits for one line back, in short slices when callbacks have to run. Once the program has
 * ended, timed out, been cancelled or broken the protocol, broken_ is set and later requests fail
 * before anything is written.
 */
#include "win/ComponentProgram.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "vb/RuntimeError.h"
#include "win/Components.h"

namespace tavo::win {
namespace {

using Clock = std::chrono::steady_clock;

/// How often a waiting request calls its idle callback.
constexpr int IdleIntervalMs = 50;
/// How long a program may take to end after its input is closed.
constexpr int EndGraceMs = 5000;

std::string ErrnoText(int error) {
    // The text is copied at once, since a later strerror call may overwrite its buffer.
    return std::strerror(error);
}

/// The number of an `error` answer: decimal, a signed or unsigned 32-bit
/// value, the unsigned form taken as its signed 32-bit equivalent.
bool ParseErrorNumber(const std::string& text, long& number) {
    long long value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus sign or leading blanks, and ptr != end rejects
    // trailing text, so the whole field has to be the number.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    if (value < INT32_MIN || value > static_cast<long long>(UINT32_MAX)) return false;
    // Going through uint32_t gives both spellings one result: 4294967295 and -1 both become -1.
    number = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

std::string BoundText(int ms) {
    // 5000 gives "5 s", 1500 gives "1500 ms".
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

std::string DescribeRequest(const std::string& kind, const std::string& name) {
    return "'" + kind + " " + name + "'";
}

}  // namespace

std::string ComponentProgram::EscapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Each character is translated once, so the backslashes added here are not escaped again.
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string ComponentProgram::UnescapeField(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A backslash at the very end has no partner and stands for itself.
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        // Pairs are read left to right: two backslashes followed by t give a backslash and a t,
        // not a tab.
        const char next = field[i + 1];
        switch (next) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                // Not one of the four escapes: both characters stand.
                out += c;
                out += next;
                break;
        }
        ++i;
    }
    return out;
}

ComponentProgram::ComponentProgram(std::string path, long unavailableNumber)
    : path_(std::move(path)), unavailableNumber_(unavailableNumber) {}

ComponentProgram::~ComponentProgram() {
    child_.End(EndGraceMs);
}

void ComponentProgram::End(const std::function<void()>& idle) {
    child_.End(EndGraceMs, idle);
    broken_ = true;
}

std::unique_ptr<ComponentProgram> ComponentProgram::Start(const Component& component,
                                                          long unavailableNumber,
                                                          std::string& reason, int heldDescriptor) {
    reason.clear();
    if (component.kind != ComponentKind::Program) {
        reason = "The class '" + component.progId + "' is not registered as a program.";
        return nullptr;
    }
    const std::string path = component.file.string();
    if (!component.file.is_absolute()) {
        reason = "The program '" + path + "' of the class '" + component.progId +
                 "' is not given by an absolute path.";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used. When the start below fails, the
    // destructor still runs and calls End on a child that never started.
    std::unique_ptr<ComponentProgram> program(new ComponentProgram(path, unavailableNumber));
    const int rc = program->child_.Start({path}, heldDescriptor);
    if (rc != 0) {
        reason = "The program '" + path + "' could not be started: " + ErrnoText(rc);
        return nullptr;
    }
    return program;
}

std::unique_ptr<ComponentProgram> ComponentProgram::Create(const std::string& progId,
                                                           long unavailableNumber,
                                                           std::string& reason) {
    reason.clear();
    Component component;
    if (!Components::Find(progId, component, reason)) return nullptr;
    return Start(component, unavailableNumber, reason);
}

void ComponentProgram::Let(const std::string& name, const std::string& value,
                           const AnswerWait& wait) {
    Request("let", name, value, wait);
}

std::string ComponentProgram::Call(const std::string& method, const std::string& argument,
                                   const AnswerWait& wait) {
    return Request("call", method, argument, wait);
}

std::string ComponentProgram::HowItEnded(const std::function<void()>& idle) {
    // Its output has ended: it ends itself soon after, or is ended here.
    const int code = child_.End(EndGraceMs, idle);
    // 137 reads as signal 9, while 128 itself still counts as an exit code.
    if (code > 128) return "was ended by signal " + std::to_string(code - 128);
    if (code < 0) return "ended";
    return "ended with exit code " + std::to_string(code);
}

void ComponentProgram::RaiseUnavailable(const std::string& what) {
    // Set before the throw, so a caller that catches the error cannot send another request through
    // this object.
    broken_ = true;
    throw vb::RuntimeError(unavailableNumber_, "The program '" + path_ + "' " + what + ".");
}

std::string ComponentProgram::Request(const std::string& kind, const std::string& name,
                                      const std::string& value, const AnswerWait& wait) {
    const std::string request = DescribeRequest(kind, name);
    // Answers carry no request id, so a late answer to an abandoned request would be taken for the
    // answer to the next one; refusing here prevents that.
    if (broken_) RaiseUnavailable("can no longer answer " + request);
    if (!child_.WriteLine(kind + "\t" + EscapeField(name) + "\t" + EscapeField(value))) {
        RaiseUnavailable(HowItEnded(wait.idle) + " before it read " + request);
    }
    const bool bounded = wait.boundMs >= 0;
    // The bound starts once the request is written, and the steady clock keeps changes of the
    // system time out of it.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(bounded ? wait.boundMs : 0);
    std::string line;
    while (true) {
        int slice = wait.idle || wait.cancel ? IdleIntervalMs : -1;
        if (bounded) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            const int leftMs = left > 0 ? static_cast<int>(left) : 0;
            // With an idle callback and a bound of 120 ms the slices are about 50, 50 and 20 ms.
            // leftMs stops at 0 because a negative slice stands for no bound.
            slice = slice < 0 || leftMs < slice ? leftMs : slice;
        }
        const PipedChild::Read read = child_.ReadLine(line, slice);
        if (read == PipedChild::Read::Line) break;
        if (read == PipedChild::Read::Ended) {
            RaiseUnavailable(HowItEnded(wait.idle) + " without answering " + request);
        }
        // Checked only after the read, so an answer that this last read still delivers is
        // accepted.
        if (bounded && Clock::now() >= deadline) {
            child_.End(/*graceMs=*/0);
            RaiseUnavailable("did not answer " + request + " within " + BoundText(wait.boundMs));
        }
        // idle runs first, so a cancel request that arrives while it handles events is seen in the
        // same round.
        if (wait.idle) wait.idle();
        if (wait.cancel && wait.cancel()) {
            // A program at work reads no request: it is asked to stop by a
            // signal, it and whatever it started.
            child_.Stop(StopGraceMs, wait.idle);
            broken_ = true;
            throw vb::RuntimeError(ErrCancelled, "The program '" + path_ + "' was stopped while " +
                                                     "it worked on " + request + ".");
        }
    }
    // An answer without the tab is accepted as an empty result.
    if (line == "ok") return {};
    if (line.rfind("ok\t", 0) == 0) return UnescapeField(line.substr(3));
    if (line.rfind("error\t", 0) == 0) {
        // 6 is the length of "error" and its tab. In "error<TAB>13<TAB>Text" the next tab is at 8,
        // so the number is the 2 characters from 6 and the description starts at 9.
        const std::size_t tab = line.find('\t', 6);
        long number = 0;
        if (ParseErrorNumber(line.substr(6, tab == std::string::npos ? std::string::npos : tab - 6),
                             number)) {
            const std::string description =
                tab == std::string::npos ? std::string() : UnescapeField(line.substr(tab + 1));
            // broken_ stays false here: the program did answer, so the object can take further
            // requests.
            throw vb::RuntimeError(number, description, path_);
        }
    }
    // An error answer whose number does not parse ends up here too. The program is not ended at
    // this point; that is left to End or the destructor.
    RaiseUnavailable("answered " + request + " with a line that is no answer of the protocol");
}

}  // namespace tavo::win
