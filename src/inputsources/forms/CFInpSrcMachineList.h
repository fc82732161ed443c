#pragma once

#include "inputsources/forms/FInpSrcMachineList.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of "Input Sources - Machine List Maintenance"; the window fills
/// its list when it is shown.
class CFInpSrcMachineList : public CFormWrapper<FInpSrcMachineList> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
