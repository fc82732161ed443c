/*
 * Ends a statement's wait for a server that has stopped answering by shutting down the
 * connection's socket from a second thread. Two listings of the process's sockets, one from before
 * the connection and one from after, tell which socket to watch. Start sets a deadline and Stop
 * clears it; the thread sleeps on the condition variable and, once a deadline passes, notes which
 * wait it ended and shuts the socket down. The mutex guards the state both sides share, and after
 * a shutdown no later wait is watched.
 */
#include "AnswerWatch.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "ComError.h"
#include "Error.h"
#include "Errors.h"

namespace tavo::ado {

AnswerWatch::Sockets AnswerWatch::OpenSockets() {
    Sockets sockets;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return sockets;
    const std::string prefix = "socket:[";
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor opened for this listing
        // itself.
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminating NUL; leaving out the last byte of the zeroed buffer keeps
        // the text terminated.
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0 || std::strncmp(target, prefix.c_str(), prefix.size()) != 0) continue;
        // For a link "socket:[4711]" the parse starts behind the bracket and stops at the closing
        // one, giving 4711.
        const unsigned long long inode = std::strtoull(target + prefix.size(), nullptr, 10);
        sockets.emplace(static_cast<ino_t>(inode), static_cast<int>(fd));
    }
    ::closedir(dir);
    return sockets;
}

std::shared_ptr<AnswerWatch> AnswerWatch::OfNewSocket(const Sockets& before, const Sockets& after) {
    const std::pair<const ino_t, int>* found = nullptr;
    for (const auto& socket : after) {
        // Compared by inode, not descriptor, because a new socket may get a number that an earlier
        // one had.
        if (before.count(socket.first) != 0) continue;
        if (found != nullptr) return nullptr;  // which one is the connection's is not known
        found = &socket;
    }
    if (found == nullptr) return nullptr;
    return std::make_shared<AnswerWatch>(found->second, found->first);
}

AnswerWatch::AnswerWatch(int fd, ino_t inode) : fd_(fd), inode_(inode) {}

AnswerWatch::~AnswerWatch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // The thread uses the members, so it has to be woken and joined before they are destroyed.
    changed_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void AnswerWatch::Start(long timeoutSeconds, long lockWaitSeconds) {
    std::lock_guard lock(mutex_);
    // Counted even for a wait without limit, so that Stop cannot take an earlier ended wait for
    // this one.
    ++wait_;
    deadline_.reset();
    if (timeoutSeconds <= 0 || closed_) return;
    timeoutSeconds_ = timeoutSeconds;
    lockWaitSeconds_ = std::max(0L, lockWaitSeconds);
    // A time-out of 30 with a lock wait of 10 gives 10 + 30 + 5 = 45 seconds from now.
    deadline_ =
        Clock::now() + std::chrono::seconds(lockWaitSeconds_ + timeoutSeconds_ + kMarginSeconds);
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Run(); });
    } else if (*deadline_ < wakesAt_) {
        // The thread sleeps past the new deadline (or without one). Otherwise
        // it finds the deadline when it wakes; a statement costs no switch.
        changed_.notify_one();
    }
}

bool AnswerWatch::Stop() {
    std::lock_guard lock(mutex_);
    deadline_.reset();
    // The second test covers a Stop before any Start, when both numbers are 0.
    return endedWait_ == wait_ && endedWait_ != 0;
}

void AnswerWatch::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!deadline_) {
            // With no deadline the wake time is the maximum, so the next Start sees its deadline
            // as earlier and notifies.
            wakesAt_ = Clock::time_point::max();
            changed_.wait(lock);
            continue;
        }
        // The clock is checked again after every wake, since a wake may be spurious or come before
        // the deadline.
        if (Clock::now() >= *deadline_) {
            deadline_.reset();
            endedWait_ = wait_;
            endedTimeout_ = timeoutSeconds_;
            endedLockWait_ = lockWaitSeconds_;
            ShutDown();
            continue;
        }
        wakesAt_ = *deadline_;
        changed_.wait_until(lock, wakesAt_);
    }
}

void AnswerWatch::ShutDown() {
    if (closed_) return;
    closed_ = true;
    // The driver closes the socket only when the connection ends, which no
    // running statement allows; the check keeps a number used again by
    // another socket from being touched all the same.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_ino != inode_) return;
    ::shutdown(fd_, SHUT_RDWR);
}

namespace {

/// How every UnansweredText begins.
constexpr std::string_view kUnansweredOpening = "The database server did not answer within ";

}  // namespace

std::string AnswerWatch::UnansweredText(long timeoutSeconds, long lockWaitSeconds) {
    const auto seconds = [](long n) {
        return std::to_string(n) + (n == 1 ? " second" : " seconds");
    };
    const std::string lockWait = lockWaitSeconds > 0 ? "a wait of " + seconds(lockWaitSeconds) +
                                                           " for another program's lock, "
                                                     : std::string();
    return std::string(kUnansweredOpening) +
           seconds(std::max(0L, lockWaitSeconds) + timeoutSeconds + kMarginSeconds) + " (" +
           lockWait + "the time-out of " + seconds(timeoutSeconds) + " and " +
           std::to_string(kMarginSeconds) + " more).";
}

bool AnswerWatch::IsUnansweredText(const std::string& text) {
    return text.rfind(kUnansweredOpening, 0) == 0;
}

bool AnswerWatch::ShowsUnansweredText(const std::string& text) {
    return text.find(kUnansweredOpening) != std::string::npos;
}

void AnswerWatch::DropUntrueRecords(Errors& errors) {
    // Copied out first, because Clear empties the collection the kept records then go back into,
    // in their old order.
    std::vector<Error> records(errors.begin(), errors.end());
    errors.Clear();
    for (Error& record : records)
        if (record.Description().rfind("server closed the connection unexpectedly", 0) != 0)
            errors.Add(std::move(record));
}

// The ended wait's figures are atomic, so they are read here without the mutex.
void AnswerWatch::AddRecord(const std::string& driver, Errors& errors) const {
    errors.Add(Error(E_FAIL, UnansweredText(endedTimeout_, endedLockWait_), driver + " (08S01)",
                     "08S01", -1));
}

}  // namespace tavo::ado
