/*
 * Forwards RefreshList with its rate table to the window, or returns false without one.
 */
#include "rates/forms/CFRateCodeLstMaint.h"

namespace tavo {

bool CFRateCodeLstMaint::RefreshList(const std::string& rateTable) {
    FRateCodeLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList(rateTable);
}

}  // namespace tavo
