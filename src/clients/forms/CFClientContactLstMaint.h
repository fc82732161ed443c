#pragma once

#include <string>

#include "clients/forms/FClientContactLstMaint.h"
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

}  // namespace tavo
