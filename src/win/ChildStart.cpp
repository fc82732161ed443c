/*
 * Runs process starts on one long-lived thread and supplies the steps that run around fork and
 * exec. A start is queued, run by that thread, and its result handed back to the blocked caller.
 * The forked side resets signals, closes or marks descriptors, then execs; the waiting side reads
 * pipes to learn the outcome. Silence is meaningful on the exec pipe: close-on-exec shuts it when
 * exec succeeds, while a failure writes an errno first. Waiting sides must therefore close their
 * own copy of the write end before reading.
 */
#include "win/ChildStart_p.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavo::win::detail {
namespace {

/// The thread of RunOnChildStarter. Its state is never freed: it may still
/// wait while the program ends.
class ChildStarter {
  public:
    // Blocks until the starter thread has run `start`, so `start` may capture the caller's locals
    // by reference. Calling this from within a task would wait forever, since the one thread is
    // busy with that task.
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
        // Children forked here inherit the full mask; the guard relies on that to take its signals
        // with sigtimedwait, losing none that arrive early.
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
            // Run without the lock, so other threads can queue starts meanwhile.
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

std::string ProgramPath(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return name;
    const char* variable = std::getenv("PATH");
    const std::string folders = variable != nullptr ? variable : "/usr/local/bin:/usr/bin:/bin";
    // `<=` lets a trailing empty entry count: for "/bin:" the second round has start 5, equal to
    // the size, and searches ".".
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

// On any result but 0 the starter has been collected here, so its pid must not be used again.
// ECHILD stands for a starter that ended without sending a whole message. `news` stays open for
// the caller to close.
int AwaitStartNews(pid_t starter, int news) {
    ChildNews message{};
    ssize_t got = 0;
    while ((got = ::read(news, &message, sizeof message)) < 0 && errno == EINTR) {
    }
    if (got == sizeof message && message.kind == ChildNews::Started) return 0;
    while (::waitpid(starter, nullptr, 0) < 0 && errno == EINTR) {
    }
    return got == sizeof message && message.kind == ChildNews::Failed ? message.value : ECHILD;
}

// NothingYet needs a non-blocking `news`; otherwise the read waits. End of file, a short read and
// other errors count as Closed.
NewsRead ReadChildNews(int news, ChildNews& got) {
    ssize_t n = 0;
    while ((n = ::read(news, &got, sizeof got)) < 0 && errno == EINTR) {
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return NewsRead::NothingYet;
    return n == sizeof got ? NewsRead::Got : NewsRead::Closed;
}

void SendNews(int fd, ChildNews::Kind kind, int value) {
    const ChildNews message{kind, value};
    while (::write(fd, &message, sizeof message) < 0 && errno == EINTR) {
    }
}

void CloseAllBut(std::initializer_list<int> keep) {
    int kept[8];
    std::size_t count = 0;
    for (const int fd : keep)
        if (fd >= 3 && count < sizeof kept / sizeof kept[0]) kept[count++] = fd;
    // In ascending order (a handful of entries).
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && kept[j - 1] > kept[j]; --j)
            std::swap(kept[j - 1], kept[j]);
    // Closes the gaps between kept descriptors: with 5 and 7 kept, 3 to 4, then 6, then 8 and up.
    // A duplicate changes nothing, as `from` is already past it.
    unsigned from = 3;
    for (std::size_t i = 0; i < count; ++i) {
        const auto fd = static_cast<unsigned>(kept[i]);
        if (fd > from) ::close_range(from, fd - 1, 0);
        if (fd + 1 > from) from = fd + 1;
    }
    ::close_range(from, ~0U, 0);
}

// Dispositions are reset before the mask changes, so a pending signal that gets unblocked cannot
// run a handler inherited from the parent.
void DefaultSignals(const sigset_t* blocked) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, blocked != nullptr ? blocked : &none, nullptr);
}

// The parent is checked after the death signal is set: a parent that died earlier sends none, but
// getppid then differs and the caller gets false.
bool LeadGroupTiedToParent(pid_t parent, int deathSignal) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, deathSignal);
    return ::getppid() == parent;
}

// Marks instead of closing, so the report pipe stays usable until exec.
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
        // Ignored signals other than SIGPIPE are left alone and stay ignored across exec.
        if (!handled && number != SIGPIPE) continue;
        action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(number, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv, envp);
    // Saved first, because the write may change errno.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// Returns 0 when the pipe closes without an error; the child is then still to be collected by the
// caller. After a reported error it is collected here.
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
