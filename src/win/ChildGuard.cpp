#include "win/ChildGuard_p.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win/ChildStart_p.h"
#include "win/Process_p.h"

namespace tavo::win::detail {
namespace {

/// The guard's requests: end everything (asked to end, killed after the
/// grace), and kill everything now. The second one is also the guard's
/// parent-death signal.
constexpr int StopSignal = SIGTERM;
constexpr int KillSignal = SIGUSR1;

/// How long what is asked to end has before it is killed.
constexpr long GraceNs = 2'000'000'000L;
/// How often the guard looks again at what is left while it ends it.
constexpr long TickNs = 100'000'000L;
/// How often a wait calls its idle callback.
constexpr int IdleIntervalMs = 50;

long long MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

/// The pids that were asked to end once already, so that a program ending
/// in its own time is not interrupted again and again; fixed room, no
/// allocation (the guard runs only calls that are safe after a fork).
class Asked {
  public:
    /// True the first time `pid` is seen (and then when the room is full).
    bool First(pid_t pid) {
        for (int i = 0; i < count_; ++i)
            if (pids_[i] == pid) return false;
        if (count_ < Room) pids_[count_++] = pid;
        return true;
    }

  private:
    static constexpr int Room = 512;
    pid_t pids_[Room] = {};
    int count_ = 0;
};

/// Sends `signal` to every child of the guard: the program, and what the
/// program left running once its parent ended (the guard is their
/// subreaper), also when it left the program's group or session. A SIGTERM
/// reaches each process once. Reads the kernel's list of the guard's
/// children (/proc/self/task/<guard>/children).
void SignalChildren(int signal, Asked& asked) {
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
    const auto send = [&](pid_t pid) {
        if (pid > 0 && (signal != SIGTERM || asked.First(pid))) ::kill(pid, signal);
    };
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
                send(pid);
                pid = 0;
            }
        }
    }
    send(pid);
    ::close(fd);
}

/// Makes `from` the descriptor `to` of the calling child, kept across exec.
void Place(int from, int to) {
    if (from == to) {
        ::fcntl(to, F_SETFD, 0);
    } else {
        ::dup2(from, to);
    }
}

/// The program, in the child of the guard's fork: the descriptors it gets,
/// then exec.
[[noreturn]] void Program(pid_t guard, char* const* argv, char* const* envp,
                          const GuardedChild::Descriptors& given, int report) {
    // Killed with the guard, should the guard itself be killed.
    if (!LeadGroupTiedToParent(guard, SIGKILL)) ::_exit(127);
    // Out of the way of the standard numbers first, so that none overwrites
    // another.
    const auto lift = [](int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10); };
    const int sources[4] = {lift(given.input), lift(given.output), lift(given.error),
                            lift(given.held)};
    for (int to = 0; to < 4; ++to)
        if (sources[to] >= 0) Place(sources[to], to);
    CloseOnExecFrom(given.held >= 0 ? 4 : 3);
    ExecOrReport(argv, envp, report);
}

