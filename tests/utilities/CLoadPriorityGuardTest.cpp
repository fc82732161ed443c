#include "utilities/CLoadPriorityGuard.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "utilities/CWin32Process.h"

namespace tavo {
namespace {

int Nice() {
    errno = 0;
    return ::getpriority(PRIO_PROCESS, 0);
}

/// Runs `body` in a child process and returns its exit status (the checks
/// change the child's own priority and rights, never the test process's).
template <class Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) _exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

/// Starts the child at the normal nice value (0) when the test runs niced
/// (`nice ctest`): the checks compare with it.
bool StartAtNormal() {
    return Nice() == 0 || ::setpriority(PRIO_PROCESS, 0, 0) == 0;
}

constexpr int kNotAtNormal = 99;

/// Takes away the right to lower the nice value: RLIMIT_NICE 0 and no CAP_SYS_NICE.
bool DropNiceRights() {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NICE, &none) != 0) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = CAP_SYS_NICE;
    const std::uint32_t mask = ~(std::uint32_t{1} << (bit % 32));
    data[bit / 32].effective &= mask;
    data[bit / 32].permitted &= mask;
    data[bit / 32].inheritable &= mask;
    return ::syscall(SYS_capset, &header, data) == 0;
}

TEST(LoadPriorityGuard, WithoutTheRightToGoBackALowerClassLeavesThePriorityAlone) {
    const int status = InChild([] {
        if (!StartAtNormal()) return kNotAtNormal;
        if (!DropNiceRights()) return 10;
        if (CLoadPriorityGuard::MayLowerNiceTo(0)) return 11;
        {
            CLoadPriorityGuard guard(EPriorityClass_BelowNormal);
            if (guard.Changed() || Nice() != 0) return 12;
        }
        {
            CLoadPriorityGuard idle(EPriorityClass_Idle);
            if (idle.Changed() || Nice() != 0) return 13;
        }
        // A class at or above Normal is taken: going back to Normal raises the nice value.
        {
            CLoadPriorityGuard normal(EPriorityClass_Normal);
            if (!normal.Changed() || Nice() != 0) return 14;
        }
        return Nice() == 0 ? 0 : 15;
    });
    if (status == kNotAtNormal) GTEST_SKIP() << "runs niced without the right to go back to 0";
    EXPECT_EQ(status, 0);
}

TEST(LoadPriorityGuard, WithTheRightToGoBackTheLoadRunsLowerAndEndsAtNormal) {
    const int status = InChild([] {
        if (!StartAtNormal()) return kNotAtNormal;
        const rlimit all{20, 20};
        if (::setrlimit(RLIMIT_NICE, &all) != 0 && !CLoadPriorityGuard::MayLowerNiceTo(0))
            return 0;  // neither the limit nor the capability can be had here
        if (!CLoadPriorityGuard::MayLowerNiceTo(0)) return 20;
        {
            CLoadPriorityGuard guard(EPriorityClass_BelowNormal);
            if (!guard.Changed() || Nice() != CWin32Process::NiceOf(EPriorityClass_BelowNormal))
                return 21;
            CLoadPriorityGuard refused(EPriorityClass_Realtime);  // counts as Below Normal
            if (!refused.Changed() || Nice() != 10) return 22;
        }
        return Nice() == 0 ? 0 : 23;
    });
    if (status == kNotAtNormal) GTEST_SKIP() << "runs niced without the right to go back to 0";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace tavo
