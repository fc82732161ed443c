/*
 * Hands each reference to the base wrapper first and then has the window, if there is one, pass it
 * on to its calendar table; a refresh without a loaded window gives False.
 */
#include "usage/forms/CFCalendar.h"

namespace tavo {

void CFCalendar::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    CFormWrapper::AdoConnectionRef(std::move(connection));
    if (Window()) Window()->SetReferences();
}

void CFCalendar::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    CFormWrapper::ConfigSettingsRef(std::move(settings));
    if (Window()) Window()->SetReferences();
}

bool CFCalendar::RefreshCalendar() {
    FCalendar* window = Loaded();
    return window != nullptr && window->RefreshCalendar();
}

}  // namespace tavo
