#pragma once

#include "users/forms/FGroupListMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the group tree: both references, then `ShowForm`; the window
/// builds its tree when it loads.
class CFGroupListMaint : public CFormWrapper<FGroupListMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
