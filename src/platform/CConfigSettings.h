#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ICalendarCloseDates.h"
#include "platform/IDBInfo.h"
#include "platform/IDBInfoSource.h"
#include "platform/MIdCounters.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Connection;
}

// The catalogue of the stored settings, one row each:
//   X(Property, C++ type, kind, stored name, default source, default text or
//     defaults-file key, Load rule, Let rule)
// The address lines are stored settings reached through AddressLine(Idx).
#define TAVO_CONFIG_ADDRESS_LINES(X)                                                              \
    X(AddressLine1, std::string, Text, "AddressLine1", Fixed, "Corporate Headquarters", AsType,   \
      Any)                                                                                        \
    X(AddressLine2, std::string, Text, "AddressLine2", Fixed, "100 Main Street", AsType, Any)     \
    X(AddressLine3, std::string, Text, "AddressLine3", Fixed, "Springfield", AsType, Any)         \
    X(AddressLine4, std::string, Text, "AddressLine4", Fixed, "United States of America", AsType, \
      Any)

#define TAVO_CONFIG_SETTINGS(X)                                                                    \
    X(AccountParameterSelectionLevel, int16_t, Int16, "AccountParameterSelectionLevel", Fixed,     \
      "1", AsType, Any)                                                                            \
    X(ArchiveCompressionLevel, int32_t, Int32, "ArchiveCompressionLevel", File,                    \
      "ArchiveCompressionLevel", CompressionLevel, CompressionLevel)                               \
    X(ArchiveCompressionType, std::string, Text, "ArchiveCompressionType", File,                   \
      "ArchiveCompressionType", AsType, CompressionType)                                           \
    X(ArchivePath, std::string, Text, "ArchivePath", Computed, "", ArchivePath, ArchivePath)       \
    X(AuditClient, bool, Bool, "TAVOAuditClient", File, "AuditClient", YesTrue, Any)               \
    X(AuditClientContact, bool, Bool, "TAVOAuditClientContact", File, "AuditClientContact",        \
      YesTrue, Any)                                                                                \
    X(AuditClientContactNumber, bool, Bool, "TAVOAuditClientContactNumber", File,                  \
      "AuditClientContactNumber", YesTrue, Any)                                                    \
    X(AuditRate, bool, Bool, "TAVOAuditRate", File, "AuditRate", YesTrue, Any)                     \
    X(AuditTransaction, bool, Bool, "TAVOAuditTransaction", File, "AuditTransaction", YesTrue,     \
      Any)                                                                                         \
    X(ClientDropdownExactLen, bool, Bool, "ClientDropdownExactLen", File,                          \
      "ClientDropdownExactLen", YesTrue, Any)                                                      \
    X(CurrencyDescription, std::string, Text, "CurrencyDescription", File, "CurrencyDescription",  \
      AsType, Any)                                                                                 \
    X(CurrencySymbol, std::string, Text, "CurrencySymbol", File, "CurrencySymbol", AsType, Any)    \
    X(CurrentDatabaseVersion, std::string, Text, "DatabaseVersion", None, "", AsType,              \
      DatabaseVersion)                                                                             \
    X(CustomReportGroupID, int32_t, Int32, "CustomReportGroupID", Fixed, "7", AsType, Any)         \
    X(CustomSpreadsheetGroupID, int32_t, Int32, "CustomSpreadsheetGroupID", Fixed, "10", AsType,   \
      Any)                                                                                         \
    X(DatabaseConnectionTimeout, int32_t, Int32, "DBConnectionTimeout", Fixed, "0", AsType, Any)   \
    X(DefaultCrystalViewer, int16_t, Int16, "DefaultCrystalViewer", Fixed, "1", AsType, Any)       \
    X(InvoiceNumber, int32_t, Int32, "InvoiceNumber", File, "InvoiceNumber", InvoiceNumber,        \
      NotNegative)                                                                                 \
    X(InvoiceNumberAutomation, bool, Bool, "InvoiceNumberAutomation", File,                        \
      "InvoiceNumberAutomation", YesAnyCase, Any)                                                  \
    X(LastLoadGroupUID, int32_t, Int32, "LastLoadGroupUID", File, "LastLoadGroupUID", Counter,     \
      Any)                                                                                         \
    X(LastReportingDate, vb::Date, Date, "LastReportingDate", Fixed, "2199-12-31", AsType, Any)    \
    X(NextLoadTrackingUID, int32_t, Int32, "NextLoadTrackingUID", File, "NextLoadTrackingUID",     \
      Counter, Any)                                                                                \
    X(OrgName, std::string, Text, "OrgName", Fixed, "Vid Avu Vive Didiriv", OrgName, Any)          \
    X(ProcessCurrentCloseDate, std::string, Text, "CurrentCloseDate", File, "CurrentCloseDate",    \
      CloseDate, CloseDate)                                                                        \
    X(ProcessDefinitionPath, std::string, Text, "ProcessDefinitionPath", Computed, "",             \
      ProcessDefinitionPath, ProcessDefinitionPath)                                                \
    X(ProcessPriorityClassLoad, std::string, Text, "ProcessPriorityClassLoad", File,               \
      "ProcessPriorityClassLoad", AsType, PriorityClass)                                           \
    X(ReportStandardPath, std::string, Text, "LocationStandardReports", Computed, "Standard",      \
      AsType, TrailingSlash)                                                                       \
    X(ReportCustomPath, std::string, Text, "LocationCustomReports", Computed, "Custom", AsType,    \
      TrailingSlash)                                                                               \
    X(ReportPublishedPath, std::string, Text, "LocationSavedReports", Computed, "Published",       \
      AsType, TrailingSlash)                                                                       \
    X(SessionTimeoutMinutes, int16_t, Int16, "SessionTimeoutMinutes", Fixed, "60", AsType,         \
      Positive)                                                                                    \
    X(Use13Periods, bool, Bool, "Use13Periods", Fixed, "N", YesTrue, Any)                          \
    X(UseCalendar, bool, Bool, "UseCalendar", Fixed, "N", YesTrue, Any)                            \
    X(UseReportAccessSecurity, bool, Bool, "ReportAccessSecurity", Fixed, "Y", NotNo, Any)         \
    X(WebBGColor, std::string, Text, "WebBGColor", File, "WebBGColor", AsType, Any)                \
    X(WebCSSLocation, std::string, Text, "WebCSSLocation", File, "WebCSSLocation", AsType, Any)    \
    X(WebCustomSite, std::string, Text, "WebCustomSite", File, "WebCustomSite", AsType,            \
      CustomSite)                                                                                  \
    X(WebDrillDownReport, std::string, Text, "WebDrillDownReport", File, "WebDrillDownReport",     \
      AsType, Any)                                                                                 \
    X(WebImageLocation, std::string, Text, "WebImageLocation", File, "WebImageLocation", AsType,   \
      Any)                                                                                         \
    X(IntranetAutoLogin, bool, Bool, "IntranetAutoLogin", File, "IntranetAutoLogin", YesTrue, Any) \
    X(WebMenuVertStartPos, int32_t, Int32, "WebMenuVertStartPos", File, "WebMenuVertStartPos",     \
      AsType, Any)                                                                                 \
    X(WebCrystalRelease, std::string, Text, "CrystalRelease", File, "CrystalRelease", AsType,      \
      CrystalRelease)                                                                              \
    X(WebAccountCodeListNoName, bool, Bool, "WebAccountCodeListNoName", File,                      \
      "WebAccountCodeListNoName", YesTrue, AlwaysSave)                                             \
    X(WebDrilldownRateGroupReport, std::string, Text, "WebDrilldownRateGroupReport", File,         \
      "WebDrilldownRateGroupReport", AsType, Any)                                                  \
    X(WebMinimumLicenseUsage, bool, Bool, "WebMinimumLicenseUsage", File,                          \
      "WebMinimumLicenseUsage", YesTrue, Any)                                                      \
    X(WebSecureLogin, bool, Bool, "WebSecureLogin", File, "WebSecureLogin", YesTrue, Any)          \
    X(WebAllowPasswordChange, bool, Bool, "WebAllowPasswordChange", File,                          \
      "WebAllowPasswordChange", YesTrue, Any)                                                      \
    X(WebTrackCompanyName, bool, Bool, "WebTrackCompanyName", File, "WebTrackCompanyName",         \
      YesTrue, Any)                                                                                \
    X(WebLogFileLocation, std::string, Text, "WebLogFileLocation", File, "WebLogFileLocation",     \
      AsType, Any)                                                                                 \
    X(WebLogIPAddressToSkip, std::string, Text, "WebLogIPAddressToSkip", File,                     \
      "WebLogIPAddressToSkip", AsType, Any)                                                        \
    X(WebReportScriptTimeout, int16_t, Int16, "WebReportScriptTimeout", File,                      \
      "WebReportScriptTimeout", AsType, ScriptTimeout)                                             \
    X(WebPortNumber, int32_t, Int32, "WebPortNumber", File, "WebPortNumber", AsType, Port)         \
    X(WebSecurePort, int32_t, Int32, "WebSecurePort", File, "WebSecurePort", AsType, Port)         \
    X(WebLCID, std::string, Text, "WebLCID", File, "WebLCID", AsType, Any)

