#pragma once

#include <string>

#include "users/forms/FGroupMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the group editor: both references, `RefreshGroup` (show the
/// editor only when it returned True), `ShowForm`, then `UserCancel` (False
/// after OK saved the group).
class CFGroupMaint : public CFormWrapper<FGroupMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshGroup; False after UnloadForm.
    bool RefreshGroup(const std::string& GroupID) {
        FGroupMaint* window = Loaded();
        return window != nullptr && window->RefreshGroup(GroupID);
    }
    /// The window's LastErrorMessage: "" after a False RefreshGroup when no
    /// group has the id; "The window is not loaded." after UnloadForm.
    std::string LastErrorMessage() const {
        const FGroupMaint* window = Window();
        return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
    }
};

}  // namespace tavo
