#pragma once

#include "reports/forms/FReportCycleLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the distribution cycle list: `RefreshList`, then `ShowForm`
/// when it answers True.
class CFReportCycleLstMaint : public CFormWrapper<FReportCycleLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList() {
        FReportCycleLstMaint* window = Loaded();
        return window != nullptr && window->RefreshList();
    }
};

}  // namespace tavo
