#pragma once

#include <string>

#include "clients/forms/FClientContactLstMaint.h"
#include "clients/forms/FClientContactMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of a client's contact list: both references, `RefreshList` with
/// the account code (the window is shown only when it returns True), then
/// `ShowForm`.
class CFClientContactLstMaint : public CFormWrapper<FClientContactLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList(const std::string& accountCode);
};

/// Wrapper of the contact editor: both references, `RefreshClient`,
/// `ShowForm`, then `UserCancel` (False when the contact was saved).
class CFClientContactMaint : public CFormWrapper<FClientContactMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshClient; False after UnloadForm.
    bool RefreshClient(const std::string& accountCode, long contactIdx);
};

}  // namespace tavo
