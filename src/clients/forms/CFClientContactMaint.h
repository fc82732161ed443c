#pragma once

#include <string>

#include "clients/forms/FClientContactMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the contact editor: both references, `RefreshClient`,
/// `ShowForm`, then `UserCancel` (False when the contact was saved).
class CFClientContactMaint : public CFormWrapper<FClientContactMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshClient; False after UnloadForm.
    bool RefreshClient(const std::string& accountCode, long contactIdx);
    /// The window's LastErrorMessage: "" after a False RefreshClient when no
    /// contact has the index; "The window is not loaded." after UnloadForm.
    std::string LastErrorMessage() const;
};

}  // namespace tavo
