#pragma once

#include "clients/forms/FSelectClient.h"
#include "utilities/forms/CFormWrapper.h"
#include "vb/Variant.h"

namespace tavo {

/// Wrapper of the client picker: both references, `MultiSelect`,
/// `RefreshList` (give up when False), `ShowForm`, then `UserCancelFlag`,
/// `ListCount` and `List` (column 1 of each row is the account code).
class CFSelectClient : public CFormWrapper<FSelectClient> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancelFlag;

    void MultiSelect(bool multiSelect);
    /// A copy of the window's List; Empty after UnloadForm.
    vb::Variant List() const;
    /// The window's ListCount; 0 after UnloadForm.
    long ListCount() const;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
