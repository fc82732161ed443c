/*
 * Starts programs without a shell and collects what they write. Run and RunGuarded take the same
 * path: make the pipes, start the child, close the child's ends in AfterStart, read both pipes to
 * their ends in Drain, then wait for the exit code. Reading comes before waiting because a child
 * stuck on a full pipe would not end. Run spawns through SpawnSetup and reaps the child itself,
 * while RunGuarded leaves that to a GuardedChild and can be cancelled. The two text functions
 * stand apart from this and start nothing.
 */
#include "win/Process.h"

#include "win/ChildGuard_p.h"
#include "win/ChildStart_p.h"
#include "win/Process_p.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavo::win {
namespace {

using detail::ExitCodeOf;
using detail::SpawnSetup;

// The -1 left behind lets AfterStart, Drain and the error paths pass ends that are already closed
// or were never opened.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

/// Closes the caller's ends of the child's output pipes after a start:
/// both ends when it failed (`rc` not 0), else the ends the child writes.
int AfterStart(int rc, int (&outPipe)[2], int (&errPipe)[2]) {
    // Our copies of the write ends have to go even after a good start: while this process held
    // them, the pipes would not reach their ends and Drain would not return.
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    if (rc != 0) {
        CloseFd(outPipe[0]);
        CloseFd(errPipe[0]);
    }
    return rc;
}

/// The caller's environment with `overrides` ("NAME=value") in place of the
/// caller's variables of those names. The entries point into `overrides` and
/// `environ`.
std::vector<char*> EnvironmentWith(const std::vector<std::string>& overrides) {
    std::vector<char*> envp;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        // An entry without "=" counts as a name as a whole, since find then gives npos.
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& o : overrides) {
            // Whole names are compared: an override "PATH=/x" drops the caller's "PATH=/bin" but
            // leaves "PATHS=1" in place.
            replaced = replaced || std::string_view(o).substr(0, o.find('=')) == name;
        }
        if (!replaced) envp.push_back(*e);
    }
    // Overrides are not compared with each other, so a name given twice is passed on twice.
    for (const std::string& o : overrides) envp.push_back(const_cast<char*>(o.c_str()));
    envp.push_back(nullptr);
    return envp;
}

/// Reads both pipes until each reaches its end, calling `idle` whenever 50 ms
/// pass without output, then `cancel` (when given) once: True from it calls
/// `stop` (once), and the pipes are read on to their ends.
void Drain(int& outFd, int& errFd, std::string& out, std::string& err,
           const std::function<void()>& idle, const std::function<bool()>& cancel = {},
           const std::function<void()>& stop = {}) {
    bool stopped = false;
    char buf[4096];
    while (outFd >= 0 || errFd >= 0) {
        // poll skips an entry whose descriptor is negative, so a pipe already closed can stay in
        // the array while the other is read on.
        pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, idle ? 50 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) {
            idle();
            if (!stopped && cancel && cancel()) {
                stopped = true;
                stop();
            }
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? outFd : errFd;
            // A hang-up without data also has to reach the read, which then gives 0 and closes the
            // pipe; that is how the loop comes to its end.
            if (fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? out : err).append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                CloseFd(fd);
            }
        }
    }
    // These do something only when poll failed and broke the loop; otherwise both are -1 already.
    CloseFd(outFd);
    CloseFd(errFd);
}

}  // namespace

// Each pass of the outer loop skips blanks and builds one argument. The argument is added even
// when it is empty, so a bare "" yields an empty one, and a quote that is never closed runs to the
// end of the line.
std::vector<std::string> Process::SplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') ++slashes, ++i;
                // Three backslashes and a quote give one backslash and a literal quote. Two give
                // one backslash and leave the quote for the next pass, where it toggles the group.
                // In C:\dir no quote follows, so the backslash is kept.
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                // Inside a group, "a""b" gives a"b: both quotes are consumed and the group stays
                // open. Without the step of 2 the second quote would be looked at again.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// Looks at pairs of "%" from left to right. With HOME set to /h, "100% of %HOME%" first tries the
// name " of ", which is not set, keeps that "%" and goes on just after it, so that the second "%"
// can open HOME: "100% of /h". A value put in is not expanded again.
std::string Process::ExpandEnvironmentStrings(const std::string& text) {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t open = text.find('%', i);
        if (open == std::string::npos) break;
        std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        result.append(text, i, open - i);
        std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value != nullptr) {
            result += value;
            i = close + 1;
        } else {
            // Not a variable: keep the first "%" and look again from the second.
            result += '%';
            i = open + 1;
        }
    }
    // Adds what follows the last pair, a lone "%" included; for text without any "%" this is the
    // whole of it.
    result.append(text, i, std::string::npos);
    return result;
}

// The child is not reaped here: the caller hands the id to Wait or Detach, or it stays a zombie
// after its end.
int Process::Start(const std::vector<std::string>& argv, pid_t& pid) {
    SpawnSetup setup;
    return setup.Spawn(argv, pid);
}

