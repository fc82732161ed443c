/*
 * Forwards RefreshList to the list window, or returns false without one.
 */
#include "rates/forms/CFCpuNormLstMaint.h"

namespace tavo {

bool CFCpuNormLstMaint::RefreshList() {
    FCpuNormLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
