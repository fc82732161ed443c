#include "datasources/forms/CFWebDSNLstMaint.h"

namespace tavo {

void CFWebDSNLstMaint::AllowMachineSelection(bool allow) {
    if (FWebDSNLstMaint* window = Loaded()) window->AllowMachineSelection(allow);
}

bool CFWebDSNLstMaint::RefreshList() {
    FWebDSNLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
