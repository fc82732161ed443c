#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utilities/CRegValue.h"
#include "win/Registry.h"

namespace tavo {

/// All values of one key, each as a CRegValue that has already been read.
class CRegValueList {
  public:
    /// Number of values listed by the last Refresh.
    long Count() const { return static_cast<long>(items_.size()); }
    /// The values in the order they were first written to the key.
    const std::vector<std::shared_ptr<CRegValue>>& Items() const { return items_; }
    /// The Index-th value (1-based); nullptr when out of range.
    std::shared_ptr<CRegValue> ItemByIndex(long Index) const;
    /// The value named `Name` (letter case ignored); nullptr when absent.
    std::shared_ptr<CRegValue> ItemByName(const std::string& Name) const;

    win::Hive Key() const { return key_; }
    void SetKey(win::Hive value) { key_ = value; }

    /// Kept for callers; listing reads every value with query rights only.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    const std::string& SubKey() const { return subKey_; }
    void SetSubKey(const std::string& value) { subKey_ = value; }

    /// "" is this machine; stored with two leading backslashes.
    const std::string& TargetMachine() const { return targetMachine_; }
    void SetTargetMachine(const std::string& value);

    /// Set only when a remote machine is named: "CRegValueList::Refresh():
    /// Unable to connect to registry: Remote registry access is not supported."
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// Empties the list and reads every value of the key. A key that cannot be
    /// opened ends the listing silently with the list empty (False).
    bool Refresh();

  private:
    win::Hive key_ = win::Hive::LocalMachine;
    bool readOnly_ = false;
    std::string subKey_;
    std::string targetMachine_;
    std::string lastErrorMessage_;
    std::vector<std::shared_ptr<CRegValue>> items_;
};

}  // namespace tavo
