#pragma once

#include <string>

#include "configui/forms/FConfigOptionMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the global option's edit window (library-internal): set the
/// connection and the configuration object, call RefreshConfigOption, show
/// the window only when it returned True, then read UserCancel.
class CFConfigOptionMaint : public CFormWrapper<FConfigOptionMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    bool RefreshConfigOption(const std::string& PropertyName) {
        FConfigOptionMaint* window = Loaded();
        return window != nullptr && window->RefreshConfigOption(PropertyName);
    }
    /// The window's LastErrorMessage: "" after a False refresh of an option
    /// that is gone.
    std::string LastErrorMessage() const {
        const FConfigOptionMaint* window = Window();
        return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
    }
};

}  // namespace tavo
