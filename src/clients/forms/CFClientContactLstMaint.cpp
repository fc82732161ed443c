/*
 * Relays the account code to the loaded window; with none, && stops before the call.
 */
#include "clients/forms/CFClientContactLstMaint.h"

namespace tavo {

bool CFClientContactLstMaint::RefreshList(const std::string& accountCode) {
    FClientContactLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList(accountCode);
}

}  // namespace tavo
