#pragma once

#include "tools/forms/FDBSPExec.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the stored-procedure runner: set both references, RefreshList,
/// then ShowForm; releasing it unloads the window.
class CFDBSPExec : public CFormWrapper<FDBSPExec> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;

    /// Fills the procedure list: True when the catalog could be read.
    bool RefreshList() { return Loaded() && Loaded()->RefreshList(); }
};

}  // namespace tavo
