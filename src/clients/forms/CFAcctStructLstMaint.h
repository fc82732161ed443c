#pragma once

#include "clients/forms/FAcctStructLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the account code structure list: both references,
/// `RefreshList` (shown only when True), `ShowForm`.
class CFAcctStructLstMaint : public CFormWrapper<FAcctStructLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
