/*
 * Passes each call on to the data-source editor's window through the CFormWrapper base and keeps
 * no state of its own. The setters, LoadForm and both MachineName members go through Loaded(); the
 * getters of the data-source values and UserCancelFlag go through Window(), which loads nothing.
 * Those getters use the window pointer unchecked, so a call that loads the window must come before
 * them.
 */
#include "datasources/forms/CFSelectDSN.h"

namespace tavo {

void CFSelectDSN::AllowMachineSelection(bool allow) {
    Loaded()->AllowMachineSelection(allow);
}

std::string CFSelectDSN::DataSourceName() const {
    return Window()->DataSourceName();
}

void CFSelectDSN::DataSourceName(const std::string& name) {
    Loaded()->DataSourceName(name);
}

std::string CFSelectDSN::DataSourceParams() const {
    return Window()->DataSourceParams();
}

void CFSelectDSN::DataSourceParams(const std::string& value) {
    Loaded()->DataSourceParams(value);
}

std::string CFSelectDSN::DataSourcePassword() const {
    return Window()->DataSourcePassword();
}

void CFSelectDSN::DataSourcePassword(const std::string& value) {
    Loaded()->DataSourcePassword(value);
}

std::string CFSelectDSN::DataSourcePrefix() const {
    return Window()->DataSourcePrefix();
}

void CFSelectDSN::DataSourcePrefix(const std::string& value) {
    Loaded()->DataSourcePrefix(value);
}

std::string CFSelectDSN::DataSourceUserID() const {
    return Window()->DataSourceUserID();
}

void CFSelectDSN::DataSourceUserID(const std::string& value) {
    Loaded()->DataSourceUserID(value);
}

std::string CFSelectDSN::MachineName() {
    return Loaded()->MachineName();
}

void CFSelectDSN::MachineName(const std::string& name) {
    Loaded()->MachineName(name);
}

bool CFSelectDSN::UserCancelFlag() const {
    return Window()->UserCancelFlag();
}

// Loads the window without presetting a value; the pointer that Loaded() returns is not needed
// here.
void CFSelectDSN::LoadForm() {
    Loaded();
}

}  // namespace tavo
