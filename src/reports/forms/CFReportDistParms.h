#pragma once

#include <cstdint>

#include "reports/forms/FReportDistParms.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the request parameter window: `RefreshParms`, then `ShowForm`
/// when it answers True.
class CFReportDistParms : public CFormWrapper<FReportDistParms> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshParms; False after UnloadForm.
    bool RefreshParms(int32_t CycleID, int32_t RequestID, int32_t ReportID) {
        FReportDistParms* window = Loaded();
        return window != nullptr && window->RefreshParms(CycleID, RequestID, ReportID);
    }
};

}  // namespace tavo