namespace tavo {

/// The configuration object: the stored settings of the chargeback server
/// (the configuration row and the option table, read and written through
/// CTableConfigOptions, with defaults from fixed values and the defaults
/// file), the administrator's data source of this program (the one it took
/// from the data-source store, see `CWebDSN::DefaultAdminWebSiteUID`), the
/// connection string and the dialect object.
///
/// Every getter of a stored setting (but `ProcessDefinitionPath`) reloads all
/// settings when the last load is more than 100 ms old; a reload never
/// overwrites a value whose change is still waiting to be saved. Every Let
/// that changes a value marks it and saves at once, unless a `SaveHold`
/// holds the saves back. A change that a `Save` could not store is dropped
/// at once (the value goes back to the stored one), unless a `RetryHold`
/// keeps it for its holder's next `Save`; so no save ever stores a change
/// that another caller made and could not store. A `Load` that cannot read
/// the database keeps the values last read from that data source (the
/// defaults while it was never read), unmarked, and `Save` then refuses to
/// write anything. A save writes only what its callers changed (and the
/// organisation's name, as stored at that moment), never a value read
/// before another program stored its own. Load and load-group ids are taken with
/// `TakeNextLoadTrackingUID` and `TakeNextLoadGroupUID`, which never hand out
/// one id twice, also across processes. `ProcessDefinitionPath` let to ""
/// (or blanks) takes the default folder, as an empty stored value does.
class CConfigSettings : public IDBInfoSource {
  public:
    /// The ids of the stored settings, in catalogue order.
    enum ESetting : int {
#define TAVO_SETTING_ID(Name, ...) Setting_##Name,
        TAVO_CONFIG_ADDRESS_LINES(TAVO_SETTING_ID) TAVO_CONFIG_SETTINGS(TAVO_SETTING_ID)
#undef TAVO_SETTING_ID
            Setting_Count
    };

