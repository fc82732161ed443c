#pragma once

#include "processing/forms/FProcessVersions.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the engine versions window: `ConfigSettingsRef`, `RefreshList`,
/// then `ShowForm`.
class CFProcessVersions : public CFormWrapper<FProcessVersions> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// The window's RefreshList; False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
