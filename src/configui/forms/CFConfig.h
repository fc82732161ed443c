#pragma once

#include "configui/forms/FConfig.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the "Configuration" dialog: set the connection and the
/// configuration object, call RefreshConfigInfo, and show the dialog
/// (modally, over the caller) only when it returned True.
class CFConfig : public CFormWrapper<FConfig> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    bool RefreshConfigInfo() {
        FConfig* window = Loaded();
        return window != nullptr && window->RefreshConfigInfo();
    }
};

}  // namespace tavo
