#pragma once

#include "clients/forms/FClientLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the client list: both references, `RefreshList` (the window is
/// shown only when it returns True), then `ShowForm`.
class CFClientLstMaint : public CFormWrapper<FClientLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
