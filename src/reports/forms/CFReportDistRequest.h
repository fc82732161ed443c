#pragma once

#include <cstdint>

#include "reports/forms/FReportDistRequest.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the request window: `LinkType`, `RefreshDistribution`, then
/// `ShowForm`; read `UserCancel`.
class CFReportDistRequest : public CFormWrapper<FReportDistRequest> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    void LinkType(int16_t linkType) {
        if (FReportDistRequest* window = Window()) window->LinkType(linkType);
    }
    /// The window's RefreshDistribution; False after UnloadForm.
    bool RefreshDistribution(int32_t CycleID, int32_t RequestID) {
        FReportDistRequest* window = Loaded();
        return window != nullptr && window->RefreshDistribution(CycleID, RequestID);
    }
};

}  // namespace tavo
