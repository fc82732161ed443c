#include "platform/CConfigSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

#include "ado/Connection.h"
#include "ado/DuplicateKey.h"
#include "ado/Errors.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CDBInfoGeneric.h"
#include "platform/CTableConfigOptions.h"
#include "platform/CWebDSN.h"
#include "platform/MAdminErrorLog.h"
#include "platform/MAdoHelper.h"
#include "utilities/CRegValue.h"
#include "utilities/MMath.h"
#include "utilities/MVBHelper.h"
#include "vb/Collection.h"
#include "vb/Information.h"
#include "vb/Strings.h"
#include "win/Registry.h"

namespace tavo {

namespace {

/// The longest a returned load id waits for another program's write lock.
constexpr long kGiveBackLockWaitMs = 50;

enum class Kind { Text, Bool, Int16, Int32, Date };
enum class Source { Fixed, File, Computed, None };
enum class LoadRule {
    AsType,
    YesTrue,
    NotNo,
    YesAnyCase,
    InvoiceNumber,
    CompressionLevel,
    CloseDate,
    ArchivePath,
    ProcessDefinitionPath,
    Counter,
    OrgName
};
enum class LetRule {
    Any,
    CompressionLevel,
    CompressionType,
    ArchivePath,
    DatabaseVersion,
    NotNegative,
    CloseDate,
    TrailingSlash,
    ProcessDefinitionPath,
    PriorityClass,
    Positive,
    CustomSite,
    CrystalRelease,
    ScriptTimeout,
    Port,
    AlwaysSave
};

constexpr const char* AdminKey = "SOFTWARE\\TAVO\\Admin";
constexpr double CacheMilliseconds = 100;

using S = CConfigSettings;

/// The order in which Load reads the settings.
constexpr S::ESetting LoadOrder[] = {S::Setting_OrgName,
                                     S::Setting_AddressLine1,
                                     S::Setting_AddressLine2,
                                     S::Setting_AddressLine3,
                                     S::Setting_AddressLine4,
                                     S::Setting_Use13Periods,
                                     S::Setting_UseCalendar,
                                     S::Setting_ProcessDefinitionPath,
                                     S::Setting_ProcessCurrentCloseDate,
                                     S::Setting_UseReportAccessSecurity,
                                     S::Setting_ReportStandardPath,
                                     S::Setting_ReportCustomPath,
                                     S::Setting_ReportPublishedPath,
                                     S::Setting_InvoiceNumberAutomation,
                                     S::Setting_InvoiceNumber,
                                     S::Setting_CustomReportGroupID,
                                     S::Setting_CustomSpreadsheetGroupID,
                                     S::Setting_WebDrillDownReport,
                                     S::Setting_CurrencySymbol,
                                     S::Setting_CurrencyDescription,
                                     S::Setting_CurrentDatabaseVersion,
                                     S::Setting_DatabaseConnectionTimeout,
                                     S::Setting_ProcessPriorityClassLoad,
                                     S::Setting_ArchiveCompressionLevel,
                                     S::Setting_ArchiveCompressionType,
                                     S::Setting_ArchivePath,
                                     S::Setting_NextLoadTrackingUID,
                                     S::Setting_LastLoadGroupUID,
                                     S::Setting_SessionTimeoutMinutes,
                                     S::Setting_AccountParameterSelectionLevel,
                                     S::Setting_DefaultCrystalViewer,
                                     S::Setting_WebCustomSite,
                                     S::Setting_WebBGColor,
                                     S::Setting_WebCSSLocation,
                                     S::Setting_WebImageLocation,
                                     S::Setting_WebMenuVertStartPos,
                                     S::Setting_LastReportingDate,
                                     S::Setting_IntranetAutoLogin,
                                     S::Setting_WebCrystalRelease,
                                     S::Setting_WebAccountCodeListNoName,
                                     S::Setting_WebDrilldownRateGroupReport,
                                     S::Setting_WebMinimumLicenseUsage,
                                     S::Setting_WebPortNumber,
                                     S::Setting_WebSecureLogin,
                                     S::Setting_WebSecurePort,
                                     S::Setting_WebLCID,
                                     S::Setting_WebAllowPasswordChange,
                                     S::Setting_ClientDropdownExactLen,
                                     S::Setting_WebLogFileLocation,
                                     S::Setting_WebLogIPAddressToSkip,
                                     S::Setting_WebReportScriptTimeout,
                                     S::Setting_WebTrackCompanyName,
                                     S::Setting_AuditClient,
                                     S::Setting_AuditClientContact,
                                     S::Setting_AuditClientContactNumber,
                                     S::Setting_AuditRate,
                                     S::Setting_AuditTransaction};

/// The order in which Save writes the marked settings.
constexpr S::ESetting SaveOrder[] = {S::Setting_OrgName,
                                     S::Setting_AddressLine1,
                                     S::Setting_AddressLine2,
                                     S::Setting_AddressLine3,
                                     S::Setting_AddressLine4,
                                     S::Setting_Use13Periods,
                                     S::Setting_UseCalendar,
                                     S::Setting_ProcessDefinitionPath,
                                     S::Setting_ProcessPriorityClassLoad,
                                     S::Setting_ProcessCurrentCloseDate,
                                     S::Setting_CustomReportGroupID,
                                     S::Setting_CustomSpreadsheetGroupID,
                                     S::Setting_InvoiceNumber,
                                     S::Setting_LastReportingDate,
                                     S::Setting_ReportStandardPath,
                                     S::Setting_ReportCustomPath,
                                     S::Setting_ReportPublishedPath,
                                     S::Setting_WebDrillDownReport,
                                     S::Setting_CurrencySymbol,
                                     S::Setting_CurrencyDescription,
                                     S::Setting_InvoiceNumberAutomation,
                                     S::Setting_UseReportAccessSecurity,
                                     S::Setting_SessionTimeoutMinutes,
                                     S::Setting_AccountParameterSelectionLevel,
                                     S::Setting_DefaultCrystalViewer,
                                     S::Setting_WebCustomSite,
                                     S::Setting_WebBGColor,
                                     S::Setting_WebCSSLocation,
                                     S::Setting_WebImageLocation,
                                     S::Setting_WebMenuVertStartPos,
                                     S::Setting_WebCrystalRelease,
                                     S::Setting_WebDrilldownRateGroupReport,
                                     S::Setting_WebPortNumber,
                                     S::Setting_WebLogFileLocation,
                                     S::Setting_WebLogIPAddressToSkip,
                                     S::Setting_WebReportScriptTimeout,
                                     S::Setting_WebSecurePort,
                                     S::Setting_WebLCID,
                                     S::Setting_WebMinimumLicenseUsage,
                                     S::Setting_IntranetAutoLogin,
                                     S::Setting_WebAccountCodeListNoName,
                                     S::Setting_ClientDropdownExactLen,
                                     S::Setting_WebSecureLogin,
                                     S::Setting_WebAllowPasswordChange,
                                     S::Setting_WebTrackCompanyName,
                                     S::Setting_DatabaseConnectionTimeout,
                                     S::Setting_CurrentDatabaseVersion,
                                     S::Setting_NextLoadTrackingUID,
                                     S::Setting_LastLoadGroupUID,
                                     S::Setting_AuditClient,
                                     S::Setting_AuditClientContact,
                                     S::Setting_AuditClientContactNumber,
                                     S::Setting_AuditRate,
                                     S::Setting_AuditTransaction,
                                     S::Setting_ArchiveCompressionLevel,
                                     S::Setting_ArchiveCompressionType,
                                     S::Setting_ArchivePath};

static_assert(std::size(LoadOrder) == S::Setting_Count);
static_assert(std::size(SaveOrder) == S::Setting_Count);

double Clock() {
    return MVBHelper::HighResMilliseconds().ToDouble();
}

bool ParseDouble(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && first != last;
}

/// A number, or text that reads as one ("." first, then the regional forms).
bool NumberOf(const vb::Variant& value, double& out) {
    if (value.IsNumber()) {
        out = vb::CDbl(value);
        return true;
    }
    if (!value.IsString()) return false;
    const std::string text = vb::Trim(vb::CStr(value));
    std::string invariant;
    return ParseDouble(text, out) ||
           (vb::ParseNumericText(text, invariant) && ParseDouble(invariant, out));
}

/// Whether `text` is a whole number of the range of ids (a 32-bit signed
/// integer), given in `value`; False leaves `value` as it was.
bool CounterValue(const std::string& text, int32_t& value) {
    double number = 0;
    if (!NumberOf(vb::Variant(text), number) || number != std::floor(number) ||
        number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

/// The text of a counter that the options table `table` refused to store:
/// what to check. The database's own text (`DriverText`) goes to the event
/// log beside it, so nothing of it is lost.
std::string CounterNotStored(const std::string& name, const std::string& table,
                             const std::string& DriverText) {
    return MAdminErrorLog::Logged(
        "The id counter " + name + " cannot be stored in the table " + table +
            ", so no new id was taken: check that the table exists and that the data source's "
            "user may change its rows, and that the database is not read-only. The database's "
            "own message is in the event log.",
        DriverText);
}

/// Whether a write failed because the database cannot be written now
/// (another program's lock kept past the wait, a statement time-out, a lost
/// connection), not because it refused the value: every later write would
/// wait for the same and fail.
bool CannotWriteNow(const ado::Connection& conn, const std::string& failure) {
    if (conn.IsLost() || MAdoHelper::SaysDatabaseIsBusy(failure)) return true;
    const std::string text = vb::LCase(failure);
    return text.find("statement timeout") != std::string::npos ||
           text.find("timeout expired") != std::string::npos;
}

/// Whether a statement gave a result set with a row left to read.
bool HasRows(const std::shared_ptr<ado::Recordset>& rs) {
    return rs && rs->State() == ado::adStateOpen && !rs->Eof();
}

std::string Text(const vb::Variant& value) {
    return value.IsEmpty() || value.IsNull() ? std::string() : vb::CStr(value);
}

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

/// Whether a text is empty or holds only blanks (spaces, tabs, line ends).
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string CurrentFolder() {
    return std::filesystem::current_path().string();
}

std::string ParentFolder() {
    return std::filesystem::current_path().parent_path().string();
}

/// `text` without the line ends that end it, to go into a sentence.
std::string WithoutLineEnds(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

/// That no connection could be opened to `what` ("read", "save") the
/// settings, and why when the driver said.
std::string ConnectFailure(const std::string& what, const std::string& driverReason) {
    const std::string reason = WithoutLineEnds(driverReason);
    const std::string text = "Unable to connect to the database to " + what + " the settings";
    return reason.empty() ? text + "." : text + ": " + reason;
}

void Warn(const std::string& text) {
    std::cerr << "[" << host::AppTitle << "] " << text << std::endl;
}

/// A value in the type of a setting's kind; the kind's empty value (with a
/// warning naming `what`) when it does not convert.
vb::Variant ToKind(Kind kind, const vb::Variant& value, const std::string& what) {
    switch (kind) {
        case Kind::Text:
            return Text(value);
        case Kind::Bool:
            return vb::CBool(value);
        case Kind::Int16:
        case Kind::Int32: {
            double number = 0;
            if (value.IsEmpty() || Text(value).empty())
                number = 0;
            else if (!NumberOf(value, number)) {
                Warn("'" + Text(value) + "' of " + what + " is not a number; read as 0");
                number = 0;
            }
            const double low = kind == Kind::Int16 ? -32768.0 : -2147483648.0;
            const double high = kind == Kind::Int16 ? 32767.0 : 2147483647.0;
            if (number < low - 0.5 || number > high + 0.5) {
                Warn("'" + Text(value) + "' of " + what + " is out of range; read as 0");
                number = 0;
            }
            if (kind == Kind::Int16) return vb::CInt(vb::Variant(number));
            return vb::CLng(vb::Variant(number));
        }
        case Kind::Date: {
            if (value.Type() == vb::VarType::Date) return value;
            vb::Date date;
            const std::string text = vb::Trim(Text(value));
            if (vb::ParseIsoDateTime(text, date) || vb::ParseDateText(text, date)) return date;
            if (!text.empty()) Warn("'" + text + "' of " + what + " is not a date; read as empty");
            return vb::Date{0};
        }
    }
    return vb::Variant();
}

/// An eight-character YYYYMMDD text that names a real day.
bool IsCompactDate(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(4, 2));
    const int day = std::stoi(text.substr(6, 2));
    if (year < 100 || month < 1 || month > 12 || day < 1) return false;
    const vb::Date d = vb::MakeDate(year, month, day);
    return vb::Month(d) == month && vb::Day(d) == day;
}

}  // namespace

struct CConfigSettings::Definition {
    const char* property;
    Kind kind;
    const char* stored;
    Source source;
    const char* defaultText;
    LoadRule load;
    LetRule let;
};

namespace {
#define TAVO_SETTING_DEFINITION(Name, Type, Kind_, Stored, Source_, Default, Load_, Let_) \
    {#Name, Kind::Kind_, Stored, Source::Source_, Default, LoadRule::Load_, LetRule::Let_},
}  // namespace

const CConfigSettings::Definition& CConfigSettings::Def(int id) {
    static constexpr Definition Definitions[] = {TAVO_CONFIG_ADDRESS_LINES(TAVO_SETTING_DEFINITION)
                                                     TAVO_CONFIG_SETTINGS(TAVO_SETTING_DEFINITION)};
    static_assert(std::size(Definitions) == Setting_Count);
    return Definitions[id];
}
#undef TAVO_SETTING_DEFINITION

const char* CConfigSettings::StoredName(ESetting Setting) {
    return Def(Setting).stored;
}

CConfigSettings::CConfigSettings() {
    for (int id = 0; id < Setting_Count; ++id)
        values_[id] = ToKind(Def(id).kind, vb::Variant(), "");
}

CConfigSettings::~CConfigSettings() {
    CloseOwnConnection();
}

void CConfigSettings::CloseOwnConnection() {
    if (MAdoHelper::IsConnectionOpen(ownConnection_)) {
        try {
            ownConnection_->Close();
        } catch (const vb::RuntimeError&) {
        }
    }
}

// ---- Connection string, dialect, data source -------------------------------------

std::string CConfigSettings::ConnectionString() {
    if (explicit_) return explicitConnectionString_;
    const double now = Clock();
    if (!builtConnectionString_.empty() && builtTime_ > 0 && now - builtTime_ <= CacheMilliseconds)
        return builtConnectionString_;
    builtConnectionString_ = CurrentConnectionString();
    builtTime_ = now;
    return builtConnectionString_;
}

std::string CConfigSettings::CurrentConnectionString() const {
    if (explicit_) return explicitConnectionString_;
    return MAdoHelper::MakeConnectionString(dsnName_, dsnUser_, dsnPassword_, dsnParams_,
                                            dsnPrefix_);
}

void CConfigSettings::SetConnectionString(const std::string& Value) {
    explicitConnectionString_ = Value;
    explicit_ = true;
    localReadTime_ = 0;
}

bool CConfigSettings::LocalParamsCurrent() const {
    if (localReadTime_ <= 0 || win::Registry::CommittedWrites() != localReadWrites_) return false;
    const double age = Clock() - localReadTime_;
    return age >= 0 && age <= CacheMilliseconds;
}

std::string CConfigSettings::DateFormatString() const {
    win::RegData data;
    if (win::Registry::QueryValue(win::Hive::CurrentUser, "Control Panel\\International",
                                  "sShortDate", data) == 0 &&
        !data.text.empty())
        return data.text;
    return "mm/dd/yyyy";
}

std::shared_ptr<IDBInfo> CConfigSettings::DBInfo() {
    // The data source's values are read again only when this process wrote to
    // the registry since, or after CacheMilliseconds (another process's edit),
    // and before the string is built from them.
    if (!LocalParamsCurrent()) LoadLocalParams();
    const std::string cs = ConnectionString();
    if (cs.empty()) {
        CloseOwnConnection();
        return std::make_shared<CDBInfoGeneric>();
    }
    const std::string prefix = dsnPrefix_;
    if (dialectKeyed_ && dbInfo_ && cs == dialectConnectionString_ && prefix == dialectPrefix_)
        return dbInfo_;
    dialectConnectionString_ = cs;
    dialectPrefix_ = prefix;
    CloseOwnConnection();
    dbInfo_.reset();
    CTableConfigOptions::CommandTimeoutSource timeouts;
    try {
        MAdoHelper::OpenAdoConnection(cs, ownConnection_, &timeouts);
    } catch (const vb::RuntimeError&) {
        ownConnection_.reset();
    }
    if (!MAdoHelper::IsConnectionOpen(ownConnection_)) {
        // Not kept: the next call tries the data source again.
        dialectKeyed_ = false;
        dbInfo_ = std::make_shared<CDBInfoGeneric>();
        return dbInfo_;
    }
    MAdoHelper::GetDBInfoFromADOConnection(ownConnection_, dbInfo_, /*ShowWarning=*/true);
    if (!dbInfo_) dbInfo_ = std::make_shared<CDBInfoGeneric>();
    dbInfo_->SetAdoConnectionRef(ownConnection_);
    dbInfo_->SetObjectPrefix(prefix);
    dialectKeyed_ = true;
    return dbInfo_;
}

std::string CConfigSettings::DataSourceName() {
    LoadLocalParams();
    return dsnName_;
}

std::string CConfigSettings::DataSourceParams() {
    LoadLocalParams();
    return dsnParams_;
}

std::string CConfigSettings::DataSourcePassword() {
    LoadLocalParams();
    return dsnPassword_;
}

std::string CConfigSettings::DataSourceUserID() {
    LoadLocalParams();
    return dsnUser_;
}

std::string CConfigSettings::DatabaseObjectPrefix() {
    LoadLocalParams();
    return dsnPrefix_;
}

vb::Variant CConfigSettings::InstallLocation() {
    LoadLocalParams();
    return vb::Variant(installLocation_);
}

std::string CConfigSettings::ShowMapURL() {
    LoadLocalParams();
    return mapUrl_;
}

void CConfigSettings::SetShowMapURL(const std::string& Value) {
    if (Value == mapUrl_) return;
    mapUrl_ = Value;
    SaveLocalParms();
}

void CConfigSettings::LoadLocalParams() {
    try {
        ReadLocalParams();
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = "Err#" + std::to_string(e.Number) + ": " + e.Description;
    }
}

void CConfigSettings::ReadLocalParams() {
    localReadTime_ = 0;
    const uint64_t writes = win::Registry::CommittedWrites();
    dsnName_.clear();
    dsnUser_.clear();
    dsnPassword_.clear();
    dsnParams_.clear();
    dsnPrefix_.clear();
    // The program's own data source: the one it opened, whatever another
    // program stored as the administrator's default since.
    if (!explicit_)
        CWebDSN().GetConfigSettingsDSNInfo(dsnName_, dsnUser_, dsnPassword_, dsnParams_,
                                           dsnPrefix_);
    auto read = [](win::Hive hive, const std::string& key, const std::string& name) {
        win::RegData data;
        if (win::Registry::QueryValue(hive, key, name, data) != 0) return std::string();
        return data.type == win::RegType::DWord ? std::to_string(data.dword) : data.text;
    };
    const std::string updated = read(win::Hive::LocalMachine, AdminKey, "LastUpdateDate");
    if (!updated.empty()) {
        auto field = [&](std::size_t pos, std::size_t len) {
            return vb::CInt(vb::Variant(updated.substr(std::min(pos, updated.size()), len)));
        };
        const vb::Date day = vb::DateSerial(field(0, 4), field(4, 2), field(6, 2));
        const vb::Date time = vb::TimeSerial(field(9, 2), field(11, 2), field(13, 2));
        lastUpdateDate_ = vb::Date{day.serial + time.serial};
    }
    const std::string install = read(win::Hive::LocalMachine, AdminKey, "InstallLocation");
    if (!install.empty()) {
        installLocation_ = install;
    } else {
        const std::string clsid =
            read(win::Hive::ClassesRoot, "TavoAdminLib.CConfigSettings\\Clsid", "");
        const std::string file = clsid.empty() ? std::string()
                                               : read(win::Hive::ClassesRoot,
                                                      "CLSID\\" + clsid + "\\InProcServer32", "");
        const std::size_t cut = file.find_last_of("/\\");
        if (cut != std::string::npos) {
            const std::string folder = file.substr(0, cut);
            const std::size_t up = folder.find_last_of("/\\");
            installLocation_ = up == std::string::npos ? folder : folder.substr(0, up + 1);
            win::Registry::SetValue(win::Hive::LocalMachine, AdminKey,
                                    win::RegData::String("InstallLocation", installLocation_));
        }
    }
    mapUrl_ = read(win::Hive::LocalMachine, AdminKey, "ShowMapURL");
    localLoaded_ = true;
    localReadWrites_ = writes;
    localReadTime_ = Clock();
}

bool CConfigSettings::SaveLocalParms() {
    lastErrorMessage_.clear();
    try {
        CRegValue value;
        value.SetKey(win::Hive::LocalMachine);
        value.SetSubKey(AdminKey);
        value.SetValueName("ShowMapURL");
        value.SetValue(mapUrl_);
        if (value.Update()) return true;
        lastErrorMessage_ = value.LastErrorMessage();
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = "Err#" + std::to_string(e.Number) + ": " + e.Description;
    }
    return false;
}

// ---- Getters and Lets ----------------------------------------------------------------

void CConfigSettings::TakeStoredTimeout() {
    if (!MAdoHelper::IsConnectionOpen(ownConnection_)) return;
    try {
        ownConnection_->CommandTimeout(
            CTableConfigOptions::CommandTimeoutSource::StoredOrOwn(*ownConnection_));
    } catch (const std::exception&) {
        // Unreadable or gone: the next read finds out and says why.
    }
}

long CConfigSettings::OwnCommandTimeout() const {
    return MAdoHelper::IsConnectionOpen(ownConnection_) ? ownConnection_->CommandTimeout() : 0;
}

bool CConfigSettings::ReadAgain() {
    loadTime_ = 0;
    ReloadIfStale();
    return loaded_;
}

bool CConfigSettings::ReadIfStale() {
    ReloadIfStale();
    return loaded_;
}

void CConfigSettings::ReloadIfStale() {
    if (loadTime_ > 0 && Clock() - loadTime_ <= CacheMilliseconds) return;
    // Changes not yet saved survive the reload.
    // A value filled in for a setting stored empty is worked out again by the
    // load, which takes what another program stored meanwhile.
    std::vector<std::pair<int, vb::Variant>> pending;
    for (int id = 0; id < Setting_Count; ++id)
        if (marks_[id] && !fillIns_[id]) pending.emplace_back(id, values_[id]);
    Load();
    for (auto& [id, value] : pending) {
        values_[id] = std::move(value);
        marks_[id] = true;
    }
    loadTime_ = Clock();
}

vb::Variant CConfigSettings::Get(int id) {
    if (id == Setting_ProcessDefinitionPath) {
        std::string path = Text(values_[id]);
        if (!EndsInSeparator(path)) path += '/';
        return path;
    }
    ReloadIfStale();
    if (id == Setting_ArchivePath) EnsureArchiveFolder();
    return values_[id];
}

void CConfigSettings::Let(int id, const vb::Variant& value) {
    const Definition& def = Def(id);
    vb::Variant v = value;
    switch (def.let) {
        case LetRule::Any:
        case LetRule::AlwaysSave:
            break;
        case LetRule::CompressionLevel:
            v = std::clamp(vb::CLng(v), int32_t{1}, int32_t{9});
            break;
        case LetRule::CompressionType: {
            const std::string t = vb::UCase(Text(v));
            v = (t == "BURROWSWHEELER" || t == "NONE" || t == "DEFLATE" || t == "DEFLATE64")
                    ? t
                    : std::string("DEFLATE");
            break;
        }
        case LetRule::ArchivePath: {
            std::string t = Text(v);
            if (t.empty())
                t = CurrentFolder() + "/Archive";
            else if (EndsInSeparator(t))
                t.pop_back();
            v = t;
            break;
        }
        case LetRule::DatabaseVersion: {
            const std::string t = Text(v);
            if (vb::Len(t) != 7 || t[3] != '.') return;
            break;
        }
        case LetRule::NotNegative:
            if (vb::CLng(v) < 0) return;
            break;
        case LetRule::CloseDate: {
            const std::string t = Text(v);
            double day = -1;
            const bool dayOfMonth = vb::Len(t) <= 2 && !t.empty() &&
                                    NumberOf(vb::Variant(t), day) && day >= 0 && day <= 31;
            if (!IsCompactDate(t) && !dayOfMonth) v = std::string("0");
            break;
        }
        case LetRule::ProcessDefinitionPath: {
            // An emptied path means what an empty stored one means: the
            // default folder (never "/", which a bare trailing "/" would be).
            if (IsBlank(Text(v))) v = DefaultProcessDefinitionPath();
            [[fallthrough]];
        }
        case LetRule::TrailingSlash: {
            std::string t = Text(v);
            if (!EndsInSeparator(t)) t += '/';
            v = t;
            break;
        }
        case LetRule::PriorityClass: {
            const std::string t = vb::UCase(Text(v));
            v = std::string(t == "HIGH"          ? "High"
                            : t == "ABOVENORMAL" ? "AboveNormal"
                            : t == "NORMAL"      ? "Normal"
                            : t == "IDLE"        ? "Idle"
                                                 : "BelowNormal");
            break;
        }
        case LetRule::Positive:
            if (vb::CLng(v) <= 0) return;
            break;
        case LetRule::CustomSite: {
            const std::string t = Text(v);
            if (t != "D" && t != "C") v = std::string("D");
            break;
        }
        case LetRule::CrystalRelease: {
            const std::string t = Text(v);
            if (t != "90" && t != "85" && t != "10") return;
            break;
        }
        case LetRule::ScriptTimeout:
            if (vb::CLng(v) < 600 || vb::CLng(v) > 2700) return;
            break;
        case LetRule::Port:
            if (vb::CLng(v) > 65535) return;
            break;
    }
    v = ToKind(def.kind, v, def.property);
    if (def.let != LetRule::AlwaysSave && vb::VariantEquals(values_[id], v) &&
        values_[id].Type() == v.Type())
        return;
    values_[id] = v;
    // The organisation's name is written by every Save; its mark keeps an
    // unsaved name over a reload all the same.
    marks_[id] = true;
    fillIns_[id] = false;
    if (saveHolds_ == 0) Save();
}

std::string CConfigSettings::AddressLine(long Idx) {
    if (Idx < 1 || Idx > 4) return "";
    return Text(Get(Setting_AddressLine1 + static_cast<int>(Idx) - 1));
}

void CConfigSettings::SetAddressLine(long Idx, const std::string& Value) {
    if (Idx < 1 || Idx > 4) return;
    Let(Setting_AddressLine1 + static_cast<int>(Idx) - 1, vb::Variant(Value));
}

std::string CConfigSettings::DefaultArchivePath() {
    std::string name = dsnName_;
    // The string as the values stand now, not ConnectionString's: built
    // before Load read the data source, that one would be kept for the
    // connection Load opens next.
    if (name.empty())
        name = std::filesystem::path(
                   MAdoHelper::GetConnectionStringValue(CurrentConnectionString(), "Database"))
                   .filename()
                   .string();
    const std::string folder = CurrentFolder() + "/Archive";
    return name.empty() ? folder : folder + "/" + name;
}

std::string CConfigSettings::DefaultProcessDefinitionPath() {
    win::RegData data;
    // A machine value of blanks names no folder (it would be one relative to
    // the current folder): the shipped folder stands in for it too.
    if (win::Registry::QueryValue(win::Hive::LocalMachine, AdminKey, "ProcessDefinitionPath",
                                  data) == 0 &&
        !IsBlank(data.text))
        return data.text;
    return (std::filesystem::path(ParentFolder()) / "Sample Processes").string();
}

std::string CConfigSettings::ArchivePathExpected() {
    return DefaultArchivePath();
}

void CConfigSettings::EnsureArchiveFolder() {
    if (Text(values_[Setting_ArchivePath]).empty()) {
        values_[Setting_ArchivePath] = DefaultArchivePath();
        fillIns_[Setting_ArchivePath] = !marks_[Setting_ArchivePath];
        marks_[Setting_ArchivePath] = true;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder(Text(values_[Setting_ArchivePath]));
    if (fs::is_directory(folder, ec)) return;
    // The default folder is made with the folders above it; a folder the user
    // chose is made only when its parent exists. Archives hold usage rows, so
    // every folder made here is private to its owner.
    const bool byDefault = folder == fs::path(DefaultArchivePath());
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (!byDefault || p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec)) return;
        fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
}

namespace {
template <typename T>
T As(const vb::Variant& v);
template <>
std::string As<std::string>(const vb::Variant& v) {
    return Text(v);
}
template <>
bool As<bool>(const vb::Variant& v) {
    return vb::CBool(v);
}
template <>
int16_t As<int16_t>(const vb::Variant& v) {
    return vb::CInt(v);
}
template <>
int32_t As<int32_t>(const vb::Variant& v) {
    return vb::CLng(v);
}
template <>
vb::Date As<vb::Date>(const vb::Variant& v) {
    return vb::CDate(v);
}
}  // namespace

#define TAVO_SETTING_ACCESSORS(Name, Type, ...)   \
    Type CConfigSettings::Name() {                \
        return As<Type>(Get(Setting_##Name));     \
    }                                             \
    void CConfigSettings::Set##Name(Type Value) { \
        Let(Setting_##Name, vb::Variant(Value));  \
    }
TAVO_CONFIG_SETTINGS(TAVO_SETTING_ACCESSORS)
#undef TAVO_SETTING_ACCESSORS

// ---- Defaults, Load, Save ------------------------------------------------------------

void CConfigSettings::SetDefault(int id, const vb::Variant& value) {
    values_[id] = value;
    marks_[id] = true;
    fillIns_[id] = false;
}

void CConfigSettings::ResetToDefaults(bool KeepIdCounters) {
    vb::Collection defaults;
    CTableConfigOptions options;
    options.GetDefaultOptionValues(defaults);
    for (int id = 0; id < Setting_Count; ++id) {
        if (KeepIdCounters && (id == Setting_NextLoadTrackingUID || id == Setting_LastLoadGroupUID))
            continue;
        const Definition& def = Def(id);
        switch (def.source) {
            case Source::None:
                break;
            case Source::Fixed:
                SetDefault(id, def.kind == Kind::Bool
                                   ? vb::Variant(std::string(def.defaultText) == "Y")
                                   : ToKind(def.kind, vb::Variant(def.defaultText), def.property));
                break;
            case Source::File: {
                const std::string text =
                    defaults.Exists(def.defaultText) ? Text(defaults.Item(def.defaultText)) : "";
                SetDefault(id, def.kind == Kind::Bool
                                   ? vb::Variant(text == "Y")
                                   : ToKind(def.kind, vb::Variant(text),
                                            std::string("the default of ") + def.property));
                break;
            }
            case Source::Computed:
                if (id == Setting_ProcessDefinitionPath)
                    SetDefault(
                        id, (std::filesystem::path(ParentFolder()) / "Sample Processes").string());
                else if (id == Setting_ArchivePath)
                    SetDefault(id, DefaultArchivePath());
                else
                    SetDefault(id, ParentFolder() + "/Server/Reports/" + def.defaultText + "/");
                break;
        }
    }
    if (dsnPrefix_.empty() && DBInfo()->DBType() == EDBType_SQLServer) {
        dsnPrefix_ = "dbo.";
        // The stored prefix (not this one) keys the dialect at the next call.
        localReadTime_ = 0;
    }
}

void CConfigSettings::ApplyLoaded(int id, const vb::Variant& stored) {
    const Definition& def = Def(id);
    const std::string text = Text(stored);
    double number = 0;
    marks_[id] = false;
    fillIns_[id] = false;
    switch (def.load) {
        case LoadRule::AsType:
            values_[id] = ToKind(def.kind, stored, def.property);
            break;
        case LoadRule::YesTrue:
            values_[id] = text == "Y";
            break;
        case LoadRule::NotNo:
            values_[id] = text != "N";
            break;
        case LoadRule::YesAnyCase:
            values_[id] = vb::UCase(text) == "Y";
            break;
        case LoadRule::InvoiceNumber:
            values_[id] = !text.empty() && NumberOf(vb::Variant(text), number)
                              ? ToKind(Kind::Int32, vb::Variant(number), def.property)
                              : vb::Variant(int32_t{1});
            break;
        case LoadRule::CompressionLevel:
            values_[id] =
                NumberOf(vb::Variant(text), number)
                    ? std::clamp(vb::CLng(ToKind(Kind::Int32, vb::Variant(number), def.property)),
                                 int32_t{1}, int32_t{9})
                    : int32_t{9};
            break;
        case LoadRule::CloseDate:
            values_[id] = text.empty() ? std::string("0") : text;
            break;
        case LoadRule::ArchivePath:
            values_[id] = text.empty() ? DefaultArchivePath() : text;
            break;
        case LoadRule::ProcessDefinitionPath: {
            values_[id] = text;
            if (!text.empty()) break;
            values_[id] = DefaultProcessDefinitionPath();
            marks_[id] = true;
            fillIns_[id] = true;
            break;
        }
        case LoadRule::Counter:
            values_[id] = text.empty() ? vb::Variant(int32_t{0})
                                       : ToKind(Kind::Int32, vb::Variant(text), def.property);
            break;
        case LoadRule::OrgName:
            values_[id] = text;
            break;
    }
}

void CConfigSettings::Load() {
    LoadValues();
    const std::string source = CurrentConnectionString();
    if (loaded_) {
        stored_ = values_;
        readOnce_ = true;
        readSource_ = source;
        return;
    }
    // A read that fails never turns settings once read into their defaults:
    // they keep the values last read or written, unmarked (a reload puts the
    // changes not yet saved back over them).
    if (readOnce_ && source == readSource_) {
        values_ = stored_;
        fillIns_.fill(false);
        return;
    }
    // Never read from this data source: its defaults.
    readOnce_ = false;
    stored_ = values_;
}

void CConfigSettings::LoadValues() {
    lastErrorMessage_.clear();
    loaded_ = false;
    try {
        ResetToDefaults();
        ReadLocalParams();
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ =
            MAdoHelper::BuildErrorMessage(&e, ownConnection_ ? &ownConnection_->Errors() : nullptr);
        loadFailure_ = lastErrorMessage_;
        marks_.fill(false);
        return;
    }
    CTableConfigOptions::CommandTimeoutSource timeouts;
    connectFailed_ = false;
    std::string connectFailure;
    if (!MAdoHelper::IsConnectionOpen(ownConnection_)) {
        try {
            MAdoHelper::OpenAdoConnection(ConnectionString(), ownConnection_, &timeouts,
                                          &connectFailure);
        } catch (const vb::RuntimeError& e) {
            ownConnection_.reset();
            connectFailure = e.Description;
        }
    }
    // A database that cannot be reached or read leaves the defaults, unmarked:
    // nothing of them may be written over the stored configuration.
    if (!MAdoHelper::IsConnectionOpen(ownConnection_)) {
        loadFailure_ = ConnectFailure("read", connectFailure);
        connectFailed_ = true;
        marks_.fill(false);
        return;
    }
    CTableConfigOptions options;
    options.SetAdoConnectionRef(ownConnection_);
    const auto unread = [&] {
        lastErrorMessage_ = options.LastErrorMessage();
        loadFailure_ = lastErrorMessage_.empty() ? std::string("The settings could not be read.")
                                                 : lastErrorMessage_;
        marks_.fill(false);
    };
    vb::Variant probe;
    if (!options.GetConfigOptionValue("OrgName", probe)) return unread();
    for (ESetting id : LoadOrder) {
        vb::Variant value;
        // The lookups share one reading of the tables while they follow each
        // other closely; one that had to read them again and could not leaves
        // nothing of this load to trust.
        if (!options.GetConfigOptionValue(Def(id).stored, value) && options.LookupUnread())
            return unread();
        try {
            ApplyLoaded(id, value);
        } catch (const vb::RuntimeError& e) {
            Warn(std::string("setting ") + Def(id).property + " not read: " + e.Description);
        }
    }
    loaded_ = true;
    loadFailure_.clear();
}

bool CConfigSettings::WriteSetting(CTableConfigOptions& options, int id) {
    const Definition& def = Def(id);
    const vb::Variant& value = values_[id];
    if (def.kind == Kind::Bool)
        return options.SetConfigOptionValue(def.stored, std::string(vb::CBool(value) ? "Y" : "N"));
    return options.SetConfigOptionValue(def.stored, value);
}

void CConfigSettings::UpdateCalendar(const std::shared_ptr<ado::Connection>& conn) {
    const std::string value = Text(values_[Setting_ProcessCurrentCloseDate]);
    double day = 0;
    const bool noDate = value == "0";
    const bool dayOfMonth =
        !noDate && vb::Len(value) <= 2 && NumberOf(vb::Variant(value), day) && day >= 1;
    // A full date (YYYYMMDD) names no day of the month: the calendar stays as it is.
    if (!noDate && !dayOfMonth) return;
    if (!calendar_) {
        lastErrorMessage_ =
            "The close date was saved, but no calendar was updated: none was given to the "
            "settings object.";
        return;
    }
    calendar_->SetAdoConnectionRef(conn);
    const bool ok = noDate ? calendar_->UpdateCloseDateToNoDate()
                           : calendar_->UpdateCloseDateFromDayOfMonth(static_cast<long>(day));
    if (!ok) lastErrorMessage_ = calendar_->LastErrorMessage();
    calendar_->SetAdoConnectionRef(nullptr);
}

bool CConfigSettings::BoundToDataSource() const {
    return !explicit_ && !dsnName_.empty();
}

bool CConfigSettings::HasUnsavedChanges() const {
    return std::find(marks_.begin(), marks_.end(), true) != marks_.end();
}

bool CConfigSettings::WriteMarked(const std::shared_ptr<ado::Connection>& conn,
                                  std::vector<int>& written, std::string& failure) {
    CTableConfigOptions options;
    options.SetAdoConnectionRef(conn);
    options.SetConfigSettingsRef(this);
    for (ESetting id : SaveOrder) {
        // The organisation's name is written by every save: unchanged here,
        // as it is stored at this moment, so no save puts back a name that
        // another program stored since it was read.
        const bool rewrite = id == Setting_OrgName && !marks_[id];
        if (!rewrite && !marks_[id]) continue;
        bool stored = false;
        {
            // A write refused for its value is undone alone: the others are
            // still made (on PostgreSQL a failed statement would otherwise
            // end the whole transaction).
            ado::Transaction one(*conn);
            if (rewrite) {
                vb::Variant now;
                stored = options.RewriteFixedProperty(Def(id).stored, now);
                if (stored) values_[id] = Text(now);
            } else if (fillIns_[id]) {
                // A folder filled in for a setting stored empty is stored
                // only while it is still empty; else the stored one stands.
                vb::Variant now = values_[id];
                stored = options.KeepFirstConfigOptionValue(Def(id).stored, now);
                if (stored) values_[id] = Text(now);
            } else {
                stored = WriteSetting(options, id);
            }
            if (stored) one.commit();
        }
        if (!stored) {
            const std::string text =
                options.LastErrorMessage().empty()
                    ? std::string("Unable to save setting '") + Def(id).stored + "'."
                    : options.LastErrorMessage();
            if (CannotWriteNow(*conn, text)) {
                failure = text;
                return false;
            }
            if (failure.empty()) failure = text;
            continue;
        }
        written.push_back(id);
        if (id == Setting_ProcessCurrentCloseDate) UpdateCalendar(conn);
    }
    return true;
}

bool CConfigSettings::Save() {
    if (SaveMarked()) return true;
    if (retryHolds_ == 0) DropUnsavedChanges();
    return false;
}

void CConfigSettings::DropUnsavedChanges() {
    // Once read, a change goes back to the value last read or written, also
    // when the last reload could not read the database. The administrator's
    // settings, bound to a data source, drop it also while they could never
    // be read (back to the defaults): carried over to a later load that
    // reads them, it would be stored by the next save, unasked. Settings
    // never read on a connection string their caller let, or on no database
    // at all, keep their changes in memory, marked, as their callers set
    // them: no save writes them while they are not read.
    if (!readOnce_ && !BoundToDataSource()) return;
    bool dropped = false;
    for (int id = 0; id < Setting_Count; ++id) {
        if (!marks_[id]) continue;
        values_[id] = stored_[id];
        marks_[id] = false;
        fillIns_[id] = false;
        dropped = true;
    }
    // The next getter reads the stored settings again, with what a load
    // works out and marks itself (a folder to fill in, say).
    if (dropped) loadTime_ = 0;
}

bool CConfigSettings::LoadLostConnection() const {
    return !loaded_ &&
           (MAdoHelper::IsConnectionLost(ownConnection_) || (connectFailed_ && readOnce_));
}

std::string CConfigSettings::LoadFailureReason() const {
    return WithoutLineEnds(loadFailure_);
}

std::string CConfigSettings::UnreadSaveFailure() const {
    const std::string reason = LoadFailureReason();
    if (MAdoHelper::SaysDatabaseIsBusy(reason))
        return MAdoHelper::OtherProgramsLockReason(
            reason,
            "the settings could not be read, so none was saved. Try again when that program has "
            "finished.");
    // The last read failed on the settings' own connection, which the
    // database has ended (or a server that stopped answering), or could not
    // open one anew after the settings were read: the reason, and how to
    // connect anew.
    const bool lost = LoadLostConnection();
    if (!readOnce_ && !lost && !connectFailed_)
        return "The settings were not loaded from the database; saving them would overwrite the "
               "stored configuration with defaults.";
    std::string text = std::string(readOnce_ ? "The settings could not be read again from the "
                                               "database, so none was saved: "
                                             : "The settings could not be read from the "
                                               "database, so none was saved: ") +
                       reason;
    if (lost) text += "\n\n" + MAdoHelper::LostConnectionText();
    return text;
}

std::string CConfigSettings::UnreadDefaultRefusal(const std::string& what) const {
    return UnreadSentence(", so " + what + " is not known and nothing was done");
}

std::string CConfigSettings::UnreadSentence(const std::string& outcome) const {
    const std::string reason = LoadFailureReason();
    const std::string unread = "settings could not be read" + outcome;
    if (MAdoHelper::SaysDatabaseIsBusy(reason))
        return MAdoHelper::OtherProgramsLockReason(
            reason, "the " + unread + ". Try again when that program has finished.");
    std::string text = "The " + unread + (reason.empty() ? "." : ": " + reason);
    if (LoadLostConnection()) text += "\n\n" + MAdoHelper::LostConnectionText();
    return text;
}

bool CConfigSettings::SaveMarked() {
    lastErrorMessage_.clear();
    if (localLoaded_) SaveLocalParms();
    if (!loaded_) {
        lastErrorMessage_ = UnreadSaveFailure();
        return false;
    }
    std::shared_ptr<ado::Connection> conn;
    CTableConfigOptions::CommandTimeoutSource timeouts;
    std::string connectFailure;
    try {
        MAdoHelper::OpenAdoConnection(ConnectionString(), conn, &timeouts, &connectFailure);
    } catch (const vb::RuntimeError& e) {
        conn.reset();
        connectFailure = e.Description;
    }
    if (!MAdoHelper::IsConnectionOpen(conn)) {
        lastErrorMessage_ = ConnectFailure("save", connectFailure);
        // Read before: the connection they were read on is gone too.
        if (readOnce_) lastErrorMessage_ += "\n\n" + MAdoHelper::LostConnectionText();
        return false;
    }
    std::vector<int> written;
    std::string failure;
    try {
        // One transaction for every write: on SQLite its begin takes the
        // write lock, so another program's lock is waited for once.
        ado::Transaction tx(*conn);
        if (WriteMarked(conn, written, failure)) {
            tx.commit();
        } else {
            written.clear();
        }
    } catch (const vb::RuntimeError& e) {
        failure = MAdoHelper::BuildErrorMessage(&e, &conn->Errors());
        written.clear();
    }
    try {
        conn->Close();
    } catch (const vb::RuntimeError&) {
    }
    for (int id : written) {
        marks_[id] = false;
        fillIns_[id] = false;
        stored_[id] = values_[id];
    }
    if (failure.empty()) return true;
    lastErrorMessage_ = MAdoHelper::OtherProgramsLockReason(
        failure, "the settings were not saved. Try again when that program has finished.");
    return false;
}

// ---- Id counters ------------------------------------------------------------------------

bool CConfigSettings::StepCounter(const std::string& name, const std::string& description,
                                  int32_t absent, const CounterStep& next, int32_t& stored,
                                  bool& kept, bool fromRows) {
    lastErrorMessage_.clear();
    stored = 0;
    kept = false;
    std::shared_ptr<ado::Connection> conn = OpenOwnConnection();
    if (!conn) {
        lastErrorMessage_ = "Unable to connect to the database to take the next " + name + ".";
        return false;
    }
    CTableConfigOptions options;
    options.SetConfigSettingsRef(this);
    const std::string table = options.TableNames()[1];
    const std::string quotedName = MAdoHelper::QuoteSqlString(name);
    const auto close = [&conn] {
        try {
            conn->Close();
        } catch (const vb::RuntimeError&) {
        }
    };
    constexpr int Attempts = 20;
    bool done = false;
    bool writing = false;  // whether the statement that runs writes the counter
    try {
        std::shared_ptr<IDBInfo> dialect;
        MAdoHelper::GetDBInfoFromADOConnection(conn, dialect, /*ShowWarning=*/false);
        for (int attempt = 0; attempt < Attempts && !done; ++attempt) {
            ado::Transaction tx(*conn);
            // Another program's lock of the counter's row is waited for as
            // long as a statement may run, and then named as a lock.
            MAdoHelper::LockWaitLimit lockWaits(*conn, *dialect, conn->CommandTimeout());
            // Writing first takes the write lock before the read (SQLite) or
            // the row lock (PostgreSQL), so two takers wait for each other
            // instead of both reading and then failing to write.
            writing = true;
            conn->Execute("UPDATE " + table + " SET PropertyValue = PropertyValue WHERE " +
                              "PropertyName='" + quotedName + "'",
                          nullptr, ado::adCmdText | ado::adExecuteNoRecords);
            writing = false;
            auto rs = conn->Execute("SELECT PropertyValue FROM " + table + " WHERE PropertyName='" +
                                    quotedName + "'");
            long affected = 0;
            if (HasRows(rs)) {
                const std::string old = Text(MAdoHelper::GetFieldValue(rs->Fields(0L)));
                int32_t current = 0;
                bool readable = old.empty() || CounterValue(old, current);
                // A counter of ids at the last id of the range is damaged too:
                // no id can follow it.
                if (fromRows && readable && current == std::numeric_limits<int32_t>::max())
                    readable = false;
                if (!readable && !fromRows) {
                    double number = 0;
                    lastErrorMessage_ = "The stored " + name + " '" + old + "' is not " +
                                        (NumberOf(vb::Variant(old), number)
                                             ? "a whole number from -2147483648 to 2147483647."
                                             : "a number.");
                    return false;
                }
                // A counter of load ids moves on by one: none can follow the
                // range's last id.
                if (!fromRows && readable && current == std::numeric_limits<int32_t>::max()) {
                    lastErrorMessage_ = "The stored " + name + " '" + old +
                                        "' is the last id of its range: no id can follow it.";
                    return false;
                }
                // A counter whose ids the rows show is worked out from the
                // rows alone when its stored value is damaged, and written anew.
                stored = next(*conn, readable ? current : absent);
                if (readable && stored == current && !old.empty()) {
                    // Already as high: nothing to write.
                    tx.commit();
                    done = true;
                    break;
                }
                writing = true;
                conn->Execute("UPDATE " + table + " SET PropertyValue = '" +
                                  std::to_string(stored) + "' WHERE PropertyName='" + quotedName +
                                  "' AND PropertyValue" +
                                  (rs->Fields(0L).Value().IsNull()
                                       ? std::string(" IS NULL")
                                       : "='" + MAdoHelper::QuoteSqlString(old) + "'"),
                              &affected, ado::adCmdText | ado::adExecuteNoRecords);
            } else {
                stored = next(*conn, absent);
                writing = true;
                try {
                    conn->Execute("INSERT INTO " + table +
                                      "(PropertyName, PropertyValue, PropertyDescription, "
                                      "PropertyType, Sequence) VALUES ('" +
                                      quotedName + "', '" + std::to_string(stored) + "', '" +
                                      MAdoHelper::QuoteSqlString(description) + "', 1, 0)",
                                  &affected, ado::adCmdText | ado::adExecuteNoRecords);
                } catch (const vb::RuntimeError&) {
                    // Only another process that inserted it first is a reason
                    // to read again; any other refusal ends the step.
                    if (!ado::IsDuplicateKey(conn->Errors())) throw;
                    affected = 0;
                }
            }
            writing = false;
            if (affected == 1) {
                tx.commit();
                done = true;
            }
        }
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = MAdoHelper::BuildErrorMessage(&e, &conn->Errors());
        // A database without the options table keeps no counter: the value
        // is worked out as from a counter that was never set.
        bool missing = false;
        if (fromRows) {
            try {
                const std::shared_ptr<IDBInfo> dialect = DBInfo();
                missing = dialect && !dialect->ObjectExists(table, EDBObjectTypes_Table);
                if (missing) stored = next(*conn, absent);
            } catch (const vb::RuntimeError& again) {
                if (missing) {
                    // Without the table the step itself failed, not a write.
                    lastErrorMessage_ = MAdoHelper::BuildErrorMessage(&again, &conn->Errors());
                    writing = false;
                }
                missing = false;
            }
        }
        if (!missing && writing && !MAdoHelper::IsConnectionLost(conn) &&
            !MAdoHelper::SaysDatabaseIsBusy(lastErrorMessage_))
            lastErrorMessage_ = CounterNotStored(name, table, lastErrorMessage_);
        close();
        if (!missing) {
            stored = 0;
            return false;
        }
        lastErrorMessage_.clear();
        return true;
    }
    close();
    if (!done) {
        lastErrorMessage_ = "Unable to take the next " + name + ": the stored value kept changing.";
        stored = 0;
        return false;
    }
    kept = true;
    for (int id = 0; id < Setting_Count; ++id) {
        if (Def(id).stored != name) continue;
        values_[id] = stored;
        stored_[id] = stored;
        marks_[id] = false;
    }
    return true;
}

bool CConfigSettings::TakeCounter(const char* name, bool returnsOld, int32_t& Uid) {
    int32_t stored = 0;
    bool kept = false;
    // A missing row counts as 1 for a counter of the next id, 0 for one of
    // the last id.
    if (!StepCounter(
            name, name, returnsOld ? 1 : 0,
            [](ado::Connection&, int32_t current) { return current + 1; }, stored, kept,
            /*fromRows=*/false)) {
        Uid = 0;
        return false;
    }
    Uid = returnsOld ? stored - 1 : stored;
    return true;
}

bool CConfigSettings::TakeNextId(const MIdCounters::IdCounter& Counter,
                                 const std::string& LargestSql, int32_t& Id) {
    Id = 0;
    bool kept = false;
    return StepCounter(
        Counter.name, Counter.description, 0,
        [&LargestSql](ado::Connection& conn, int32_t current) {
            int32_t largest = current;
            auto rs = conn.Execute(LargestSql);
            for (; HasRows(rs); rs->MoveNext()) {
                const vb::Variant value = rs->Fields(0L).Value();
                if (!value.IsNull()) largest = std::max(largest, vb::CLng(value));
            }
            if (largest == std::numeric_limits<int32_t>::max())
                throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
            return largest + 1;
        },
        Id, kept, /*fromRows=*/true);
}

bool CConfigSettings::KeepIdTaken(const MIdCounters::IdCounter& Counter, int32_t Id) {
    int32_t stored = 0;
    bool kept = false;
    return StepCounter(
        Counter.name, Counter.description, 0,
        [Id](ado::Connection&, int32_t current) { return std::max(current, Id); }, stored, kept,
        /*fromRows=*/true);
}

bool CConfigSettings::TakeNextLoadTrackingUID(int32_t& Uid) {
    return TakeCounter("NextLoadTrackingUID", /*returnsOld=*/true, Uid);
}

bool CConfigSettings::TakeNextLoadGroupUID(int32_t& Uid) {
    return TakeCounter("LastLoadGroupUID", /*returnsOld=*/false, Uid);
}

std::shared_ptr<ado::Connection> CConfigSettings::OpenOwnConnection() {
    std::shared_ptr<ado::Connection> conn;
    // The command time-out as stored now, as every connection of the data
    // source takes it.
    CTableConfigOptions::CommandTimeoutSource timeouts;
    try {
        MAdoHelper::OpenAdoConnection(ConnectionString(), conn, &timeouts);
    } catch (const vb::RuntimeError&) {
        return nullptr;
    }
    return MAdoHelper::IsConnectionOpen(conn) ? conn : nullptr;
}

bool CConfigSettings::GiveBackLoadTrackingUID(int32_t Uid) {
    lastErrorMessage_.clear();
    if (Uid < 1 || Uid == std::numeric_limits<int32_t>::max()) return true;
    const std::shared_ptr<ado::Connection> conn = OpenOwnConnection();
    if (!conn) {
        lastErrorMessage_ =
            "Unable to connect to the database to give back load id " + std::to_string(Uid) + ".";
        return false;
    }
    CTableConfigOptions options;
    options.SetConfigSettingsRef(this);
    long changed = 0;
    try {
        // A moment's wait for the write lock at most: the caller has failed
        // already, and an id left unused is only a gap.
        conn->AsyncLockWaitSlice(kGiveBackLockWaitMs);
        ado::Transaction tx(*conn);
        conn->Execute("UPDATE " + options.TableNames()[1] + " SET PropertyValue = '" +
                          std::to_string(Uid) +
                          "' WHERE PropertyName='NextLoadTrackingUID' AND PropertyValue='" +
                          std::to_string(Uid + 1) + "'",
                      &changed, ado::adCmdText | ado::adExecuteNoRecords);
        tx.commit();
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = MAdoHelper::BuildErrorMessage(&e, &conn->Errors());
        changed = 0;
    }
    try {
        conn->Close();
    } catch (const vb::RuntimeError&) {
    }
    if (changed == 1) {
        stored_[Setting_NextLoadTrackingUID] = Uid;
        if (!marks_[Setting_NextLoadTrackingUID]) values_[Setting_NextLoadTrackingUID] = Uid;
    }
    return lastErrorMessage_.empty();
}

}  // namespace tavo
