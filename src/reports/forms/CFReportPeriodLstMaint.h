#pragma once

#include "reports/forms/FReportPeriodLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the report period list; no window of the library opens it.
class CFReportPeriodLstMaint : public CFormWrapper<FReportPeriodLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList() {
        FReportPeriodLstMaint* window = Loaded();
        return window != nullptr && window->RefreshList();
    }
};

}  // namespace tavo
