/*
 * Reads the picked machine from the wrapped window, or "" without one.
 */
#include "utilities/forms/CFBrowseForMachines.h"

namespace tavo {

std::string CFBrowseForMachines::MachineName() const {
    auto* form = Window();
    return form != nullptr ? form->MachineName() : std::string();
}

}  // namespace tavo
