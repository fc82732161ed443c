#pragma once

#include <cstdint>

#include "clients/forms/FIdentMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the identifier editor: both references, `RefreshIdentifier`,
/// `ShowForm`, then `UserCancel`.
class CFIdentMaint : public CFormWrapper<FIdentMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshIdentifier; False after UnloadForm.
    bool RefreshIdentifier(int32_t identUID);
};

}  // namespace tavo
