#include "configui/CConfigDialogPages.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>

#include "configui/CConfigFieldRules.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using Settings = CConfigSettings;

/// What a number field does with a text that is not a number.
enum class NotANumber {
    Fallback,      ///< the property is given the fallback; the field keeps its text
    ZeroThenShow,  ///< the property is given 0 (which it may refuse); the field shows it
    KeepAndShow,   ///< the property keeps its value; the field shows it
};

/// Writes a number field to its property. A number beyond the property's
/// range is refused: the property keeps its value and the field shows it.
template <class T>
void StoreNumber(Settings& settings, T (Settings::*get)(), void (Settings::*set)(T),
                 std::string& field, NotANumber rule, T fallback = 0) {
    const std::optional<double> number = CConfigFieldRules::WholeNumber(field);
    if (number) {
        if (*number >= static_cast<double>(std::numeric_limits<T>::min()) &&
            *number <= static_cast<double>(std::numeric_limits<T>::max())) {
            (settings.*set)(static_cast<T>(*number));
            return;
        }
    } else if (rule == NotANumber::Fallback) {
        (settings.*set)(fallback);
        return;
    } else if (rule == NotANumber::ZeroThenShow) {
        (settings.*set)(0);
    }
    field = std::to_string((settings.*get)());
}

long RowOf(const std::string& value, const char* const* texts, std::size_t count) {
    for (std::size_t row = 0; row < count; ++row)
        if (value == texts[row]) return static_cast<long>(row);
    return CConfigDialogPages::NoRow;
}

bool InRange(long row, std::size_t count) {
    return row >= 0 && static_cast<std::size_t>(row) < count;
}

/// The close date's eight digits "YYYYMMDD" as a date; none when they are no date.
std::optional<vb::Date> CloseDateOf(const std::string& value) {
    if (value.size() != 8) return std::nullopt;
    for (char c : value)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int year = std::stoi(value.substr(0, 4));
    const int month = std::stoi(value.substr(4, 2));
    const int day = std::stoi(value.substr(6, 2));
    if (year < 100 || month < 1 || month > 12 || day < 1) return std::nullopt;
    const vb::Date date = vb::DateSerial(year, month, day);
    if (vb::Month(date) != month || vb::Day(date) != day) return std::nullopt;
    return date;
}

// The stored forms of the rows of the priority and compression lists.
constexpr const char* kPriorityValues[] = {"High", "AboveNormal", "Normal", "BelowNormal", "Idle"};
constexpr const char* kPriorityKeys[] = {"HIGH", "ABOVENORMAL", "NORMAL", "BELOWNORMAL", "IDLE"};
constexpr long kBelowNormal = 3;
constexpr const char* kCompressionValues[] = {"NONE", "DEFLATE", "DEFLATE64", "BURROWSWHEELER"};
constexpr long kDeflate = 1;

/// A field the administrator left as shown takes the stored value; an array
/// element by element.
template <class T>
void Keep(const T& shown, const T& stored, T& page) {
    if (page == shown) page = stored;
}
template <class T, std::size_t N>
void Keep(const std::array<T, N>& shown, const std::array<T, N>& stored, std::array<T, N>& page) {
    for (std::size_t i = 0; i < N; ++i) Keep(shown[i], stored[i], page[i]);
}
/// A field the administrator changed shows what its Update left in it.
template <class T>
void TakeWritten(const T& shown, const T& written, T& page) {
    if (!(page == shown)) page = written;
}
template <class T, std::size_t N>
void TakeWritten(const std::array<T, N>& shown, const std::array<T, N>& written,
                 std::array<T, N>& page) {
    for (std::size_t i = 0; i < N; ++i) TakeWritten(shown[i], written[i], page[i]);
}

/// The write of a page's changes, its fields named by `members`; `merge`
/// may adjust what is written before the page's Update runs.
template <class Page, class Merge, class... M>
void WriteChanges(CConfigSettings& settings, Page& shown, Page& page,
                  void (*refresh)(CConfigSettings&, Page&), void (*update)(CConfigSettings&, Page&),
                  Merge merge, M Page::*... members) {
    Page stored = page;
    refresh(settings, stored);
    Page written = page;
    (Keep(shown.*members, stored.*members, written.*members), ...);
    merge(stored, written);
    update(settings, written);
    (TakeWritten(shown.*members, written.*members, page.*members), ...);
    shown = page;
}

