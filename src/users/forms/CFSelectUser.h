#pragma once

#include "users/forms/FSelectUser.h"
#include "utilities/forms/CFormWrapper.h"
#include "vb/Variant.h"

namespace tavo {

/// Wrapper of the user picker: both references, `MultiSelect`, `RefreshList`,
/// `ShowForm`; then `UserCancelFlag`, `ListCount` and `List` (row i: List(1, i)
/// the user id, List(2, i) the full name).
class CFSelectUser : public CFormWrapper<FSelectUser> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancelFlag;
    void MultiSelect(bool multiSelect) {
        if (FSelectUser* window = Window()) window->MultiSelect(multiSelect);
    }
    /// A copy of the chosen users; Empty after UnloadForm.
    vb::Variant List() const {
        const FSelectUser* window = Window();
        return window ? window->List() : vb::Variant();
    }
    long ListCount() const {
        const FSelectUser* window = Window();
        return window ? window->ListCount() : 0;
    }
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList() {
        FSelectUser* window = Loaded();
        return window != nullptr && window->RefreshList();
    }
};

}  // namespace tavo
