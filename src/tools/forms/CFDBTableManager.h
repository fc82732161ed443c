#pragma once

#include <memory>

#include "tools/forms/FDBTableManager.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the Database Table Manager window: `TableManagerRef`,
/// `AdoConnectionRef`, `ConfigSettingsRef`, then `LoadForm` (which loads the
/// window and fills its list) and `ShowForm`.
class CFDBTableManager : public CFormWrapper<FDBTableManager> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    void TableManagerRef(std::shared_ptr<CTableManager> manager) {
        if (FDBTableManager* window = Window()) window->TableManagerRef(std::move(manager));
    }
    /// Loads the window, which fills its list; False when the list could
    /// not be read (the window has said why) or there is no window.
    bool LoadForm() {
        FDBTableManager* window = Loaded();
        return window && window->ListRead();
    }
};

}  // namespace tavo
