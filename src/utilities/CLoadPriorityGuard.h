#pragma once

namespace tavo {

/// Runs the current process at a load's priority class while the guard
/// lives, and sets it back to Normal when it ends.
///
/// On Linux a process may always lower its own priority (raise its nice
/// value) but may raise it again only within `RLIMIT_NICE` or with the
/// capability `CAP_SYS_NICE`. The guard therefore changes the priority only
/// when setting Normal afterwards will work: a class at or above Normal is
/// always taken, a lower one only when the process may go back to nice 0.
/// Otherwise it leaves the priority alone, so a load never leaves the
/// program slower than it found it. Failures to change it are ignored.
class CLoadPriorityGuard {
  public:
    /// Sets `PriorityClass` (the Windows numbers of `EPriorityClass`) when it
    /// can be undone; a class `CWin32Process` refuses counts as Below Normal.
    explicit CLoadPriorityGuard(long PriorityClass);
    /// Sets Normal when the constructor changed the priority.
    ~CLoadPriorityGuard();
    CLoadPriorityGuard(const CLoadPriorityGuard&) = delete;
    CLoadPriorityGuard& operator=(const CLoadPriorityGuard&) = delete;

    /// True when the constructor set the class.
    bool Changed() const { return changed_; }

    /// True when this process may lower its nice value down to `Nice`:
    /// `RLIMIT_NICE` allows it (its soft limit allows nice values down to
    /// 20 - limit) or `CAP_SYS_NICE` is in the effective set.
    static bool MayLowerNiceTo(int Nice);

  private:
    bool changed_ = false;
};

}  // namespace tavo
