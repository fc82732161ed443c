/*
 * Forwards the list refresh to the wrapped window while one is loaded.
 */
#include "processing/forms/CFProcessDefLstMaint.h"

namespace tavo {

bool CFProcessDefLstMaint::RefreshList() {
    FProcessDefLstMaint* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
