#pragma once

#include "inputsources/forms/FInpSrcMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of "Input Sources List Maintenance"; the window fills itself when
/// it is shown.
class CFInpSrcMaint : public CFormWrapper<FInpSrcMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
