#pragma once

#include "tools/forms/FDatabaseProfiler.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the database profiler: set both references, then LoadForm
/// (loading the window builds the tree) and ShowForm; UnloadForm or release
/// unloads it.
class CFDatabaseProfiler : public CFormWrapper<FDatabaseProfiler> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    /// Loads the window, which builds the tree; False when the build could
    /// not read the catalog or the database (the window has said why) or
    /// there is no window.
    bool LoadForm() {
        FDatabaseProfiler* window = Loaded();
        return window && !window->ReadFailed();
    }
};

}  // namespace tavo
