#pragma once

#include "feedfiles/ICBSDetailRecord.h"

namespace tavo {

/// The comma-separated layout of 2004. A date or time part that is no number raises 13.
class CBSDetailRecord200411 : public ICBSDetailRecord {
  public:
    bool ParseLine(std::string_view Bytes) override;
};

}  // namespace tavo
