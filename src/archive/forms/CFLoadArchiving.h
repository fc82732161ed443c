#pragma once

#include "archive/forms/FLoadArchiving.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the Load Archive window: both references, then `ShowForm`
/// (no refresh member: the window fills its list when it loads).
class CFLoadArchiving : public CFormWrapper<FLoadArchiving> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
