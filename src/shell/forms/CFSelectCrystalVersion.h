#pragma once

#include <string>

#include "FSelectCrystalVersion.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of "Select Web Reports Version"; CrystalVersion stays readable
/// after a modal ShowForm returns.
class CFSelectCrystalVersion : public CFormWrapper<FSelectCrystalVersion> {
  public:
    std::string CrystalVersion() const { return Window() ? Window()->CrystalVersion() : ""; }
    void CrystalVersion(const std::string& code) {
        if (Window()) Window()->CrystalVersion(code);
    }
};

}  // namespace tavo
