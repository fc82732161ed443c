#pragma once

#include <string>

#include "inputsources/forms/FSelectInpSrcFromCat.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the picker "Select Input Source from Category": set
/// TargetMachine and the references, ShowForm, then read UserCancelFlag and
/// InputSourceID.
class CFSelectInpSrcFromCat : public CFormWrapper<FSelectInpSrcFromCat> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancelFlag;
    std::string InputSourceID() const { return Window() ? Window()->InputSourceID() : ""; }
    void TargetMachine(const std::string& Machine) {
        if (Window()) Window()->TargetMachine(Machine);
    }
    /// Loads the window (after TargetMachine), which builds its tree: False
    /// when the categories could not be read (a box said why); the picker is
    /// then not to be shown.
    bool TreeRead() {
        const FSelectInpSrcFromCat* window = Loaded();
        return window != nullptr && window->TreeRead();
    }
};

}  // namespace tavo
