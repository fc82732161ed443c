#pragma once

#include "reports/forms/FSelectReport.h"
#include "utilities/forms/CFormWrapper.h"
#include "vb/Variant.h"

namespace tavo {

/// Wrapper of the report picker: set `MultiSelect`, `RefreshList`, then
/// `ShowForm`; read `UserCancelFlag`, `List` and `ListCount`.
class CFSelectReport : public CFormWrapper<FSelectReport> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancelFlag;
    void MultiSelect(bool multiSelect);
    /// A copy of the window's chosen reports; Empty after UnloadForm.
    vb::Variant List() const;
    long ListCount() const;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
