#pragma once

#include <string>

#include "configui/forms/FConfigOptionMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the edit window of one user's option (library-internal).
class CFUserConfigOptionMaint : public CFormWrapper<FUserConfigOptionMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    bool RefreshUserConfigOption(const std::string& UserId, const std::string& PropertyName) {
        FUserConfigOptionMaint* window = Loaded();
        return window != nullptr && window->RefreshUserConfigOption(UserId, PropertyName);
    }
    /// The window's LastErrorMessage: "" after a False refresh of an option
    /// that is gone.
    std::string LastErrorMessage() const {
        const FUserConfigOptionMaint* window = Window();
        return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
    }
};

}  // namespace tavo
