#pragma once

#include "inputsources/forms/FInpSrcCatMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of "Input Sources Category Maintenance"; the window builds its
/// tree when it loads.
class CFInpSrcCatMaint : public CFormWrapper<FInpSrcCatMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;

    /// Loads the window, which builds its tree: False when the categories
    /// could not be read (a box said why); the window is then not to be
    /// shown.
    bool TreeRead() {
        const FInpSrcCatMaint* window = Loaded();
        return window != nullptr && window->TreeRead();
    }
};

}  // namespace tavo
