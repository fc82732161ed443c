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
    /// False after UnloadForm. The first call loads the window, whose fill
    /// comes first: when that fill failed (after its box) the list is not
    /// filled a second time.
    bool RefreshList() {
        FDBObjectsMaint* window = Window();
        if (window == nullptr) return false;
        const bool loading = !window->IsLoaded();
        Loaded();
        if (loading && !window->LastFillRead()) return false;
        return window->RefreshList();
    }
};

}  // namespace tavo
