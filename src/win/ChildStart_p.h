#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include <signal.h>
#include <sys/types.h>

namespace tavo::win::detail {

/// Runs `start` on the one thread of the process that starts children, and
/// answers its result. A child asks for a signal when its parent ends
/// (PR_SET_PDEATHSIG), and the system sends it when the *thread* that forked
/// it ends: forked from this thread, which lives as long as the program, it
/// is when the program ends, whichever thread asked for the child. The thread
/// blocks every signal (a child forked there starts so), and the process's
/// signals go to its other threads.
int RunOnChildStarter(std::function<int()> start);

/// The full path of the program `name`: `name` itself when it holds a "/",
/// else the first runnable file of that name in the folders of PATH; "" when
/// there is none.
std::string ProgramPath(const std::string& name);

/// One piece of news a starting process (a guard, a reaper) sends its
/// starter on a pipe; written whole (far below PIPE_BUF).
struct ChildNews {
    enum Kind : int { Started, Failed, Ended } kind;
    int value;  ///< Failed: the errno value; Ended: the wait status
};

/// Waits for the first news on `news`, which says whether the program of the
/// process `starter` started; it comes at once. 0, or the errno value that
/// kept it from starting (`starter` is then collected).
int AwaitStartNews(pid_t starter, int news);

/// What ReadChildNews found on a non-blocking news pipe.
enum class NewsRead { NothingYet, Got, Closed };
NewsRead ReadChildNews(int news, ChildNews& got);

// Between fork and exec (calls safe after a fork only):

/// Makes the calling child the leader of a process group of its own and asks
/// for `deathSignal` when the thread that forked it ends. False when its
/// parent `parent` had already ended before the request took hold.
bool LeadGroupTiedToParent(pid_t parent, int deathSignal);

/// Marks every descriptor from `first` on to be closed on exec.
void CloseOnExecFrom(int first);

/// Closes every descriptor from 3 on but those of `keep` (-1 entries are
/// left out).
void CloseAllBut(std::initializer_list<int> keep);

/// Puts back the default of every signal (no handler of the caller's runs in
/// the child), and the signal mask `blocked` (nullptr: none blocked).
void DefaultSignals(const sigset_t* blocked);

/// Sends `news` on `fd`; a reader that went away is no failure.
void SendNews(int fd, ChildNews::Kind kind, int value);

/// Execs `argv` (argv[0] a path, no search) with `envp`, after putting back
/// the default of every signal the caller handles and of SIGPIPE, and
/// unblocking every signal. When the exec fails, writes its errno to
/// `report` (a pipe whose end closes on exec) and ends the child with 127.
[[noreturn]] void ExecOrReport(char* const* argv, char* const* envp, int report);

// In the parent, after the fork:

/// Waits for the child `child`'s exec through the read end of its `report`
/// pipe (the write end already closed here) and closes it. 0 when the
/// program runs; else the errno value that kept it from starting (the child
/// is then collected).
int AwaitExec(pid_t child, int report);

}  // namespace tavo::win::detail
