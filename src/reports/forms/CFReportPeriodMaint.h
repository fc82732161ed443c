#pragma once

#include <cstdint>

#include "reports/forms/FReportPeriodMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the report period editor.
class CFReportPeriodMaint : public CFormWrapper<FReportPeriodMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// False: the editor is left by its close box alone.
    bool UserCancel() const {
        const FReportPeriodMaint* window = Window();
        return window != nullptr && window->UserCancel();
    }
    /// The window's RefreshPeriod; False after UnloadForm.
    bool RefreshPeriod(int32_t ReportPeriodID) {
        FReportPeriodMaint* window = Loaded();
        return window != nullptr && window->RefreshPeriod(ReportPeriodID);
    }
};

}  // namespace tavo
