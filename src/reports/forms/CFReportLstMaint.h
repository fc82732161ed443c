#pragma once

#include "reports/forms/FReportLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the report list: `RefreshList`, then `ShowForm` when it
/// answers True.
class CFReportLstMaint : public CFormWrapper<FReportLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList() {
        FReportLstMaint* window = Loaded();
        return window != nullptr && window->RefreshList();
    }
};

}  // namespace tavo
