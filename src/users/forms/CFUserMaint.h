#pragma once

#include <string>

#include "users/forms/FUserMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the user editor: both references, `RefreshUser` (show the
/// editor only when it returned True), `ShowForm`, then `UserCancel` (False
/// after OK saved).
class CFUserMaint : public CFormWrapper<FUserMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshUser; False after UnloadForm.
    bool RefreshUser(const std::string& UserId) {
        FUserMaint* window = Loaded();
        return window != nullptr && window->RefreshUser(UserId);
    }
};

}  // namespace tavo