    CConfigSettings();
    ~CConfigSettings() override;
    CConfigSettings(const CConfigSettings&) = delete;
    CConfigSettings& operator=(const CConfigSettings&) = delete;

    /// The explicit string once one was let, else the string built from the
    /// data-source values (rebuilt at most every 100 ms).
    std::string ConnectionString();
    /// Makes the object use this string from now on; the data-source values
    /// then stay empty.
    void SetConnectionString(const std::string& Value);
    /// The user's short date format, "mm/dd/yyyy" when none is set.
    std::string DateFormatString() const;
    /// The dialect of the connection string's database, chosen once per
    /// connection string and object prefix; the generic dialect while the
    /// database cannot be reached (tried again at the next call). The data
    /// source's registry values behind them are read again after this
    /// process writes to the registry, or after 100 ms.
    std::shared_ptr<IDBInfo> DBInfo() override;
    /// Load, for the table operations that change the stored settings.
    void Reload() override {
        Load();
    }
    const std::string& LastErrorMessage() const {
        return lastErrorMessage_;
    }

    /// The administrator's data source (each runs LoadLocalParams first).
    std::string DataSourceName();
    std::string DataSourceParams();
    std::string DataSourcePassword();
    std::string DataSourceUserID();
    std::string DatabaseObjectPrefix();
    /// The product's installation folder (ends in "/").
    vb::Variant InstallLocation();
    /// When the product was last updated, as LoadLocalParams last read it.
    vb::Date LastUpdateDate() const {
        return lastUpdateDate_;
    }
    std::string ShowMapURL();
    /// Stores a changed URL in the registry (SaveLocalParms).
    void SetShowMapURL(const std::string& Value);

