#pragma once

#include <string>
#include <vector>

#include "win/Registry.h"

namespace tavo {

/// The names of the subkeys of one key, optionally kept to those that match a
/// wildcard filter.
class CRegKeyList {
  public:
    /// Number of names listed.
    long Count() const { return static_cast<long>(items_.size()); }

    /// A wildcard pattern the names must match, letter case counting: "?" any
    /// one character, "*" any run of characters, "#" one digit, "[a-z]" one
    /// character of the list or range, "[!a-z]" one character not in it. ""
    /// keeps every name. A pattern with an unclosed "[" ends the listing
    /// (Refresh gives False with no names).
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& value) { filter_ = value; }

    /// The names in the order of the listing.
    const std::vector<std::string>& Items() const { return items_; }
    /// The Index-th name (1-based); "" when out of range.
    std::string ItemByIndex(long Index) const;

    win::Hive Key() const { return key_; }
    void SetKey(win::Hive value) { key_ = value; }

    const std::string& SubKey() const { return subKey_; }
    void SetSubKey(const std::string& value) { subKey_ = value; }

    /// "" is this machine; stored with two leading backslashes.
    const std::string& TargetMachine() const { return targetMachine_; }
    void SetTargetMachine(const std::string& value);

    /// Set only when a remote machine is named: "CRegKeyList::Refresh():
    /// Unable to connect to registry: Remote registry access is not supported."
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// "True" when the list holds `Name` (letter case ignored), else "False".
    std::string Exists(const std::string& Name) const;

    /// Empties the list and lists the subkeys of `SubKey` in the order of
    /// their names (letter case ignored). A key that cannot be opened ends the
    /// listing silently with the list empty (False).
    bool Refresh();

  private:
    win::Hive key_ = win::Hive::LocalMachine;
    std::string subKey_;
    std::string targetMachine_;
    std::string filter_;
    std::string lastErrorMessage_;
    std::vector<std::string> items_;
};

}  // namespace tavo
