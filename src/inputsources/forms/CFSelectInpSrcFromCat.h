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
};

}  // namespace tavo
