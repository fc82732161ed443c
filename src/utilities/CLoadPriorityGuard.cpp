#include "utilities/CLoadPriorityGuard.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "utilities/CWin32Process.h"

namespace tavo {

namespace {

bool HasSysNice() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = CAP_SYS_NICE;
    return (data[bit / 32].effective & (std::uint32_t{1} << (bit % 32))) != 0;
}

}  // namespace

bool CLoadPriorityGuard::MayLowerNiceTo(int Nice) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) == 0 &&
        (limit.rlim_cur == RLIM_INFINITY || 20 - static_cast<long>(limit.rlim_cur) <= Nice))
        return true;
    return HasSysNice();
}

CLoadPriorityGuard::CLoadPriorityGuard(long PriorityClass) {
    const long cls = CWin32Process::IsValidPriorityClass(PriorityClass)
                         ? PriorityClass
                         : EPriorityClass_BelowNormal;
    // Going back to Normal means nice 0: always possible from a class at or
    // above Normal (a raise of the nice value), from a lower one only with
    // the right to lower the nice value again.
    if (CWin32Process::NiceOf(cls) > 0 && !MayLowerNiceTo(0)) return;
    CWin32Process().PriorityClass(cls);
    changed_ = true;
}

CLoadPriorityGuard::~CLoadPriorityGuard() {
    if (changed_) CWin32Process().PriorityClass(EPriorityClass_Normal);
}

}  // namespace tavo
