#pragma once

#include <string>

#include "processing/forms/FProcessDefMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the definition editor. Set the references, `DefinitionPath`,
/// then `DefinitionName` (which loads the window), call `RefreshDefinition`
/// and show the window only when it returned True.
class CFProcessDefMaint : public CFormWrapper<FProcessDefMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;

    std::string DefinitionName();
    void DefinitionName(const std::string& name);
    std::string DefinitionPath();
    void DefinitionPath(const std::string& path);
    /// The window's RefreshDefinition; False after UnloadForm.
    bool RefreshDefinition();
    /// "No definition name was given." (and nothing shown) without a name.
    int ShowForm(int mode = 1, QWidget* owner = nullptr);
};

}  // namespace tavo
