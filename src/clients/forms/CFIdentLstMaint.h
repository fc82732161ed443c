#pragma once

#include <cstdint>

#include "clients/forms/FIdentLstMaint.h"
#include "clients/forms/FIdentMaint.h"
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

/// Wrapper of the identifier editor: both references, `RefreshIdentifier`,
/// `ShowForm`, then `UserCancel`.
class CFIdentMaint : public CFormWrapper<FIdentMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshIdentifier; False after UnloadForm.
    bool RefreshIdentifier(int32_t identUID);
};

}  // namespace tavo
