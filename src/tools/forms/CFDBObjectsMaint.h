#pragma once

#include "tools/forms/FDBObjectsMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the Database Objects Manager: `AdoConnectionRef`,
/// `ConfigSettingsRef`, `RefreshList`, then `ShowForm` when it gave True.
class CFDBObjectsMaint : public CFormWrapper<FDBObjectsMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// False after UnloadForm.
    bool RefreshList() {
        FDBObjectsMaint* window = Loaded();
        return window != nullptr && window->RefreshList();
    }
};

}  // namespace tavo
