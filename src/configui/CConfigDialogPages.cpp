/*
 * Carries configuration values between a CConfigSettings object and the page structs that back the
 * dialog. A Refresh turns stored values into field texts, ticks and list rows; the matching Write
 * function turns them back and calls the setters. Update and UpdateChanges share that Write
 * function and differ only in the Writes filter they hand it: a default one passes each field, one
 * built from two pages passes the fields that differ. Stored values without a list row fall back
 * to a fixed row or to none, so a full Update may replace such a value where UpdateChanges leaves
 * it. No page state is kept here between calls; the caller owns Shown and Page.
 */
#include "configui/CConfigDialogPages.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <tuple>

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
    // An accepted number leaves the field as typed, while a refused one replaces its text. With T
    // = int16_t, "40000" is above 32767, so no setter runs and the field gets the stored number
    // back.
    const std::optional<double> number = CConfigFieldRules::WholeNumber(field);
    if (number) {
        // The limits are tested on the double before the cast, because converting a double that
        // does not fit the integer type is undefined behaviour.
        if (*number >= static_cast<double>(std::numeric_limits<T>::min()) &&
            *number <= static_cast<double>(std::numeric_limits<T>::max())) {
            (settings.*set)(static_cast<T>(*number));
            // Returning here skips the last line, so the text is not rewritten from the property
            // after a successful store.
            return;
        }
    } else if (rule == NotANumber::Fallback) {
        (settings.*set)(fallback);
        // The field keeps its unreadable text although the fallback went to the property; only a
        // later Refresh shows the stored number.
        return;
    } else if (rule == NotANumber::ZeroThenShow) {
        (settings.*set)(0);
    }
    // Reached by a number out of range, by KeepAndShow and by ZeroThenShow. The value is read back
    // from the property instead of assumed, since a setter may have refused the 0.
    field = std::to_string((settings.*get)());
}

// Finds the first text equal to the value and returns its index, or NoRow. The comparison is
// exact, so callers that want to ignore case pass an upper-case value and an upper-case table.
long RowOf(const std::string& value, const char* const* texts, std::size_t count) {
    for (std::size_t row = 0; row < count; ++row)
        if (value == texts[row]) return static_cast<long>(row);
    return CConfigDialogPages::NoRow;
}

// Guards table lookups by a row taken from a page. NoRow, being -1, fails the test, as does a row
// equal to count.
bool InRange(long row, std::size_t count) {
    return row >= 0 && static_cast<std::size_t>(row) < count;
}

/// The close date's eight digits "YYYYMMDD" as a date; none when they are no date.
std::optional<vb::Date> CloseDateOf(const std::string& value) {
    // The length is settled first so that the three substr calls below always find their digits.
    if (value.size() != 8) return std::nullopt;
    // With digits only, std::stoi can neither throw nor accept a sign or a space. The cast to
    // unsigned char is needed because std::isdigit is undefined for negative char values.
    for (char c : value)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int year = std::stoi(value.substr(0, 4));
    const int month = std::stoi(value.substr(4, 2));
    const int day = std::stoi(value.substr(6, 2));
    // Only the lower bound of the day is tested here; a day too large for its month is caught
    // after DateSerial.
    if (year < 100 || month < 1 || month > 12 || day < 1) return std::nullopt;
    const vb::Date date = vb::DateSerial(year, month, day);
    // DateSerial rolls surplus days into the following month, so comparing the parts exposes a
    // date that does not exist: "20230230" becomes 2 March 2023, whose month 3 is not 2, and the
    // result is none.
    if (vb::Month(date) != month || vb::Day(date) != day) return std::nullopt;
    return date;
}

