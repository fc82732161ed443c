#pragma once

#include <functional>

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

// Between fork and exec (calls safe after a fork only):

/// Makes the calling child the leader of a process group of its own and asks
/// for `deathSignal` when the thread that forked it ends. False when its
/// parent `parent` had already ended before the request took hold.
bool LeadGroupTiedToParent(pid_t parent, int deathSignal);

/// Marks every descriptor from `first` on to be closed on exec.
void CloseOnExecFrom(int first);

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