constexpr auto NoMerge = [](const auto&, auto&) {};

}  // namespace

const std::array<const char*, 4>& CConfigDialogPages::CompressionTypes() {
    static const std::array<const char*, 4> rows = {"None", "Deflate (recommended)", "Deflate64",
                                                    "BurrowsWheeler"};
    return rows;
}
const std::array<const char*, 5>& CConfigDialogPages::PriorityClasses() {
    static const std::array<const char*, 5> rows = {"High", "Above Normal", "Normal",
                                                    "Below Normal", "Idle"};
    return rows;
}
const std::array<const char*, 2>& CConfigDialogPages::CustomSites() {
    static const std::array<const char*, 2> rows = {"Default", "Custom"};
    return rows;
}
const std::array<const char*, 4>& CConfigDialogPages::CrystalViewers() {
    static const std::array<const char*, 4> rows = {"Default", "ActiveX (Internet Explorer only)",
                                                    "Java using Browser JVM (Netscape)", "HTML"};
    return rows;
}
const std::array<const char*, 3>& CConfigDialogPages::CrystalReleases() {
    static const std::array<const char*, 3> rows = {"85", "90", "10"};
    return rows;
}
const std::array<CConfigDialogPages::AuditRow, 5>& CConfigDialogPages::AuditRows() {
    static const std::array<AuditRow, 5> rows = {{{"AUDITKEY_CLIENT", "Client"},
                                                  {"AUDITKEY_CLIENTCONTACT", "Client Contact"},
                                                  {"AUDITKEY_CLIENTCONTACTNUMBER",
                                                   "Client Contact Number"},
                                                  {"AUDITKEY_RATE", "Rate"},
                                                  {"AUDITKEY_TRANSACTION", "Transaction"}}};
    return rows;
}

std::string CConfigDialogPages::AddReportFileExtension(const std::string& ReportName) {
    if (ReportName.empty()) return ReportName;
    const std::string last = ReportName.size() >= 4 ? vb::UCase(vb::Right(ReportName, 4)) : "";
    if (last == ".RDL" || last == ".XML" || last == ".RPT") return ReportName;
    return ReportName + ".rpt";
}

vb::Date CConfigDialogPages::FirstDayOfNextMonth() {
    const vb::Date today = host::Now();
    // DateSerial rolls month 13 into January of the next year.
    return vb::DateSerial(vb::Year(today), vb::Month(today) + 1, 1);
}

// ---- Organization ----------------------------------------------------------------------

void CConfigDialogPages::RefreshOrganization(CConfigSettings& Settings, Organization& Page) {
    Page.OrgName = Settings.OrgName();
    for (long line = 1; line <= 4; ++line) Page.AddressLine[line - 1] = Settings.AddressLine(line);
}

void CConfigDialogPages::UpdateOrganization(CConfigSettings& Settings, Organization& Page) {
    Settings.SetOrgName(Page.OrgName);
    for (long line = 1; line <= 4; ++line) Settings.SetAddressLine(line, Page.AddressLine[line - 1]);
}

// ---- Processing ------------------------------------------------------------------------

void CConfigDialogPages::RefreshProcessing(CConfigSettings& Settings, Processing& Page) {
    Page.ProcessDefinitionPath = Settings.ProcessDefinitionPath();
    const std::string closeDate = Settings.ProcessCurrentCloseDate();
    if (closeDate.size() > 2) {
        // A value the page cannot show selects no option, so Update leaves it alone.
        const std::optional<vb::Date> date = CloseDateOf(closeDate);
        Page.CloseDateOption = date ? CloseDateSpecific : CloseDateNone;
        if (date) Page.CloseDate = *date;
    } else if (!closeDate.empty() && closeDate != "0") {
        Page.CloseDateOption = CloseDateDayOfMonth;
        Page.CloseDay = closeDate;
    } else {
        Page.CloseDateOption = CloseDateNoDate;
    }
    Page.UseCalendar = Settings.UseCalendar();
    Page.Use13Periods = Settings.Use13Periods();
}

