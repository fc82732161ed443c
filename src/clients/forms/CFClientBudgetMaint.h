#pragma once

#include <string>

#include "clients/forms/FClientBudgetMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the client budget window: both references, `RefreshBudget`
/// (the window is shown only when it returns True), `ShowForm`, then
/// `UserCancel` (True after Cancel).
class CFClientBudgetMaint : public CFormWrapper<FClientBudgetMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshBudget; False after UnloadForm.
    bool RefreshBudget(const std::string& accountCode, const std::string& accountTitle);
};

}  // namespace tavo
