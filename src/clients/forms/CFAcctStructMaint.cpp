/*
 * Passes the structure name on to the loaded window; a null window yields false.
 */
#include "clients/forms/CFAcctStructMaint.h"

namespace tavo {

bool CFAcctStructMaint::RefreshAcctCodeStruct(const std::string& name) {
    FAcctStructMaint* window = Loaded();
    return window != nullptr && window->RefreshAcctCodeStruct(name);
}

}  // namespace tavo
