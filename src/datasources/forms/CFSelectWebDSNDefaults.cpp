/*
 * Forwards the two default ids, the machine name and the list refresh to the default data sources
 * window. Each member checks the window pointer first: without a window, setters do nothing and
 * text getters return an empty string.
 */
#include "datasources/forms/CFSelectWebDSNDefaults.h"

namespace tavo {

void CFSelectWebDSNDefaults::AllowMachineSelection(bool allow) {
    if (auto* window = Loaded()) window->AllowMachineSelection(allow);
}

std::string CFSelectWebDSNDefaults::AdminWebSiteUID() const {
    return Window() != nullptr ? Window()->AdminWebSiteUID() : std::string();
}

void CFSelectWebDSNDefaults::AdminWebSiteUID(const std::string& id) {
    if (auto* window = Window()) window->AdminWebSiteUID(id);
}

std::string CFSelectWebDSNDefaults::DefaultWebSiteUID() const {
    return Window() != nullptr ? Window()->DefaultWebSiteUID() : std::string();
}

void CFSelectWebDSNDefaults::DefaultWebSiteUID(const std::string& id) {
    if (auto* window = Window()) window->DefaultWebSiteUID(id);
}

std::string CFSelectWebDSNDefaults::MachineName() {
    auto* window = Loaded();
    return window != nullptr ? window->MachineName() : std::string();
}

void CFSelectWebDSNDefaults::MachineName(const std::string& name) {
    if (auto* window = Loaded()) window->MachineName(name);
}

// A missing window counts as cancelled, so a caller that checks this first does not take the empty
// ids for a choice.
bool CFSelectWebDSNDefaults::UserCancelFlag() const {
    return Window() == nullptr || Window()->UserCancelFlag();
}

bool CFSelectWebDSNDefaults::RefreshList() {
    auto* window = Loaded();
    return window != nullptr && window->RefreshList();
}

}  // namespace tavo
