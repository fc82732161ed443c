#pragma once

#include <string>

#include "vb/Variant.h"
#include "win/Registry.h"

namespace tavo {

/// One registry value of one key: set where it lives, then `Refresh` to read
/// it, `SetValue` and `Update` to write it, or `Delete`. Nothing is kept open
/// between calls. Members report through their Boolean and LastErrorMessage;
/// they raise nothing.
///
/// Types: REG_SZ and REG_EXPAND_SZ read and write text (not expanded);
/// REG_DWORD a 32-bit integer; REG_MULTI_SZ text whose strings are each
/// followed by one NUL. Values of any other type read as Empty and are not
/// written. Only this machine has a registry: a TargetMachine that names
/// another host fails to connect.
class CRegValue {
  public:
    /// The registry type `Update` writes; `Refresh` sets it to the stored type
    /// of the four types above. Default REG_SZ (1).
    long DataType() const { return dataType_; }
    void SetDataType(long value) { dataType_ = value; }

    /// The root key; default the local machine.
    win::Hive Key() const { return key_; }
    void SetKey(win::Hive value) { key_ = value; }

    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// Reading asks only for query rights when True; when False, `Refresh`
    /// also needs the right to write the hive. Default False.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    const std::string& SubKey() const { return subKey_; }
    void SetSubKey(const std::string& value) { subKey_ = value; }

    /// "" is this machine. A name is stored with two leading backslashes.
    /// Setting it marks the value changed, so `Update` writes what was read.
    const std::string& TargetMachine() const { return targetMachine_; }
    void SetTargetMachine(const std::string& value);

    /// The value read or to be written; Empty by default. Setting it marks the
    /// value changed.
    const vb::Variant& Value() const { return value_; }
    void SetValue(const vb::Variant& value);

    /// "" is the key's default value.
    const std::string& ValueName() const { return valueName_; }
    void SetValueName(const std::string& value) { valueName_ = value; }

    /// Deletes the value. False with "CRegValue::Delete(): Unable to open
    /// key: ..." or "... Unable to delete value: ..." on failure.
    bool Delete();
    /// Reads the value (Empty first). False with "CRegValue::Refresh(): Unable
    /// to open key: ..." or "... Unable to query key: ..." (a missing value).
    bool Refresh();
    /// Writes the value when it was changed, creating the key; True without
    /// writing when nothing changed and no earlier call failed. False with
    /// "CRegValue::Update(): Error calling RegCreateKeyEx: ..." or "... Error
    /// setting registry value: ...", or with no text when the value does not
    /// convert to the type (a REG_DWORD outside 32 bits, a Null).
    bool Update();

  private:
    bool ConnectToRegistry();
    /// The value in the form of `type`; raises the conversion's run-time error.
    win::RegData Encode(win::RegType type) const;

    long dataType_ = static_cast<long>(win::RegType::SZ);
    win::Hive key_ = win::Hive::LocalMachine;
    std::string lastErrorMessage_;
    bool readOnly_ = false;
    std::string subKey_;
    std::string targetMachine_;
    vb::Variant value_;
    std::string valueName_;
    bool changed_ = false;
};

}  // namespace tavo
