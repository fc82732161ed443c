#pragma once

#include "feeds/forms/FTavoMVSLoad.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the mainframe file load window: `ConfigSettingsRef`,
/// `AdoConnectionRef`, then `ShowForm`.
class CFTAVOMVSLoad : public CFormWrapper<FTavoMVSLoad> {
  public:
    using CFormWrapper::AdoConnectionRef;
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
        if (FTavoMVSLoad* window = Window()) window->ConfigSettingsRef(std::move(settings));
    }
};

}  // namespace tavo
