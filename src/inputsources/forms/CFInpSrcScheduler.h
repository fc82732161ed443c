#pragma once

#include "inputsources/forms/FInpSrcScheduler.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of "Input Sources Scheduler".
class CFInpSrcScheduler : public CFormWrapper<FInpSrcScheduler> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
