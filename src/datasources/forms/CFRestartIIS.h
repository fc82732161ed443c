#pragma once

#include "datasources/forms/FRestartIIS.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the web server restart window: both references (kept, not
/// used), `ShowForm`. `RefreshList` does nothing and returns False.
class CFRestartIIS : public CFormWrapper<FRestartIIS> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    bool RefreshList() { return false; }
};

}  // namespace tavo
