#pragma once

#include "reports/forms/FReportGroupMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of "Report Group Maintenance": hand both references over, then
/// `ShowForm`; the window builds its tree when it loads and writes each change
/// at once, so nothing comes back.
class CFReportGroupMaint : public CFormWrapper<FReportGroupMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;

    /// Loads the window, which builds its tree: False when the stored groups
    /// could not be read (a box said why); the window is then not to be
    /// shown, as it would show no group.
    bool TreeRead() {
        const FReportGroupMaint* window = Loaded();
        return window != nullptr && window->TreeRead();
    }
};

}  // namespace tavo
