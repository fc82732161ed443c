/*
 * Forwards to the data-source maintenance window. RefreshList returns false both when there is no
 * window and when the window's own refresh fails.
 */
#include "datasources/forms/CFWebDSNLstMaint.h"

namespace tavo {

void CFWebDSNLstMaint::AllowMachineSelection(bool allow) {
    if (FWebDSNLstMaint* window = Loaded()) window->AllowMachineSelection(allow);
}

void CFWebDSNLstMaint::DataSourceInUse(const std::string& id) {
    if (FWebDSNLstMaint* window = Loaded()) window->DataSourceInUse(id);
}

bool CFWebDSNLstMaint::RefreshList() {
    FWebDSNLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
