#pragma once

#include "tools/forms/FEventViewer.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the event viewer: both references (kept, not used), the four
/// flags, `RefreshFilter`, `RefreshForm`, `ShowForm` and `UnloadForm`. Set the
/// references and flags first, then refresh, then show.
class CFEventViewer : public CFormWrapper<FEventViewer> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;

    void ShowAdministration(bool value) {
        if (Window()) Window()->ShowAdministration(value);
    }
    void ShowAdminOptions(bool value) {
        if (Loaded()) Loaded()->ShowAdminOptions(value);
    }
    void ShowProcessing(bool value) {
        if (Window()) Window()->ShowProcessing(value);
    }
    void ShowReporting(bool value) {
        if (Window()) Window()->ShowReporting(value);
    }
    /// Restores the filter: this machine and the stored number of days. Always True.
    bool RefreshFilter() { return Loaded() && Loaded()->RefreshFilter(); }
    /// Reads the entries and rebuilds the tree: True when the read succeeded.
    bool RefreshForm() { return Loaded() && Loaded()->RefreshForm(); }
};

}  // namespace tavo
