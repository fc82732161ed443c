/*
 * Relays the account code and the error text; without a window the caller still gets false and a
 * sentence it can show.
 */
#include "clients/forms/CFClientMaint.h"

namespace tavo {

bool CFClientMaint::RefreshClient(const std::string& accountCode) {
    FClientMaint* window = Loaded();
    return window != nullptr && window->RefreshClient(accountCode);
}

std::string CFClientMaint::LastErrorMessage() const {
    const FClientMaint* window = Window();
    return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
}

}  // namespace tavo
