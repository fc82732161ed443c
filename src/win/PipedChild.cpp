#include "win/PipedChild.h"

#include "win/ChildStart_p.h"
#include "win/Process_p.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tavo::win {
namespace {

using Clock = std::chrono::steady_clock;

/// How often a wait for a child's end calls its idle callback.
constexpr int IdleIntervalMs = 50;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

/// Milliseconds left until `deadline`; -1 (no bound) when `bounded` is false.
int MillisecondsLeft(bool bounded, Clock::time_point deadline) {
    if (!bounded) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

/// SIGPIPE blocked for this thread while it lives, so writing to a reader
/// that went away gives EPIPE instead of ending the caller. A SIGPIPE such a
/// write raised is taken back before the mask is restored.
class PipeSignalBlock {
  public:
    PipeSignalBlock() {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &old_);
    }
    ~PipeSignalBlock() {
        if (broken && !alreadyPending_) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipeSignal_, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

    /// Set when a write met EPIPE.
    bool broken = false;

  private:
    sigset_t pipeSignal_;
    sigset_t old_;
    bool alreadyPending_ = false;
};

/// Starts `argv` as a child of this process (called on the starter's thread):
/// its standard input and output are `input` and `output`, its descriptor 3 a
/// copy of `held` when that is not -1; it leads a process group of its own,
/// is killed when this program ends, and keeps no other descriptor of the
/// caller but standard error. Returns 0 and the pid, or the errno value that
/// kept it from starting.
int StartChild(const std::vector<std::string>& argv, int input, int output, int held, pid_t& pid) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char** const envp = environ;
    // The child writes the errno of a failed exec here; its end closes on exec.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        // Between fork and exec: calls safe after a fork only.
        if (!detail::LeadGroupTiedToParent(parent, SIGKILL)) ::_exit(127);
        ::dup2(input, 0);
        ::dup2(output, 1);
        int keepBelow = 3;
        if (held >= 0) {
            if (held == 3) {
                ::fcntl(3, F_SETFD, 0);
            } else {
                ::dup2(held, 3);
            }
            keepBelow = 4;
        }
        detail::CloseOnExecFrom(keepBelow);
        detail::ExecOrReport(args.data(), envp, report[1]);
    }
    ::close(report[1]);
    // Also here, so that the group exists when Start returns.
    ::setpgid(child, child);
    const int error = detail::AwaitExec(child, report[0]);
    if (error != 0) return error;
    pid = child;
    return 0;
}

}  // namespace

PipedChild::~PipedChild() {
    End();
}

int PipedChild::Start(const std::vector<std::string>& argv, int heldDescriptor) {
    if (pid_ > 0) return EBUSY;
    if (argv.empty() || argv.front().empty()) return ENOENT;
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    if (::pipe2(inPipe, O_CLOEXEC) != 0) return errno;
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        const int e = errno;
        CloseFd(inPipe[0]);
        CloseFd(inPipe[1]);
        return e;
    }
    pid_t pid = 0;
    const int rc = detail::RunOnChildStarter(
        [&] { return StartChild(argv, inPipe[0], outPipe[1], heldDescriptor, pid); });
    CloseFd(inPipe[0]);
    CloseFd(outPipe[1]);
    if (rc != 0) {
        CloseFd(inPipe[1]);
        CloseFd(outPipe[0]);
        return rc;
    }
    pid_ = pid;
    input_ = inPipe[1];
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    output_ = outPipe[0];
    exitCode_ = -1;
    reaped_ = false;
    pending_.clear();
    return 0;
}

