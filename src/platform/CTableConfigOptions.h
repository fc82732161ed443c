#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/MAdoHelper.h"
#include "vb/Collection.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

class CConfigSettings;

/// The type of an option row: how its stored text is read back.
enum ECONFIGOPTION_PROPTYPES : long {
    ECONFIGOPTION_PROPTYPES_UNKNOWN = 0,
    ECONFIGOPTION_PROPTYPES_STRING = 1,
    ECONFIGOPTION_PROPTYPES_INT = 2,
    ECONFIGOPTION_PROPTYPES_FLOAT = 3,
    ECONFIGOPTION_PROPTYPES_DATE = 4,
};

/// The product's configuration in the database as one set of named
/// properties: the 22 fixed properties are the columns of the one-row table
/// `TAVOConfig` (names compared exactly, case included), every other name is a
/// row of the global option table `TAVOConfigOptions`; users and groups have
/// option tables of their own (`TAVOUserConfigOptions`,
/// `TAVOUserGroupConfigOptions`). Values are stored as text; numbers as
/// invariant text ("." decimal point) and dates as "yyyy-mm-dd hh:mm:ss",
/// whatever the locale.
///
/// Readers, lists and existence tests need `AdoConnectionRef`; writers and
/// removers also `ConfigSettingsRef` (its object prefix goes before the table
/// names, its dialect decides success). Every member reports through its
/// Boolean and `LastErrorMessage`; none throws. A burst of global lookups
/// shares one reading of the tables while less than 100 ms pass between two
/// lookups; a global write through the same instance makes the next lookup
/// read again.
class CTableConfigOptions {
  public:
    CTableConfigOptions();
    ~CTableConfigOptions();
    CTableConfigOptions(const CTableConfigOptions&) = delete;
    CTableConfigOptions& operator=(const CTableConfigOptions&) = delete;

    /// The open connection the statements run on; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn);
    /// The settings object (not owned; it must outlive the calls). When its
    /// `DatabaseObjectPrefix` is not empty and the names do not yet begin with
    /// it, the prefix is put before the four table names.
    void SetConfigSettingsRef(CConfigSettings* Settings);
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// The four table names as used in statements, in the order configuration,
    /// global, user and group options.
    const std::array<std::string, 4>& TableNames() const { return tables_; }

    /// True when the option table of the scope holds a row of that name. A
    /// failure of the query is False with the error text.
    bool ConfigOptionExists(const std::string& PropertyName);
    bool UserConfigOptionExists(const std::string& UserId, const std::string& PropertyName);
    bool UserGroupConfigOptionExists(const std::string& GroupID, const std::string& PropertyName);

    /// The global list, a (column, row) array from (1, 1) of six columns (name,
    /// value, description, type, sequence, added flag): the 22 fixed
    /// properties from the first row of `TAVOConfig`, then every option row;
    /// the added flag is True for a row whose name is no key of the defaults
    /// file and no system option. False with "Unable to read <table> table." when a table cannot be
    /// read or `TAVOConfig` has no row.
    bool GetConfigOptionList(vb::Variant& ListRet, long& ListCntRet);
    bool GetUserConfigOptionList(const std::string& UserId, vb::Variant& ListRet, long& ListCntRet);
    bool GetUserGroupConfigOptionList(const std::string& GroupID, vb::Variant& ListRet,
                                      long& ListCntRet);

    /// One option with its description, sequence and type. A fixed property
    /// (exact name) gives type 1, 2 or 4 and sequence 0; any other name the
    /// first global row of that name without regard to case. The value is
    /// converted by the type: 2 a 32-bit integer (0 when not numeric), 3 a
    /// double (0.0), 4 a date (Empty when not a date), else text. On failure
    /// the value is Empty, the description "" and the type 0.
    bool GetConfigOptionInformation(const std::string& PropertyName, vb::Variant& PropertyValue,
                                    std::string& PropertyDescription, long& PropertySequence,
                                    ECONFIGOPTION_PROPTYPES& PropertyType);
    bool GetUserConfigOptionInformation(const std::string& UserId, const std::string& PropertyName,
                                        vb::Variant& PropertyValue,
                                        std::string& PropertyDescription, long& PropertySequence,
                                        ECONFIGOPTION_PROPTYPES& PropertyType);
    bool GetUserGroupConfigOptionInformation(const std::string& GroupID,
                                             const std::string& PropertyName,
                                             vb::Variant& PropertyValue,
                                             std::string& PropertyDescription,
                                             long& PropertySequence,
                                             ECONFIGOPTION_PROPTYPES& PropertyType);

    /// Whether the last global lookup failed because the tables could not be
    /// read (not because the option is missing or its value would not
    /// convert).
    bool LookupUnread() const { return lookupUnread_; }

