#pragma once

#include <functional>

#include <sys/types.h>

namespace tavo::win::detail {

/// A program started for this program's own work (a processing engine, a
/// sort, a report formatter) under a guard: a small process, a copy of this
/// one that runs no code of the library, which starts the program as the
/// leader of a process group of its own and lives until the program and
/// everything it started have ended.
///
/// - However this program ends (SIGKILL included), the guard learns it (its
///   parent-death signal; it is forked from the thread that starts children,
///   which lives as long as the program) and kills the program's group and,
///   as the subreaper of what the program leaves running, every process left
///   to it, also what left the group or the session, until none is left.
/// - When the program ends by itself, what it left running is asked to end
///   (SIGTERM) and killed after a grace of 2 s.
/// - A descriptor handed to hold (a run's definition lock) is the program's
///   descriptor 3 and is held by the guard until the last of them has ended,
///   whether the programs it started inherit it or not.
///
/// One object owns one guard from `Start` until everything has ended (the
/// destructor kills what is left and waits). Not thread-safe.
class GuardedChild {
  public:
    /// The descriptors the program gets: -1 keeps this program's own
    /// standard descriptor of that number; `held` (-1: none) becomes its
    /// descriptor 3. No other descriptor of this program reaches it.
    struct Descriptors {
        int input = -1;
        int output = -1;
        int error = -1;
        int held = -1;
    };

    GuardedChild() = default;
    ~GuardedChild();
    GuardedChild(const GuardedChild&) = delete;
    GuardedChild& operator=(const GuardedChild&) = delete;

    /// Starts `argv` (argv[0] a path, taken as it stands) with `envp`.
    /// Returns when it has started or failed to: 0, or the errno value that
    /// kept it from starting (EBUSY when this object already has a guard).
    int Start(char* const* argv, char* const* envp, const Descriptors& descriptors);
    /// True from a successful `Start` until everything has ended.
    bool Started() const { return guard_ > 0; }

    /// True once the program itself has ended (`ExitCode` tells how); reads
    /// the guard's news without waiting.
    bool ProgramEnded();
    /// The program's exit code (128 + the signal number for a program a
    /// signal ended) once it has ended; -1 before, or when its end was never
    /// told (the guard itself was killed).
    int ExitCode() const { return exitCode_; }
    /// True once the program and everything it started have ended (the
    /// guard is collected then); reads the guard's news without waiting.
    bool AllEnded();

    /// Waits up to `timeoutMs` milliseconds (negative: no bound) until the
    /// program (`all` False) or everything (`all` True) has ended, calling a
    /// non-empty `idle` about every 50 ms. True when it has.
    bool Wait(bool all, int timeoutMs, const std::function<void()>& idle);

    /// Asks the program and everything it started to end (SIGTERM); the guard
    /// kills what is left 2 s later.
    void Stop();
    /// Kills the program and everything it started now.
    void Kill();

  private:
    void ReadNews();

    pid_t guard_ = -1;
    int news_ = -1;
    int exitCode_ = -1;
    bool programEnded_ = false;
};

}  // namespace tavo::win::detail
