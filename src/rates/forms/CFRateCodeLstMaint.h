#pragma once

#include <string>

#include "rates/forms/FRateCodeLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the rate code list window: both references, `RefreshList`,
/// then `ShowForm`.
class CFRateCodeLstMaint : public CFormWrapper<FRateCodeLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList(const std::string& rateTable);
};

}  // namespace tavo
