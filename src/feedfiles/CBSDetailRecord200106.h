#pragma once

#include "feedfiles/ICBSDetailRecord.h"

namespace tavo {

/// The fixed-column layout of 2001 (no accounting dates). A start or end that
/// is no valid date-time (zero-filled or blank columns, an impossible day or
/// time) reads as no date.
class CBSDetailRecord200106 : public ICBSDetailRecord {
  public:
    bool ParseLine(std::string_view Bytes) override;
};

}  // namespace tavo
