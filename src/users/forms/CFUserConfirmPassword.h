#pragma once

#include <string>

#include "users/forms/FUserConfirmPassword.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the password confirmation: both references, `UserId` and
/// `NewUserPassword`, then `ShowForm` (modal over the user editor).
class CFUserConfirmPassword : public CFormWrapper<FUserConfirmPassword> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    void NewUserPassword(const std::string& password) {
        if (FUserConfirmPassword* window = Window()) window->NewUserPassword(password);
    }
    void UserId(const std::string& userId) {
        if (FUserConfirmPassword* window = Window()) window->UserId(userId);
    }
};

}  // namespace tavo
