#pragma once

#include <string>

namespace tavo {

/// The lock a processing run holds on its definition's folder from its start
/// to its end, so that a definition runs once at a time across all
/// processes: an exclusive `flock` on the hidden file ".definition.lock" in the
/// folder (made with mode 0600 when missing, and left there). The system
/// releases it when the holding process ends, however it ends. A second lock
/// of the same folder, by another process or by another object of this one,
/// is refused at once.
class CDefinitionLock {
  public:
    /// The lock file's name in the definition folder.
    static constexpr const char* FileName = ".definition.lock";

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
    /// does not exist." when it is gone (or a file stands in its place).
    Result Take(const std::string& folder, std::string& reason);
    /// Gives the lock up; nothing when none is held.
    void Release();
    bool Held() const { return fd_ >= 0; }

    /// True when a run holds the lock of `folder` now (a folder that cannot
    /// be locked at all counts as free: the run says why).
    static bool Busy(const std::string& folder);
    /// "The process definition '<name>' is already being processed."
    static std::string BusyText(const std::string& name);

  private:
    int fd_ = -1;
};

}  // namespace tavo
