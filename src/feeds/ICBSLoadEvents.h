#pragma once

#include <string>

#include "feeds/IFeedLoadProgress.h"
#include "vb/OleDate.h"

namespace tavo {

/// What the server feed loader tells whoever drives it (the load windows,
/// the processing run): its progress, and the duplicate questions, whose
/// `CancelFlag` set True stops the load before anything is written.
class ICBSLoadEvents : public IFeedLoadProgress {
  public:
    /// The first summary records of the file are already stored.
    virtual void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                      const std::string& SourceSystem, bool& CancelFlag) = 0;
    /// The first detail record of the file is already stored.
    virtual void DetailDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                     const std::string& AccountCode, bool& CancelFlag) = 0;
};

}  // namespace tavo
