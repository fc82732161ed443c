/*
 * Keeps the register of input sources in the registry, one braced subkey per source. Reads go
 * through the wrapper lists, which are told the target machine; changes go straight to
 * win::Registry once CanChange has tested the id and the machine. LoadInputSource passes the
 * fields of a definition file to WriteInputSourceKey, and GetInputSourceList reads each subkey
 * through ReadInputSourceKey. The methods share lastErrorMessage_, so a later call can replace the
 * text of an earlier one.
 */
#include "inputsources/CInpSrcManager.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "MIniFile.h"
#include "utilities/CRegKey.h"
#include "utilities/CRegKeyList.h"
#include "utilities/CRegValueList.h"
#include "vb/Strings.h"
#include "vb/Variant.h"
#include "win/Registry.h"

namespace tavo {

namespace {

/// The registry values of an input source, in the order they are written.
constexpr std::array<const char*, CInpSrcManager::InfoCount> kValueNames = {"Description", "Path",
                                                                            "Type", "AdminObject"};
constexpr const char* kSection = "Input Source";
// Room for the 255 characters that count plus the closing null.
constexpr std::size_t kIniBuffer = 256;

// "A1" and "{A1}" both lead to the subkey "{A1}", because AddBraces adds only what is missing.
std::string SubKeyOf(const std::string& id) {
    return std::string(CInpSrcManager::InputSourcesKey) + "\\" + CInpSrcManager::AddBraces(id);
}

bool IsBlank(const std::string& text) {
    return vb::Trim(text).empty();
}

/// The store's reason for a failed call with the result `code`.
std::string StoreReason(long code) {
    std::string reason = win::Registry::LastFailureReason();
    // Without a text from the store the number stands in: code 5 gives "registry error 5".
    if (reason.empty()) reason = "registry error " + std::to_string(code);
    return reason;
}

}  // namespace

std::string CInpSrcManager::AddBraces(const std::string& Id) {
    std::string braced = Id;
    // Each end is tested by itself, so "{A1" becomes "{A1}" and an empty id becomes "{}".
    if (!braced.starts_with('{')) braced.insert(braced.begin(), '{');
    if (!braced.ends_with('}')) braced.push_back('}');
    return braced;
}

std::string CInpSrcManager::StripBraces(const std::string& Id) {
    std::string bare = Id;
    if (bare.starts_with('{')) bare.erase(bare.begin());
    // Tested after the front was cut: a lone "{" is empty by now, and pop_back must not run on an
    // empty string.
    if (bare.ends_with('}')) bare.pop_back();
    return bare;
}

bool CInpSrcManager::CanChange(const std::string& Id) {
    lastErrorMessage_.clear();
    if (IsBlank(Id)) {
        lastErrorMessage_ = "The input source id was not given.";
        return false;
    }
    // The calls that change the registry name no machine, so without this test a change meant for
    // another machine would be made in the local hive.
    return Reachable();
}

bool CInpSrcManager::Reachable() {
    CRegKey key;
    key.SetTargetMachine(targetMachine_);
    key.SetParentKey(InputSourcesKey);
    // The answer is not used; the call is made for the message it may leave. A key that is absent
    // without a message still counts as reachable.
    key.Exists();
    if (key.LastErrorMessage().empty()) return true;
    lastErrorMessage_ = key.LastErrorMessage();
    return false;
}

bool CInpSrcManager::ReadInputSourceKey(const std::string& Id, std::vector<std::string>& Values) {
    lastErrorMessage_.clear();
    // Sized before anything can fail, so the caller may index all InfoCount fields after a False,
    // and a value missing from the key stays "".
    Values.assign(InfoCount, "");
    CRegValueList list;
    list.SetTargetMachine(targetMachine_);
    list.SetKey(win::Hive::LocalMachine);
    list.SetSubKey(SubKeyOf(Id));
    list.SetReadOnly(true);
    if (!list.Refresh() || list.Count() == 0) {
        // Another machine: the wrapper's text says why nothing was read.
        lastErrorMessage_ = list.LastErrorMessage().empty()
                                ? "No information for input source id '" + Id + "'"
                                : list.LastErrorMessage();
        return false;
    }
    // Names count with their letter case: the list's own lookup ignores it.
    for (const auto& value : list.Items()) {
        // One index serves both arrays, so kValueNames must keep the order of the Info enum:
        // "Type" at position 2 fills InfoType. Values with other names are passed over.
        for (std::size_t i = 0; i < kValueNames.size(); ++i) {
            if (value->ValueName() == kValueNames[i]) Values[i] = vb::CStr(value->Value());
        }
    }
    return true;
}

bool CInpSrcManager::WriteInputSourceKey(const std::string& Id,
                                         const std::vector<std::string>& Values) {
    if (!CanChange(Id)) return false;
    const std::string key = SubKeyOf(Id);
    const long code =
        win::Registry::Transact(win::Hive::LocalMachine, [&](win::Registry::Batch& batch) {
            for (std::size_t i = 0; i < kValueNames.size(); ++i) {
                const long written =
                    batch.SetValue(key, win::RegData::String(kValueNames[i], Values[i]));
                // The first failed value ends the batch with its code, so that Transact keeps none
                // of the four. Values must hold at least InfoCount texts, as they are indexed by
                // position.
                if (written != win::RegOk) return written;
            }
            return static_cast<long>(win::RegOk);
        });
    if (code == win::RegOk) return true;
    lastErrorMessage_ = "Unable to register input source id '" + Id + "': " + StoreReason(code);
    return false;
}

bool CInpSrcManager::LoadInputSource(const std::string& FileName) {
    lastErrorMessage_.clear();
    if (FileName.empty()) {
        lastErrorMessage_ = "Registration file was not specified";
        return false;
    }
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined answers false
    // and gets the same message as a missing file.
    if (!std::filesystem::is_regular_file(FileName, error)) {
        lastErrorMessage_ = "Could not find registration file '" + FileName + "'";
        return false;
    }
    // A missing key and an empty one both arrive as "", so one test covers them.
    const std::string id = MIniFile::ReadValue(FileName, kSection, "Id", kIniBuffer, "");
    if (id.empty()) {
        lastErrorMessage_ =
            "Could not find input source id in registration file '" + FileName + "'";
        return false;
    }
    std::vector<std::string> values;
    for (const char* name : kValueNames)
        values.push_back(MIniFile::ReadValue(FileName, kSection, name, kIniBuffer, ""));
    // The braces come off so that messages show the bare id; SubKeyOf puts them back for the key.
    // A field absent from the file is written as "", replacing any earlier value.
    return WriteInputSourceKey(StripBraces(id), values);
}

bool CInpSrcManager::DeleteInputSource(const std::string& Id) {
    if (!CanChange(Id)) return false;
    const std::string key = SubKeyOf(Id);
    if (!win::Registry::KeyExists(win::Hive::LocalMachine, key)) {
        lastErrorMessage_ = "Input source id '" + Id + "' is not registered.";
        return false;
    }
    const long code = win::Registry::DeleteKey(win::Hive::LocalMachine, key);
    if (code == win::RegOk) return true;
    // RegDeleteKey on Windows answers access denied for a key that still has subkeys, so that code
    // without a text from the store is reported as such.
    lastErrorMessage_ = "Unable to remove input source id '" + Id + "': " +
                        (code == win::RegAccessDenied && win::Registry::LastFailureReason().empty()
                             ? std::string("its key holds subkeys")
                             : StoreReason(code));
    return false;
}

bool CInpSrcManager::GetInputSourceList(std::vector<std::vector<std::string>>& ListRet,
                                        long& ListCntRet) {
    ListRet.clear();
    ListCntRet = 0;
    CRegKeyList keys;
    keys.SetTargetMachine(targetMachine_);
    keys.SetKey(win::Hive::LocalMachine);
    keys.SetSubKey(InputSourcesKey);
    if (!keys.Refresh()) {
        // Another machine: say why the list is empty.
        if (!keys.LastErrorMessage().empty()) lastErrorMessage_ = keys.LastErrorMessage();
        return true;
    }
    for (const std::string& name : keys.Items()) {
        const std::string id = StripBraces(name);
        std::vector<std::string> values;
        // Filled to full width first, so a subkey that cannot be read still gives a row and the
        // count matches the subkeys. Each read empties lastErrorMessage_, which is why only the
        // last row's text survives.
        std::vector<std::string> row(ColumnCount, "");
        if (ReadInputSourceKey(id, values)) {
            row[ColId] = id;
            // The id takes column 0, so each field moves one to the right: InfoPath 1 lands in
            // ColPath 2.
            for (int i = 0; i < InfoCount; ++i) row[ColDescription + i] = values[i];
        }
        ListRet.push_back(std::move(row));
    }
    ListCntRet = static_cast<long>(ListRet.size());
    return true;
}

bool CInpSrcManager::GetInputSourceInfo(const std::string& Id, std::vector<std::string>& InfoRet) {
    InfoRet.assign(InfoCount, "");
    return ReadInputSourceKey(Id, InfoRet);
}

}  // namespace tavo
