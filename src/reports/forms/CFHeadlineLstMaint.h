#pragma once

#include "reports/forms/FHeadlineLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the headline list: `RefreshList`, then `ShowForm` when it
/// answers True.
class CFHeadlineLstMaint : public CFormWrapper<FHeadlineLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList() {
        FHeadlineLstMaint* window = Loaded();
        return window != nullptr && window->RefreshList();
    }
};

}  // namespace tavo
