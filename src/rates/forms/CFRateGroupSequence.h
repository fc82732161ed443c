#pragma once

#include "rates/forms/FRateGroupSequence.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the rate group order window: both references, `RefreshList`
/// (give up when it returns False), `ShowForm`, then `UserCancel`.
class CFRateGroupSequence : public CFormWrapper<FRateGroupSequence> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList(long RateGroup);
};

}  // namespace tavo
