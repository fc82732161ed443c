#pragma once

#include <string>

#include "clients/forms/FAcctStructMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the account code structure editor: both references,
/// `RefreshAcctCodeStruct`, `ShowForm`, then `UserCancel`.
class CFAcctStructMaint : public CFormWrapper<FAcctStructMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshAcctCodeStruct; False after UnloadForm.
    bool RefreshAcctCodeStruct(const std::string& name);
};

}  // namespace tavo
