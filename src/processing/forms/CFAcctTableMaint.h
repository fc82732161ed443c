#pragma once

#include <string>

#include "processing/forms/FAcctTableMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the account code conversion table editor: `ConfigSettingsRef`,
/// `LoadTable` with the table's full path, then `ShowForm` when it returned
/// True.
class CFAcctTableMaint : public CFormWrapper<FAcctTableMaint> {
  public:
    using CFormWrapper::ConfigSettingsRef;
    /// The window's LoadTable; False after UnloadForm.
    bool LoadTable(const std::string& acctTableFilename);
};

}  // namespace tavo