// The stored forms of the rows of the priority and compression lists.
constexpr const char* kPriorityValues[] = {"High", "AboveNormal", "Normal", "BelowNormal", "Idle"};
// Same rows as kPriorityValues, in upper case for the lookup in RefreshDatabase. Row 1 is stored
// as "AboveNormal", read back through UCase as "ABOVENORMAL" and found at row 1 again, so both
// tables and PriorityClasses() must keep one order.
constexpr const char* kPriorityKeys[] = {"HIGH", "ABOVENORMAL", "NORMAL", "BELOWNORMAL", "IDLE"};
// Index into the priority tables, used for an unknown stored class and for a row out of range. It
// has to follow the row if the list is reordered, as must the default of Database::PriorityRow.
constexpr long kBelowNormal = 3;
// Stored forms for the rows of CompressionTypes(), in the same order. They are upper case because
// RefreshArchive looks up the upper-cased setting in this same table.
constexpr const char* kCompressionValues[] = {"NONE", "DEFLATE", "DEFLATE64", "BURROWSWHEELER"};
// Index of "DEFLATE" in the table above and the fallback row of the archive page; it equals the
// default of Archiving::CompressionTypeRow.
constexpr long kDeflate = 1;

/// Which fields of a page an Update writes: every one (the page routines),
/// or only those whose value differs from what the page showed (what its
/// administrator changed), so that a setter that would write a value in
/// another form never turns a field left alone into a change.
template <class Page>
class Writes {
  public:
    /// Every field.
    Writes() = default;
    /// The fields of `page` that differ from `shown`.
    Writes(const Page& page, const Page& shown) : page_(&page), shown_(&shown) {}
    // Takes a pointer to member, so a Write function names a field once and the same test serves
    // both kinds of update.
    template <class T>
    bool operator()(T Page::*field) const {
        // The null test comes first: a default-constructed filter has no pages to compare. Writing
        // the test as a negated == means a field type needs only that operator.
        return shown_ == nullptr || !(page_->*field == shown_->*field);
    }
    // Overload for array fields that compares a single element, so one changed address line or
    // tick does not cause its neighbours to be written. The index must be below N, as std::array's
    // operator[] does no check.
    template <class T, std::size_t N>
    bool operator()(std::array<T, N> Page::*field, std::size_t i) const {
        return shown_ == nullptr || !((page_->*field)[i] == (shown_->*field)[i]);
    }

  private:
    // Both pointers are null or both are set, depending on the constructor. They do not own the
    // pages, so the pages must outlive the filter.
    const Page* page_ = nullptr;
    const Page* shown_ = nullptr;
};

