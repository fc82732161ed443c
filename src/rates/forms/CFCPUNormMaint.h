#pragma once

#include <string>

#include "rates/forms/FCPUNormMaint.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the CPU normalisation factor dialog: both references,
/// `AddMode` or `RefreshCpuNorm`, `ShowForm`, then `UserCancel`.
class CFCPUNormMaint : public CFormWrapper<FCPUNormMaint> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancel;
    void AddMode(bool addMode);
    /// The dialog's RefreshCpuNorm; False after UnloadForm.
    bool RefreshCpuNorm(const std::string& systemId, const std::string& workId);
    /// The dialog's LastErrorMessage: "" after a False RefreshCpuNorm on a
    /// pair that has no row.
    std::string LastErrorMessage() const;
};

}  // namespace tavo
