#pragma once

#include <string>

#include "clients/forms/FClientMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the client editor: both references, `RefreshClient` (the
/// window is shown only when it returns True), `ShowForm`, then `UserCancel`
/// (False when the client was saved).
class CFClientMaint : public CFormWrapper<FClientMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshClient; False after UnloadForm.
    bool RefreshClient(const std::string& accountCode);
    /// The window's LastErrorMessage: "" after a False RefreshClient when no
    /// client has the code; "The window is not loaded." after UnloadForm.
    std::string LastErrorMessage() const;
};

}  // namespace tavo
