/*
 * Forwards calls to the CPU normalisation dialog's window, doing nothing or returning false when
 * there is none.
 */
#include "rates/forms/CFCPUNormMaint.h"

namespace tavo {

void CFCPUNormMaint::AddMode(bool addMode) {
    if (FCPUNormMaint* window = Loaded()) window->AddMode(addMode);
}

bool CFCPUNormMaint::RefreshCpuNorm(const std::string& systemId, const std::string& workId) {
    FCPUNormMaint* window = Loaded();
    return window != nullptr && window->RefreshCpuNorm(systemId, workId);
}

std::string CFCPUNormMaint::LastErrorMessage() const {
    const FCPUNormMaint* window = Window();
    // A missing window has its own text, so that it is not mistaken for a pair without a row.
    return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
}

}  // namespace tavo
