#pragma once

#include <string>

namespace tavo {

/// What every feed loader tells whoever drives it, on the loader's own
/// thread before the load goes on. `CancelFlag` is the loader's cancel
/// request itself: a handler that sets it True stops the load at the next
/// record or row.
class IFeedLoadProgress {
  public:
    virtual ~IFeedLoadProgress() = default;

    /// The share of the work done changed (0 to 100).
    virtual void PercentDone(long PctDone, bool& CancelFlag) = 0;
    /// A step of the load, for the user.
    virtual void StatusMessage(const std::string& Msg) = 0;
};

}  // namespace tavo
