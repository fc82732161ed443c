#pragma once

#include "datasources/forms/FWebDSNLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the data-source maintenance window: `AllowMachineSelection`,
/// `RefreshList` (do not show the window when it returns False), `ShowForm`.
class CFWebDSNLstMaint : public CFormWrapper<FWebDSNLstMaint> {
  public:
    void AllowMachineSelection(bool allow);
    /// The window's RefreshList without an id; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
