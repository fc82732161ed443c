#pragma once

#include <memory>
#include <string>
#include <utility>

namespace tavo::ado {
class Connection;
}

namespace tavo {

class CConfigSettings;

/// A property bag that holds a user id and a password for a caller, and
/// checks that password against the user's stored form (`Authenticate`). The
/// password stays in memory only and is never written or logged here.
class CAuthenticate {
  public:
    /// Always "": the bag keeps no directory path.
    std::string DSPath() const { return {}; }
    /// Accepts the value and keeps nothing.
    void SetDSPath(const std::string&) {}
    /// Always false, whatever the argument.
    bool IsValidDSPath(const std::string& Value) const;

    const std::string& UserId() const { return userId_; }
    void SetUserId(const std::string& Value) { userId_ = Value; }
    /// The text last let, unchanged ("" at first).
    const std::string& UserPassword() const { return userPassword_; }
    void SetUserPassword(const std::string& Value) { userPassword_ = Value; }

    /// The connection and configuration object `Authenticate` reads the user
    /// table with (not owned).
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    void SetConfigSettingsRef(CConfigSettings* Settings) { settings_ = Settings; }
    /// Whether `UserPassword` is the password of `UserId`: its salted stored
    /// form or the legacy `CHash::HashPJW` number. A matching legacy form is
    /// stored again in the salted form (unless the machine setting keeps the
    /// legacy form). False for a wrong password or an unknown user, with an
    /// empty `LastErrorMessage`; false with the reason when the check cannot
    /// be made. See `CTableUserGroup::CheckUserPassword`.
    bool Authenticate();
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  private:
    std::string userId_;
    std::string userPassword_;
    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;
};

}  // namespace tavo