bool PipedChild::WriteLine(const std::string& line) {
    if (input_ < 0) return false;
    std::string data;
    data.reserve(line.size() + 1);
    data += line;
    data += '\n';
    // The input is non-blocking: while the program cannot take more, what it
    // writes meanwhile is read, so a program that answers while it reads
    // never leaves both sides waiting on full pipes.
    PipeSignalBlock block;
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(input_, data.data() + written, data.size() - written);
        if (n >= 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            block.broken = errno == EPIPE;
            // The program no longer reads: nothing more can be said to it.
            CloseInput();
            return false;
        }
        pollfd fds[2] = {{input_, POLLOUT, 0}, {output_, POLLIN, 0}};
        if (::poll(fds, output_ >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
            CloseInput();
            return false;
        }
        if (output_ >= 0 && fds[1].revents != 0) ReadSome();
    }
    return true;
}

void PipedChild::ReadSome() {
    char buf[8192];
    const ssize_t n = ::read(output_, buf, sizeof buf);
    if (n > 0) {
        pending_.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        CloseFd(output_);
    }
}

PipedChild::Read PipedChild::ReadLine(std::string& line, int timeoutMs) {
    const bool bounded = timeoutMs >= 0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    std::size_t searched = 0;
    while (true) {
        const std::size_t end = pending_.find('\n', searched);
        if (end != std::string::npos) {
            std::size_t length = end;
            if (length > 0 && pending_[length - 1] == '\r') --length;
            line.assign(pending_, 0, length);
            pending_.erase(0, end + 1);
            return Read::Line;
        }
        searched = pending_.size();
        if (output_ < 0) return Read::Ended;
        pollfd fd{output_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, MillisecondsLeft(bounded, deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            CloseFd(output_);
            return Read::Ended;
        }
        if (ready == 0) return Read::NothingYet;
        ReadSome();
    }
}

bool PipedChild::HasEnded() {
    if (pid_ <= 0 || reaped_) return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return false;
    reaped_ = true;
    exitCode_ = r == pid_ ? detail::ExitCodeOf(status) : -1;
    return true;
}

void PipedChild::CloseInput() {
    CloseFd(input_);
}

bool PipedChild::WaitForExit(int timeoutMs, const std::function<void()>& idle) {
    if (HasEnded()) return true;
    // A descriptor that becomes readable when the child ends; without one
    // (an old kernel) the child is looked at every few milliseconds.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Clock::time_point nextIdle = Clock::now() + std::chrono::milliseconds(IdleIntervalMs);
    while (!HasEnded()) {
        int left = MillisecondsLeft(/*bounded=*/true, deadline);
        if (left == 0) break;
        if (idle) {
            const int untilIdle = MillisecondsLeft(/*bounded=*/true, nextIdle);
            if (untilIdle == 0) {
                idle();
                nextIdle = Clock::now() + std::chrono::milliseconds(IdleIntervalMs);
                continue;
            }
            left = untilIdle < left ? untilIdle : left;
        }
        if (pidFd >= 0) {
            pollfd fd{pidFd, POLLIN, 0};
            ::poll(&fd, 1, left);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 5 ? left : 5));
        }
    }
    if (pidFd >= 0) ::close(pidFd);
    return HasEnded();
}

int PipedChild::End(int graceMs, const std::function<void()>& idle) {
    if (pid_ <= 0) return exitCode_;
    CloseInput();
    if (!WaitForExit(graceMs < 0 ? 0 : graceMs, idle)) return Finish();
    CloseFd(output_);
    pending_.clear();
    pid_ = -1;
    return exitCode_;
}

int PipedChild::Stop(int graceMs, const std::function<void()>& idle) {
    if (pid_ <= 0) return exitCode_;
    CloseInput();
    ::kill(-pid_, SIGTERM);
    WaitForExit(graceMs < 0 ? 0 : graceMs, idle);
    return Finish();
}

int PipedChild::Finish() {
    // The group outlives its leader while a member runs; its id is not
    // handed out again before the last member is gone.
    ::kill(-pid_, SIGKILL);
    if (!reaped_) {
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        exitCode_ = r == pid_ ? detail::ExitCodeOf(status) : -1;
    }
    CloseFd(output_);
    pending_.clear();
    pid_ = -1;
    return exitCode_;
}

}  // namespace tavo::win
