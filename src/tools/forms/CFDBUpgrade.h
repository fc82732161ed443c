#pragma once

#include "tools/forms/FDBUpgrade.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the Database Upgrade window: `AdoConnectionRef`,
/// `ConfigSettingsRef`, `RefreshForm`, then `ShowForm`.
class CFDBUpgrade : public CFormWrapper<FDBUpgrade> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's full refresh; nothing after UnloadForm.
    void RefreshForm() {
        if (FDBUpgrade* window = Loaded()) window->RefreshForm();
    }
};

}  // namespace tavo
