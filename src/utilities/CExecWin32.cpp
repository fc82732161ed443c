/*
 * Expands and splits a command line, starts the program, and then either waits for it or detaches
 * it.
 */
#include "utilities/CExecWin32.h"

#include "vb/RuntimeError.h"
#include "win/Process.h"

namespace tavo {
namespace {

// Expansion comes before the split, so a variable's value is split like typed text.
std::vector<std::string> Arguments(const std::string& cmdLine) {
    return win::Process::SplitCommandLine(win::Process::ExpandEnvironmentStrings(cmdLine));
}

}  // namespace

long CExecWin32::Execute(const std::string& CmdLine, bool AsyncFlag) {
    pid_t pid = 0;
    const bool started = win::Process::Start(Arguments(CmdLine), pid) == 0;
    if (AsyncFlag) {
        if (started) win::Process::Detach(pid);
        return started ? 1 : 0;
    }
    return started ? win::Process::Wait(pid) : -1;
}

long CExecWin32::ShellCommand(const std::string& CmdLine) {
    const auto args = Arguments(CmdLine);
    pid_t pid = 0;
    if (win::Process::Start(args, pid) != 0) {
        // The argument list can be empty, so its first entry is read only after a test.
        throw vb::RuntimeError(53, "File not found: " + (args.empty() ? std::string() : args[0]),
                               "CExecWin32");
    }
    win::Process::Detach(pid);
    return static_cast<long>(pid);
}

}  // namespace tavo