    /// Address line 1 to 4; "" and no effect for another index.
    std::string AddressLine(long Idx);
    void SetAddressLine(long Idx, const std::string& Value);
    /// No setting: always "", and the Let does nothing.
    std::string AdvSpreadSheetPath() const {
        return "";
    }
    void SetAdvSpreadSheetPath(const std::string&) {}
    /// The default archive folder of the data source: current folder +
    /// "/Archive/" + data-source name (or database file name).
    std::string ArchivePathExpected();

#define TAVO_SETTING_ACCESSORS(Name, Type, ...) \
    Type Name();                                \
    void Set##Name(Type Value);
    TAVO_CONFIG_SETTINGS(TAVO_SETTING_ACCESSORS)
#undef TAVO_SETTING_ACCESSORS

    /// Hands out the next load-tracking id (the stored value, which moves on by
    /// one) and the next load-group id (the stored last id plus one, which
    /// becomes the last id), each in one guarded update, so two callers never
    /// get the same id. False with a text when the database cannot be written.
    bool TakeNextLoadTrackingUID(int32_t& Uid);
    bool TakeNextLoadGroupUID(int32_t& Uid);
    /// Returns a load-tracking id that `TakeNextLoadTrackingUID` handed out
    /// and that no load will use: the stored value goes back to `Uid` while it
    /// still reads `Uid` + 1, so nobody took another id since; otherwise
    /// nothing changes. Waits for another program's write lock a moment at
    /// most (it then gives up, keeping the value). False with a text when
    /// the database cannot be reached or written.
    bool GiveBackLoadTrackingUID(int32_t Uid);
    /// Hands out a new id of rows that `Counter` numbers: one more than both
    /// the counter's stored value and the largest id that `LargestSql` finds
    /// (a query whose rows give an id or NULL in their first column, run
    /// while the counter is held), written back in one guarded update, so no
    /// two callers get one id and no id comes again after its row was
    /// removed (see `KeepIdTaken`). A database without the options table
    /// keeps no counter: the id is then one more than the largest; a stored
    /// counter that is not a whole number of the 32-bit range, or is its last
    /// id (after which no id can follow), counts as none and is written over.
    /// False with a text when the database cannot be read or written (an
    /// options table that refuses the write: a text that says what to check).
    bool TakeNextId(const MIdCounters::IdCounter& Counter, const std::string& LargestSql,
                    int32_t& Id);
    /// Records an id whose row is about to be removed: the counter is raised
    /// to it when lower (or set to it when it is not a whole number of the
    /// 32-bit range, or is its last id), so `TakeNextId` never hands it out
    /// again. True without a change when the counter is as high already, or
    /// the database has no options table; False with a text when it cannot be
    /// written.
    bool KeepIdTaken(const MIdCounters::IdCounter& Counter, int32_t Id);

