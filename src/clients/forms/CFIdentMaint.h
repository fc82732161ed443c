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
    /// The window's LastErrorMessage: "" after a False RefreshIdentifier when
    /// no identifier has the number; "The window is not loaded." after
    /// UnloadForm.
    std::string LastErrorMessage() const;
};

}  // namespace tavo
