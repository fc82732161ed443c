#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

/// Programs the user opens from a window (the desktop's opener, a web
/// browser, an editor) started apart from the window: the caller never waits
/// for them, and they are the user's. The program, and whatever it starts,
/// live on when this program ends, however it ends.
///
/// The program runs in a process group of its own, the child of a small
/// reaper process (a copy of this one that runs no code of the library): the
/// reaper tells on a pipe whether the program could be started and, later,
/// how it ended, collects it so that it leaves no zombie, and then ends. What
/// the program leaves running is the system's to collect, as for any program
/// the desktop starts. Neither the reaper nor the program is tied to this
/// program's end: the news of a program that ends after this one is lost.
namespace tavo::win {

/// A started program: its reaper and the reaper's end of the news.
struct OpenedProgram {
    /// 0 when the program runs; else the errno value that kept it from
    /// starting (ENOENT for a program that is not found).
    int error = 0;
    /// The reaper's process id (-1 when the program did not start).
    pid_t reaper = -1;
    /// The pipe on which the reaper tells how the program ended
    /// (ReadOpenedProgramEnd); it reaches its end when the reaper ends, just
    /// after the program.
    int news = -1;
};

/// Starts `argv` (its program searched on PATH when its name has no "/")
/// without a shell, with this program's environment and no descriptor beyond
/// standard input, output and error. Returns when the program has started or
/// failed to, never later.
OpenedProgram StartOpenedProgram(const std::vector<std::string>& argv);

/// What ReadOpenedProgramEnd found on the reaper's pipe.
enum class OpenedProgramNews { NothingYet, Ended, Closed };

/// Reads the reaper's news without waiting: Ended with the program's wait
/// status (as waitpid gives it) once the program has ended; Closed when the
/// reaper has ended (the pipe is then closed and the reaper collected);
/// NothingYet when nothing new has come.
OpenedProgramNews ReadOpenedProgramEnd(OpenedProgram& program, int& waitStatus);

}  // namespace tavo::win
