#pragma once

#include <cstdint>

#include "reports/forms/FDisplaySequence.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of a display order window: both references, `RefreshList` with the
/// group's id, `ShowForm` on True, then `UserCancel`.
template <class TForm>
class CFDisplaySequence : public CFormWrapper<TForm> {
  public:
    using CFormWrapper<TForm>::AdoConnectionRef;
    using CFormWrapper<TForm>::ConfigSettingsRef;
    using CFormWrapper<TForm>::UserCancel;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList(int32_t ReportGroupID) {
        TForm* window = this->Loaded();
        return window != nullptr && window->RefreshList(ReportGroupID);
    }
};

}  // namespace tavo
