#pragma once

#include "feedfiles/ICBSDetailRecord.h"

namespace tavo {

/// The fixed-column layout of 2003, with the accounting dates; also the layout
/// the file writes. A start or end that is no valid date-time raises 13.
class CBSDetailRecord200306 : public ICBSDetailRecord {
  public:
    bool ParseLine(std::string_view Bytes) override;
};

}  // namespace tavo
