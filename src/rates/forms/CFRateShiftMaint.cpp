/*
 * Forwards RefreshShiftList with its table and code to the window, or returns false without one.
 */
#include "rates/forms/CFRateShiftMaint.h"

namespace tavo {

bool CFRateShiftMaint::RefreshShiftList(const std::string& rateTable, const std::string& rateCode) {
    FRateShiftMaint* window = Loaded();
    return window != nullptr && window->RefreshShiftList(rateTable, rateCode);
}

}  // namespace tavo
