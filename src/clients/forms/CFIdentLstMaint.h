#pragma once

#include "clients/forms/FIdentLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the identifier list: both references, `RefreshList`, `ShowForm`.
class CFIdentLstMaint : public CFormWrapper<FIdentLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
