/*
 * Relays the identifier number and the error text; without a window the caller still gets false
 * and a sentence to show.
 */
#include "clients/forms/CFIdentMaint.h"

namespace tavo {

bool CFIdentMaint::RefreshIdentifier(int32_t identUID) {
    FIdentMaint* window = Loaded();
    return window != nullptr && window->RefreshIdentifier(identUID);
}

std::string CFIdentMaint::LastErrorMessage() const {
    const FIdentMaint* window = Window();
    return window != nullptr ? window->LastErrorMessage() : "The window is not loaded.";
}

}  // namespace tavo
