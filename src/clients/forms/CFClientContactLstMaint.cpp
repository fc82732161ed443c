#include "clients/forms/CFClientContactLstMaint.h"

namespace tavo {

bool CFClientContactLstMaint::RefreshList(const std::string& accountCode) {
    FClientContactLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList(accountCode);
}

bool CFClientContactMaint::RefreshClient(const std::string& accountCode, long contactIdx) {
    FClientContactMaint* window = Loaded();
    return window != nullptr && window->RefreshClient(accountCode, contactIdx);
}

}  // namespace tavo
