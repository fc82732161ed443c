/*
 * Delegates to the loaded window and turns a null one into false.
 */
#include "clients/forms/CFIdentLstMaint.h"

namespace tavo {

bool CFIdentLstMaint::RefreshList() {
    FIdentLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
