#pragma once

#include "inputsources/forms/FInpSrcAddMachine.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of "Input Sources - Add Machine". Callers read the machine list
/// again when ShowForm returns: the window gives nothing back.
class CFInpSrcAddMachine : public CFormWrapper<FInpSrcAddMachine> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
