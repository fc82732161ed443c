#pragma once

#include <array>
#include <string>

#include "vb/OleDate.h"

namespace tavo {

class CConfigSettings;

/// The seven settings pages of the "Configuration" dialog as plain values: one
/// struct per page holding what its fields show (texts as typed, ticks,
/// selected list rows with `NoRow` for none, the pickers' dates), and per page
/// a Refresh that fills the struct from the settings and an Update that writes
/// it back, property by property in a fixed order (each changed property
/// stores itself at once). The window only copies its fields to and from these
/// structs. The defaults of each struct are what the page shows before its
/// first Refresh: the fixed lists' first selections and the design texts.
///
/// Number fields: a text counts as a number when it reads as one under the
/// user's regional settings, and is rounded to a whole number with halves to
/// even. A number beyond the property's range is refused: the property keeps
/// its value and the field shows it again.
class CConfigDialogPages {
  public:
    static constexpr long NoRow = -1;

    struct Organization {
        std::string OrgName;
        std::array<std::string, 4> AddressLine;
    };

    /// The option buttons of the close date (`optProcessCloseDate(0)`..`(2)`).
    enum ECloseDate : long {
        CloseDateNone = -1,
        CloseDateNoDate = 0,
        CloseDateSpecific = 1,
        CloseDateDayOfMonth = 2
    };
    struct Processing {
        std::string ProcessDefinitionPath;
        bool Use13Periods = false;
        bool UseCalendar = false;
        long CloseDateOption = CloseDateNone;
        /// `dtpProcessCloseDate`: the first day of next month until a specific date is read.
        vb::Date CloseDate = FirstDayOfNextMonth();
        /// `txtProcessCloseDate`.
        std::string CloseDay = "1";
    };

    struct Reporting {
        std::string ReportStandardPath;
        std::string ReportCustomPath;
        std::string ReportPublishedPath;
        vb::Date LastReportingDate{};
        std::string WebDrillDownReport = "IINCX006";
        std::string WebDrilldownRateGroupReport;
        std::string WebReportScriptTimeout;
        std::string CurrencySymbol;
        std::string CurrencyDescription;
        bool UseReportAccessSecurity = false;
        bool WebMinimumLicenseUsage = false;
        bool InvoiceNumberAutomation = false;
        std::string InvoiceNumber = "1";
    };

    struct Database {
        std::string ConnectionTimeout = "0";
        /// A row of `PriorityClasses()`; "Below Normal" at first.
        long PriorityRow = 3;
    };

    struct Web {
        std::string SessionTimeoutMinutes;
        /// The editable combo box's text.
        std::string AccountParameterSelectionLevel = "1";
        /// A row of `CrystalViewers()`.
        long DefaultCrystalViewerRow = 0;
        /// A row of `CrystalReleases()`.
        long CrystalReleaseRow = 0;
        std::string WebPortNumber;
        std::string WebSecurePort;
        std::string WebLCID;
        bool IntranetAutoLogin = false;
        bool WebSecureLogin = false;
        bool WebAllowPasswordChange = false;
        bool WebAccountCodeListNoName = false;
        bool ClientDropdownExactLen = false;
        std::string WebLogFileLocation;
        std::string WebLogIPAddressToSkip;
        bool WebTrackCompanyName = false;
        /// A row of `CustomSites()`.
        long CustomSiteRow = 0;
        std::string WebBGColor;
        std::string WebCSSLocation;
        std::string WebImageLocation;
        std::string WebMenuVertStartPos;
    };

    /// The ticks of the audit rows, in the order of `AuditRows()`.
    struct Auditing {
        std::array<bool, 5> Ticked{};
    };

    struct Archiving {
        std::string ArchivePath;
        /// A row of `CompressionTypes()`; "Deflate (recommended)" at first.
        long CompressionTypeRow = 1;
        int CompressionLevel = 9;
    };

    // Each Refresh reads its properties and fills the page; each Update writes
    // the page's properties. An Update also puts the stored value back into a
    // field whose text the property refused (it shows it again).
    static void RefreshOrganization(CConfigSettings& Settings, Organization& Page);
    static void UpdateOrganization(CConfigSettings& Settings, Organization& Page);
    static void RefreshProcessing(CConfigSettings& Settings, Processing& Page);
    static void UpdateProcessing(CConfigSettings& Settings, Processing& Page);
    static void RefreshReporting(CConfigSettings& Settings, Reporting& Page);
    static void UpdateReporting(CConfigSettings& Settings, Reporting& Page);
    static void RefreshDatabase(CConfigSettings& Settings, Database& Page);
    static void UpdateDatabase(CConfigSettings& Settings, Database& Page);
    static void RefreshWeb(CConfigSettings& Settings, Web& Page);
    static void UpdateWeb(CConfigSettings& Settings, Web& Page);
    static void RefreshAuditing(CConfigSettings& Settings, Auditing& Page);
    static void UpdateAuditing(CConfigSettings& Settings, Auditing& Page);
    static void RefreshArchive(CConfigSettings& Settings, Archiving& Page);
    static void UpdateArchive(CConfigSettings& Settings, Archiving& Page);

    // Each UpdateChanges writes what the administrator changed of a page:
    // `Shown` is the page as its fields showed it (at its Refresh or its last
    // update). Only the fields that differ from it are written, in the
    // Update's order and form; a field still as shown is never written,
    // whatever the settings hold at that moment (a setting another
    // administrator changed meanwhile keeps his value, and a setter that
    // would store the value in another form, or the defaults of settings
    // that could not be read, never turn a field left alone into a change).
    // A changed field that was refused shows the stored value. `Shown` then
    // becomes `Page`. The close date's option, date and day count as one
    // field.
    static void UpdateOrganizationChanges(CConfigSettings& Settings, Organization& Shown,
                                          Organization& Page);
    static void UpdateProcessingChanges(CConfigSettings& Settings, Processing& Shown,
                                        Processing& Page);
    static void UpdateReportingChanges(CConfigSettings& Settings, Reporting& Shown,
                                       Reporting& Page);
    static void UpdateDatabaseChanges(CConfigSettings& Settings, Database& Shown, Database& Page);
    static void UpdateWebChanges(CConfigSettings& Settings, Web& Shown, Web& Page);
    static void UpdateAuditingChanges(CConfigSettings& Settings, Auditing& Shown, Auditing& Page);
    static void UpdateArchiveChanges(CConfigSettings& Settings, Archiving& Shown, Archiving& Page);

    /// The name unchanged when empty or ending (in any case) in ".RDL", ".XML"
    /// or ".RPT"; else the name with ".rpt" appended.
    static std::string AddReportFileExtension(const std::string& ReportName);
    /// The first day of the month after today's (from the host clock).
    static vb::Date FirstDayOfNextMonth();

    // The fixed lists, filled once when the window loads.
    static const std::array<const char*, 4>& CompressionTypes();
    static const std::array<const char*, 5>& PriorityClasses();
    static const std::array<const char*, 2>& CustomSites();
    static const std::array<const char*, 4>& CrystalViewers();
    static const std::array<const char*, 3>& CrystalReleases();
    /// The entries of the account code selection level: "1" to "99".
    static constexpr int SelectionLevels = 99;
    struct AuditRow {
        const char* Key;
        const char* Text;
    };
    static const std::array<AuditRow, 5>& AuditRows();
};

}  // namespace tavo