/// The guard, in the child of fork: only calls that are safe there. It
/// starts with every signal blocked (the starter thread's mask) and takes
/// them with sigtimedwait.
[[noreturn]] void Guard(pid_t parent, char* const* argv, char* const* envp,
                        const GuardedChild::Descriptors& given, int news) {
    // Everything ends with this program, also when it ended before the
    // request took hold.
    if (::prctl(PR_SET_PDEATHSIG, KillSignal) != 0 || ::getppid() != parent) ::_exit(0);
    // What the program leaves running becomes the guard's to collect and end.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::prctl(PR_SET_NAME, "tavo-guard");
    CloseAllBut({news, given.input, given.output, given.error, given.held});
    sigset_t all;
    sigfillset(&all);
    DefaultSignals(&all);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        SendNews(news, ChildNews::Failed, errno);
        ::_exit(0);
    }
    const pid_t guard = ::getpid();
    const pid_t program = ::fork();
    if (program == 0) Program(guard, argv, envp, given, report[1]);
    if (program < 0) {
        SendNews(news, ChildNews::Failed, errno);
        ::_exit(0);
    }
    ::close(report[1]);
    ::setpgid(program, program);
    const int error = AwaitExec(program, report[0]);
    if (error != 0) {
        SendNews(news, ChildNews::Failed, error);
        ::_exit(0);
    }
    // The pipes are the program's alone now: their other ends see their
    // ends when the program and what it started close them. The held
    // descriptor stays until the guard ends.
    for (const int fd : {given.input, given.output, given.error})
        if (fd >= 0 && fd != given.held) ::close(fd);
    SendNews(news, ChildNews::Started, 0);

    sigset_t wanted;
    sigemptyset(&wanted);
    for (const int s : {SIGCHLD, StopSignal, KillSignal, SIGHUP, SIGINT, SIGQUIT})
        sigaddset(&wanted, s);
    enum { Watching, Ending, Killing } mode = Watching;
    long long killAt = 0;
    bool programCollected = false;
    Asked asked;
    for (;;) {
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(-1, &status, WNOHANG);
            if (done == program) {
                SendNews(news, ChildNews::Ended, status);
                programCollected = true;
            }
            if (done > 0) continue;
            if (done < 0 && errno == ECHILD) ::_exit(0);
            break;
        }
        // What the program left running when it ended by itself is ended too.
        if (programCollected && mode == Watching) {
            mode = Ending;
            killAt = MonotonicNs() + GraceNs;
        }
        if (mode == Ending && MonotonicNs() >= killAt) mode = Killing;
        if (mode != Watching) {
            const int signal = mode == Killing ? SIGKILL : SIGTERM;
            // The group's id stays the program's while it is not collected.
            if (!programCollected && (signal == SIGKILL || asked.First(-program)))
                ::kill(-program, signal);
            SignalChildren(signal, asked);
        }
        const timespec tick{0, TickNs};
        const int got = ::sigtimedwait(&wanted, nullptr, mode == Watching ? nullptr : &tick);
        if (got == KillSignal) {
            mode = Killing;
        } else if (got > 0 && got != SIGCHLD && mode == Watching) {
            mode = Ending;
            killAt = MonotonicNs() + GraceNs;
        }
    }
}

}  // namespace

GuardedChild::~GuardedChild() {
    if (!Started()) return;
    Kill();
    Wait(/*all=*/true, -1, {});
}

int GuardedChild::Start(char* const* argv, char* const* envp, const Descriptors& descriptors) {
    if (Started()) return EBUSY;
    int news[2];
    if (::pipe2(news, O_CLOEXEC) != 0) return errno;
    pid_t guard = -1;
    const int error = RunOnChildStarter([&] {
        const pid_t parent = ::getpid();
        guard = ::fork();
        if (guard == 0) Guard(parent, argv, envp, descriptors, news[1]);
        return guard < 0 ? errno : 0;
    });
    ::close(news[1]);
    const int started = error != 0 ? error : AwaitStartNews(guard, news[0]);
    if (started != 0) {
        ::close(news[0]);
        return started;
    }
    ::fcntl(news[0], F_SETFL, ::fcntl(news[0], F_GETFL) | O_NONBLOCK);
    guard_ = guard;
    news_ = news[0];
    exitCode_ = -1;
    programEnded_ = false;
    return 0;
}

void GuardedChild::ReadNews() {
    if (news_ < 0) return;
    for (;;) {
        ChildNews news{};
        switch (ReadChildNews(news_, news)) {
            case NewsRead::NothingYet:
                return;
            case NewsRead::Got:
                if (news.kind == ChildNews::Ended) {
                    programEnded_ = true;
                    exitCode_ = ExitCodeOf(news.value);
                }
                continue;
            case NewsRead::Closed:
                // The guard has ended, and everything under it.
                ::close(news_);
                news_ = -1;
                while (::waitpid(guard_, nullptr, 0) < 0 && errno == EINTR) {
                }
                guard_ = -1;
                programEnded_ = true;
                return;
        }
    }
}

bool GuardedChild::ProgramEnded() {
    ReadNews();
    return programEnded_ || !Started();
}

bool GuardedChild::AllEnded() {
    ReadNews();
    return !Started();
}

bool GuardedChild::Wait(bool all, int timeoutMs, const std::function<void()>& idle) {
    using Clock = std::chrono::steady_clock;
    const auto done = [&] { return all ? AllEnded() : ProgramEnded(); };
    const bool bounded = timeoutMs >= 0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    while (!done()) {
        int slice = idle ? IdleIntervalMs : -1;
        if (bounded) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) return false;
            if (slice < 0 || left < slice) slice = static_cast<int>(left);
        }
        pollfd fd{news_, POLLIN, 0};
        if (::poll(&fd, 1, slice) == 0 && idle) idle();
    }
    return true;
}

void GuardedChild::Stop() {
    if (Started()) ::kill(guard_, StopSignal);
}

void GuardedChild::Kill() {
    if (Started()) ::kill(guard_, KillSignal);
}

}  // namespace tavo::win::detail
