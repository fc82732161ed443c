/*
 * Speaks in lines to a guarded child over two pipes. Start makes the pipes and gives the child's
 * ends to a GuardedChild. WriteLine and ReadLine share pending_: a write that would block reads
 * output into it through ReadSome, and ReadLine looks there before it polls. End and Stop close
 * the input first and then meet in Finish, which waits for everything, records the exit code and
 * drops the child, so the object can be started again.
 */
#include "win/PipedChild.h"

#include "win/ChildGuard_p.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace tavo::win {
namespace {

using Clock = std::chrono::steady_clock;

// Leaves -1 behind, so a second call does nothing; a number closed twice might by then belong to
// another open file.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

/// Milliseconds left until `deadline`; -1 (no bound) when `bounded` is false.
int MillisecondsLeft(bool bounded, Clock::time_point deadline) {
    if (!bounded) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline already past gives 0, not the negative difference, which poll would take as a
    // wait without bound.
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
        // A SIGPIPE pending before the block is not ours to take back. Pending ones of this kind
        // merge into one, so the destructor could not tell them apart later.
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &old_);
    }
    ~PipeSignalBlock() {
        if (broken && !alreadyPending_) {
            // With a zero timeout the call returns at once when no signal is pending, so the loop
            // repeats only after an interruption.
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

}  // namespace

PipedChild::PipedChild() = default;

PipedChild::~PipedChild() {
    End();
}

bool PipedChild::Started() const {
    return child_ != nullptr;
}

int PipedChild::Start(const std::vector<std::string>& argv, int heldDescriptor) {
    if (Started()) return EBUSY;
    if (argv.empty() || argv.front().empty()) return ENOENT;
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    // Close-on-exec keeps these ends out of other children. A stray copy of the input's write end
    // would keep the program from seeing the end of its input after CloseInput.
    if (::pipe2(inPipe, O_CLOEXEC) != 0) return errno;
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        // Saved first, since the closes below may change errno.
        const int e = errno;
        CloseFd(inPipe[0]);
        CloseFd(inPipe[1]);
        return e;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto child = std::make_unique<detail::GuardedChild>();
    detail::GuardedChild::Descriptors descriptors;
    descriptors.input = inPipe[0];
    descriptors.output = outPipe[1];
    descriptors.held = heldDescriptor;
    const int rc = child->Start(args.data(), environ, descriptors);
    // The child has its own copies by now. If ours stayed open, the output would never reach its
    // end and a write to a program that is gone would not give EPIPE.
    CloseFd(inPipe[0]);
    CloseFd(outPipe[1]);
    if (rc != 0) {
        CloseFd(inPipe[1]);
        CloseFd(outPipe[0]);
        return rc;
    }
    child_ = std::move(child);
    // The two ends of a pipe have separate status flags, so the program's own end still blocks as
    // it expects.
    input_ = inPipe[1];
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    output_ = outPipe[0];
    exitCode_ = -1;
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
    // A write may take only a part. Of 100000 bytes with 65536 taken, `written` is 65536 and the
    // next pass offers the other 34464.
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(input_, data.data() + written, data.size() - written);
        if (n >= 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            // Noted before CloseInput, whose close may change errno; it tells the block's
            // destructor to take the signal back.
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
        // Any event counts, not just POLLIN: a hang-up alone must also lead to the read that
        // closes output_, or poll would return at once on every pass.
        if (output_ >= 0 && fds[1].revents != 0) ReadSome();
    }
    return true;
}

// Makes one read at most. The output end is blocking, so callers poll it first.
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
    // Fixed once for the whole call, so output that comes in pieces without a line feed does not
    // prolong the wait.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    std::size_t searched = 0;
    while (true) {
        // Text already searched is skipped. With "ab" held, `searched` is 2; once "c\n" arrives
        // the search starts there, finds the line feed at 3 and hands out "abc".
        const std::size_t end = pending_.find('\n', searched);
        if (end != std::string::npos) {
            std::size_t length = end;
            if (length > 0 && pending_[length - 1] == '\r') --length;
            line.assign(pending_, 0, length);
            pending_.erase(0, end + 1);
            return Read::Line;
        }
        searched = pending_.size();
        // Checked only after the search, so whole lines still held are handed out even when the
        // output is already closed.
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
    if (!Started()) return true;
    if (!child_->ProgramEnded()) return false;
    exitCode_ = child_->ExitCode();
    return true;
}

void PipedChild::CloseInput() {
    CloseFd(input_);
}

int PipedChild::End(int graceMs, const std::function<void()>& idle) {
    if (!Started()) return exitCode_;
    CloseInput();
    // Only the program itself is waited for here; Finish waits for what it started. A negative
    // grace counts as 0, because -1 means no bound to Wait.
    if (!child_->Wait(/*all=*/false, graceMs < 0 ? 0 : graceMs, idle)) child_->Kill();
    return Finish(idle);
}

int PipedChild::Stop(int graceMs, const std::function<void()>& idle) {
    if (!Started()) return exitCode_;
    CloseInput();
    child_->Stop();
    if (!child_->Wait(/*all=*/true, graceMs < 0 ? 0 : graceMs, idle)) child_->Kill();
    return Finish(idle);
}

int PipedChild::Finish(const std::function<void()>& idle) {
    // Must come before the code is read and the child dropped. Lines not yet read are discarded
    // below.
    child_->Wait(/*all=*/true, -1, idle);
    exitCode_ = child_->ExitCode();
    child_.reset();
    CloseFd(output_);
    pending_.clear();
    return exitCode_;
}

}  // namespace tavo::win
