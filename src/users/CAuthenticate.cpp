#include "users/CAuthenticate.h"

#include "users/CTableUserGroup.h"

namespace tavo {

bool CAuthenticate::IsValidDSPath(const std::string&) const {
    return false;
}

bool CAuthenticate::Authenticate() {
    CTableUserGroup store;
    store.SetAdoConnectionRef(conn_);
    store.SetConfigSettingsRef(settings_);
    const bool matches = store.CheckUserPassword(userId_, userPassword_);
    lastErrorMessage_ = store.LastErrorMessage();
    return matches;
}

}  // namespace tavo
