#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

/// Programs the administrator opens (the desktop's opener, a web browser)
/// started apart from the window: the caller never waits for them, and they
/// never outlive this program.
///
/// An opener often starts the program that shows the file (a browser) as a
/// child of its own, in the foreground or left running in the background when
/// it exits; a parent-death signal reaches only the opener. So each program
/// runs in a process group of its own under a small guard process, a copy of
/// this one that runs no code of the library: the guard ends the whole group
/// when this program ends, however it ends (its parent-death signal; it is
/// forked from the thread that starts children, which lives as long as the
/// program), and, as the subreaper of what the program leaves running, it
/// collects it and ends it too, also what left the group or the session. The guard tells on a pipe whether the program
/// could be started and, later, how it ended.
namespace tavo::win {

/// A started program: its guard and the guard's end of the news.
struct OpenedProgram {
    /// 0 when the program runs; else the errno value that kept it from
    /// starting (ENOENT for a program that is not found).
    int error = 0;
    /// The guard's process id (-1 when the program did not start).
    pid_t guard = -1;
    /// The pipe on which the guard tells how the program ended
    /// (ReadOpenedProgramEnd); it reaches its end when the guard and
    /// everything under it have ended.
    int news = -1;
};

/// Starts `argv` (its program searched on PATH when its name has no "/")
/// without a shell, with this program's environment and no descriptor beyond
/// standard input, output and error. Returns when the program has started or
/// failed to, never later.
OpenedProgram StartOpenedProgram(const std::vector<std::string>& argv);

/// What ReadOpenedProgramEnd found on the guard's pipe.
enum class OpenedProgramNews { NothingYet, Ended, Closed };

/// Reads the guard's news without waiting: Ended with the program's wait
/// status (as waitpid gives it) once the program has ended; Closed when the
/// guard has ended (the pipe is then closed and the guard collected);
/// NothingYet when nothing new has come.
OpenedProgramNews ReadOpenedProgramEnd(OpenedProgram& program, int& waitStatus);

}  // namespace tavo::win