    /// Every stored setting to its built-in default, all marked changed. With
    /// `KeepIdCounters` the id counters `NextLoadTrackingUID` and
    /// `LastLoadGroupUID` keep their values and marks, so a later `Save` never
    /// hands out ids that existing loads already hold.
    void ResetToDefaults(bool KeepIdCounters = false);
    /// Re-reads the data source and the machine's registry values; an
    /// unreadable "LastUpdateDate" leaves its error text in LastErrorMessage.
    void LoadLocalParams();
    /// Defaults, local values, then every stored setting from the database.
    void Load();
    /// Writes the map URL and every marked setting, in one transaction: on
    /// SQLite it waits for another program's write lock once, as long as the
    /// data source's Timeout; the connection takes the configured command
    /// time-out. False with a text when the last load could not read the
    /// settings (the text says why: another program's lock, or what the
    /// read met, with how to connect anew when the connection was lost), the
    /// database cannot be reached or a write fails: a setting whose write
    /// failed is not stored, and a write that gave up waiting for another
    /// program (or found the connection lost), or a commit that could not be
    /// made, ends the save with nothing written. A mark is cleared once its
    /// write is committed. What a failed save did not store is dropped
    /// (`DropUnsavedChanges`), unless a `RetryHold` lives: it then stays
    /// marked for the holder's next Save.
    bool Save();
    /// Drops every change not yet saved, so no later Save writes it: once the
    /// settings were read from the database, each takes the value last read
    /// or written again (read anew by the next getter), whatever the last
    /// reload could read. Settings of the administrator's data source that
    /// were never read take their defaults again; settings never read on a
    /// connection string let by their caller, or on no database, keep
    /// theirs, marked.
    void DropUnsavedChanges();
    /// Gives the settings' own connection, which their reads use, the
    /// command time-out stored now (as a connection opened now takes it).
    void TakeStoredTimeout();
    /// The command time-out of the settings' own connection; 0 while none is
    /// open.
    long OwnCommandTimeout() const;
    /// Reads the stored settings again now, however recent the last load,
    /// keeping the changes not yet saved (as a getter's reload does);
    /// returns `SettingsRead()`.
    bool ReadAgain();
    /// Reads the stored settings again when their last read is older than
    /// the cache (as a getter does), keeping the changes not yet saved;
    /// returns `SettingsRead()`.
    bool ReadIfStale();
    /// Whether the last load read the stored settings. When not, no Save
    /// writes them and `LoadFailure` says why; the settings then hold the
    /// values last read from this data source (with the changes not yet
    /// saved), or their defaults while they were never read from it.
    bool SettingsRead() const {
        return loaded_;
    }
    /// Whether any load read the stored settings of the data source in use.
    bool SettingsEverRead() const {
        return readOnce_;
    }
    /// Whether `Setting` holds its built-in default only because the stored
    /// settings were never read: no load read them and no caller set it.
    /// Nothing may act on files or rows through such a value.
    bool HoldsUnreadDefault(ESetting Setting) const {
        return !readOnce_ && !marks_[Setting];
    }
    /// The sentence that refuses to act on `what` (say "the process
    /// definition folder") while `HoldsUnreadDefault`: that the stored
    /// settings could not be read, why, and how to connect anew when the
    /// connection was lost.
    std::string UnreadDefaultRefusal(const std::string& what) const;
    /// The sentence of settings the last load could not read and what came
    /// of it (`outcome`, which follows "The settings could not be read":
    /// ", so ..." or " again, so ..."): another program's lock in the
    /// product's sentence; else what the read met, and how to connect anew
    /// when the connection was lost.
    std::string UnreadSentence(const std::string& outcome) const;
    /// Why the last load could not read the stored settings ("" after one
    /// that read them).
    const std::string& LoadFailure() const {
        return loadFailure_;
    }
    /// LoadFailure without the line ends that end it, to go into a sentence.
    std::string LoadFailureReason() const;
    /// Whether the last load could not read the stored settings because their
    /// connection is lost: the database ended the settings' own connection
    /// (a server that stopped answering included), or, once they had been
    /// read, none could be opened again. Connecting anew is the way back.
    bool LoadLostConnection() const;
    /// Whether a setting waits to be saved: changed by a Let (the
    /// organisation's name included) or reset, and not yet written.
    bool HasUnsavedChanges() const;

