#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavo::win {

namespace detail {
class GuardedChild;
}

/// A started program whose standard input and output are pipes of the caller,
/// spoken to in lines. The program is started without a shell (an argv array
/// handed to exec, the caller's environment and current folder) and gets no
/// descriptor of the caller but the two pipes, the caller's standard error
/// and a descriptor the caller hands it to hold. It leads a process group of
/// its own.
///
/// It works for the program that started it, and so does everything it
/// starts in turn: they all run under a guard process (win/ChildGuard_p.h)
/// and end when the program that started them ends, however it ends
/// (SIGKILL included), whether they stay in the child's group or session
/// or not; what the child leaves running when it ends is ended too. The
/// descriptor it holds stays held, by the guard, until the last of them has
/// ended. Children are started from one thread of the process that lives as
/// long as the program, so a child started from a thread that ends before
/// the program lives on.
///
/// One object owns one child from `Start` to `End` (the destructor ends it
/// too). Not thread-safe: one thread speaks to a child at a time.
class PipedChild {
  public:
    /// What a read found.
    enum class Read {
        Line,        ///< a whole line (its line end taken off)
        NothingYet,  ///< no whole line within the time given
        Ended,       ///< the program closed its output (or ended) before a whole line
    };

    PipedChild();
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    /// Starts `argv`; `argv[0]` is the program's path, taken as it stands (no
    /// search on PATH). A `heldDescriptor` other than -1 is handed to the
    /// program as its descriptor 3 (a lock it holds while it lives, and the
    /// programs it starts that keep it). Returns 0, or the errno value that
    /// kept it from starting (ENOENT missing, EACCES not executable, EBUSY
    /// when this object already has a child).
    int Start(const std::vector<std::string>& argv, int heldDescriptor = -1);

    /// True between a successful `Start` and `End`.
    bool Started() const;

    /// Writes `line` and a line feed, waiting while the program does not
    /// take it (what it writes meanwhile is kept for `ReadLine`). False when
    /// the program no longer reads its input (it ended or closed it) or the
    /// object has no child; a program that stopped reading never raises
    /// SIGPIPE in the caller.
    bool WriteLine(const std::string& line);

    /// Reads the next line of the program's output, waiting at most
    /// `timeoutMs` milliseconds (0: only what is already there; a negative
    /// value waits without bound). A line ends at a line feed; a carriage
    /// return before it is taken off too. Text after the last line feed when
    /// the output ends is no line: the read answers `Ended`.
    Read ReadLine(std::string& line, int timeoutMs);

    /// Ends the program: closes its input, waits up to `graceMs` milliseconds
    /// for it to end, then kills it and what it started (SIGKILL); what it
    /// left running when it ended by itself is asked to end (SIGTERM) and
    /// killed 2 s later. Returns once all of them have ended, with the exit code
    /// (128 + the signal number for a program a signal ended), or -1 when there
    /// is no child. The second and later calls answer the first one's code.
    /// A non-empty `idle` is called about every 50 ms while the grace lasts (a
    /// caller on a window's thread lets the window run its events in it).
    int End(int graceMs = 5000, const std::function<void()>& idle = {});

    /// Stops the program at once: closes its input and asks it and everything
    /// it started to end (SIGTERM); whatever of them still runs after
    /// `graceMs` milliseconds is killed (SIGKILL). Returns as `End`; `idle` as
    /// there.
    int Stop(int graceMs, const std::function<void()>& idle = {});

    /// How the program ended, as `End` answered it; -1 while it runs.
    int ExitCode() const { return exitCode_; }

    /// True when the program has ended by now (`ExitCode` tells how); the
    /// pipes stay open, and what it started may still be ending, until `End`.
    bool HasEnded();

  private:
    void CloseInput();
    /// Reads what the program's output holds now into `pending_`; closes the
    /// output at its end.
    void ReadSome();
    /// Kills what is left, waits until everything has ended and closes the
    /// pipes.
    int Finish(const std::function<void()>& idle);

    std::unique_ptr<detail::GuardedChild> child_;
    int input_ = -1;   // our end of the program's standard input
    int output_ = -1;  // our end of the program's standard output
    int exitCode_ = -1;
    std::string pending_;  // output read past the last line handed out
};

}  // namespace tavo::win
