/*
 * Refreshes go through `Loaded`, error texts through `Window`; both pointers are tested before
 * use, so a missing window gives false or a fixed sentence.
 */
#include "clients/forms/CFClientContactMaint.h"

namespace tavo {

bool CFClientContactMaint::RefreshClient(const std::string& accountCode, long contactIdx) {
    FClientContactMaint* window = Loaded();
    return window != nullptr && window->RefreshClient(accountCode, contactIdx);
}

std::string CFClientContactMaint::LastErrorMessage() const {
    const FClientContactMaint* window = Window();
    return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
}

}  // namespace tavo
