#pragma once

#include "tools/forms/FDatabaseProfiler.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the database profiler: set both references, then ShowForm
/// (loading the window builds the tree); UnloadForm or release unloads it.
class CFDatabaseProfiler : public CFormWrapper<FDatabaseProfiler> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
};

}  // namespace tavo
