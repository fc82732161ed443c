#pragma once

#include "configui/forms/FConfigOptionLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the global option list (created by a host; nothing in the
/// library opens it): set the connection and the configuration object, call
/// RefreshList and show the window only when it returned True.
class CFConfigOptionLstMaint : public CFormWrapper<FConfigOptionLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    bool RefreshList() {
        FConfigOptionLstMaint* window = Loaded();
        return window != nullptr && window->RefreshList("");
    }
};

}  // namespace tavo
