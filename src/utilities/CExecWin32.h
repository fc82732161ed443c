#pragma once

#include <string>

namespace tavo {

/// Starts a command line as a program of its own: %NAME% variables are
/// expanded, the line is split into arguments (win::Process::SplitCommandLine)
/// and the program started with posix_spawn, never through a shell, with no
/// descriptor of the caller beyond standard input, output and error.
class CExecWin32 {
  public:
    /// AsyncFlag false: waits for the program and returns its exit code (128 +
    /// the signal when a signal ended it), -1 when it could not be started.
    /// AsyncFlag true: returns at once, 1 when it started and 0 when not.
    static long Execute(const std::string& CmdLine, bool AsyncFlag);
    /// Starts the program without waiting and returns its process id. Raises
    /// vb::RuntimeError 53 ("File not found") when it cannot be started.
    static long ShellCommand(const std::string& CmdLine);
};

}  // namespace tavo
