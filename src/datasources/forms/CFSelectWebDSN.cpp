/*
 * Forwards to the data-source selection window. Without a window the id reads as empty and
 * UserCancelFlag as true, so callers see a cancelled choice.
 */
#include "datasources/forms/CFSelectWebDSN.h"

namespace tavo {

void CFSelectWebDSN::AllowMachineSelection(bool allow) {
    if (auto* window = Loaded()) window->AllowMachineSelection(allow);
}

std::string CFSelectWebDSN::WebSiteUID() const {
    return Window() != nullptr ? Window()->WebSiteUID() : std::string();
}

void CFSelectWebDSN::WebSiteUID(const std::string& id) {
    if (auto* window = Window()) window->WebSiteUID(id);
}

bool CFSelectWebDSN::UserCancelFlag() const {
    return Window() == nullptr || Window()->UserCancelFlag();
}

}  // namespace tavo
