#pragma once

#include <string>

namespace tavo {

/// A property bag that holds a user id and a password for a caller. Nothing
/// in the library creates or reads it; the password stays in memory only and
/// is never hashed, written or logged here.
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

  private:
    std::string userId_;
    std::string userPassword_;
};

}  // namespace tavo
