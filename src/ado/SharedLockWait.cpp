/*
 * Keeps a chain of waits per thread through `current`: making an object puts it in force, and
 * ending it puts back the one it found, so objects must end in the reverse order of their making.
 * The tallies are atomic because waits on different threads add to them.
 */
#include "SharedLockWait.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace tavo::ado {
namespace {
thread_local SharedLockWait* current = nullptr;
std::atomic<long> waitsInAll{0};
std::atomic<long long> waitedMsInAll{0};
}  // namespace

SharedLockWait::SharedLockWait(std::function<bool()> serve)
    : serve_(std::move(serve)), outer_(current) {
    current = this;
}

SharedLockWait::~SharedLockWait() {
    current = outer_;
}

void SharedLockWait::Limit(long milliseconds) {
    limitMs_ = milliseconds < 0 ? -1 : milliseconds;
}

long SharedLockWait::LeftMs() const {
    if (spent_ || limitMs_ < 0) return 0;
    return std::max(0L, limitMs_ - waitedMs_);
}

SharedLockWait* SharedLockWait::Current() {
    return current;
}

SharedLockWait::Tally SharedLockWait::InAll() {
    return Tally{waitsInAll.load(), waitedMsInAll.load()};
}

bool SharedLockWait::Waited(long milliseconds, bool again) {
    const long waited = std::max(0L, milliseconds);
    // Counts this object once in the tally, however many of its slices end on a lock.
    if (!std::exchange(metLock_, true)) ++waitsInAll;
    waitedMsInAll += waited;
    waitedMs_ += waited;
    if (spent_) return false;
    // With a limit of 250 and slices of 100, the third slice brings the sum to 300 and spends the
    // wait.
    if (waitedMs_ >= limitMs_) {
        spent_ = true;
        return false;
    }
    if (!again) return false;
    if (serve_ && !serve_()) {
        spent_ = true;
        abandoned_ = true;
        return false;
    }
    return true;
}

SharedLockWait::Pause::Pause() : paused_(current) {
    current = nullptr;
}

SharedLockWait::Pause::~Pause() {
    current = paused_;
}

}  // namespace tavo::ado
