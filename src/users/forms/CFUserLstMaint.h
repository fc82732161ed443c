#pragma once

#include "users/forms/FUserLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the user list: both references, `RefreshList` (show the window
/// only when it returned True), then `ShowForm`.
class CFUserLstMaint : public CFormWrapper<FUserLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList() {
        FUserLstMaint* window = Loaded();
        return window != nullptr && window->RefreshList();
    }
};

}  // namespace tavo