    /// Holds back the saves of the Lets while it lives: each Let marks what
    /// it changes, and the holder stores everything at once with `Save`
    /// afterwards (one transaction, so one wait for another program's lock,
    /// and one answer). Holds nest.
    class SaveHold {
      public:
        explicit SaveHold(CConfigSettings& Settings) : settings_(Settings) {
            ++settings_.saveHolds_;
        }
        ~SaveHold() { --settings_.saveHolds_; }
        SaveHold(const SaveHold&) = delete;
        SaveHold& operator=(const SaveHold&) = delete;

      private:
        CConfigSettings& settings_;
    };
    /// Keeps what a failed `Save` could not store, marked, for the holder's
    /// next Save while it lives (a window whose OK may be pressed again);
    /// when the last hold ends, what is still unsaved is dropped
    /// (`DropUnsavedChanges`). Holds nest.
    class RetryHold {
      public:
        explicit RetryHold(CConfigSettings& Settings) : settings_(Settings) {
            ++settings_.retryHolds_;
        }
        ~RetryHold() {
            if (--settings_.retryHolds_ == 0) settings_.DropUnsavedChanges();
        }
        RetryHold(const RetryHold&) = delete;
        RetryHold& operator=(const RetryHold&) = delete;

      private:
        CConfigSettings& settings_;
    };
    /// Writes the map URL to the registry.
    bool SaveLocalParms();

    /// The calendar whose recent close dates follow a saved close-date
    /// setting ("0": none; a day of the month: that day). Without one the
    /// setting is still saved, and LastErrorMessage says that no calendar was
    /// updated.
    void SetCalendarRef(std::shared_ptr<ICalendarCloseDates> Calendar) {
        calendar_ = std::move(Calendar);
    }

    /// Whether a setting waits to be saved.
    bool IsChanged(ESetting Setting) const {
        return marks_[Setting];
    }
    /// The stored name (option name or configuration column) of a setting.
    static const char* StoredName(ESetting Setting);

  private:
    struct Definition;
    static const Definition& Def(int id);

