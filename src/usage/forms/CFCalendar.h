#pragma once

#include "usage/forms/FCalendar.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the calendar window: `ConfigSettingsRef`, `AdoConnectionRef`,
/// `RefreshCalendar`, then `ShowForm`.
class CFCalendar : public CFormWrapper<FCalendar> {
  public:
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);
    /// The window's RefreshCalendar; False without settings or after UnloadForm.
    bool RefreshCalendar();
};

}  // namespace tavo
