#pragma once

#include <string>

#include "datasources/forms/FWebDSNLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the data-source maintenance window: `AllowMachineSelection`,
/// `RefreshList` (do not show the window when it returns False), `ShowForm`.
class CFWebDSNLstMaint : public CFormWrapper<FWebDSNLstMaint> {
  public:
    void AllowMachineSelection(bool allow);
    /// The window's DataSourceInUse.
    void DataSourceInUse(const std::string& id);
    /// The window's RefreshList without an id; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
