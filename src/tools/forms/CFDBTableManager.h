#pragma once

#include <memory>

#include "tools/forms/FDBTableManager.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the Database Table Manager window: `TableManagerRef`,
/// `AdoConnectionRef`, `ConfigSettingsRef`, then `ShowForm` (which loads the
/// window and fills its list).
class CFDBTableManager : public CFormWrapper<FDBTableManager> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    void TableManagerRef(std::shared_ptr<CTableManager> manager) {
        if (FDBTableManager* window = Window()) window->TableManagerRef(std::move(manager));
    }
};

}  // namespace tavo
