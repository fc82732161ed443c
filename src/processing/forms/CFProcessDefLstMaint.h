#pragma once

#include "processing/forms/FProcessDefLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the process definition list: both references, `RefreshList`,
/// then `ShowForm` (the main window shows it whatever RefreshList returned).
class CFProcessDefLstMaint : public CFormWrapper<FProcessDefLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
