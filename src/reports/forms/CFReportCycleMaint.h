#pragma once

#include <cstdint>

#include "reports/forms/FReportCycleMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the distribution cycle editor: `RefreshCycle`, then
/// `ShowForm` when it answers True; read `UserCancel`.
class CFReportCycleMaint : public CFormWrapper<FReportCycleMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshCycle; False after UnloadForm.
    bool RefreshCycle(int32_t CycleID) {
        FReportCycleMaint* window = Loaded();
        return window != nullptr && window->RefreshCycle(CycleID);
    }
    /// Whether the last RefreshCycle failed because the cycle is no longer
    /// stored.
    bool Removed() const {
        const FReportCycleMaint* window = Window();
        return window != nullptr && window->Removed();
    }
};

}  // namespace tavo
