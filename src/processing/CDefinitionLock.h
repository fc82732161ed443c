#pragma once

#include <string>

namespace tavo {

/// The lock a processing run holds on its definition's folder from its start
/// to its end, so that a definition runs once at a time across all processes
/// and is neither removed, renamed nor rewritten under a run: an exclusive
/// `flock` on a descriptor of the folder itself. Nothing is written into the
/// folder, so a folder that cannot be written can be locked too.
///
/// The lock belongs to the folder's open descriptor: the system gives it back
/// when the last copy of that descriptor is closed, however its holders end.
/// The programs a run starts inherit a copy (`Descriptor`), so the definition
/// stays locked while any of them lives. A second lock of the same folder, by
/// another process or by another object of this one, is refused at once.
class CDefinitionLock {
  public:
    enum class Result {
        Taken,   ///< this object holds the lock now
        Busy,    ///< another run holds it
        Failed,  ///< it could not be taken; the reason says why
    };

    CDefinitionLock() = default;
    /// Releases a lock held.
    ~CDefinitionLock();
    CDefinitionLock(const CDefinitionLock&) = delete;
    CDefinitionLock& operator=(const CDefinitionLock&) = delete;

    /// Takes the lock of `folder` (a definition folder), without waiting.
    /// `reason` is set for `Failed` only: "The definition folder '<folder>'
    /// does not exist." when it is gone (or a file stands in its place), else
    /// "Unable to lock the definition folder '<folder>': " and the system's
    /// text (a folder that cannot be read).
    Result Take(const std::string& folder, std::string& reason);
    /// Gives this object's hold up (copies that started programs hold keep
    /// the folder locked until they end); nothing when none is held.
    void Release();
    bool Held() const { return fd_ >= 0; }
    /// The locked folder's descriptor (closed on exec), -1 when none is held:
    /// a program started with a copy of it keeps the folder locked.
    int Descriptor() const { return fd_; }

    /// True when a run holds the lock of `folder` now (a folder that cannot
    /// be locked at all counts as free: the run says why).
    static bool Busy(const std::string& folder);
    /// "The process definition '<name>' is already being processed."
    static std::string BusyText(const std::string& name);

  private:
    int fd_ = -1;
};

}  // namespace tavo
