/*
 * Reads and sets the scheduling priority of one process by translating between Windows priority
 * class numbers and POSIX nice values. The calls act on the stored id_, which starts as the
 * calling process's own pid and can be replaced through Id. A class name becomes a class number in
 * PriorityClassOfText, then a nice value in NiceOf for setpriority. Reading goes the other way and
 * also accepts nice values that no class maps to.
 */
#include "utilities/CWin32Process.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tavo {

void CWin32Process::Class_Initialize() {
    id_ = static_cast<long>(::getpid());
}

bool CWin32Process::IsValidPriorityClass(long PriorityClass) {
    switch (PriorityClass) {
        case EPriorityClass_Normal:
        case EPriorityClass_Idle:
        case EPriorityClass_High:
        case EPriorityClass_BelowNormal:
        case EPriorityClass_AboveNormal:
            return true;
        default:
            return false;
    }
}

int CWin32Process::NiceOf(long priorityClass) {
    switch (priorityClass) {
        case EPriorityClass_Idle:
            return 19;
        case EPriorityClass_BelowNormal:
            return 10;
        case EPriorityClass_AboveNormal:
            return -5;
        case EPriorityClass_High:
            return -10;
        default:
            return 0;
    }
}

EPriorityClass CWin32Process::PriorityClass() const {
    const auto pid = static_cast<id_t>(id_);
    // The policy is asked first because a real-time process has a nice value too, which would
    // otherwise make it read as an ordinary class.
    const int policy = ::sched_getscheduler(static_cast<pid_t>(id_));
    if (policy < 0) return EPriorityClass_Unknown;
    if (policy == SCHED_FIFO || policy == SCHED_RR) return EPriorityClass_Realtime;
    // -1 is also a valid nice value, so errno is cleared first and only a -1 with errno set counts
    // as a failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, pid);
    if (nice == -1 && errno != 0) return EPriorityClass_Unknown;
    // Each class owns the nice values nearer to its own than to a neighbour's.
    if (nice >= 15) return EPriorityClass_Idle;
    // Nice 14 is 4 away from 10 but 5 away from 19, so it reads as Below Normal, while 15 reads as
    // Idle.
    if (nice >= 5) return EPriorityClass_BelowNormal;
    if (nice >= -2) return EPriorityClass_Normal;
    if (nice >= -7) return EPriorityClass_AboveNormal;
    return EPriorityClass_High;
}

void CWin32Process::PriorityClass(long value) const {
    // Realtime fails this check too: passing 256 sets nice 10 and leaves the scheduling policy
    // alone.
    const long cls = IsValidPriorityClass(value) ? value : EPriorityClass_BelowNormal;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(id_), NiceOf(cls));
}

std::string CWin32Process::PriorityClassAsString() const {
    switch (PriorityClass()) {
        case EPriorityClass_Normal:
            return "Normal";
        case EPriorityClass_Idle:
            return "Idle";
        case EPriorityClass_High:
            return "High";
        case EPriorityClass_BelowNormal:
            return "Below Normal";
        case EPriorityClass_AboveNormal:
            return "Above Normal";
        // Realtime and Unknown both end here, so the text alone cannot tell them apart.
        default:
            return "";
    }
}

long CWin32Process::PriorityClassOfText(const std::string& value) {
    std::string key;
    for (char c : value) {
        // Dropping blanks lets "Below Normal" and "belownormal" meet in one key; the unsigned cast
        // keeps toupper defined for bytes above 127.
        if (c != ' ') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    long cls = EPriorityClass_BelowNormal;
    if (key == "HIGH") cls = EPriorityClass_High;
    if (key == "ABOVENORMAL") cls = EPriorityClass_AboveNormal;
    if (key == "NORMAL") cls = EPriorityClass_Normal;
    if (key == "BELOWNORMAL") cls = EPriorityClass_BelowNormal;
    if (key == "IDLE") cls = EPriorityClass_Idle;
    return cls;
}

void CWin32Process::PriorityClassAsString(const std::string& value) const {
    PriorityClass(PriorityClassOfText(value));
}

void CWin32Process::Sleep(long NumMilliseconds) {
    if (NumMilliseconds < 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(NumMilliseconds));
}

void CWin32Process::Yield() {
    std::this_thread::yield();
}

}  // namespace tavo
