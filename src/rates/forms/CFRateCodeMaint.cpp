/*
 * Forwards calls to the rate code editor's window; without one, the button call does nothing and
 * the refresh returns false.
 */
#include "rates/forms/CFRateCodeMaint.h"

namespace tavo {

void CFRateCodeMaint::ShowRateGroupsButton(bool show) {
    if (FRateCodeMaint* window = Loaded()) window->ShowRateGroupsButton(show);
}

bool CFRateCodeMaint::RefreshRateCode(const std::string& rateTable, const std::string& rateCode) {
    FRateCodeMaint* window = Loaded();
    return window != nullptr && window->RefreshRateCode(rateTable, rateCode);
}

}  // namespace tavo
