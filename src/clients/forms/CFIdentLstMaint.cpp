#include "clients/forms/CFIdentLstMaint.h"

namespace tavo {

bool CFIdentLstMaint::RefreshList() {
    FIdentLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

bool CFIdentMaint::RefreshIdentifier(int32_t identUID) {
    FIdentMaint* window = Loaded();
    return window != nullptr && window->RefreshIdentifier(identUID);
}

}  // namespace tavo
