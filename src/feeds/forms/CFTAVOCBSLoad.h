#pragma once

#include "feeds/forms/FTavoCBSLoad.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the server file load window: `AdoConnectionRef`,
/// `ConfigSettingsRef`, then `ShowForm`.
class CFTAVOCBSLoad : public CFormWrapper<FTavoCBSLoad> {
  public:
    using CFormWrapper::AdoConnectionRef;
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
        if (FTavoCBSLoad* window = Window()) window->ConfigSettingsRef(std::move(settings));
    }
};

}  // namespace tavo