void CConfigDialogPages::UpdateProcessing(CConfigSettings& Settings, Processing& Page) {
    Settings.SetProcessDefinitionPath(Page.ProcessDefinitionPath);
    switch (Page.CloseDateOption) {
        case CloseDateNoDate: Settings.SetProcessCurrentCloseDate("0"); break;
        case CloseDateSpecific: {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%04d%02d%02d", vb::Year(Page.CloseDate),
                          vb::Month(Page.CloseDate), vb::Day(Page.CloseDate));
            Settings.SetProcessCurrentCloseDate(digits);
            break;
        }
        case CloseDateDayOfMonth: Settings.SetProcessCurrentCloseDate(Page.CloseDay); break;
        default: break;
    }
    Settings.SetUseCalendar(Page.UseCalendar);
    Settings.SetUse13Periods(Page.Use13Periods);
}

// ---- Reporting -------------------------------------------------------------------------

void CConfigDialogPages::RefreshReporting(CConfigSettings& Settings, Reporting& Page) {
    Page.ReportStandardPath = Settings.ReportStandardPath();
    Page.ReportCustomPath = Settings.ReportCustomPath();
    Page.ReportPublishedPath = Settings.ReportPublishedPath();
    Page.InvoiceNumberAutomation = Settings.InvoiceNumberAutomation();
    Page.InvoiceNumber = std::to_string(Settings.InvoiceNumber());
    Page.UseReportAccessSecurity = Settings.UseReportAccessSecurity();
    Page.LastReportingDate = Settings.LastReportingDate();
    Page.WebDrillDownReport = Settings.WebDrillDownReport();
    Page.WebDrilldownRateGroupReport = Settings.WebDrilldownRateGroupReport();
    Page.WebMinimumLicenseUsage = Settings.WebMinimumLicenseUsage();
    Page.WebReportScriptTimeout = std::to_string(Settings.WebReportScriptTimeout());
    Page.CurrencySymbol = Settings.CurrencySymbol();
    Page.CurrencyDescription = Settings.CurrencyDescription();
}

void CConfigDialogPages::UpdateReporting(CConfigSettings& Settings, Reporting& Page) {
    Settings.SetReportStandardPath(Page.ReportStandardPath);
    Settings.SetReportCustomPath(Page.ReportCustomPath);
    Settings.SetReportPublishedPath(Page.ReportPublishedPath);
    Settings.SetUseReportAccessSecurity(Page.UseReportAccessSecurity);
    // A slip in the invoice number keeps the counter: resetting it would hand
    // out numbers already used.
    StoreNumber<int32_t>(Settings, &Settings::InvoiceNumber, &Settings::SetInvoiceNumber,
                         Page.InvoiceNumber, NotANumber::KeepAndShow);
    Settings.SetInvoiceNumberAutomation(Page.InvoiceNumberAutomation);
    Settings.SetLastReportingDate(Page.LastReportingDate);
    Settings.SetWebDrillDownReport(AddReportFileExtension(Page.WebDrillDownReport));
    Settings.SetWebDrilldownRateGroupReport(AddReportFileExtension(Page.WebDrilldownRateGroupReport));
    StoreNumber<int16_t>(Settings, &Settings::WebReportScriptTimeout,
                         &Settings::SetWebReportScriptTimeout, Page.WebReportScriptTimeout,
                         NotANumber::ZeroThenShow);
    Settings.SetWebMinimumLicenseUsage(Page.WebMinimumLicenseUsage);
    Settings.SetCurrencySymbol(Page.CurrencySymbol);
    Settings.SetCurrencyDescription(Page.CurrencyDescription);
}

// ---- Database --------------------------------------------------------------------------

