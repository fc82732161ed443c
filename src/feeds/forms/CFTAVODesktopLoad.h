#pragma once

#include "feeds/forms/FTavoDesktopLoad.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the desktop table load window: `ConfigSettingsRef`,
/// `AdoConnectionRef`, then `ShowForm`.
class CFTAVODesktopLoad : public CFormWrapper<FTavoDesktopLoad> {
  public:
    using CFormWrapper::AdoConnectionRef;
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
        if (FTavoDesktopLoad* window = Window()) window->ConfigSettingsRef(std::move(settings));
    }
};

}  // namespace tavo
