#pragma once

#include "feedfiles/ICBSDetailRecord.h"

namespace tavo {

/// The fixed-column layout of 2001 (no accounting dates). Blank date columns
/// read as no date; any other start or end that is no valid date-time raises
/// 13 naming the field and its value.
class CBSDetailRecord200106 : public ICBSDetailRecord {
  public:
    bool ParseLine(std::string_view Bytes) override;
    /// ParseLine for a reader that reads the start and end itself (and counts
    /// those that are no valid date-time): they read as no date here.
    bool ParseLineDatesReadByCaller(std::string_view Bytes);
};

}  // namespace tavo
