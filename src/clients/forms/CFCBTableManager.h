#pragma once

#include <memory>

#include "clients/forms/FCBTableManager.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the chargeback table window: `TableManagerRef` with the
/// caller's own table registry, `ConfigSettingsRef`, then `ShowForm`. It has
/// no connection and no refresh member.
class CFCBTableManager : public CFormWrapper<FCBTableManager> {
  public:
    using CFormWrapper::ConfigSettingsRef;
    void TableManagerRef(std::shared_ptr<CTableManager> manager) {
        if (FCBTableManager* window = Window()) window->TableManagerRef(std::move(manager));
    }
};

}  // namespace tavo
