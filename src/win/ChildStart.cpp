#include "win/ChildStart_p.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavo::win::detail {
namespace {

/// The thread of RunOnChildStarter. Its state is never freed: it may still
/// wait while the program ends.
class ChildStarter {
  public:
    static int Run(std::function<int()> start) {
        ChildStarter& starter = Current();
        std::packaged_task<int()> task(std::move(start));
        std::future<int> result = task.get_future();
        {
            std::lock_guard<std::mutex> lock(starter.mutex_);
            starter.tasks_.push_back(std::move(task));
        }
        starter.wake_.notify_one();
        return result.get();
    }

  private:
    explicit ChildStarter(pid_t owner) : owner_(owner) {}

    /// The starter of this process: a process forked from one that had a
    /// starter has none of its threads, and gets its own.
    static ChildStarter& Current() {
        static std::mutex guard;
        static ChildStarter* current = nullptr;
        std::lock_guard<std::mutex> lock(guard);
        const pid_t self = ::getpid();
        if (current == nullptr || current->owner_ != self) {
            current = new ChildStarter(self);
            std::thread([starter = current] { starter->Serve(); }).detach();
        }
        return *current;
    }

    [[noreturn]] void Serve() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, nullptr);
        while (true) {
            std::packaged_task<int()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    const pid_t owner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<int()>> tasks_;
};

}  // namespace

int RunOnChildStarter(std::function<int()> start) {
    return ChildStarter::Run(std::move(start));
}

bool LeadGroupTiedToParent(pid_t parent, int deathSignal) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, deathSignal);
    return ::getppid() == parent;
}

void CloseOnExecFrom(int first) {
    if (::close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    rlimit limit{};
    int last = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < static_cast<rlim_t>(last))
        last = static_cast<int>(limit.rlim_cur);
    for (int fd = first; fd < last; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void ExecOrReport(char* const* argv, char* const* envp, int report) {
    // No handler of the caller's, and SIGPIPE at its default; then no
    // blocked signal.
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action {};
        if (::sigaction(number, nullptr, &action) != 0) continue;
        const bool handled = (action.sa_flags & SA_SIGINFO) != 0 ||
                             (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
        if (!handled && number != SIGPIPE) continue;
        action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(number, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

int AwaitExec(pid_t child, int report) {
    int error = 0;
    ssize_t n;
    while ((n = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report);
    if (n != static_cast<ssize_t>(sizeof error)) return 0;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return error;
}

}  // namespace tavo::win::detail
