#include "clients/forms/CFClientLstMaint.h"

namespace tavo {

bool CFClientLstMaint::RefreshList() {
    FClientLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

bool CFClientMaint::RefreshClient(const std::string& accountCode) {
    FClientMaint* window = Loaded();
    return window != nullptr && window->RefreshClient(accountCode);
}

}  // namespace tavo
