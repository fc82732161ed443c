/*
 * Forwards the refresh to the loaded window; without one, the answer is false.
 */
#include "clients/forms/CFAcctStructLstMaint.h"

namespace tavo {

bool CFAcctStructLstMaint::RefreshList() {
    FAcctStructLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
