#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

/// Starting programs without a shell: an argv array handed to posix_spawn, the
/// program searched on PATH when its name has no "/", the caller's environment
/// and current folder, and no descriptor of the caller beyond standard input,
/// output and error.
namespace tavo::win {

class Process {
  public:
    /// Splits a command line into arguments by the rules of the Microsoft C
    /// run time: blanks and tabs separate arguments; double quotes group; 2n
    /// backslashes before a quote give n backslashes and the quote toggles
    /// grouping, 2n+1 give n backslashes and a literal quote; "" inside a
    /// group is a literal quote; other backslashes are kept as they are.
    static std::vector<std::string> SplitCommandLine(const std::string& line);

    /// Replaces each %NAME% whose variable is set by its value; an unset name
    /// and a lone "%" stay as they are.
    static std::string ExpandEnvironmentStrings(const std::string& text);

    /// Starts `argv`. Returns 0 and the child's id, or the errno value that
    /// kept it from starting (ENOENT for a program that is not found).
    static int Start(const std::vector<std::string>& argv, pid_t& pid);

    /// Waits for a started child to end. Returns its exit code; 128 + the
    /// signal number when a signal ended it; -1 when it cannot be waited for.
    static int Wait(pid_t pid);

    /// As `Wait`, with `idle` called about every 50 ms while the child runs
    /// (a caller on a window's thread lets the window run its events in it).
    static int Wait(pid_t pid, const std::function<void()>& idle);

    /// Leaves a started child to run on; it is reaped when it ends.
    static void Detach(pid_t pid);

    /// Runs `argv` to its end with standard input from /dev/null, and collects
    /// what it writes to standard output and standard error. Returns 0 with
    /// the exit code (as `Wait` gives it), or the errno value of a failed start.
    static int Run(const std::vector<std::string>& argv, std::string& out, std::string& err,
                   int& exitCode);

    /// As `Run`, with `environment` ("NAME=value" entries) set for the child
    /// over the caller's variables of those names, and `idle` called about
    /// every 50 ms while the child runs (so a caller on a window's thread can
    /// yield); an empty `idle` just waits.
    static int Run(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment, const std::function<void()>& idle,
                   std::string& out, std::string& err, int& exitCode);

    /// As `Run` with `environment` and `idle`, for a program that works for
    /// this program (the sort of a processing run): it and every program it
    /// starts end when this program ends, however it ends; what it leaves
    /// running when it ends is ended too (asked, then killed 2 s later), and
    /// the call returns once all of them have ended. A `heldDescriptor` other
    /// than -1 is the program's descriptor 3 and stays held until then (a
    /// run's definition lock). A non-empty `cancel`, asked after each idle
    /// call, stops them all when it answers True (asked to end, killed 2 s
    /// later); the result is then ECANCELED, with what they wrote until then.
    static int RunGuarded(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment,
                          const std::function<void()>& idle, const std::function<bool()>& cancel,
                          int heldDescriptor, std::string& out, std::string& err, int& exitCode);
};

}  // namespace tavo::win
