/*
 * Passes calls on to the wrapped report picker and gives a neutral answer (an empty Variant, 0 or
 * False) when there is no window.
 */
#include "reports/forms/CFSelectReport.h"

namespace tavo {

void CFSelectReport::MultiSelect(bool multiSelect) {
    // Without a window the setting is dropped, not kept for later.
    if (FSelectReport* window = Window()) window->MultiSelect(multiSelect);
}

vb::Variant CFSelectReport::List() const {
    const FSelectReport* window = Window();
    return window ? window->List() : vb::Variant();
}

long CFSelectReport::ListCount() const {
    const FSelectReport* window = Window();
    return window ? window->ListCount() : 0;
}

bool CFSelectReport::RefreshList() {
    FSelectReport* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
