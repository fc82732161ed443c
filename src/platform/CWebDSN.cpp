/*
 * Keeps named data sources in the machine's registry hive and turns them into connection values,
 * connection strings and lists. Plain reads go value by value through ReadValue, while replacing,
 * editing and renaming an entry each run as one registry transaction after the id has been
 * checked, since the id becomes part of a key path. The administrator's data source on this
 * machine is served from a copy held once per process, shared by the CWebDSN objects and guarded
 * by a mutex. The first read fills that copy from the store, and the class's own writes refresh it
 * once the store has changed. A lookup that names no usable data source falls back to that copy.
 */
#include "platform/CWebDSN.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/MAdoHelper.h"
#include "utilities/CRegKey.h"
#include "utilities/CRegKeyList.h"
#include "utilities/CRegValue.h"
#include "utilities/CSysMessage.h"
#include "vb/Cp1252.h"
#include "vb/Strings.h"
#include "win/Registry.h"

namespace tavo {

const char* const CWebDSN::StoreKey = "SOFTWARE\\TAVO\\Admin\\Web Data Sources";

namespace {

constexpr const char* DefaultWebSiteValue = "DefaultWebSiteUID";
constexpr const char* AdminDefaultValue = "AdminDefaultWebSiteUID";

// An empty prefix stays empty, so no lone "." can end up before a table name; "dbo" becomes "dbo."
// and "dbo." is returned as it is.
std::string WithDot(std::string prefix) {
    if (!prefix.empty() && prefix.back() != '.') prefix += '.';
    return prefix;
}

/// An id names one key of the store, so it may not hold the key separator.
bool HoldsSeparator(const std::string& WebSiteUID) {
    return WebSiteUID.find('\\') != std::string::npos;
}

// Begins with a colon because it is appended directly to a text that ends with the quoted id.
constexpr const char* SeparatorRefused = ": a data source id may not hold \"\\\".";

/// The id as a text names it: one longer than any id may be is cut after
/// MaxIdLength characters.
std::string ShownId(const std::string& WebSiteUID) {
    // Characters are counted, not bytes, so accented letters weigh the same as plain ones. An id
    // of 40 characters is shown as its first 32 followed by an ellipsis.
    if (vb::Utf8Length(WebSiteUID) <= CWebDSN::MaxIdLength) return WebSiteUID;
    return vb::Left(WebSiteUID, static_cast<long>(CWebDSN::MaxIdLength)) + "\u2026";
}

/// Why an id is refused for its length; "" when it is short enough.
std::string LengthRefused(const std::string& WebSiteUID) {
    // The count is kept because the message states it: an id of 33 characters is refused with "the
    // id has 33 characters", while one of exactly 32 passes.
    const std::size_t length = vb::Utf8Length(WebSiteUID);
    if (length <= CWebDSN::MaxIdLength) return "";
    return ": the id has " + std::to_string(length) + " characters; a data source id may have " +
           "at most " + std::to_string(CWebDSN::MaxIdLength) +
           " (ODBC's limit for a data source name).";
}

// Joins without checking: the id "Shop" gives the store key followed by "\Shop". The writing
// methods must therefore refuse an id that holds a backslash beforehand, or the path would point
// to a key below another data source.
std::string SubKeyOf(const std::string& WebSiteUID) {
    return std::string(CWebDSN::StoreKey) + "\\" + WebSiteUID;
}

/// The five values of a data source, in the order they are written.
std::vector<win::RegData> EntryValues(const std::string& DSNName, const std::string& DSNUID,
                                      const std::string& cipherPwd,
                                      const std::string& DSNParameters,
                                      const std::string& DBObjectPrefix) {
    // The password is stored exactly as passed, so the caller must hand in cipher text:
    // UpdateDataSource enciphers it first, and RenameDataSource passes on what is already stored.
    return {win::RegData::String("DSNName", DSNName), win::RegData::String("DSNUID", DSNUID),
            win::RegData::String("DSNPWD", cipherPwd),
            win::RegData::String("DSNParameters", DSNParameters),
            win::RegData::String("DBObjectPrefix", DBObjectPrefix)};
}

/// Writes a data source's key afresh (deleting an earlier one) in a batch;
/// the first failing step's code, 0 on success.
long WriteEntry(win::Registry::Batch& batch, const std::string& WebSiteUID,
                const std::vector<win::RegData>& values) {
    const std::string key = SubKeyOf(WebSiteUID);
    // Deleting the whole key first also clears values other than the five written below. The test
    // keeps a new id from failing on the deletion of a key that is not there.
    if (batch.KeyExists(key)) {
        if (long rc = batch.DeleteKey(key)) return rc;
    }
    if (long rc = batch.CreateKey(key)) return rc;
    for (const win::RegData& value : values)
        if (long rc = batch.SetValue(key, value)) return rc;
    return 0;
}

/// The administrator's data source this program took: its id, its values as
/// they were then, and the machine hive they came from.
struct HeldSource {
    // Guards the fields below. It is not recursive: Take, Holding and TakeStoredUnlessHeld expect
    // it to be locked already, and a method that locks it itself must not be called while it is
    // held.
    std::mutex mutex;
    // False also after an empty id was taken; the next read then looks at the stored default
    // again.
    bool held = false;
    std::filesystem::path hive;
    std::string id;
    CWebDSN::Entry entry;
};

// A function-local static is built on first use, safely across threads, and gives the whole
// process one instance, so a choice made through one CWebDSN object is seen by the others.
HeldSource& Held() {
    static HeldSource held;
    return held;
}

}  // namespace

bool CWebDSN::ReadableStore() const {
    lastErrorMessage_.clear();
    if (!IsLocal()) return true;
    std::vector<std::string> names;
    const long rc = win::Registry::EnumKeys(win::Hive::LocalMachine, StoreKey, names);
    // A missing key is an empty store; any other failure names the hive file.
    const std::string reason = win::Registry::LastFailureReason();
    // Both tests are needed: a failing code without a reason, such as that of a missing key, still
    // counts as readable.
    if (rc == win::RegOk || reason.empty()) return true;
    lastErrorMessage_ = "The data-source store cannot be read: " + reason;
    return false;
}

bool CWebDSN::IsLocal() const {
    return machineName_.empty() || win::Registry::IsLocalMachine(machineName_);
}

// A missing value, a failed read, Empty and Null all come back as "", so callers cannot tell them
// apart. A value that is not text is converted by CStr.
std::string CWebDSN::ReadValue(const std::string& subKey, const std::string& valueName) const {
    CRegValue value;
    value.SetKey(win::Hive::LocalMachine);
    value.SetTargetMachine(machineName_);
    value.SetReadOnly(true);
    value.SetSubKey(subKey);
    value.SetValueName(valueName);
    if (!value.Refresh()) return "";
    if (value.Value().IsEmpty() || value.Value().IsNull()) return "";
    return vb::CStr(value.Value());
}

void CWebDSN::WriteDefault(const std::string& valueName, const std::string& value) {
    CRegValue reg;
    reg.SetKey(win::Hive::LocalMachine);
    reg.SetTargetMachine(machineName_);
    reg.SetSubKey(StoreKey);
    reg.SetValueName(valueName);
    // An empty id removes the value instead of storing an empty text. Neither outcome is reported
    // to the caller.
    if (value.empty()) {
        reg.Delete();
        return;
    }
    reg.SetValue(value);
    reg.Update();
}

std::string CWebDSN::DefaultWebSiteUID() const {
    std::string uid = ReadValue(StoreKey, DefaultWebSiteValue);
    if (!uid.empty()) return uid;
    // For this machine this step locks the held source and may take the stored default as a side
    // effect, so DefaultWebSiteUID must not be called with that mutex locked.
    uid = DefaultAdminWebSiteUID();
    if (!uid.empty()) return uid;
    CRegKeyList keys;
    keys.SetKey(win::Hive::LocalMachine);
    keys.SetTargetMachine(machineName_);
    keys.SetSubKey(StoreKey);
    keys.Refresh();
    // The list counts from 1, so this is the first key of the store.
    return keys.ItemByIndex(1);
}

void CWebDSN::SetDefaultWebSiteUID(const std::string& WebSiteUID) {
    WriteDefault(DefaultWebSiteValue, WebSiteUID);
}

std::string CWebDSN::StoredDefaultAdminWebSiteUID() const {
    return ReadValue(StoreKey, AdminDefaultValue);
}

// Replaces the held copy as a whole. It reads through machineName_, so callers make sure that the
// store is this machine's before coming here.
void CWebDSN::Take(const std::string& WebSiteUID) const {
    HeldSource& held = Held();
    held.held = !WebSiteUID.empty();
    // The hive path is remembered so that Holding can notice when the process has since been
    // pointed at another hive; the copy then no longer counts.
    held.hive = win::Registry::HivePath(win::Hive::LocalMachine);
    held.id = WebSiteUID;
    // Cleared before the read, so an id whose entry is missing is still held, but with five empty
    // values rather than those of the data source held before.
    held.entry = Entry{};
    if (held.held && WebSiteUIDExists(WebSiteUID))
        ReadEntry(WebSiteUID, held.entry.DSNName, held.entry.DSNUID, held.entry.DSNPWD,
                  held.entry.DSNParameters, held.entry.DBObjectPrefix);
}

bool CWebDSN::Holding() const {
    const HeldSource& held = Held();
    return held.held && held.hive == win::Registry::HivePath(win::Hive::LocalMachine);
}

// When nothing is stored, Take leaves the copy not held and each later call asks the store again,
// until a default turns up; from then on the store is no longer consulted here.
void CWebDSN::TakeStoredUnlessHeld() const {
    if (!Holding()) Take(StoredDefaultAdminWebSiteUID());
}

std::string CWebDSN::DefaultAdminWebSiteUID() const {
    // The held copy belongs to this machine only, so another machine's default is read directly
    // and never replaces it.
    if (!IsLocal()) return StoredDefaultAdminWebSiteUID();
    HeldSource& held = Held();
    std::lock_guard lock(held.mutex);
    TakeStoredUnlessHeld();
    return held.id;
}

void CWebDSN::SetDefaultAdminWebSiteUID(const std::string& WebSiteUID) {
    // The store is written before the lock is taken, and the write gives no result, so the program
    // takes the new id whatever became of the write.
    WriteDefault(AdminDefaultValue, WebSiteUID);
    if (!IsLocal()) return;
    std::lock_guard lock(Held().mutex);
    Take(WebSiteUID);
}

void CWebDSN::RestoreDefaultAdminWebSiteUID(const std::string& WebSiteUID, const Entry& Values) {
    WriteDefault(AdminDefaultValue, WebSiteUID);
    if (!IsLocal()) return;
    HeldSource& held = Held();
    std::lock_guard lock(held.mutex);
    // Sets the same fields as Take but copies the given values instead of reading the entry, so
    // the program returns to the connection it had even if the stored entry has changed meanwhile.
    held.held = !WebSiteUID.empty();
    held.hive = win::Registry::HivePath(win::Hive::LocalMachine);
    held.id = WebSiteUID;
    held.entry = held.held ? Values : Entry{};
}

void CWebDSN::RetakeHeld(const std::string& WebSiteUID) const {
    if (!IsLocal()) return;
    HeldSource& held = Held();
    std::lock_guard lock(held.mutex);
    // The held spelling is kept, not that of the argument. Take receives a reference to the very
    // field it assigns, so it must not clear held.id before its last use of the parameter.
    if (Holding() && win::Registry::SameName(held.id, WebSiteUID)) Take(held.id);
}

void CWebDSN::SetMachineName(const std::string& Name) {
    machineName_ = vb::UCase(Name) == "(LOCAL)" ? std::string() : Name;
}

bool CWebDSN::WebSiteUIDExists(const std::string& WebSiteUID) const {
    // Without this test the path would be the store key with a trailing backslash, which names no
    // data source.
    if (WebSiteUID.empty()) return false;
    CRegKey key;
    key.SetKey(win::Hive::LocalMachine);
    key.SetTargetMachine(machineName_);
    key.SetParentKey(SubKeyOf(WebSiteUID));
    return key.Exists();
}

// Does not check that the subkey exists: for a missing one the five values simply come back empty.
// Callers that need the difference ask WebSiteUIDExists first.
bool CWebDSN::ReadEntry(const std::string& WebSiteUID, std::string& DSNName, std::string& DSNUID,
                        std::string& DSNPWD, std::string& DSNParameters,
                        std::string& DBObjectPrefix) const {
    const std::string key = SubKeyOf(WebSiteUID);
    DSNName = ReadValue(key, "DSNName");
    DSNUID = ReadValue(key, "DSNUID");
    const std::string cipher = ReadValue(key, "DSNPWD");
    // An empty stored text means no password and skips deciphering, so it stays empty.
    DSNPWD = cipher.empty() ? std::string() : encrypt_.DecryptXOR(cipher, CEncrypt::CipherKey());
    DSNParameters = ReadValue(key, "DSNParameters");
    DBObjectPrefix = WithDot(ReadValue(key, "DBObjectPrefix"));
    return true;
}

bool CWebDSN::GetConfigSettingsDSNInfo(std::string& DSNName, std::string& DSNUID,
                                       std::string& DSNPWD, std::string& DSNParameters,
                                       std::string& DBObjectPrefix) const {
    DSNName.clear();
    DSNUID.clear();
    DSNPWD.clear();
    DSNParameters.clear();
    DBObjectPrefix.clear();
    if (!IsLocal()) {
        const std::string uid = StoredDefaultAdminWebSiteUID();
        if (uid.empty()) return true;
        return ReadEntry(uid, DSNName, DSNUID, DSNPWD, DSNParameters, DBObjectPrefix);
    }
    HeldSource& held = Held();
    // The lock covers the copying too, so the five values come from one and the same take even if
    // another thread changes the default meanwhile.
    std::lock_guard lock(held.mutex);
    TakeStoredUnlessHeld();
    DSNName = held.entry.DSNName;
    DSNUID = held.entry.DSNUID;
    DSNPWD = held.entry.DSNPWD;
    DSNParameters = held.entry.DSNParameters;
    DBObjectPrefix = held.entry.DBObjectPrefix;
    return true;
}

bool CWebDSN::GetDSNInfo(const std::string& WebSiteUID, std::string& DSNName, std::string& DSNUID,
                         std::string& DSNPWD, std::string& DSNParameters,
                         std::string& DBObjectPrefix) const {
    const std::string uid = WebSiteUID.empty() ? DefaultWebSiteUID() : WebSiteUID;
    // One read covers two cases, since a missing subkey and an entry without a DSN name both give
    // "". If "Shop" has a user but no DSN name, its user is ignored as well and all five values
    // come from the administrator's data source.
    if (uid.empty() || ReadValue(SubKeyOf(uid), "DSNName").empty())
        return GetConfigSettingsDSNInfo(DSNName, DSNUID, DSNPWD, DSNParameters, DBObjectPrefix);
    return ReadEntry(uid, DSNName, DSNUID, DSNPWD, DSNParameters, DBObjectPrefix);
}

bool CWebDSN::GetDSNEntry(const std::string& WebSiteUID, std::string& DSNName, std::string& DSNUID,
                          std::string& DSNPWD, std::string& DSNParameters,
                          std::string& DBObjectPrefix) const {
    // Clearing the five outputs keeps a caller that reuses its strings from seeing the values of
    // the entry it read before.
    if (!WebSiteUIDExists(WebSiteUID)) {
        DSNName.clear();
        DSNUID.clear();
        DSNPWD.clear();
        DSNParameters.clear();
        DBObjectPrefix.clear();
        return false;
    }
    return ReadEntry(WebSiteUID, DSNName, DSNUID, DSNPWD, DSNParameters, DBObjectPrefix);
}

std::string CWebDSN::BuildConnectionString(const std::string& WebSiteUID) const {
    std::string name, uid, pwd, params, prefix;
    if (!GetDSNInfo(WebSiteUID, name, uid, pwd, params, prefix)) return "";
    return MAdoHelper::MakeConnectionString(name, uid, pwd, params, prefix);
}

std::string CWebDSN::GetDBTypeIdentifier(const std::string& WebSiteUID) const {
    std::shared_ptr<IDBInfo> info;
    MAdoHelper::GetDBInfoFromConnectionString(BuildConnectionString(WebSiteUID), info);
    // The pointer stays null when no product information was found for the connection string,
    // hence the fixed text.
    return info ? info->DBTypeIdentifier() : std::string("UNKNOWN");
}

bool CWebDSN::GetDSNList(vb::Variant& List, long& ListCnt) const {
    List = vb::Variant();
    ListCnt = 0;
    CRegKeyList keys;
    keys.SetKey(win::Hive::LocalMachine);
    keys.SetTargetMachine(machineName_);
    keys.SetSubKey(StoreKey);
    // A failed enumeration alone does not mean an error, because a store that was never created
    // fails as well. ReadableStore separates the two and leaves the message; another machine's
    // failure counts as an empty list.
    if (!keys.Refresh() && IsLocal() && !ReadableStore()) return false;
    if (keys.Count() == 0) return true;
    // Six columns and no rows yet. Rows are the last dimension because preserving a resize can
    // change only that one: the first data source makes it 1 to 1, the second 1 to 2.
    vb::VariantArray rows({{1, 6}, {1, 0}});
    for (const std::string& uid : keys.Items()) {
        const std::string key = SubKeyOf(uid);
        ++ListCnt;
        rows.RedimPreserve(ListCnt);
        rows.At(1, ListCnt) = uid;
        rows.At(2, ListCnt) = ReadValue(key, "DSNName");
        rows.At(3, ListCnt) = ReadValue(key, "DSNUID");
        // The password column is kept, though blank, so that parameters and prefix stay in columns
        // 5 and 6.
        rows.At(4, ListCnt) = std::string();
        rows.At(5, ListCnt) = ReadValue(key, "DSNParameters");
        rows.At(6, ListCnt) = WithDot(ReadValue(key, "DBObjectPrefix"));
    }
    List = vb::Variant(std::move(rows));
    return true;
}

vb::Variant CWebDSN::GetWebSiteUIDList() const {
    vb::Variant list;
    long count = 0;
    GetDSNList(list, count);
    // Also the way out when the store cannot be read, since GetDSNList then leaves the count at 0;
    // the reason is in LastErrorMessage.
    if (count == 0) return vb::Variant();
    vb::VariantArray ids({{0, count - 1}});
    // Moves from rows counted from 1 to indexes counted from 0: with three data sources, rows 1 to
    // 3 go to 0 to 2.
    for (long i = 1; i <= count; ++i) ids.At(i - 1) = list.Array().At(1, i);
    return vb::Variant(std::move(ids));
}

bool CWebDSN::RemoveDataSource(const std::string& WebSiteUID) {
    lastErrorMessage_.clear();
    // Checked before the key is touched, since a path such as "A\B" would aim the deletion at a
    // key below the data source "A".
    if (HoldsSeparator(WebSiteUID)) {
        lastErrorMessage_ =
            "Unable to remove TAVO Data Source '" + WebSiteUID + "'" + SeparatorRefused;
        return false;
    }
    CRegKey key;
    key.SetKey(win::Hive::LocalMachine);
    key.SetTargetMachine(machineName_);
    key.SetParentKey(StoreKey);
    key.SetSubKey(WebSiteUID);
    // The empty id is tested first, so Delete is never asked to work without a subkey name.
    if (WebSiteUID.empty() || !key.Delete()) return false;
    CRegKeyList keys;
    keys.SetKey(win::Hive::LocalMachine);
    keys.SetTargetMachine(machineName_);
    keys.SetSubKey(StoreKey);
    keys.Refresh();
    // With no data source left, both defaults would name an entry that is gone. Clearing the
    // administrator's default on this machine also drops the held copy, so the RetakeHeld below
    // then finds nothing to do.
    if (keys.Count() == 0) {
        SetDefaultWebSiteUID("");
        SetDefaultAdminWebSiteUID("");
    }
    RetakeHeld(WebSiteUID);
    return true;
}

// The first matching reason wins, so an id that is both too long and holds a backslash is refused
// for its length. When nothing is refused, the text of an earlier failure stays, so callers must
// go by the returned value.
bool CWebDSN::UpdateRefused(const std::string& WebSiteUID, const std::string& lead) {
    if (WebSiteUID.empty()) {
        lastErrorMessage_ = lead + ": the id is empty.";
        return true;
    }
    if (const std::string refused = LengthRefused(WebSiteUID); !refused.empty()) {
        lastErrorMessage_ = lead + refused;
        return true;
    }
    if (HoldsSeparator(WebSiteUID)) {
        lastErrorMessage_ = lead + SeparatorRefused;
        return true;
    }
    // The transactions name only a hive and no machine, so without this refusal an update meant
    // for another machine would be written to this one's store.
    if (!IsLocal()) {
        lastErrorMessage_ = lead + ": " + CSysMessage::GetMessage(win::RegBadNetPath);
        return true;
    }
    return false;
}

bool CWebDSN::UpdateDataSource(const std::string& WebSiteUID, const std::string& DSNName,
                               const std::string& DSNUID, const std::string& DSNPWD,
                               const std::string& DSNParameters,
                               const std::string& DBObjectPrefix) {
    const std::string lead = "Unable to update TAVO Data Source '" + ShownId(WebSiteUID) + "'";
    if (UpdateRefused(WebSiteUID, lead)) return false;
    try {
        // Enciphering happens before the transaction opens but inside the try block, so a runtime
        // error from either ends up in the same message.
        const auto values =
            EntryValues(DSNName, DSNUID, encrypt_.EncryptXOR(DSNPWD, CEncrypt::CipherKey()),
                        DSNParameters, DBObjectPrefix);
        // A code other than 0 from the callback fails the transaction as a whole. That matters
        // because WriteEntry deletes the old key first: a failure at the third value must not
        // leave the data source half written.
        long rc = win::Registry::Transact(win::Hive::LocalMachine, [&](win::Registry::Batch& b) {
            return WriteEntry(b, WebSiteUID, values);
        });
        if (rc != 0) {
            lastErrorMessage_ = lead + ": " + CSysMessage::GetRegistryMessage(rc);
            return false;
        }
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = lead + ": " + e.Description;
        return false;
    }
    // Comes after the transaction has succeeded, so the held copy picks up the new values; a
    // failed update returns earlier and leaves the copy alone.
    RetakeHeld(WebSiteUID);
    return true;
}

bool CWebDSN::UpdateDataSourceChanges(const std::string& WebSiteUID, const Entry& Read,
                                      const Entry& Values) {
    const std::string lead = "Unable to update TAVO Data Source '" + ShownId(WebSiteUID) + "'";
    if (UpdateRefused(WebSiteUID, lead)) return false;
    std::vector<win::RegData> changed;
    // Pairs each value name with the text as read and the text wanted. The pointers refer to the
    // two parameters, so nothing is copied. The password is left out because it needs enciphering
    // before it is stored.
    const std::pair<const char*, std::pair<const std::string*, const std::string*>> texts[] = {
        {"DSNName", {&Read.DSNName, &Values.DSNName}},
        {"DSNUID", {&Read.DSNUID, &Values.DSNUID}},
        {"DSNParameters", {&Read.DSNParameters, &Values.DSNParameters}},
        {"DBObjectPrefix", {&Read.DBObjectPrefix, &Values.DBObjectPrefix}}};
    // Set by the callback to tell a vanished entry from other registry failures, which get a
    // different message.
    bool gone = false;
    try {
        for (const auto& [name, values] : texts)
            if (*values.first != *values.second)
                changed.push_back(win::RegData::String(name, *values.second));
        // Compared in clear, as both entries carry it that way; an unchanged password keeps its
        // stored cipher text.
        if (Read.DSNPWD != Values.DSNPWD)
            changed.push_back(win::RegData::String(
                "DSNPWD", encrypt_.EncryptXOR(Values.DSNPWD, CEncrypt::CipherKey())));
        const std::string key = SubKeyOf(WebSiteUID);
        const long rc =
            win::Registry::Transact(win::Hive::LocalMachine, [&](win::Registry::Batch& b) {
                // Tested inside the transaction, so the entry cannot disappear between the test
                // and the writes. It runs even when nothing changed, so saving an untouched entry
                // that was removed meanwhile is still reported.
                if (!b.KeyExists(key)) {
                    gone = true;
                    return static_cast<long>(win::RegFileNotFound);
                }
                for (const win::RegData& value : changed)
                    if (long r = b.SetValue(key, value)) return r;
                // The casts here and above give the callback's returns the one type, long, that
                // its deduced return type requires.
                return static_cast<long>(win::RegOk);
            });
        // Must come before the test of rc, which is also not 0 in this case and would give the
        // general registry message.
        if (gone) {
            lastErrorMessage_ = "TAVO Data Source '" + WebSiteUID + "' no longer exists.";
            return false;
        }
        if (rc != 0) {
            lastErrorMessage_ = lead + ": " + CSysMessage::GetRegistryMessage(rc);
            return false;
        }
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = lead + ": " + e.Description;
        return false;
    }
    RetakeHeld(WebSiteUID);
    return true;
}

bool CWebDSN::RenameDataSource(const std::string& OldWebSiteUID, const std::string& NewWebSiteUID) {
    lastErrorMessage_.clear();
    if (!WebSiteUIDExists(OldWebSiteUID)) {
        lastErrorMessage_ = "TAVO Data Source '" + OldWebSiteUID + "' does not exist.";
        return false;
    }
    // Changing "Shop" to "SHOP" names the same key, so the test for a taken id below must be
    // skipped; it would find the data source itself and refuse the new spelling.
    const bool sameId = win::Registry::SameName(OldWebSiteUID, NewWebSiteUID);
    if (!sameId && WebSiteUIDExists(NewWebSiteUID)) {
        lastErrorMessage_ = "TAVO Data Source '" + NewWebSiteUID + "' already exists.";
        return false;
    }
    if (HoldsSeparator(NewWebSiteUID)) {
        lastErrorMessage_ =
            "Unable to update TAVO Data Source '" + ShownId(NewWebSiteUID) + "'" + SeparatorRefused;
        return false;
    }
    if (const std::string refused = LengthRefused(NewWebSiteUID); !refused.empty()) {
        lastErrorMessage_ = "Unable to update TAVO Data Source '" + ShownId(NewWebSiteUID) + "'" +
                            refused;
        return false;
    }
    if (NewWebSiteUID.empty() || !IsLocal()) {
        lastErrorMessage_ = "Unable to update TAVO Data Source '" + NewWebSiteUID + "'";
        return false;
    }
    // The stored values move as they are (the password stays enciphered).
    const std::string oldKey = SubKeyOf(OldWebSiteUID);
    // ReadEntry would not do here: it deciphers the password and adds a "." to the prefix, and
    // both would then be stored in that changed form.
    const auto values = EntryValues(ReadValue(oldKey, "DSNName"), ReadValue(oldKey, "DSNUID"),
                                    ReadValue(oldKey, "DSNPWD"), ReadValue(oldKey, "DSNParameters"),
                                    ReadValue(oldKey, "DBObjectPrefix"));
    // Filled by the callback with the step that failed. It stays empty when the transaction fails
    // outside those steps, and the general update text is used instead.
    std::string failedStep;
    long rc = 0;
    try {
        rc = win::Registry::Transact(win::Hive::LocalMachine, [&](win::Registry::Batch& b) {
            if (sameId) {
                // Same key in another letter case: the key is written again under the new spelling.
                if (long r = b.DeleteKey(oldKey)) {
                    failedStep = "Unable to remove TAVO Data Source '" + OldWebSiteUID + "'";
                    return r;
                }
            }
            if (long r = WriteEntry(b, NewWebSiteUID, values)) {
                failedStep = "Unable to update TAVO Data Source '" + NewWebSiteUID + "'";
                return r;
            }
            // The old key was deleted before the write in this case. Going on to the deletion
            // below would remove the entry just written, since both spellings name one key.
            if (sameId) return 0L;
            if (long r = b.DeleteKey(oldKey)) {
                failedStep = "Unable to remove TAVO Data Source '" + OldWebSiteUID + "'";
                return r;
            }
            return 0L;
        });
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ =
            "Unable to update TAVO Data Source '" + NewWebSiteUID + "': " + e.Description;
        return false;
    }
    if (rc != 0) {
        lastErrorMessage_ =
            (failedStep.empty() ? "Unable to update TAVO Data Source '" + NewWebSiteUID + "'"
                                : failedStep) +
            ": " + CSysMessage::GetRegistryMessage(rc);
        return false;
    }
    // If the old id is held, its entry is read again and, with the key gone, gives five empty
    // values; the held id does not follow the rename. The second call serves a program that
    // already holds the new id, for instance a stored default whose entry did not exist until now.
    RetakeHeld(OldWebSiteUID);
    RetakeHeld(NewWebSiteUID);
    return true;
}

}  // namespace tavo