void CConfigDialogPages::RefreshDatabase(CConfigSettings& Settings, Database& Page) {
    const std::string priority = vb::UCase(Settings.ProcessPriorityClassLoad());
    const long row = RowOf(priority, kPriorityKeys, std::size(kPriorityKeys));
    Page.PriorityRow = row == NoRow ? kBelowNormal : row;
    Page.ConnectionTimeout = std::to_string(Settings.DatabaseConnectionTimeout());
}

void CConfigDialogPages::UpdateDatabase(CConfigSettings& Settings, Database& Page) {
    StoreNumber<int32_t>(Settings, &Settings::DatabaseConnectionTimeout,
                         &Settings::SetDatabaseConnectionTimeout, Page.ConnectionTimeout,
                         NotANumber::Fallback, 60);
    Settings.SetProcessPriorityClassLoad(
        kPriorityValues[InRange(Page.PriorityRow, std::size(kPriorityValues)) ? Page.PriorityRow
                                                                              : kBelowNormal]);
}

// ---- Web -------------------------------------------------------------------------------

void CConfigDialogPages::RefreshWeb(CConfigSettings& Settings, Web& Page) {
    Page.SessionTimeoutMinutes = std::to_string(Settings.SessionTimeoutMinutes());
    Page.AccountParameterSelectionLevel = std::to_string(Settings.AccountParameterSelectionLevel());
    // Viewer 1 to 4 is row 0 to 3; 0 and anything else select no row.
    const long viewer = Settings.DefaultCrystalViewer();
    Page.DefaultCrystalViewerRow = viewer >= 1 && viewer <= 4 ? viewer - 1 : NoRow;
    Page.IntranetAutoLogin = Settings.IntranetAutoLogin();
    const std::string site = Settings.WebCustomSite();
    Page.CustomSiteRow = 0;
    for (std::size_t row = 0; row < CustomSites().size(); ++row) {
        if (std::string(1, CustomSites()[row][0]) == site) {
            Page.CustomSiteRow = static_cast<long>(row);
            break;
        }
    }
    const long release = RowOf(Settings.WebCrystalRelease(), CrystalReleases().data(),
                               CrystalReleases().size());
    Page.CrystalReleaseRow = release == NoRow ? 0 : release;
    Page.WebLogFileLocation = Settings.WebLogFileLocation();
    Page.WebLogIPAddressToSkip = Settings.WebLogIPAddressToSkip();
    Page.WebPortNumber = std::to_string(Settings.WebPortNumber());
    Page.WebSecurePort = std::to_string(Settings.WebSecurePort());
    Page.WebLCID = Settings.WebLCID();
    Page.WebSecureLogin = Settings.WebSecureLogin();
    Page.WebTrackCompanyName = Settings.WebTrackCompanyName();
    Page.WebAllowPasswordChange = Settings.WebAllowPasswordChange();
    Page.WebAccountCodeListNoName = Settings.WebAccountCodeListNoName();
    // The tick stands on this page, so this page's routines read and store it.
    Page.ClientDropdownExactLen = Settings.ClientDropdownExactLen();
    Page.WebBGColor = Settings.WebBGColor();
    Page.WebCSSLocation = Settings.WebCSSLocation();
    Page.WebImageLocation = Settings.WebImageLocation();
    Page.WebMenuVertStartPos = std::to_string(Settings.WebMenuVertStartPos());
}

