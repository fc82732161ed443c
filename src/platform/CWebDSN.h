#pragma once

#include <cstddef>
#include <string>

#include "utilities/CEncrypt.h"
#include "vb/Variant.h"

namespace tavo {

/// The data-source store: named data sources in the machine hive under
/// `SOFTWARE\TAVO\Admin\Web Data Sources`, one subkey per id with the values
/// "DSNName", "DSNUID", "DSNPWD" (cipher text), "DSNParameters" and
/// "DBObjectPrefix", and the two default ids "DefaultWebSiteUID" (web site and
/// collectors) and "AdminDefaultWebSiteUID" (the administrator). Ids compare
/// without regard to letter case. Every member reads or writes the store, but
/// for the administrator's data source of this program: a running program
/// keeps the one it took (see `DefaultAdminWebSiteUID`).
class CWebDSN {
  public:
    /// The key of the store below the machine hive's root.
    static const char* const StoreKey;
    /// The longest id, in characters: ODBC's limit for a data source name
    /// (SQL_MAX_DSN_LENGTH).
    static constexpr std::size_t MaxIdLength = 32;

    /// Text left by the last failing UpdateDataSource, RenameDataSource,
    /// RemoveDataSource (only for an id holding "\"), GetDSNList or
    /// ReadableStore.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// Whether this machine's store can be read. False when its hive file is
    /// damaged or cannot be opened, with the file and the fault in
    /// LastErrorMessage ("The data-source store cannot be read: <file>: file
    /// is not a database"). An empty store and another machine's read as True.
    bool ReadableStore() const;

    /// "DefaultWebSiteUID"; when empty the administrator's id; when that is
    /// empty too the first data source in the store's order; "" for an empty store.
    std::string DefaultWebSiteUID() const;
    /// Writes the value ("" deletes it); failures are ignored.
    void SetDefaultWebSiteUID(const std::string& WebSiteUID);
    /// The administrator's data source of this program, "" when it has none.
    /// The first call that finds "AdminDefaultWebSiteUID" stored takes that id
    /// and the entry's five values as they are then; from then on the program
    /// keeps them whatever another program stores, until this program writes
    /// the default again (its user chose another) or writes the entry itself
    /// (its user changed, renamed or removed it). The store's value decides
    /// only what the next program to start takes. Another machine's store, and
    /// another machine hive than the one taken from, are read as stored.
    std::string DefaultAdminWebSiteUID() const;
    /// "AdminDefaultWebSiteUID" as stored now, "" when missing; no fallback.
    std::string StoredDefaultAdminWebSiteUID() const;
    /// Stores the administrator's default ("" deletes it) and makes it this
    /// program's data source, with the entry's values as stored now.
    void SetDefaultAdminWebSiteUID(const std::string& WebSiteUID);

    /// The machine whose store is used; "" is this machine. "(LOCAL)" in any
    /// letter case is stored as "". Another machine behaves like an empty store.
    const std::string& MachineName() const { return machineName_; }
    void SetMachineName(const std::string& Name);

    /// True when the data source's subkey exists; "" gives False.
    bool WebSiteUIDExists(const std::string& WebSiteUID) const;

    /// MAdoHelper::MakeConnectionString of the data source's values (GetDSNInfo).
    std::string BuildConnectionString(const std::string& WebSiteUID) const;
    /// The dialect id ("MSSQLSERVER", "SQLITE", ...) of the data source's product.
    std::string GetDBTypeIdentifier(const std::string& WebSiteUID) const;

    /// The administrator's data source of this program (`DefaultAdminWebSiteUID`)
    /// with the values it took: five "" and True when it has none, or when its
    /// entry was not stored when taken. The password comes back deciphered; a
    /// prefix that is not empty ends in ".".
    bool GetConfigSettingsDSNInfo(std::string& DSNName, std::string& DSNUID, std::string& DSNPWD,
                                  std::string& DSNParameters, std::string& DBObjectPrefix) const;
    /// The five values of one data source. "" stands for DefaultWebSiteUID; an
    /// id without a subkey or without a DSN name gives the administrator's
    /// data source. Always True.
    bool GetDSNInfo(const std::string& WebSiteUID, std::string& DSNName, std::string& DSNUID,
                    std::string& DSNPWD, std::string& DSNParameters,
                    std::string& DBObjectPrefix) const;

