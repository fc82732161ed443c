#include "clients/forms/CFClientMaint.h"

namespace tavo {

bool CFClientMaint::RefreshClient(const std::string& accountCode) {
    FClientMaint* window = Loaded();
    return window != nullptr && window->RefreshClient(accountCode);
}

}  // namespace tavo
