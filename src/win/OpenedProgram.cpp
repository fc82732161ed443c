#include "win/OpenedProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win/ChildStart_p.h"

extern char** environ;

namespace tavo::win {
namespace {

/// One piece of news from the guard; written whole (far below PIPE_BUF).
struct Message {
    enum Kind : int { Started, Failed, Ended } kind;
    int value;  ///< Failed: the errno value; Ended: the wait status
};

/// How long the program's group has to end after a termination request before
/// it is killed, in tenths of a second.
constexpr int GraceTicks = 20;

void Send(int fd, Message::Kind kind, int value) {
    const Message message{kind, value};
    while (::write(fd, &message, sizeof message) < 0 && errno == EINTR) {
    }
}

/// The program's full path: `name` itself when it holds a "/", else the first
/// runnable file of that name in the folders of PATH; "" when there is none.
std::string ProgramPath(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return name;
    const char* variable = std::getenv("PATH");
    const std::string folders = variable != nullptr ? variable : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        start = end + 1;
        const std::string candidate = folder + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

/// Collects the program and whatever it left; false once nothing of it is left.
bool CollectChildren(pid_t program, int news) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, WNOHANG);
        if (done == program) Send(news, Message::Ended, status);
        if (done > 0) continue;
        return !(done < 0 && errno == ECHILD);
    }
}

/// Sends `signal` to every child of the guard: the program, and what the
/// program left running once its parent ended (the guard is their subreaper),
/// also when it left the program's group or session. Reads the kernel's list
/// of the children (/proc/self/task/<guard>/children) with calls that are safe
/// after a fork only.
void SignalChildren(int signal) {
    char path[64] = "/proc/self/task/";
    std::size_t at = std::strlen(path);
    char digits[16];
    std::size_t count = 0;
    for (pid_t self = ::getpid(); self > 0 && count < sizeof digits; self /= 10)
        digits[count++] = static_cast<char>('0' + self % 10);
    while (count > 0) path[at++] = digits[--count];
    std::memcpy(path + at, "/children", sizeof "/children");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    pid_t pid = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] >= '0' && buffer[i] <= '9') {
                pid = pid * 10 + (buffer[i] - '0');
            } else {
                if (pid > 0) ::kill(pid, signal);
                pid = 0;
            }
        }
    }
    if (pid > 0) ::kill(pid, signal);
    ::close(fd);
}

/// Ends the program's group and what the program left: a termination request,
/// repeated for what is left to the guard meanwhile, then, for what is still
/// there after the grace time, a kill.
[[noreturn]] void EndGroup(pid_t program, int news) {
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    int signal = SIGTERM;
    for (int tick = 0; CollectChildren(program, news) && tick <= 2 * GraceTicks; ++tick) {
        if (tick == GraceTicks) signal = SIGKILL;
        ::kill(-program, signal);
        SignalChildren(signal);
        const timespec step{0, 100'000'000};
        ::sigtimedwait(&child, nullptr, &step);
    }
    ::_exit(0);
}

/// The guard, in the child of fork: only calls that are safe there. It starts
/// with every signal blocked (the starter thread's mask), and takes them with
/// sigwaitinfo.
[[noreturn]] void Guard(pid_t parent, char* const* argv, int news) {
    // The guard ends with this program, and finds it gone when it ended
    // before the request was made.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(0);
    // What the program leaves running becomes the guard's to collect and end.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    if (news > 3) ::close_range(3, static_cast<unsigned>(news) - 1, 0);
    ::close_range(static_cast<unsigned>(news) + 1, ~0U, 0);
    // No handler of this program's runs here, and SIGCHLD is not ignored.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, &standard, nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        Send(news, Message::Failed, errno);
        ::_exit(0);
    }
    const pid_t guard = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!detail::LeadGroupTiedToParent(guard, SIGTERM)) ::_exit(127);
        detail::ExecOrReport(argv, environ, report[1]);
    }
    if (child < 0) {
        Send(news, Message::Failed, errno);
        ::_exit(0);
    }
    ::close(report[1]);
    ::setpgid(child, child);
    const int error = detail::AwaitExec(child, report[0]);
    if (error != 0) {
        Send(news, Message::Failed, error);
        ::_exit(0);
    }
    Send(news, Message::Started, 0);

    sigset_t wanted;
    sigemptyset(&wanted);
    for (const int s : {SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&wanted, s);
    for (;;) {
        const int signal = ::sigwaitinfo(&wanted, nullptr);
        if (signal < 0) continue;
        if (signal != SIGCHLD) EndGroup(child, news);
        if (!CollectChildren(child, news)) ::_exit(0);
    }
}

/// Waits for the guard's first news, which says whether the program started;
/// it comes at once. 0, or the errno value that kept it from starting (the
/// guard is then collected).
int AwaitStart(pid_t guard, int news) {
    Message message{};
    ssize_t got = 0;
    while ((got = ::read(news, &message, sizeof message)) < 0 && errno == EINTR) {
    }
    if (got == sizeof message && message.kind == Message::Started) return 0;
    while (::waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {
    }
    return got == sizeof message && message.kind == Message::Failed ? message.value : ECHILD;
}

}  // namespace

OpenedProgram StartOpenedProgram(const std::vector<std::string>& argv) {
    OpenedProgram started;
    const std::string program = argv.empty() ? std::string() : ProgramPath(argv.front());
    if (program.empty()) {
        started.error = ENOENT;
        return started;
    }
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    int news[2];
    if (::pipe2(news, O_CLOEXEC) != 0) {
        started.error = errno;
        return started;
    }
    pid_t guard = -1;
    const int error = detail::RunOnChildStarter([&] {
        const pid_t parent = ::getpid();
        guard = ::fork();
        if (guard == 0) Guard(parent, args.data(), news[1]);
        return guard < 0 ? errno : 0;
    });
    ::close(news[1]);
    started.error = error != 0 ? error : AwaitStart(guard, news[0]);
    if (started.error != 0) {
        ::close(news[0]);
        return started;
    }
    ::fcntl(news[0], F_SETFL, ::fcntl(news[0], F_GETFL) | O_NONBLOCK);
    started.guard = guard;
    started.news = news[0];
    return started;
}

OpenedProgramNews ReadOpenedProgramEnd(OpenedProgram& program, int& waitStatus) {
    if (program.news < 0) return OpenedProgramNews::Closed;
    Message message{};
    ssize_t got = 0;
    while ((got = ::read(program.news, &message, sizeof message)) < 0 && errno == EINTR) {
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return OpenedProgramNews::NothingYet;
    if (got == sizeof message && message.kind == Message::Ended) {
        waitStatus = message.value;
        return OpenedProgramNews::Ended;
    }
    if (got == sizeof message) return OpenedProgramNews::NothingYet;
    // The guard has ended: nothing of the program is left.
    ::close(program.news);
    program.news = -1;
    while (::waitpid(program.guard, nullptr, 0) < 0 && errno == EINTR) {
    }
    program.guard = -1;
    return OpenedProgramNews::Closed;
}

}  // namespace tavo::win