    /// The value alone, as the `...Information` members give it.
    bool GetConfigOptionValue(const std::string& PropertyName, vb::Variant& PropertyValue);
    bool GetUserConfigOptionValue(const std::string& UserId, const std::string& PropertyName,
                                  vb::Variant& PropertyValue);
    bool GetUserGroupConfigOptionValue(const std::string& GroupID, const std::string& PropertyName,
                                       vb::Variant& PropertyValue);

    /// Deletes an option row (none there is success). A fixed property is
    /// refused with "The system property '<name>' cannot be removed.".
    bool RemoveConfigOption(const std::string& PropertyName);
    bool RemoveUserConfigOption(const std::string& UserId, const std::string& PropertyName);
    bool RemoveUserGroupConfigOption(const std::string& GroupID, const std::string& PropertyName);

    /// Writes an option row with all its columns (a fixed property's name too
    /// becomes an option row). The value is formed by the type: 4 the date
    /// text (now when the value is no date), 3 and 2 the invariant number
    /// ("0.00" and "0" when not numeric), else its text.
    bool SetConfigOptionInformation(const std::string& PropertyName,
                                    const vb::Variant& PropertyValue,
                                    const std::string& PropertyDescription, long PropertySequence,
                                    ECONFIGOPTION_PROPTYPES PropertyType);
    bool SetUserConfigOptionInformation(const std::string& UserId, const std::string& PropertyName,
                                        const vb::Variant& PropertyValue,
                                        const std::string& PropertyDescription,
                                        long PropertySequence,
                                        ECONFIGOPTION_PROPTYPES PropertyType);
    bool SetUserGroupConfigOptionInformation(const std::string& GroupID,
                                             const std::string& PropertyName,
                                             const vb::Variant& PropertyValue,
                                             const std::string& PropertyDescription,
                                             long PropertySequence,
                                             ECONFIGOPTION_PROPTYPES PropertyType);

    /// An option row's values as its edit window shows and saves them.
    struct OptionInformation {
        vb::Variant Value;
        std::string Description;
        long Sequence = 0;
        ECONFIGOPTION_PROPTYPES Type = ECONFIGOPTION_PROPTYPES_STRING;
    };
    /// The edit window's write of an option row: only the columns whose value
    /// in `Values` differs from `Read` (the row as the window read it), the
    /// value formed as `SetConfigOptionInformation` forms it, so what another
    /// administrator changed meanwhile in other columns stays. A row removed
    /// meanwhile is never written again: "The option '<name>' no longer
    /// exists." (" of user '<id>'" / " of group '<id>'" before " no longer").
    /// The system property is refused as `SetConfigOptionInformation` does.
    bool SetConfigOptionInformationChanges(const std::string& PropertyName,
                                           const OptionInformation& Read,
                                           const OptionInformation& Values);
    bool SetUserConfigOptionInformationChanges(const std::string& UserId,
                                               const std::string& PropertyName,
                                               const OptionInformation& Read,
                                               const OptionInformation& Values);
    bool SetUserGroupConfigOptionInformationChanges(const std::string& GroupID,
                                                    const std::string& PropertyName,
                                                    const OptionInformation& Read,
                                                    const OptionInformation& Values);
    /// Adds an empty option row for a user or a group, as
    /// `SetUserConfigOptionValue` with "" would, only while the user or group
    /// has a row: "User '<id>' does not exist." / "Group '<id>' does not
    /// exist." (nothing written) else, so no option waits for a later user or
    /// group of that id.
    bool AddUserConfigOption(const std::string& UserId, const std::string& PropertyName);
    bool AddUserGroupConfigOption(const std::string& GroupID, const std::string& PropertyName);

    /// Writes one value: a fixed property into its column of `TAVOConfig` (a
    /// number property needs a number, written canonically; `SessionTimeoutMinutes`
    /// below 1 is refused with an empty text; `LastReportingDate` needs a date),
    /// any other name into its option row (inserted with description = name,
    /// type 1, sequence 0 when new). The global write runs in a transaction.
    bool SetConfigOptionValue(const std::string& PropertyName, const vb::Variant& PropertyValue);
    /// Stores `PropertyValue` as a global option's row only when the option
    /// has no value: a row already there, or one another writer inserts at the
    /// same moment (the insert then fails on the key), is kept; a row stored
    /// empty is filled only while it is still empty. `PropertyValue` comes back
    /// as the value stored, so writers that race agree on one. False, with the
    /// reason, for a fixed property or when no value could be stored or read.
    bool KeepFirstConfigOptionValue(const std::string& PropertyName, vb::Variant& PropertyValue);
    /// Writes a fixed property's column over with the value it holds at that
    /// moment, so a writer that must write it every time puts back nothing
    /// it read before another writer's change, and gives that value in
    /// `Stored`. False, with the reason, for a name that is no fixed property
    /// or when the row cannot be written or read.
    bool RewriteFixedProperty(const std::string& PropertyName, vb::Variant& Stored);
    bool SetUserConfigOptionValue(const std::string& UserId, const std::string& PropertyName,
                                  const vb::Variant& PropertyValue);
    bool SetUserGroupConfigOptionValue(const std::string& GroupID, const std::string& PropertyName,
                                       const vb::Variant& PropertyValue);

