/*
 * Hands account code and title to the loaded window and returns its result, or false when `Loaded`
 * gives null.
 */
#include "clients/forms/CFClientBudgetMaint.h"

namespace tavo {

bool CFClientBudgetMaint::RefreshBudget(const std::string& accountCode,
                                        const std::string& accountTitle) {
    FClientBudgetMaint* window = Loaded();
    return window != nullptr && window->RefreshBudget(accountCode, accountTitle);
}

}  // namespace tavo
