#pragma once

#include <string>

#include "processing/forms/FProrationTableMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the proration table editor: `ConfigSettingsRef`, `LoadTable`
/// with the table's full path, then `ShowForm` when it returned True.
class CFProrationTableMaint : public CFormWrapper<FProrationTableMaint> {
  public:
    using CFormWrapper::ConfigSettingsRef;
    /// The window's LoadTable; False after UnloadForm.
    bool LoadTable(const std::string& tableFilename);
};

}  // namespace tavo
