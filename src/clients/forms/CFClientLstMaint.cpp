/*
 * Delegates to the loaded window and turns a null one into false.
 */
#include "clients/forms/CFClientLstMaint.h"

namespace tavo {

bool CFClientLstMaint::RefreshList() {
    FClientLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
