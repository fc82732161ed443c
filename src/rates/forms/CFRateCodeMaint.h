#pragma once

#include <string>

#include "rates/forms/FRateCodeMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the rate code editor: both references, `RefreshRateCode`,
/// `ShowForm`, then `UserCancel`.
class CFRateCodeMaint : public CFormWrapper<FRateCodeMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    void ShowRateGroupsButton(bool show);
    /// The window's RefreshRateCode; False after UnloadForm.
    bool RefreshRateCode(const std::string& rateTable, const std::string& rateCode);
};

}  // namespace tavo