void CConfigDialogPages::UpdateWeb(CConfigSettings& Settings, Web& Page) {
    StoreNumber<int16_t>(Settings, &Settings::AccountParameterSelectionLevel,
                         &Settings::SetAccountParameterSelectionLevel,
                         Page.AccountParameterSelectionLevel, NotANumber::Fallback, 1);
    if (InRange(Page.DefaultCrystalViewerRow, CrystalViewers().size()))
        Settings.SetDefaultCrystalViewer(static_cast<int16_t>(Page.DefaultCrystalViewerRow + 1));
    StoreNumber<int16_t>(Settings, &Settings::SessionTimeoutMinutes,
                         &Settings::SetSessionTimeoutMinutes, Page.SessionTimeoutMinutes,
                         NotANumber::ZeroThenShow);
    Settings.SetIntranetAutoLogin(Page.IntranetAutoLogin);
    if (InRange(Page.CrystalReleaseRow, CrystalReleases().size()))
        Settings.SetWebCrystalRelease(CrystalReleases()[Page.CrystalReleaseRow]);
    Settings.SetWebLogFileLocation(Page.WebLogFileLocation);
    Settings.SetWebLogIPAddressToSkip(Page.WebLogIPAddressToSkip);
    StoreNumber<int32_t>(Settings, &Settings::WebPortNumber, &Settings::SetWebPortNumber,
                         Page.WebPortNumber, NotANumber::ZeroThenShow);
    StoreNumber<int32_t>(Settings, &Settings::WebSecurePort, &Settings::SetWebSecurePort,
                         Page.WebSecurePort, NotANumber::ZeroThenShow);
    Settings.SetWebLCID(Page.WebLCID);
    Settings.SetWebSecureLogin(Page.WebSecureLogin);
    Settings.SetWebTrackCompanyName(Page.WebTrackCompanyName);
    Settings.SetWebAllowPasswordChange(Page.WebAllowPasswordChange);
    Settings.SetWebAccountCodeListNoName(Page.WebAccountCodeListNoName);
    Settings.SetClientDropdownExactLen(Page.ClientDropdownExactLen);
    if (InRange(Page.CustomSiteRow, CustomSites().size())) {
        const std::string letter(1, CustomSites()[Page.CustomSiteRow][0]);
        if (letter != Settings.WebCustomSite()) Settings.SetWebCustomSite(letter);
    }
    // The customisation fields are stored for a custom site only.
    if (Settings.WebCustomSite() != "C") return;
    Settings.SetWebBGColor(vb::Trim(Page.WebBGColor));
    Settings.SetWebCSSLocation(vb::Trim(Page.WebCSSLocation));
    Settings.SetWebImageLocation(vb::Trim(Page.WebImageLocation));
    StoreNumber<int32_t>(Settings, &Settings::WebMenuVertStartPos,
                         &Settings::SetWebMenuVertStartPos, Page.WebMenuVertStartPos,
                         NotANumber::Fallback, 72);
}

// ---- Auditing --------------------------------------------------------------------------

void CConfigDialogPages::RefreshAuditing(CConfigSettings& Settings, Auditing& Page) {
    Page.Ticked = {Settings.AuditClient(), Settings.AuditClientContact(),
                   Settings.AuditClientContactNumber(), Settings.AuditRate(),
                   Settings.AuditTransaction()};
}

void CConfigDialogPages::UpdateAuditing(CConfigSettings& Settings, Auditing& Page) {
    Settings.SetAuditClient(Page.Ticked[0]);
    Settings.SetAuditClientContact(Page.Ticked[1]);
    Settings.SetAuditClientContactNumber(Page.Ticked[2]);
    Settings.SetAuditRate(Page.Ticked[3]);
    Settings.SetAuditTransaction(Page.Ticked[4]);
}

// ---- Archiving -------------------------------------------------------------------------

void CConfigDialogPages::RefreshArchive(CConfigSettings& Settings, Archiving& Page) {
    Page.ArchivePath = Settings.ArchivePath();
    const long row = RowOf(Settings.ArchiveCompressionType(), kCompressionValues,
                           std::size(kCompressionValues));
    Page.CompressionTypeRow = row == NoRow ? kDeflate : row;
    Page.CompressionLevel = Settings.ArchiveCompressionLevel();
}

void CConfigDialogPages::UpdateArchive(CConfigSettings& Settings, Archiving& Page) {
    Settings.SetArchivePath(Page.ArchivePath);
    Settings.SetArchiveCompressionLevel(Page.CompressionLevel);
    Settings.SetArchiveCompressionType(
        kCompressionValues[InRange(Page.CompressionTypeRow, std::size(kCompressionValues))
                               ? Page.CompressionTypeRow
                               : kDeflate]);
}

// ---- Writing what the administrator changed -------------------------------------------

