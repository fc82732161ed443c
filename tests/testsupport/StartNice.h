#pragma once

#include <cerrno>

#include <sys/resource.h>

#include "utilities/CLoadPriorityGuard.h"
#include "utilities/CWin32Process.h"

namespace tavo::test {

/// The nice value the test started at (a shared build machine may run the
/// tests under `nice`), what a run at a priority class shows and leaves from
/// there, and the start value put back at the end of the scope.
///
/// A run that may go back to Normal afterwards works at its class and ends at
/// Normal (nice 0); one that may not leaves the priority as it found it.
class StartNice {
  public:
    StartNice() : start_(Now()), mayGoBack_(CLoadPriorityGuard::MayLowerNiceTo(0)) {}
    ~StartNice() {
        if (Now() != start_) ::setpriority(PRIO_PROCESS, 0, start_);
    }
    StartNice(const StartNice&) = delete;
    StartNice& operator=(const StartNice&) = delete;

    static int Now() {
        errno = 0;
        return ::getpriority(PRIO_PROCESS, 0);
    }
    int Start() const { return start_; }
    bool MayGoBack() const { return mayGoBack_; }
    /// The nice value during a run at `priorityClass`.
    int During(long priorityClass) const {
        return mayGoBack_ ? CWin32Process::NiceOf(priorityClass) : start_;
    }
    /// The nice value after a run that ends at Normal.
    int After() const { return mayGoBack_ ? 0 : start_; }

  private:
    int start_;
    bool mayGoBack_;
};

}  // namespace tavo::test
