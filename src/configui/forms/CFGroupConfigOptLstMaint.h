#pragma once

#include <string>

#include "configui/forms/FConfigOptionLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the option list of one user group: set the connection and the
/// configuration object, call RefreshList with the group's id and show the
/// window (modally, over the caller) only when it returned True.
class CFGroupConfigOptLstMaint : public CFormWrapper<FGroupConfigOptLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    bool RefreshList(const std::string& GroupID) {
        FGroupConfigOptLstMaint* window = Loaded();
        return window != nullptr && window->RefreshList(GroupID, "");
    }
};

}  // namespace tavo
