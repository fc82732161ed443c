#pragma once

#include <string>

#include "inputsources/forms/FSelectInpSrc.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the picker "Select Input Source". It has no UnloadForm: the
/// window is unloaded when the wrapper is released.
class CFSelectInpSrc : public CFormWrapper<FSelectInpSrc> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancelFlag;
    std::string InputSourceID() const { return Window() ? Window()->InputSourceID() : ""; }
    std::string InputSourceDescription() const {
        return Window() ? Window()->InputSourceDescription() : "";
    }
    std::string InputSourceTargetMachine() const {
        return Window() ? Window()->InputSourceTargetMachine() : "";
    }

  private:
    using CFormWrapper::UnloadForm;
};

}  // namespace tavo
