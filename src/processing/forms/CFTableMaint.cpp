/*
 * Forwards LoadTable for both table editors, the proration and the account code one, to their
 * windows, answering False when no window is loaded.
 */
#include "processing/forms/CFAcctTableMaint.h"
#include "processing/forms/CFProrationTableMaint.h"

namespace tavo {

bool CFProrationTableMaint::LoadTable(const std::string& tableFilename) {
    FProrationTableMaint* window = Loaded();
    return window != nullptr && window->LoadTable(tableFilename);
}

bool CFAcctTableMaint::LoadTable(const std::string& acctTableFilename) {
    FAcctTableMaint* window = Loaded();
    return window != nullptr && window->LoadTable(acctTableFilename);
}

}  // namespace tavo
