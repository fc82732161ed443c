#include "clients/forms/CFClientContactMaint.h"

namespace tavo {

bool CFClientContactMaint::RefreshClient(const std::string& accountCode, long contactIdx) {
    FClientContactMaint* window = Loaded();
    return window != nullptr && window->RefreshClient(accountCode, contactIdx);
}

}  // namespace tavo
