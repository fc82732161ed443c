#pragma once

#include <string>

#include "utilities/forms/CFormWrapper.h"
#include "utilities/forms/FBrowseForMachines.h"

namespace tavo {

/// Wrapper of the machine browser. Callers call ShowForm(1), read
/// MachineName when it returns (use it when not "") and release the wrapper.
class CFBrowseForMachines : public CFormWrapper<FBrowseForMachines> {
  public:
    /// The machine picked; "" after Cancel and after UnloadForm.
    std::string MachineName() const;
};

}  // namespace tavo
