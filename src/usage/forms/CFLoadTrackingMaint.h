#pragma once

#include "usage/forms/FLoadTrackingMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the load tracking window: both references (and the table
/// viewer), `RefreshFilter`, `LoadInitialList`, then `ShowForm`.
class CFLoadTrackingMaint : public CFormWrapper<FLoadTrackingMaint> {
  public:
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);
    /// What View Load opens.
    void TableViewer(FLoadTrackingMaint::TableViewerHook viewer);
    /// The window's RefreshFilter (always False).
    bool RefreshFilter();
    /// The window's LoadInitialList.
    void LoadInitialList();
};

}  // namespace tavo
