#pragma once

#include <string>

#include "win/Registry.h"

namespace tavo {

/// Tests, creates and deletes one registry key. Members report only through
/// their Boolean; nothing is kept open between calls.
class CRegKey {
  public:
    /// True when the key `ParentKey` (the whole path; `SubKey` is not used)
    /// exists below the root.
    bool Exists();

    /// The root key; default the local machine.
    win::Hive Key() const { return key_; }
    void SetKey(win::Hive value) { key_ = value; }

    const std::string& ParentKey() const { return parentKey_; }
    void SetParentKey(const std::string& value) { parentKey_ = value; }

    const std::string& SubKey() const { return subKey_; }
    void SetSubKey(const std::string& value) { subKey_ = value; }

    /// "" is this machine; stored with two leading backslashes.
    const std::string& TargetMachine() const { return targetMachine_; }
    void SetTargetMachine(const std::string& value);

    /// Set only when a remote machine is named: "CRegKey::ConnectToRegistry():
    /// Unable to connect to registry: Remote registry access is not supported."
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// Opens or creates `ParentKey` + "\" + `SubKey`.
    bool Create();
    /// Deletes `SubKey` (a path of one or more levels) below `ParentKey` ("" is
    /// the root). Only a key without subkeys is deleted; False otherwise, and
    /// when `ParentKey` or the key does not exist.
    bool Delete();

  private:
    bool ConnectToRegistry();

    win::Hive key_ = win::Hive::LocalMachine;
    std::string parentKey_;
    std::string subKey_;
    std::string targetMachine_;
    std::string lastErrorMessage_;
};

}  // namespace tavo
