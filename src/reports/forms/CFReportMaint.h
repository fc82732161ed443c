#pragma once

#include <cstdint>

#include "reports/forms/FReportMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the report editor: `RefreshReport`, then `ShowForm` when it
/// answers True; read `UserCancel`.
class CFReportMaint : public CFormWrapper<FReportMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshReport; False after UnloadForm.
    bool RefreshReport(int32_t ReportID) {
        FReportMaint* window = Loaded();
        return window != nullptr && window->RefreshReport(ReportID);
    }
    /// Whether the last RefreshReport failed because the report is no
    /// longer stored.
    bool Removed() const {
        const FReportMaint* window = Window();
        return window != nullptr && window->Removed();
    }
};

}  // namespace tavo
