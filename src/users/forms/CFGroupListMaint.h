#pragma once

#include "users/forms/FGroupListMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the group tree: both references and the windows of other areas
/// it opens, then `ShowForm`; the window builds its tree when it loads.
class CFGroupListMaint : public CFormWrapper<FGroupListMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's LendWindows.
    void LendWindows(FGroupListMaint::OtherWindows windows);
};

}  // namespace tavo