    /// The five stored values of one data source itself (password deciphered,
    /// prefix with its "."), without falling back to another data source: an
    /// entry without a DSN name reads as empty. False, with all five "", when
    /// the id is empty or has no subkey.
    bool GetDSNEntry(const std::string& WebSiteUID, std::string& DSNName, std::string& DSNUID,
                     std::string& DSNPWD, std::string& DSNParameters,
                     std::string& DBObjectPrefix) const;

    /// The ids as an array of Variants indexed from 0; Empty for an empty store.
    vb::Variant GetWebSiteUIDList() const;
    /// Every data source as a (column, row) text array from (1, 1): id, DSN
    /// name, user, "" (the password is never listed), parameters, prefix with
    /// its trailing ".". `List` is Empty and `ListCnt` 0 for an empty store.
    /// False, with nothing listed, when the store cannot be read
    /// (ReadableStore's text).
    bool GetDSNList(vb::Variant& List, long& ListCnt) const;

    /// Deletes one data source; when the store is then empty the two default
    /// ids go too. False when the subkey cannot be deleted, and with a text for
    /// an id holding "\" (the store's key separator; no data source has one).
    bool RemoveDataSource(const std::string& WebSiteUID);
    /// Moves a data source to a new id (or to a new spelling of its id) in one
    /// store transaction. False with a text when the old id is missing, the
    /// new one is taken, holds "\" or is longer than MaxIdLength, or a write
    /// fails; then nothing has changed.
    bool RenameDataSource(const std::string& OldWebSiteUID, const std::string& NewWebSiteUID);
    /// Replaces the data source's subkey with the five values (the password is
    /// enciphered) in one store transaction. False with a text when the id is
    /// empty, holds "\" (the store's key separator) or is longer than
    /// MaxIdLength, or the store cannot be written; then the earlier entry
    /// stays as it was.
    bool UpdateDataSource(const std::string& WebSiteUID, const std::string& DSNName,
                          const std::string& DSNUID, const std::string& DSNPWD,
                          const std::string& DSNParameters, const std::string& DBObjectPrefix);
    /// A data source's five values as `GetDSNEntry` reads them (the password
    /// in clear, the prefix ending in ".").
    struct Entry {
        std::string DSNName;
        std::string DSNUID;
        std::string DSNPWD;
        std::string DSNParameters;
        std::string DBObjectPrefix;
    };
    /// Stores the administrator's default ("" deletes it) and makes it this
    /// program's data source with `Values`, those the program held it with
    /// before, not its entry as stored now: the way back from a choice that
    /// could not be opened.
    void RestoreDefaultAdminWebSiteUID(const std::string& WebSiteUID, const Entry& Values);
    /// The editor's write of a stored data source: only the values that
    /// differ from `Read` (the entry as the editor read it; a changed
    /// password is enciphered), in one store transaction, so what another
    /// administrator changed meanwhile stays. A data source removed or
    /// renamed meanwhile is not made again: "TAVO Data Source '<id>' no
    /// longer exists.". Refused as `UpdateDataSource` refuses.
    bool UpdateDataSourceChanges(const std::string& WebSiteUID, const Entry& Read,
                                 const Entry& Values);

  private:
    std::string ReadValue(const std::string& subKey, const std::string& valueName) const;
    void WriteDefault(const std::string& valueName, const std::string& value);
    /// The five values of a subkey (password deciphered, prefix with its "."); True.
    bool ReadEntry(const std::string& WebSiteUID, std::string& DSNName, std::string& DSNUID,
                   std::string& DSNPWD, std::string& DSNParameters,
                   std::string& DBObjectPrefix) const;
    bool IsLocal() const;
    /// Makes `WebSiteUID` ("": none) this program's data source, with its
    /// entry's values as stored now. The caller holds the program's lock.
    void Take(const std::string& WebSiteUID) const;
    /// Whether this program took its data source from this machine hive.
    bool Holding() const;
    /// Takes the stored default as this program's data source unless the
    /// program holds one from this machine hive. The caller holds the lock.
    void TakeStoredUnlessHeld() const;
    /// Takes the entry of `WebSiteUID` again when it is this program's data
    /// source (after this program wrote or removed it).
    void RetakeHeld(const std::string& WebSiteUID) const;
    /// True, with `lead` and the reason in `LastErrorMessage`, when an update
    /// of the id is refused: empty, too long, holding "\", or on another machine.
    bool UpdateRefused(const std::string& WebSiteUID, const std::string& lead);

    std::string machineName_;
    /// Also set by the reading members, which leave the store as it is.
    mutable std::string lastErrorMessage_;
    CEncrypt encrypt_;
};

}  // namespace tavo