    /// The defaults file "TAVOConfigOptions.txt" in the administration
    /// folder's "Defaults" (DefaultsFolder): after a header line, each line of at least
    /// three comma-separated fields puts field 2 under the key field 1. The
    /// collection is emptied first and always holds "" under "xyz". A missing
    /// file is no failure; a repeated key skips its line (the text says which)
    /// and reading goes on; an unreadable file leaves its text in
    /// `LastErrorMessage`.
    void GetDefaultOptionValues(vb::Collection& colConfigOptions);
    /// The "Defaults" folder of the administration folder, which the host
    /// program makes the current folder whatever its name: the default data
    /// of the database's initialisation and the option defaults.
    static std::filesystem::path DefaultsFolder();
    /// The option defaults file in DefaultsFolder.
    static std::string DefaultsFilePath();

    /// The command time-out of new connections: the global option
    /// "DBConnectionTimeout" read through an instance without prefix; no
    /// answer when it is missing or not numeric.
    class CommandTimeoutSource : public MAdoHelper::ICommandTimeoutSource {
      public:
        bool CommandTimeout(ado::Connection& Conn, long& Seconds) override;
        /// The time-out stored now, which `Conn` may not have taken yet (it
        /// took its own when it opened); its own when the option is missing
        /// or cannot be read.
        static long StoredOrOwn(ado::Connection& Conn);
    };

    /// True when `PropertyName` is one of the 22 fixed properties (exact case).
    static bool IsFixedProperty(const std::string& PropertyName);
    /// True when `PropertyName` equals one of the 22 fixed properties without
    /// regard to letter case.
    static bool IsFixedPropertyAnyCase(const std::string& PropertyName);

    /// The global option under which the database keeps the identity that its
    /// load archives carry.
    static constexpr const char* ArchiveIdentityOption = "ArchiveDatabaseIdentity";
    /// True for a global option the system keeps for itself (the archive
    /// identity, the id counters of `MIdCounters`), in any letter case: the global list marks it
    /// not shown, `RemoveConfigOption` refuses it as a fixed property ("The system property
    /// '<name>' cannot be removed.") and `SetConfigOptionInformation` with "The system property
    /// '<name>' cannot be changed.".
    static bool IsSystemOption(const std::string& PropertyName);

  private:
    struct Scope;
    struct Row;

    bool CheckConnection();
    bool CheckWriter();
    bool CheckScope(const Scope& scope, const std::string& PropertyName);
    bool Fail(const vb::RuntimeError* error);
    /// Runs `work`; a run-time error becomes the error text and False.
    bool Guarded(const std::function<bool()>& work);
    bool OptionExists(const Scope& scope, const std::string& PropertyName);
    bool ReadScopeList(const Scope& scope, vb::Variant& ListRet, long& ListCntRet);
    bool ReadScopeInformation(const Scope& scope, const std::string& PropertyName,
                              vb::Variant& PropertyValue, std::string& PropertyDescription,
                              long& PropertySequence, ECONFIGOPTION_PROPTYPES& PropertyType);
    std::string InsertOptionStatement(const Scope& scope, const std::string& PropertyName,
                                      const std::string& valueText);
    bool WriteOption(const Scope& scope, const std::string& PropertyName,
                     const std::string& valueText);
    bool WriteInformation(const Scope& scope, const std::string& PropertyName,
                          const vb::Variant& PropertyValue, const std::string& PropertyDescription,
                          long PropertySequence, ECONFIGOPTION_PROPTYPES PropertyType);
    bool WriteInformationChanges(const Scope& scope, const std::string& PropertyName,
                                 const OptionInformation& Read, const OptionInformation& Values);
    bool AddScopedOption(const Scope& scope, const std::string& PropertyName);
    bool RemoveOption(const Scope& scope, const std::string& PropertyName);
    bool RunWrite(const std::string& sql, bool inTransaction);
    std::string FixedPropertyStatement(const std::string& PropertyName,
                                       const vb::Variant& PropertyValue, bool& refused);

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;
    std::array<std::string, 4> tables_;
    /// The users and the groups, whose options the user and group tables hold.
    std::array<std::string, 2> owners_;
    vb::Variant cacheList_;
    long cacheCount_ = 0;
    double cacheTime_ = 0;
    bool lookupUnread_ = false;
    bool cacheUnread_ = false;  ///< the cached list is what a failed read left
};

}  // namespace tavo
