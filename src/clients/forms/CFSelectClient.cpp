/*
 * Guards each call to the picker window against null: setting the selection mode is then silently
 * dropped, and the readers fall back to an empty Variant, zero or false.
 */
#include "clients/forms/CFSelectClient.h"

namespace tavo {

void CFSelectClient::MultiSelect(bool multiSelect) {
    if (FSelectClient* window = Window()) window->MultiSelect(multiSelect);
}

vb::Variant CFSelectClient::List() const {
    FSelectClient* window = Window();
    return window != nullptr ? window->List() : vb::Variant();
}

long CFSelectClient::ListCount() const {
    FSelectClient* window = Window();
    return window != nullptr ? window->ListCount() : 0;
}

bool CFSelectClient::RefreshList() {
    FSelectClient* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