    /// LoadLocalParams that raises the run-time error of an unreadable value.
    void ReadLocalParams();
    /// Whether the values ReadLocalParams last read completely may still be
    /// used: this process wrote nothing to the registry since, and they are
    /// at most CacheMilliseconds old.
    bool LocalParamsCurrent() const;
    /// The connection string of the values as they stand now (the explicit
    /// one when let), without the 100 ms ConnectionString keeps it.
    std::string CurrentConnectionString() const;
    vb::Variant Get(int id);
    void Let(int id, const vb::Variant& value);
    void ReloadIfStale();
    void SetDefault(int id, const vb::Variant& value);
    std::string DefaultArchivePath();
    /// The definitions folder of an empty setting: the machine's registry
    /// value "ProcessDefinitionPath", else "Sample Processes" in the parent
    /// of the current folder.
    std::string DefaultProcessDefinitionPath();
    void EnsureArchiveFolder();
    void ApplyLoaded(int id, const vb::Variant& stored);
    bool WriteSetting(class CTableConfigOptions& options, int id);
    /// Writes the marked settings (and `OrgName`) inside the open transaction
    /// of `conn`; the ids written go to `written`. False with `failure` at
    /// the first write that cannot be made now (see Save): the caller rolls
    /// the transaction back. A write refused for its value leaves its
    /// failure in `failure` and goes on.
    bool WriteMarked(const std::shared_ptr<ado::Connection>& conn, std::vector<int>& written,
                     std::string& failure);
    /// Save without dropping what it could not store.
    bool SaveMarked();
    /// Why Save writes nothing while the last load could not read the
    /// settings: another program's lock in the product's sentence; else,
    /// once the settings were read, when the own connection was lost or
    /// when no connection could be opened, that they could not be read
    /// (again) and what the read met, followed by how to connect anew when
    /// the connection was lost, or could not be opened again; else that they
    /// were never loaded.
    std::string UnreadSaveFailure() const;
    /// Whether the settings are those of a data source of the store (no
    /// connection string let, and a data source named).
    bool BoundToDataSource() const;
    /// The work of Load; Load then takes the values it leaves as the stored
    /// ones.
    void LoadValues();
    void UpdateCalendar(const std::shared_ptr<ado::Connection>& conn);
    bool TakeCounter(const char* name, bool returnsOld, int32_t& Uid);
    /// Gives the counter option `name` the value `next` works out from its
    /// stored value (`absent` when it has no row, which is then made with
    /// `description`), on a connection of its own, in one guarded update;
    /// `next` runs on that connection while the counter is held. A value
    /// equal to the stored one writes nothing. A stored value that is not a
    /// whole number of the 32-bit range fails with its text, unless
    /// `fromRows` (a counter of ids the rows themselves show): it then counts
    /// as `absent` and is written over, as does the range's last id there;
    /// without `fromRows` the range's last id fails with a text (no id can
    /// follow it).
    /// Without the options table and with `fromRows`, `stored` is `next` of
    /// `absent`, `kept` False and the result True. A write the options table
    /// refuses (not for a lock or a lost connection) fails with a text that
    /// says what to check.
    using CounterStep = std::function<int32_t(ado::Connection&, int32_t current)>;
    bool StepCounter(const std::string& name, const std::string& description, int32_t absent,
                     const CounterStep& next, int32_t& stored, bool& kept, bool fromRows);
    void CloseOwnConnection();
    /// A new connection of the settings' own on the connection string;
    /// nullptr when it cannot be opened.
    std::shared_ptr<ado::Connection> OpenOwnConnection();

    std::array<vb::Variant, Setting_Count> values_;
    std::array<bool, Setting_Count> marks_{};
    /// Marks that a load or a getter set to fill in a setting stored empty
    /// (the definitions folder, the archive folder), not a caller's change:
    /// a save stores such a value only while the stored one is still empty.
    std::array<bool, Setting_Count> fillIns_{};
    /// The values as last read from or written to the database (the
    /// defaults while it was never read).
    std::array<vb::Variant, Setting_Count> stored_;
    int saveHolds_ = 0;
    int retryHolds_ = 0;
    /// Whether the last load read the database.
    bool loaded_ = false;
    /// Whether any load read the database of `readSource_`: `stored_` then
    /// holds what it holds, not defaults.
    bool readOnce_ = false;
    /// The connection string the settings were last read on.
    std::string readSource_;
    /// Why the last load did not read the database.
    std::string loadFailure_ = "The settings have not been loaded yet.";
    /// Whether the last load could not open a connection of its own.
    bool connectFailed_ = false;
    bool localLoaded_ = false;

    std::string dsnName_, dsnUser_, dsnPassword_, dsnParams_, dsnPrefix_;
    std::string installLocation_;
    vb::Date lastUpdateDate_;
    std::string mapUrl_;
    std::string explicitConnectionString_;
    bool explicit_ = false;
    std::shared_ptr<ado::Connection> ownConnection_;
    std::shared_ptr<IDBInfo> dbInfo_;
    std::shared_ptr<ICalendarCloseDates> calendar_;
    std::string lastErrorMessage_;
    std::string builtConnectionString_;
    double builtTime_ = 0;
    std::string dialectConnectionString_, dialectPrefix_;
    bool dialectKeyed_ = false;
    double loadTime_ = 0;
    double localReadTime_ = 0;  ///< 0: the local values must be read again
    uint64_t localReadWrites_ = 0;
};

}  // namespace tavo
