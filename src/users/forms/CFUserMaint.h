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
    /// The window's LastErrorMessage: "" after a False RefreshUser when no
    /// user has the id; "The window is not loaded." after UnloadForm.
    std::string LastErrorMessage() const {
        const FUserMaint* window = Window();
        return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
    }
};

}  // namespace tavo
