#pragma once

#include "rates/forms/FRateGroupMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the rate group tree window: both references, then `ShowForm`
/// (the window builds its tree when it loads).
class CFRateGroupMaint : public CFormWrapper<FRateGroupMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
