#pragma once

#include "inputsources/forms/FInpSrcCatMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of "Input Sources Category Maintenance"; the window builds its
/// tree when it is shown.
class CFInpSrcCatMaint : public CFormWrapper<FInpSrcCatMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
