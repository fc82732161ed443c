#pragma once

#include <string>

#include "configui/forms/FConfigOptionLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the option list of one user: set the connection and the
/// configuration object, call RefreshList with the user's id and show the
/// window (modally, over the caller) only when it returned True.
class CFUserConfigOptionLstMaint : public CFormWrapper<FUserConfigOptionLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    bool RefreshList(const std::string& UserId) {
        FUserConfigOptionLstMaint* window = Loaded();
        return window != nullptr && window->RefreshList(UserId, "");
    }
};

}  // namespace tavo