void CConfigDialogPages::UpdateOrganizationChanges(CConfigSettings& Settings, Organization& Shown,
                                                   Organization& Page) {
    WriteChanges(Settings, Shown, Page, &RefreshOrganization, &UpdateOrganization, NoMerge,
                 &Organization::OrgName, &Organization::AddressLine);
}

void CConfigDialogPages::UpdateProcessingChanges(CConfigSettings& Settings, Processing& Shown,
                                                 Processing& Page) {
    // The option, the date and the day make one setting: left alone, all three
    // are the stored ones; changed, all three are the page's.
    const bool closeDateLeft = Page.CloseDateOption == Shown.CloseDateOption &&
                               Page.CloseDate == Shown.CloseDate && Page.CloseDay == Shown.CloseDay;
    WriteChanges(
        Settings, Shown, Page, &RefreshProcessing, &UpdateProcessing,
        [closeDateLeft](const Processing& stored, Processing& written) {
            if (!closeDateLeft) return;
            written.CloseDateOption = stored.CloseDateOption;
            written.CloseDate = stored.CloseDate;
            written.CloseDay = stored.CloseDay;
        },
        &Processing::ProcessDefinitionPath, &Processing::Use13Periods, &Processing::UseCalendar);
}

void CConfigDialogPages::UpdateReportingChanges(CConfigSettings& Settings, Reporting& Shown,
                                                Reporting& Page) {
    WriteChanges(Settings, Shown, Page, &RefreshReporting, &UpdateReporting, NoMerge,
                 &Reporting::ReportStandardPath, &Reporting::ReportCustomPath,
                 &Reporting::ReportPublishedPath, &Reporting::LastReportingDate,
                 &Reporting::WebDrillDownReport, &Reporting::WebDrilldownRateGroupReport,
                 &Reporting::WebReportScriptTimeout, &Reporting::CurrencySymbol,
                 &Reporting::CurrencyDescription, &Reporting::UseReportAccessSecurity,
                 &Reporting::WebMinimumLicenseUsage, &Reporting::InvoiceNumberAutomation,
                 &Reporting::InvoiceNumber);
}

void CConfigDialogPages::UpdateDatabaseChanges(CConfigSettings& Settings, Database& Shown,
                                               Database& Page) {
    WriteChanges(Settings, Shown, Page, &RefreshDatabase, &UpdateDatabase, NoMerge,
                 &Database::ConnectionTimeout, &Database::PriorityRow);
}

void CConfigDialogPages::UpdateWebChanges(CConfigSettings& Settings, Web& Shown, Web& Page) {
    WriteChanges(
        Settings, Shown, Page, &RefreshWeb, &UpdateWeb, NoMerge, &Web::SessionTimeoutMinutes,
        &Web::AccountParameterSelectionLevel, &Web::DefaultCrystalViewerRow,
        &Web::CrystalReleaseRow, &Web::WebPortNumber, &Web::WebSecurePort, &Web::WebLCID,
        &Web::IntranetAutoLogin, &Web::WebSecureLogin, &Web::WebAllowPasswordChange,
        &Web::WebAccountCodeListNoName, &Web::ClientDropdownExactLen, &Web::WebLogFileLocation,
        &Web::WebLogIPAddressToSkip, &Web::WebTrackCompanyName, &Web::CustomSiteRow,
        &Web::WebBGColor, &Web::WebCSSLocation, &Web::WebImageLocation, &Web::WebMenuVertStartPos);
}

void CConfigDialogPages::UpdateAuditingChanges(CConfigSettings& Settings, Auditing& Shown,
                                               Auditing& Page) {
    WriteChanges(Settings, Shown, Page, &RefreshAuditing, &UpdateAuditing, NoMerge,
                 &Auditing::Ticked);
}

void CConfigDialogPages::UpdateArchiveChanges(CConfigSettings& Settings, Archiving& Shown,
                                              Archiving& Page) {
    WriteChanges(Settings, Shown, Page, &RefreshArchive, &UpdateArchive, NoMerge,
                 &Archiving::ArchivePath, &Archiving::CompressionTypeRow,
                 &Archiving::CompressionLevel);
}

}  // namespace tavo