/// The write of what the administrator changed of a page: the page's Update
/// for the fields that differ from `shown`; `shown` then becomes the page as
/// its fields show it now.
template <class Page>
void WriteChanges(CConfigSettings& settings, Page& shown, Page& page,
                  void (*update)(CConfigSettings&, Page&, const Writes<Page>&)) {
    // Taken before the update because StoreNumber may rewrite fields of page while the filter is
    // still being asked. The filter compares this copy, so its answers depend on what was typed
    // and not on corrected texts.
    const Page typed = page;
    update(settings, page, Writes<Page>(typed, shown));
    // Assigned last, so if a setter throws, shown keeps its old content and the differing fields
    // still count as changed. Corrected texts go along: with "20" shown and "40000" refused for an
    // int16_t property, both pages end at "20" and the next call writes nothing for that field.
    shown = page;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid; the other list functions work the same way. Rows pair by index with
// kCompressionValues, so a row added or moved here needs the same change there.
const std::array<const char*, 4>& CConfigDialogPages::CompressionTypes() {
    static const std::array<const char*, 4> rows = {"None", "Deflate (recommended)", "Deflate64",
                                                    "BurrowsWheeler"};
    return rows;
}
// These are display texts only; what gets stored is the entry of kPriorityValues at the same
// index.
const std::array<const char*, 5>& CConfigDialogPages::PriorityClasses() {
    static const std::array<const char*, 5> rows = {"High", "Above Normal", "Normal",
                                                    "Below Normal", "Idle"};
    return rows;
}
// The first letter of a row is its stored form, "D" or "C". First letters must therefore stay
// distinct, and the custom row must begin with "C", which WriteWeb tests for.
const std::array<const char*, 2>& CConfigDialogPages::CustomSites() {
    static const std::array<const char*, 2> rows = {"Default", "Custom"};
    return rows;
}
// The setting holds the row number plus one, so reordering these rows would change the meaning of
// values already stored.
const std::array<const char*, 4>& CConfigDialogPages::CrystalViewers() {
    static const std::array<const char*, 4> rows = {"Default", "ActiveX (Internet Explorer only)",
                                                    "Java using Browser JVM (Netscape)", "HTML"};
    return rows;
}
// The row text itself is what is stored and looked up, so editing a text changes the stored form
// too.
const std::array<const char*, 3>& CConfigDialogPages::CrystalReleases() {
    static const std::array<const char*, 3> rows = {"85", "90", "10"};
    return rows;
}
// The row order is also the order of Auditing::Ticked, of the getters in RefreshAuditing and of
// the setters in WriteAuditing; all four must change together.
const std::array<CConfigDialogPages::AuditRow, 5>& CConfigDialogPages::AuditRows() {
    static const std::array<AuditRow, 5> rows = {
        {{"AUDITKEY_CLIENT", "Client"},
         {"AUDITKEY_CLIENTCONTACT", "Client Contact"},
         {"AUDITKEY_CLIENTCONTACTNUMBER", "Client Contact Number"},
         {"AUDITKEY_RATE", "Rate"},
         {"AUDITKEY_TRANSACTION", "Transaction"}}};
    return rows;
}

std::string CConfigDialogPages::AddReportFileExtension(const std::string& ReportName) {
    if (ReportName.empty()) return ReportName;
    // A name shorter than four characters cannot hold one of the extensions and is compared as
    // empty, so "abc" becomes "abc.rpt". Other extensions are not replaced: "Sales.pdf" becomes
    // "Sales.pdf.rpt".
    const std::string last = ReportName.size() >= 4 ? vb::UCase(vb::Right(ReportName, 4)) : "";
    if (last == ".RDL" || last == ".XML" || last == ".RPT") return ReportName;
    return ReportName + ".rpt";
}

// Also supplies the initial CloseDate of a default-constructed Processing, so building that struct
// reads the host clock.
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

namespace {
void WriteOrganization(CConfigSettings& Settings, CConfigDialogPages::Organization& Page,
                       const Writes<CConfigDialogPages::Organization>& write) {
    using P = CConfigDialogPages::Organization;
    if (write(&P::OrgName)) Settings.SetOrgName(Page.OrgName);
    for (long line = 1; line <= 4; ++line)
        if (write(&P::AddressLine, line - 1))
            Settings.SetAddressLine(line, Page.AddressLine[line - 1]);
}
}  // namespace

// The empty braces build a default Writes, whose test is true for each field, so nothing is
// compared and values left alone are written too. The other plain Updates do the same.
void CConfigDialogPages::UpdateOrganization(CConfigSettings& Settings, Organization& Page) {
    WriteOrganization(Settings, Page, {});
}

// ---- Processing ------------------------------------------------------------------------

void CConfigDialogPages::RefreshProcessing(CConfigSettings& Settings, Processing& Page) {
    Page.ProcessDefinitionPath = Settings.ProcessDefinitionPath();
    const std::string closeDate = Settings.ProcessCurrentCloseDate();
    // The length tells the stored forms apart: "20240531" is tried as a date, "15" is a day of the
    // month, and "" or "0" means no date. A text such as "123" is tried as a date, fails, and ends
    // with CloseDateNone.
    if (closeDate.size() > 2) {
        // A value the page cannot show selects no option, so Update leaves it alone.
        const std::optional<vb::Date> date = CloseDateOf(closeDate);
        Page.CloseDateOption = date ? CloseDateSpecific : CloseDateNone;
        // CloseDate is set only when a date was read; otherwise the picker keeps the date it had.
        // CloseDay is likewise touched only in the day-of-month branch.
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

namespace {
void WriteProcessing(CConfigSettings& Settings, CConfigDialogPages::Processing& Page,
                     const Writes<CConfigDialogPages::Processing>& write) {
    using P = CConfigDialogPages::Processing;
    if (write(&P::ProcessDefinitionPath))
        Settings.SetProcessDefinitionPath(Page.ProcessDefinitionPath);
    // The option, the date and the day make one setting.
    if (write(&P::CloseDateOption) || write(&P::CloseDate) || write(&P::CloseDay)) {
        // The option alone decides which value is stored; the date or day belonging to another
        // option is ignored. CloseDateNone has no case of its own and ends in the default branch
        // without a setter call.
        switch (Page.CloseDateOption) {
            case CConfigDialogPages::CloseDateNoDate:
                Settings.SetProcessCurrentCloseDate("0");
                break;
            case CConfigDialogPages::CloseDateSpecific: {
                char digits[16];
                // Zero padding gives the fixed eight digits that CloseDateOf expects: 7 May 2024
                // is stored as "20240507". Without it the parts could not be cut out by position
                // on the next Refresh.
                std::snprintf(digits, sizeof digits, "%04d%02d%02d", vb::Year(Page.CloseDate),
                              vb::Month(Page.CloseDate), vb::Day(Page.CloseDate));
                Settings.SetProcessCurrentCloseDate(digits);
                break;
            }
            case CConfigDialogPages::CloseDateDayOfMonth:
                Settings.SetProcessCurrentCloseDate(Page.CloseDay);
                break;
            default:
                break;
        }
    }
    if (write(&P::UseCalendar)) Settings.SetUseCalendar(Page.UseCalendar);
    if (write(&P::Use13Periods)) Settings.SetUse13Periods(Page.Use13Periods);
}
}  // namespace

void CConfigDialogPages::UpdateProcessing(CConfigSettings& Settings, Processing& Page) {
    WriteProcessing(Settings, Page, {});
}

// ---- Reporting -------------------------------------------------------------------------

void CConfigDialogPages::RefreshReporting(CConfigSettings& Settings, Reporting& Page) {
    Page.ReportStandardPath = Settings.ReportStandardPath();
    Page.ReportCustomPath = Settings.ReportCustomPath();
    Page.ReportPublishedPath = Settings.ReportPublishedPath();
    Page.InvoiceNumberAutomation = Settings.InvoiceNumberAutomation();
    // Numbers are shown as plain digits without grouping, such as "12000". The text is kept as a
    // string so that whatever is typed reaches StoreNumber unaltered.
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

namespace {
void WriteReporting(CConfigSettings& Settings, CConfigDialogPages::Reporting& Page,
                    const Writes<CConfigDialogPages::Reporting>& write) {
    using P = CConfigDialogPages::Reporting;
    if (write(&P::ReportStandardPath)) Settings.SetReportStandardPath(Page.ReportStandardPath);
    if (write(&P::ReportCustomPath)) Settings.SetReportCustomPath(Page.ReportCustomPath);
    if (write(&P::ReportPublishedPath)) Settings.SetReportPublishedPath(Page.ReportPublishedPath);
    if (write(&P::UseReportAccessSecurity))
        Settings.SetUseReportAccessSecurity(Page.UseReportAccessSecurity);
    // A slip in the invoice number keeps the counter: resetting it would hand
    // out numbers already used.
    if (write(&P::InvoiceNumber))
        StoreNumber<int32_t>(Settings, &Settings::InvoiceNumber, &Settings::SetInvoiceNumber,
                             Page.InvoiceNumber, NotANumber::KeepAndShow);
    if (write(&P::InvoiceNumberAutomation))
        Settings.SetInvoiceNumberAutomation(Page.InvoiceNumberAutomation);
    if (write(&P::LastReportingDate)) Settings.SetLastReportingDate(Page.LastReportingDate);
    // The extension is added to the stored name only; the field keeps what was typed. "IINCX006"
    // is stored as "IINCX006.rpt" and appears in that form after the next Refresh.
    if (write(&P::WebDrillDownReport))
        Settings.SetWebDrillDownReport(
            CConfigDialogPages::AddReportFileExtension(Page.WebDrillDownReport));
    if (write(&P::WebDrilldownRateGroupReport))
        Settings.SetWebDrilldownRateGroupReport(
            CConfigDialogPages::AddReportFileExtension(Page.WebDrilldownRateGroupReport));
    // Text that is no number leads to an attempt to store 0, after which the field shows whatever
    // the property then holds. A number beyond 32767 is not stored at all.
    if (write(&P::WebReportScriptTimeout))
        StoreNumber<int16_t>(Settings, &Settings::WebReportScriptTimeout,
                             &Settings::SetWebReportScriptTimeout, Page.WebReportScriptTimeout,
                             NotANumber::ZeroThenShow);
    if (write(&P::WebMinimumLicenseUsage))
        Settings.SetWebMinimumLicenseUsage(Page.WebMinimumLicenseUsage);
    if (write(&P::CurrencySymbol)) Settings.SetCurrencySymbol(Page.CurrencySymbol);
    if (write(&P::CurrencyDescription)) Settings.SetCurrencyDescription(Page.CurrencyDescription);
}
}  // namespace

void CConfigDialogPages::UpdateReporting(CConfigSettings& Settings, Reporting& Page) {
    WriteReporting(Settings, Page, {});
}

// ---- Database --------------------------------------------------------------------------

void CConfigDialogPages::RefreshDatabase(CConfigSettings& Settings, Database& Page) {
    const std::string priority = vb::UCase(Settings.ProcessPriorityClassLoad());
    const long row = RowOf(priority, kPriorityKeys, std::size(kPriorityKeys));
    // An unrecognised class is shown as "Below Normal". UpdateDatabase would then store
    // "BelowNormal" over it, while UpdateDatabaseChanges leaves the stored text alone until
    // another row is picked.
    Page.PriorityRow = row == NoRow ? kBelowNormal : row;
    Page.ConnectionTimeout = std::to_string(Settings.DatabaseConnectionTimeout());
}

namespace {
void WriteDatabase(CConfigSettings& Settings, CConfigDialogPages::Database& Page,
                   const Writes<CConfigDialogPages::Database>& write) {
    using P = CConfigDialogPages::Database;
    // Text that is no number stores 60 and stays in the field; a number outside the int32_t range
    // stores nothing and is replaced by the current timeout.
    if (write(&P::ConnectionTimeout))
        StoreNumber<int32_t>(Settings, &Settings::DatabaseConnectionTimeout,
                             &Settings::SetDatabaseConnectionTimeout, Page.ConnectionTimeout,
                             NotANumber::Fallback, 60);
    // A row outside the table, NoRow included, is stored as "BelowNormal" instead of being
    // skipped, unlike the viewer and release rows of the web page.
    if (write(&P::PriorityRow))
        Settings.SetProcessPriorityClassLoad(
            kPriorityValues[InRange(Page.PriorityRow, std::size(kPriorityValues)) ? Page.PriorityRow
                                                                                  : kBelowNormal]);
}
}  // namespace

void CConfigDialogPages::UpdateDatabase(CConfigSettings& Settings, Database& Page) {
    WriteDatabase(Settings, Page, {});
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
    // Row 0 is set before the search, so a stored site that matches neither first letter is shown
    // as "Default".
    Page.CustomSiteRow = 0;
    for (std::size_t row = 0; row < CustomSites().size(); ++row) {
        if (std::string(1, CustomSites()[row][0]) == site) {
            Page.CustomSiteRow = static_cast<long>(row);
            break;
        }
    }
    const long release =
        RowOf(Settings.WebCrystalRelease(), CrystalReleases().data(), CrystalReleases().size());
    // A release not in the list is shown as the first row, "85". UpdateWeb would store that row,
    // whereas UpdateWebChanges keeps the unlisted value as long as the row is not changed.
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

namespace {
void WriteWeb(CConfigSettings& Settings, CConfigDialogPages::Web& Page,
              const Writes<CConfigDialogPages::Web>& write) {
    using P = CConfigDialogPages::Web;
    using Pages = CConfigDialogPages;
    if (write(&P::AccountParameterSelectionLevel))
        StoreNumber<int16_t>(Settings, &Settings::AccountParameterSelectionLevel,
                             &Settings::SetAccountParameterSelectionLevel,
                             Page.AccountParameterSelectionLevel, NotANumber::Fallback, 1);
    // Reverses the shift in RefreshWeb: row 0 is stored as 1 and row 3 as 4. With NoRow the setter
    // is skipped, so a stored 0 or unknown viewer survives even a full UpdateWeb.
    if (write(&P::DefaultCrystalViewerRow) &&
        InRange(Page.DefaultCrystalViewerRow, Pages::CrystalViewers().size()))
        Settings.SetDefaultCrystalViewer(static_cast<int16_t>(Page.DefaultCrystalViewerRow + 1));
    if (write(&P::SessionTimeoutMinutes))
        StoreNumber<int16_t>(Settings, &Settings::SessionTimeoutMinutes,
                             &Settings::SetSessionTimeoutMinutes, Page.SessionTimeoutMinutes,
                             NotANumber::ZeroThenShow);
    if (write(&P::IntranetAutoLogin)) Settings.SetIntranetAutoLogin(Page.IntranetAutoLogin);
    if (write(&P::CrystalReleaseRow) &&
        InRange(Page.CrystalReleaseRow, Pages::CrystalReleases().size()))
        Settings.SetWebCrystalRelease(Pages::CrystalReleases()[Page.CrystalReleaseRow]);
    if (write(&P::WebLogFileLocation)) Settings.SetWebLogFileLocation(Page.WebLogFileLocation);
    if (write(&P::WebLogIPAddressToSkip))
        Settings.SetWebLogIPAddressToSkip(Page.WebLogIPAddressToSkip);
    if (write(&P::WebPortNumber))
        StoreNumber<int32_t>(Settings, &Settings::WebPortNumber, &Settings::SetWebPortNumber,
                             Page.WebPortNumber, NotANumber::ZeroThenShow);
    if (write(&P::WebSecurePort))
        StoreNumber<int32_t>(Settings, &Settings::WebSecurePort, &Settings::SetWebSecurePort,
                             Page.WebSecurePort, NotANumber::ZeroThenShow);
    if (write(&P::WebLCID)) Settings.SetWebLCID(Page.WebLCID);
    if (write(&P::WebSecureLogin)) Settings.SetWebSecureLogin(Page.WebSecureLogin);
    if (write(&P::WebTrackCompanyName)) Settings.SetWebTrackCompanyName(Page.WebTrackCompanyName);
    if (write(&P::WebAllowPasswordChange))
        Settings.SetWebAllowPasswordChange(Page.WebAllowPasswordChange);
    if (write(&P::WebAccountCodeListNoName))
        Settings.SetWebAccountCodeListNoName(Page.WebAccountCodeListNoName);
    if (write(&P::ClientDropdownExactLen))
        Settings.SetClientDropdownExactLen(Page.ClientDropdownExactLen);
    // Must run before the customisation block below, which reads the site back from the settings.
    // A switch to "Custom" and a new colour made in one update are thus both stored.
    if (write(&P::CustomSiteRow) && InRange(Page.CustomSiteRow, Pages::CustomSites().size())) {
        const std::string letter(1, Pages::CustomSites()[Page.CustomSiteRow][0]);
        // The setter is called only when the letter differs from the stored one, even in a full
        // update.
        if (letter != Settings.WebCustomSite()) Settings.SetWebCustomSite(letter);
    }
    // Worked out ahead of the site test so that the setting is not read when none of the four
    // fields is to be written. The return that follows ends the function, so a field that applies
    // to any site has to be written above this point.
    const bool customisation = write(&P::WebBGColor) || write(&P::WebCSSLocation) ||
                               write(&P::WebImageLocation) || write(&P::WebMenuVertStartPos);
    // The customisation fields are stored for a custom site only.
    if (!customisation || Settings.WebCustomSite() != "C") return;
    // Outer spaces are removed from the stored value only; the page keeps the text as typed. The
    // two locations below are treated alike.
    if (write(&P::WebBGColor)) Settings.SetWebBGColor(vb::Trim(Page.WebBGColor));
    if (write(&P::WebCSSLocation)) Settings.SetWebCSSLocation(vb::Trim(Page.WebCSSLocation));
    if (write(&P::WebImageLocation)) Settings.SetWebImageLocation(vb::Trim(Page.WebImageLocation));
    // Text that is no number stores 72 and remains in the field, while a number out of range
    // brings back the stored position.
    if (write(&P::WebMenuVertStartPos))
        StoreNumber<int32_t>(Settings, &Settings::WebMenuVertStartPos,
                             &Settings::SetWebMenuVertStartPos, Page.WebMenuVertStartPos,
                             NotANumber::Fallback, 72);
}
}  // namespace

void CConfigDialogPages::UpdateWeb(CConfigSettings& Settings, Web& Page) {
    WriteWeb(Settings, Page, {});
}

// ---- Auditing --------------------------------------------------------------------------

void CConfigDialogPages::RefreshAuditing(CConfigSettings& Settings, Auditing& Page) {
    // The getters are listed in the order of AuditRows(), because a tick is known only by its
    // index.
    Page.Ticked = {Settings.AuditClient(), Settings.AuditClientContact(),
                   Settings.AuditClientContactNumber(), Settings.AuditRate(),
                   Settings.AuditTransaction()};
}

namespace {
void WriteAuditing(CConfigSettings& Settings, CConfigDialogPages::Auditing& Page,
                   const Writes<CConfigDialogPages::Auditing>& write) {
    using P = CConfigDialogPages::Auditing;
    using Setter = void (*)(CConfigSettings&, bool);
    // Captureless lambdas convert to plain function pointers, giving one setter per tick by index.
    // The size comes from Ticked, so surplus entries fail to compile, but a missing one would
    // compile as a null pointer and be called by the loop; extend this table whenever Ticked
    // grows.
    static constexpr std::array<Setter, std::tuple_size_v<decltype(P::Ticked)>> setters = {
        [](CConfigSettings& s, bool on) { s.SetAuditClient(on); },
        [](CConfigSettings& s, bool on) { s.SetAuditClientContact(on); },
        [](CConfigSettings& s, bool on) { s.SetAuditClientContactNumber(on); },
        [](CConfigSettings& s, bool on) { s.SetAuditRate(on); },
        [](CConfigSettings& s, bool on) { s.SetAuditTransaction(on); }};
    for (std::size_t row = 0; row < Page.Ticked.size(); ++row)
        if (write(&P::Ticked, row)) setters[row](Settings, Page.Ticked[row]);
}
}  // namespace

void CConfigDialogPages::UpdateAuditing(CConfigSettings& Settings, Auditing& Page) {
    WriteAuditing(Settings, Page, {});
}

// ---- Archiving -------------------------------------------------------------------------

void CConfigDialogPages::RefreshArchive(CConfigSettings& Settings, Archiving& Page) {
    Page.ArchivePath = Settings.ArchivePath();
    // Read as the archive run reads it, without regard to case: a type stored
    // in other letters shows as the one the run uses.
    const long row = RowOf(vb::UCase(Settings.ArchiveCompressionType()), kCompressionValues,
                           std::size(kCompressionValues));
    // A type not in the table is shown as the Deflate row, and a full UpdateArchive then stores
    // "DEFLATE" in its place.
    Page.CompressionTypeRow = row == NoRow ? kDeflate : row;
    Page.CompressionLevel = Settings.ArchiveCompressionLevel();
}

namespace {
void WriteArchive(CConfigSettings& Settings, CConfigDialogPages::Archiving& Page,
                  const Writes<CConfigDialogPages::Archiving>& write) {
    using P = CConfigDialogPages::Archiving;
    if (write(&P::ArchivePath)) Settings.SetArchivePath(Page.ArchivePath);
    if (write(&P::CompressionLevel)) Settings.SetArchiveCompressionLevel(Page.CompressionLevel);
    // The upper-case form from the table is stored whatever the case was before: a stored
    // "Deflate" shows as row 1, and UpdateArchive turns it into "DEFLATE".
    if (write(&P::CompressionTypeRow))
        Settings.SetArchiveCompressionType(
            kCompressionValues[InRange(Page.CompressionTypeRow, std::size(kCompressionValues))
                                   ? Page.CompressionTypeRow
                                   : kDeflate]);
}
}  // namespace

void CConfigDialogPages::UpdateArchive(CConfigSettings& Settings, Archiving& Page) {
    WriteArchive(Settings, Page, {});
}

// ---- Writing what the administrator changed -------------------------------------------

void CConfigDialogPages::UpdateOrganizationChanges(CConfigSettings& Settings, Organization& Shown,
                                                   Organization& Page) {
    // The page type is deduced from the arguments and from the function pointer together, so
    // pairing a page with another page's Write function does not compile.
    WriteChanges(Settings, Shown, Page, &WriteOrganization);
}

// Any edit among the close date's three fields stores the value of the selected option. Changing
// the day from "15" to "20" while a specific date is selected writes that date again, not the day.
void CConfigDialogPages::UpdateProcessingChanges(CConfigSettings& Settings, Processing& Shown,
                                                 Processing& Page) {
    WriteChanges(Settings, Shown, Page, &WriteProcessing);
}

// A report name stored without an extension stays that way until its field is edited, since the
// extension is added only when the field is written.
void CConfigDialogPages::UpdateReportingChanges(CConfigSettings& Settings, Reporting& Shown,
                                                Reporting& Page) {
    WriteChanges(Settings, Shown, Page, &WriteReporting);
}

void CConfigDialogPages::UpdateDatabaseChanges(CConfigSettings& Settings, Database& Shown,
                                               Database& Page) {
    WriteChanges(Settings, Shown, Page, &WriteDatabase);
}

// The comparison covers page fields only, but the customisation fields also depend on the site
// held in the settings after this call's own site change.
void CConfigDialogPages::UpdateWebChanges(CConfigSettings& Settings, Web& Shown, Web& Page) {
    WriteChanges(Settings, Shown, Page, &WriteWeb);
}

// Ticks are compared one by one, so with only the "Rate" tick changed, SetAuditRate is the sole
// setter called.
void CConfigDialogPages::UpdateAuditingChanges(CConfigSettings& Settings, Auditing& Shown,
                                               Auditing& Page) {
    WriteChanges(Settings, Shown, Page, &WriteAuditing);
}

// Since the row is compared and not the stored text, a compression type stored in other letter
// case is not rewritten while its row stays the same.
void CConfigDialogPages::UpdateArchiveChanges(CConfigSettings& Settings, Archiving& Shown,
                                              Archiving& Page) {
    WriteChanges(Settings, Shown, Page, &WriteArchive);
}

}  // namespace tavo
