#pragma once

#include <string>

#include "configui/forms/FConfigOptionMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the edit window of one user group's option (library-internal).
class CFGroupConfigOptMaint : public CFormWrapper<FGroupConfigOptMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    bool RefreshGroupConfigOption(const std::string& GroupID, const std::string& PropertyName) {
        FGroupConfigOptMaint* window = Loaded();
        return window != nullptr && window->RefreshGroupConfigOption(GroupID, PropertyName);
    }
    /// The window's LastErrorMessage: "" after a False refresh of an option
    /// that is gone.
    std::string LastErrorMessage() const {
        const FGroupConfigOptMaint* window = Window();
        return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
    }
};

}  // namespace tavo
