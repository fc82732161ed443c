#pragma once

#include "rates/forms/FCpuNormLstMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the CPU normalisation list: both references, `RefreshList`,
/// then `ShowForm`.
class CFCpuNormLstMaint : public CFormWrapper<FCpuNormLstMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
