#pragma once

#include <cstdint>
#include <string>

#include "reports/forms/FHeadlineMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the headline editor: `RefreshHeadline`, then `ShowForm`; read
/// `UserCancel`.
class CFHeadlineMaint : public CFormWrapper<FHeadlineMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    /// The window's RefreshHeadline; False after UnloadForm.
    bool RefreshHeadline(int32_t HeadlineUID) {
        FHeadlineMaint* window = Loaded();
        return window != nullptr && window->RefreshHeadline(HeadlineUID);
    }
    /// Why the last RefreshHeadline failed; "" after UnloadForm.
    std::string RefreshError() const {
        const FHeadlineMaint* window = Window();
        return window != nullptr ? window->RefreshError() : std::string();
    }
    /// Whether the last RefreshHeadline failed because the headline is no
    /// longer stored.
    bool Removed() const {
        const FHeadlineMaint* window = Window();
        return window != nullptr && window->Removed();
    }
};

}  // namespace tavo
