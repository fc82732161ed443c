/*
 * Forwards the version list refresh to the wrapped window while loaded.
 */
#include "processing/forms/CFProcessVersions.h"

namespace tavo {

bool CFProcessVersions::RefreshList() {
    FProcessVersions* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
