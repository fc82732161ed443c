#pragma once

#include <string>

#include "rates/forms/FRateShiftMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the rate shift window: both references, `RefreshShiftList`,
/// then, when it returned True, `ShowForm`.
class CFRateShiftMaint : public CFormWrapper<FRateShiftMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshShiftList; False after UnloadForm.
    bool RefreshShiftList(const std::string& rateTable, const std::string& rateCode);
};

}  // namespace tavo
