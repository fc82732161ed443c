#include "clients/forms/CFIdentMaint.h"

namespace tavo {

bool CFIdentMaint::RefreshIdentifier(int32_t identUID) {
    FIdentMaint* window = Loaded();
    return window != nullptr && window->RefreshIdentifier(identUID);
}

}  // namespace tavo
