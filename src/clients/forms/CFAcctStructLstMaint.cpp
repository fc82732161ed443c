#include "clients/forms/CFAcctStructLstMaint.h"

namespace tavo {

bool CFAcctStructLstMaint::RefreshList() {
    FAcctStructLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

bool CFAcctStructMaint::RefreshAcctCodeStruct(const std::string& name) {
    FAcctStructMaint* window = Loaded();
    return window != nullptr && window->RefreshAcctCodeStruct(name);
}

}  // namespace tavo