int Process::Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // Any other error, such as ECHILD for a child already collected, would only repeat, so it
        // ends the wait.
        if (errno != EINTR) return -1;
    }
    return ExitCodeOf(status);
}

int Process::Wait(pid_t pid, const std::function<void()>& idle) {
    if (!idle) return Wait(pid);
    // A descriptor that becomes readable when the child ends; without one (an
    // old kernel) the child is looked at every 50 ms.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int status = 0;
    int exitCode = -1;
    for (;;) {
        // Gives 0 while the child still runs. This call alone decides whether it has ended; the
        // descriptor below only shortens the pause.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            exitCode = ExitCodeOf(status);
            break;
        }
        // exitCode is still -1 here, the answer for a child that cannot be waited for.
        if (ended < 0 && errno != EINTR) break;
        idle();
        if (pidFd >= 0) {
            // Returns early when the child ends and after 50 ms at the latest, so idle keeps its
            // pace. The result is not needed, as the next pass asks waitpid again.
            pollfd fd{pidFd, POLLIN, 0};
            ::poll(&fd, 1, 50);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    if (pidFd >= 0) ::close(pidFd);
    return exitCode;
}

// The thread sits in Wait until the child ends and drops the exit code. The id is copied into it
// because it outlives this call. The caller must not wait for the same child afterwards, as only
// one of the two waits could collect it.
void Process::Detach(pid_t pid) {
    std::thread([pid] { Wait(pid); }).detach();
}

int Process::Run(const std::vector<std::string>& argv, std::string& out, std::string& err,
                 int& exitCode) {
    return Run(argv, {}, {}, out, err, exitCode);
}

int Process::Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::function<void()>& idle, std::string& out, std::string& err,
                 int& exitCode) {
    // Set before anything can fail, so a failed start leaves empty texts and -1 instead of an
    // earlier run's results.
    out.clear();
    err.clear();
    exitCode = -1;
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return errno;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        int e = errno;
        CloseFd(outPipe[0]);
        CloseFd(outPipe[1]);
        return e;
    }
    pid_t pid = 0;
    int rc;
    {
        SpawnSetup setup;
        // The actions run in the order they are added. Spawn adds its closing of everything from 3
        // up last, when the pipe ends have already been copied to 1 and 2. Those copies do not
        // carry the close-on-exec flag, so they survive into the program.
        posix_spawn_file_actions_addopen(setup.actions(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(setup.actions(), outPipe[1], 1);
        posix_spawn_file_actions_adddup2(setup.actions(), errPipe[1], 2);
        std::vector<char*> envp = EnvironmentWith(environment);
        rc = setup.Spawn(argv, pid, envp.data());
    }
    if (AfterStart(rc, outPipe, errPipe) != 0) return rc;
    Drain(outPipe[0], errPipe[0], out, err, idle);
    exitCode = Wait(pid);
    return 0;
}

int Process::RunGuarded(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment,
                        const std::function<void()>& idle, const std::function<bool()>& cancel,
                        int heldDescriptor, std::string& out, std::string& err, int& exitCode) {
    out.clear();
    err.clear();
    exitCode = -1;
    // The PATH search is done here because the guarded start takes the path as it stands. The
    // program thus sees the path that was found as its argv[0], not the name the caller gave.
    const std::string program = argv.empty() ? std::string() : detail::ProgramPath(argv.front());
    if (program.empty()) return ENOENT;
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < argv.size(); ++i)
        args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    // args and envp only point into `program`, `argv`, `environment` and `environ`, so these must
    // stay unchanged until the start below is done.
    std::vector<char*> envp = EnvironmentWith(environment);

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0) return errno;
    // When the first pipe fails the second is not tried; its ends are still -1 and the cleanup
    // passes over them.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        const int e = errno;
        for (int* fd : {&input, &outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) CloseFd(*fd);
        return e;
    }
    detail::GuardedChild child;
    detail::GuardedChild::Descriptors descriptors;
    descriptors.input = input;
    descriptors.output = outPipe[1];
    descriptors.error = errPipe[1];
    descriptors.held = heldDescriptor;
    const int rc = child.Start(args.data(), envp.data(), descriptors);
    // Closed before the result is looked at, so it is released after a failed start too.
    CloseFd(input);
    if (AfterStart(rc, outPipe, errPipe) != 0) return rc;
    bool cancelled = false;
    // Drain polls without bound when its idle is empty and would then never ask `cancel`; a
    // function that does nothing keeps the 50 ms rounds going.
    const std::function<void()> wait = idle ? idle : [] {};
    Drain(outPipe[0], errPipe[0], out, err, wait, cancel, [&] {
        // Only asks the programs to end. Drain reads on afterwards, so what they write while
        // ending is still collected.
        cancelled = true;
        child.Stop();
    });
    // The pipes can reach their ends while programs that closed their output still run, so this
    // wait is needed even after Drain.
    child.Wait(/*all=*/true, -1, idle);
    exitCode = child.ExitCode();
    // Once a stop was asked for, the answer is ECANCELED even if the program then ended with code
    // 0; exitCode is filled in either way.
    return cancelled ? ECANCELED : 0;
}

}  // namespace tavo::win
