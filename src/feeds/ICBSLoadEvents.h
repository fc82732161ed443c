#pragma once

#include <string>

#include "vb/OleDate.h"

namespace tavo {

/// What a feed loader tells whoever drives it (the load windows, the
/// processing run), on the loader's own thread before the load goes on.
/// Every `CancelFlag` is the loader's cancel request itself: a handler that
/// sets it True stops the load at the next record boundary (or, for the
/// duplicate questions, before anything is written).
class ICBSLoadEvents {
  public:
    virtual ~ICBSLoadEvents() = default;

    /// The first summary records of the file are already stored.
    virtual void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                      const std::string& SourceSystem, bool& CancelFlag) = 0;
    /// The first detail record of the file is already stored.
    virtual void DetailDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                     const std::string& AccountCode, bool& CancelFlag) = 0;
    /// The share of the file read changed (0 to 100).
    virtual void PercentDone(long PctDone, bool& CancelFlag) = 0;
    /// A step of the load, for the user.
    virtual void StatusMessage(const std::string& Msg) = 0;
};

}  // namespace tavo
