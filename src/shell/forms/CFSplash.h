#pragma once

#include <string>

#include "FSplash.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the splash window. Setting ActionDescription loads the window
/// (which shows "Starting...") and then shows the new text.
class CFSplash : public CFormWrapper<FSplash> {
  public:
    void ActionDescription(const std::string& text);
};

}  // namespace tavo
