#pragma once

#include "tools/forms/FDBUpgrade.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the Database Upgrade window: `AdoConnectionRef`,
/// `ConfigSettingsRef`, `RefreshForm`, then `ShowForm` when it gave True.
class CFDBUpgrade : public CFormWrapper<FDBUpgrade> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's full refresh: False when the database version could not
    /// be read (after the window's box), and after UnloadForm.
    bool RefreshForm() {
        FDBUpgrade* window = Loaded();
        return window != nullptr && window->RefreshForm();
    }
};

}  // namespace tavo
