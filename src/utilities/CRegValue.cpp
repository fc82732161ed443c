/*
 * Reads, writes and deletes one registry value, and holds the machine-name helpers shared with the
 * list classes. Each operation that reaches the registry first passes the connect step, which
 * rejects a remote machine and drops the previous error. Refresh turns the stored data into a
 * Variant and remembers its type; Update encodes the Variant by that type and writes key and value
 * in one Transact call, but only while changed_ is set.
 */
#include "utilities/CRegValue.h"

#include <unistd.h>

#include "utilities/CRegValue_p.h"
#include "utilities/CSysMessage.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace regwrap {

std::string NormalizeMachine(const std::string& machine) {
    if (machine.empty() || machine.starts_with("\\\\")) return machine;
    if (machine.starts_with("\\")) return "\\" + machine;
    return "\\\\" + machine;
}

bool Connect(const std::string& machine, const char* context, std::string& lastErrorMessage) {
    // Cleared before the test, so that the text of an earlier failure does not outlive a
    // successful connect.
    lastErrorMessage.clear();
    if (win::Registry::IsLocalMachine(machine)) return true;
    lastErrorMessage = std::string(context) +
                       ": Unable to connect to registry: Remote registry access is not supported.";
    return false;
}

}  // namespace regwrap

namespace {

/// The strings of a REG_MULTI_SZ buffer: each string followed by one NUL, the
/// list closed by one more NUL.
std::vector<std::string> MultiFromBuffer(std::string buffer) {
    // Drops the NUL that closes the list, so the loop does not take it for an empty string:
    // "a\0b\0\0" becomes "a\0b\0" and gives "a" and "b".
    if (!buffer.empty() && buffer.back() == '\0') buffer.pop_back();
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < buffer.size()) {
        std::size_t end = buffer.find('\0', start);
        if (end == std::string::npos) end = buffer.size();
        items.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

/// The text a REG_MULTI_SZ value reads as: the buffer up to and including the
/// first NUL of its first pair of NULs, or all of it when it has no pair.
std::string MultiText(const std::vector<std::string>& items) {
    std::string buffer;
    for (const auto& item : items) {
        buffer += item;
        buffer += '\0';
    }
    buffer += '\0';
    // For "a" and "b" the buffer is "a\0b\0\0"; the pair starts at 3, so the first 4 characters,
    // "a\0b\0", are returned. An empty string inside the list ends the text early, and an empty
    // list gives a single NUL.
    std::size_t pair = buffer.find(std::string(2, '\0'));
    return pair == std::string::npos ? buffer : buffer.substr(0, pair + 1);
}

bool HiveWritable(win::Hive hive) {
    auto path = win::Registry::HivePath(hive);
    // A path that is not found counts as writable, so Refresh goes on to the query instead of
    // reporting that access was denied.
    return ::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

void CRegValue::SetTargetMachine(const std::string& value) {
    targetMachine_ = regwrap::NormalizeMachine(value);
    changed_ = true;
}

void CRegValue::SetValue(const vb::Variant& value) {
    value_ = value;
    changed_ = true;
}

bool CRegValue::ConnectToRegistry() {
    return regwrap::Connect(targetMachine_, "CRegValue::ConnectToRegistry()", lastErrorMessage_);
}

bool CRegValue::Refresh() {
    // Dropped first, so every failure below leaves the value Empty. dataType_ and changed_ keep
    // their earlier state until a read succeeds.
    value_ = vb::Variant();
    lastErrorMessage_.clear();
    if (!ConnectToRegistry()) return false;
    if (!readOnly_ && !HiveWritable(key_)) {
        lastErrorMessage_ = "CRegValue::Refresh(): Unable to open key: " +
                            CSysMessage::GetMessage(win::RegAccessDenied);
        return false;
    }
    win::RegData data;
    long rc = win::Registry::QueryValue(key_, subKey_, valueName_, data);
    // The not-found code covers both a missing key and a missing value. If the key exists, the
    // value is what is missing, and the text speaks of the query instead of the key.
    if (rc == win::RegFileNotFound && win::Registry::KeyExists(key_, subKey_)) {
        lastErrorMessage_ =
            "CRegValue::Refresh(): Unable to query key: " + CSysMessage::GetRegistryMessage(rc);
        return false;
    }
    if (rc != win::RegOk) {
        lastErrorMessage_ =
            "CRegValue::Refresh(): Unable to open key: " + CSysMessage::GetRegistryMessage(rc);
        return false;
    }
    switch (data.type) {
        case win::RegType::SZ:
        case win::RegType::ExpandSZ:
            value_ = data.text;
            break;
        case win::RegType::DWord:
            // The 32 bits are read as signed, so 0xFFFFFFFF becomes -1; Encode casts back to the
            // same bits.
            value_ = static_cast<int32_t>(data.dword);
            break;
        case win::RegType::MultiSZ:
            value_ = MultiText(data.multi);
            break;
        case win::RegType::None:
        case win::RegType::Binary:
            break;
    }
    // Types that were not converted leave the value Empty, and the type set before is then kept.
    if (!value_.IsEmpty()) dataType_ = static_cast<long>(data.type);
    changed_ = false;
    return lastErrorMessage_.empty();
}

win::RegData CRegValue::Encode(win::RegType type) const {
    switch (type) {
        case win::RegType::SZ:
        case win::RegType::ExpandSZ:
            return win::RegData::String(valueName_, vb::CStr(value_), type);
        case win::RegType::DWord:
            return win::RegData::DWord(valueName_, static_cast<uint32_t>(vb::CLng(value_)));
        case win::RegType::MultiSZ:
            // One added NUL ends the last string and the other closes the list, so the plain text
            // "a" becomes a list of the one string "a".
            return win::RegData::Multi(valueName_,
                                       MultiFromBuffer(vb::CStr(value_) + std::string(2, '\0')));
        case win::RegType::None:
        case win::RegType::Binary:
            break;
    }
    return {};
}

bool CRegValue::Update() {
    if (!changed_) return lastErrorMessage_.empty();
    if (!ConnectToRegistry()) return false;

    // Only the text, number and string-list types are written; for any other
    // type the key is made and nothing is written.
    const auto type = static_cast<win::RegType>(dataType_);
    const bool write = dataType_ == 1 || dataType_ == 2 || dataType_ == 4 || dataType_ == 7;
    win::RegData data;
    try {
        // Encoding comes before the transaction, so a value that does not convert leaves the
        // registry untouched and no key is made.
        if (write) data = Encode(type);
    } catch (const vb::RuntimeError&) {
        return false;  // the value does not convert to the type: False without a text
    }

    // Tells the two failures apart afterwards: it stays true until the key has been made, so a
    // later error code is blamed on setting the value.
    bool creating = true;
    long rc = win::Registry::Transact(key_, [&](win::Registry::Batch& batch) {
        long created = batch.CreateKey(subKey_);
        if (created != win::RegOk || !write) return created;
        creating = false;
        return batch.SetValue(subKey_, data);
    });
    if (rc != win::RegOk) {
        lastErrorMessage_ = creating ? "CRegValue::Update(): Error calling RegCreateKeyEx: "
                                     : "CRegValue::Update(): Error setting registry value: ";
        lastErrorMessage_ += CSysMessage::GetRegistryMessage(rc);
        return false;
    }
    // Reached only on success; after a failure the mark stays, and the next Update tries to write
    // again.
    changed_ = false;
    return true;
}

bool CRegValue::Delete() {
    if (!ConnectToRegistry()) return false;
    // Existence decides the code first, so a missing key reports "not found" even when the hive
    // cannot be written.
    const bool exists = win::Registry::KeyExists(key_, subKey_);
    if (!exists || !HiveWritable(key_)) {
        long code = exists ? win::RegAccessDenied : win::RegFileNotFound;
        lastErrorMessage_ =
            "CRegValue::Delete(): Unable to open key: " + CSysMessage::GetMessage(code);
        return false;
    }
    long rc = win::Registry::DeleteValue(key_, subKey_, valueName_);
    if (rc != win::RegOk) {
        lastErrorMessage_ =
            "CRegValue::Delete(): Unable to delete value: " + CSysMessage::GetRegistryMessage(rc);
        return false;
    }
    return true;
}

}  // namespace tavo
