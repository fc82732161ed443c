/*
 * Tests how the pages of the configuration dialog turn stored settings into field values and back.
 * A Refresh routine fills a page from the settings, an Update routine writes the page and saves,
 * and the Changes variants compare the page with a copy taken when it was shown and write just the
 * fields that differ. One fixture runs them on real tables and reads the rows back past the
 * settings object; another records the statements sent to a provider, which shows the order of the
 * writes. Both use a scripted host and settings folders of their own.
 */
#include "configui/CConfigDialogPages.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using Pages = CConfigDialogPages;
using test::QueryText;

// Known endings are matched without regard to case and leave the name as typed; other names get
// ".rpt". The ending must match whole, so "a.rdlx" becomes "a.rdlx.rpt", and it needs its dot, so
// "rpt" becomes "rpt.rpt". An empty name stays empty, which keeps "no report" apart from a file
// called ".rpt".
TEST(ConfigDialogPages, ReportNamesGetTheirExtensionUnlessTheyHaveOne) {
    const std::pair<const char*, const char*> cases[] = {{"Invoice", "Invoice.rpt"},
                                                         {"Sales.RDL", "Sales.RDL"},
                                                         {"x.xml", "x.xml"},
                                                         {"a.Rpt", "a.Rpt"},
                                                         {"", ""},
                                                         {"rpt", "rpt.rpt"},
                                                         {"a.rdlx", "a.rdlx.rpt"}};
    for (const auto& [name, stored] : cases) EXPECT_EQ(Pages::AddReportFileExtension(name), stored);
}

TEST(ConfigDialogPages, TheClosingPickerStartsOnTheFirstDayOfNextMonth) {
    host::ScopedScriptedHost host;
    // The last minute of a year: the month has to roll into January of the next year, and the time
    // of day must be dropped.
    host.clock->SetNow(vb::MakeDate(2026, 12, 31, 23, 59, 0));
    EXPECT_EQ(Pages::FirstDayOfNextMonth(), vb::MakeDate(2027, 1, 1));
    // January 31 has no counterpart in February, so moving on a month while keeping the day would
    // go wrong here.
    host.clock->SetNow(vb::MakeDate(2026, 1, 31));
    EXPECT_EQ(Pages::FirstDayOfNextMonth(), vb::MakeDate(2026, 2, 1));
    // A new page takes its date from the host's clock as it is built, so the scripted clock must
    // be set before that.
    EXPECT_EQ(Pages::Processing{}.CloseDate, vb::MakeDate(2026, 2, 1));
}

TEST(ConfigDialogPages, FixedListsAndFirstSelections) {
    // The row a new page starts with is used as an index into its list, so a change in the order
    // of a list shows up here as another text. The STREQ form compares characters; EXPECT_EQ on
    // plain C strings would compare pointers.
    EXPECT_STREQ(Pages::CompressionTypes()[Pages::Archiving{}.CompressionTypeRow],
                 "Deflate (recommended)");
    EXPECT_STREQ(Pages::PriorityClasses()[Pages::Database{}.PriorityRow], "Below Normal");
    EXPECT_STREQ(Pages::CustomSites()[Pages::Web{}.CustomSiteRow], "Default");
    EXPECT_STREQ(Pages::CrystalViewers()[Pages::Web{}.DefaultCrystalViewerRow], "Default");
    EXPECT_STREQ(Pages::CrystalReleases()[Pages::Web{}.CrystalReleaseRow], "85");
    // Fixes the place of one audit row. The ticks are held by position, so moving the rows would
    // tie a tick to another setting.
    EXPECT_STREQ(Pages::AuditRows()[2].Key, "AUDITKEY_CLIENTCONTACTNUMBER");
    EXPECT_EQ(Pages::Auditing{}.Ticked, (std::array<bool, 5>{}));
}

/// The seven pages as the dialog holds them: each as its fields show it, and
/// as they showed it when it was filled.
struct AllPages {
    Pages::Organization organization, shownOrganization;
    Pages::Processing processing, shownProcessing;
    Pages::Reporting reporting, shownReporting;
    Pages::Database database, shownDatabase;
    Pages::Web web, shownWeb;
    Pages::Auditing auditing, shownAuditing;
    Pages::Archiving archiving, shownArchiving;

    // Fills the pages first and copies them afterwards, so a page and its copy start out equal.
    // The copies are what UpdateChanges measures against; a field counts as changed once it
    // differs from its copy.
    void Refresh(CConfigSettings& settings) {
        Pages::RefreshOrganization(settings, organization);
        Pages::RefreshProcessing(settings, processing);
        Pages::RefreshReporting(settings, reporting);
        Pages::RefreshDatabase(settings, database);
        Pages::RefreshWeb(settings, web);
        Pages::RefreshAuditing(settings, auditing);
        Pages::RefreshArchive(settings, archiving);
        shownOrganization = organization;
        shownProcessing = processing;
        shownReporting = reporting;
        shownDatabase = database;
        shownWeb = web;
        shownAuditing = auditing;
        shownArchiving = archiving;
    }
    /// What the dialog's OK writes.
    void UpdateChanges(CConfigSettings& settings) {
        Pages::UpdateOrganizationChanges(settings, shownOrganization, organization);
        Pages::UpdateProcessingChanges(settings, shownProcessing, processing);
        Pages::UpdateReportingChanges(settings, shownReporting, reporting);
        Pages::UpdateDatabaseChanges(settings, shownDatabase, database);
        Pages::UpdateWebChanges(settings, shownWeb, web);
        Pages::UpdateAuditingChanges(settings, shownAuditing, auditing);
        Pages::UpdateArchiveChanges(settings, shownArchiving, archiving);
    }
};

/// A settings object on the configuration tables of a fresh database.
class ConfigDialogPagesDb : public test::DatabaseTest {
  protected:
    // The tables must exist and the connection string must be set before Load, which reads the
    // settings from them.
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        test::CreateConfigTables(*conn);
        settings.SetConnectionString(db->ConnectionString());
        settings.Load();
    }
    /// Stores an option row directly, past the settings' own rules, and reloads.
    void StoreRaw(const std::string& name, const std::string& value) {
        conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName = '" + name + "'");
        conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('" + name + "', '" + value + "', '" +
                      name + "', 1, 0)");
        settings.Load();
    }
    // Reads through the fixture's connection and not through the settings object, so an expected
    // value here proves that the Update routine itself saved; these tests make no Save call of
    // their own.
    std::string Stored(const std::string& name) {
        return QueryText(
            *conn,
            "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName = '" + name + "'");
    }

    // Members are built in this order and destroyed in reverse. The settings object comes last, so
    // the hives, the scripted host and the folder with the shipped defaults are in place for its
    // whole life.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    CConfigSettings settings;
};

// One stored text carries three kinds of close date: eight digits are a full date, a small number
// is a day of the month, and 0 or nothing means no date.
TEST_P(ConfigDialogPagesDb, CloseDateEncoding) {
    struct Case {
        const char* stored;
        long option;
        vb::Date date;
        const char* day;
    };
    // A value the page would not reach by itself. Refresh sets the date or the day that goes with
    // the option it found and leaves the other field alone, which this date and the day "9" make
    // visible.
    const vb::Date untouched = vb::MakeDate(2030, 6, 1);
    const Case cases[] = {
        {"20050131", Pages::CloseDateSpecific, vb::MakeDate(2005, 1, 31), "9"},
        {"15", Pages::CloseDateDayOfMonth, untouched, "15"},
        {"0", Pages::CloseDateNoDate, untouched, "9"},
        {"", Pages::CloseDateNoDate, untouched, "9"},
        // Unreadable: no option; the setting is left alone by the next Update.
        {"2005x131", Pages::CloseDateNone, untouched, "9"},
        {"20050231", Pages::CloseDateNone, untouched, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreRaw("CurrentCloseDate", c.stored);
        Pages::Processing page;
        page.CloseDate = untouched;
        page.CloseDay = "9";
        Pages::RefreshProcessing(settings, page);
        EXPECT_EQ(page.CloseDateOption, c.option);
        EXPECT_EQ(page.CloseDate, c.date);
        EXPECT_EQ(page.CloseDay, c.day);
        // With no option chosen, Update must leave the unreadable text in place and not replace it
        // with a date of its own. "20050231" counts as unreadable too: it has the right shape, but
        // February has no 31st day.
        if (c.option == Pages::CloseDateNone) {
            Pages::UpdateProcessing(settings, page);
            EXPECT_EQ(Stored("CurrentCloseDate"), c.stored);
        }
    }
    // The way back, starting from the unreadable text of the last case: choosing an option
    // replaces it. A full date is padded to eight digits, March 5, 2006 giving "20060305", while a
    // day is stored without padding.
    Pages::Processing page;
    Pages::RefreshProcessing(settings, page);
    page.CloseDateOption = Pages::CloseDateSpecific;
    page.CloseDate = vb::MakeDate(2006, 3, 5);
    Pages::UpdateProcessing(settings, page);
    EXPECT_EQ(Stored("CurrentCloseDate"), "20060305");
    page.CloseDateOption = Pages::CloseDateDayOfMonth;
    page.CloseDay = "7";
    Pages::UpdateProcessing(settings, page);
    EXPECT_EQ(Stored("CurrentCloseDate"), "7");
    page.CloseDateOption = Pages::CloseDateNoDate;
    Pages::UpdateProcessing(settings, page);
    EXPECT_EQ(Stored("CurrentCloseDate"), "0");
}

// Rows count from the top of the lists: 0 is High and 4 is Idle. Letter case does not matter when
// reading, and an unknown word such as "Turbo" shows as row 3, below normal.
TEST_P(ConfigDialogPagesDb, PriorityAndCompressionEncodings) {
    const std::pair<const char*, long> priorities[] = {
        {"idle", 4},        {"IDLE", 4},   {"Idle", 4},        {"High", 0},
        {"aboveNormal", 1}, {"Normal", 2}, {"BelowNormal", 3}, {"Turbo", 3}};
    for (const auto& [stored, row] : priorities) {
        StoreRaw("ProcessPriorityClassLoad", stored);
        Pages::Database page;
        Pages::RefreshDatabase(settings, page);
        EXPECT_EQ(page.PriorityRow, row) << stored;
    }
    // "Turbo" is still stored from the loop. The plain Update writes the row shown, so the unknown
    // word is replaced by "BelowNormal", although nobody touched the field.
    Pages::Database database;
    Pages::RefreshDatabase(settings, database);
    Pages::UpdateDatabase(settings, database);
    EXPECT_EQ(Stored("ProcessPriorityClassLoad"), "BelowNormal");
    // Row 1 is stored in the setter's own spelling, "AboveNormal", not the "aboveNormal" read in
    // the loop.
    database.PriorityRow = 1;
    Pages::UpdateDatabase(settings, database);
    EXPECT_EQ(Stored("ProcessPriorityClassLoad"), "AboveNormal");

    // The type is read as the archive run reads it, without regard to case.
    // Left as shown, it is not written; the page's routine stores the row's
    // form.
    const std::pair<const char*, long> types[] = {
        {"NONE", 0},           {"DEFLATE", 1}, {"DEFLATE64", 2},
        {"BURROWSWHEELER", 3}, {"ZIP", 1},     {"deflate64", 2},
        {"Deflate64", 2},      {"none", 0},    {"BurrowsWheeler", 3},
        {"deflate", 1}};
    for (const auto& [stored, row] : types) {
        StoreRaw("ArchiveCompressionType", stored);
        Pages::Archiving page;
        Pages::RefreshArchive(settings, page);
        EXPECT_EQ(page.CompressionTypeRow, row) << stored;
        // Equal to the page, so the Changes routine finds nothing to write and the stored spelling
        // survives.
        Pages::Archiving shown = page;
        Pages::UpdateArchiveChanges(settings, shown, page);
        EXPECT_EQ(Stored("ArchiveCompressionType"), stored);
        Pages::UpdateArchive(settings, page);
        // Row 1 has two stored spellings, DEFLATE and ZIP, and writes the first, so "ZIP" turns
        // into "DEFLATE". The other rows come back as the stored word in capitals.
        EXPECT_EQ(Stored("ArchiveCompressionType"), row == 1 ? "DEFLATE" : vb::UCase(stored))
            << stored;
    }
}

// Row 0 stands for site "D" and row 1 for site "C". The colours, locations and menu position reach
// the settings just when row 1 is selected.
TEST_P(ConfigDialogPagesDb, CustomisationIsStoredForACustomSiteOnly) {
    settings.SetWebCustomSite("D");
    settings.SetWebBGColor("white");
    Pages::Web page;
    Pages::RefreshWeb(settings, page);
    EXPECT_EQ(page.CustomSiteRow, 0);
    // Changed on the page while the site is still the default one, so "white" has to stay stored.
    page.WebBGColor = "red";
    page.WebMenuVertStartPos = "";
    Pages::UpdateWeb(settings, page);
    EXPECT_EQ(Stored("WebBGColor"), "white");
    EXPECT_EQ(Stored("WebCustomSite"), "D");

    page.CustomSiteRow = 1;
    // The blanks around both locations are there to be trimmed by the write.
    page.WebCSSLocation = "  /css/site.css ";
    page.WebImageLocation = " img ";
    Pages::UpdateWeb(settings, page);
    EXPECT_EQ(Stored("WebCustomSite"), "C");
    EXPECT_EQ(Stored("WebBGColor"), "red");
    EXPECT_EQ(Stored("WebCSSLocation"), "/css/site.css");
    EXPECT_EQ(Stored("WebImageLocation"), "img");
    // The empty menu position set earlier is now written for the first time and falls back to 72.
    EXPECT_EQ(Stored("WebMenuVertStartPos"), "72");
    Pages::Web again;
    Pages::RefreshWeb(settings, again);
    EXPECT_EQ(again.CustomSiteRow, 1);
}

// Stored viewers count from 1 and rows from 0, so viewer 4 is row 3. Values outside 1 to 4 select
// no row.
TEST_P(ConfigDialogPagesDb, ViewerAndReleaseRows) {
    for (const auto& [viewer, row] :
         std::vector<std::pair<int, long>>{{1, 0}, {4, 3}, {0, Pages::NoRow}, {5, Pages::NoRow}}) {
        // Written past the settings object, so that 0 and 5 get stored whatever its setter would
        // say; Load then makes the object see them.
        conn->Execute("UPDATE TAVOConfig SET DefaultCrystalViewer = " + std::to_string(viewer));
        settings.Load();
        Pages::Web page;
        Pages::RefreshWeb(settings, page);
        EXPECT_EQ(page.DefaultCrystalViewerRow, row) << viewer;
        // No row selected: the stored viewer is left alone.
        Pages::UpdateWeb(settings, page);
        EXPECT_EQ(QueryText(*conn, "SELECT DefaultCrystalViewer FROM TAVOConfig"),
                  std::to_string(viewer));
    }
    Pages::Web page;
    Pages::RefreshWeb(settings, page);
    // Row 3 is written as viewer 4, and release row 2 as "10".
    page.DefaultCrystalViewerRow = 3;
    page.CrystalReleaseRow = 2;
    Pages::UpdateWeb(settings, page);
    EXPECT_EQ(QueryText(*conn, "SELECT DefaultCrystalViewer FROM TAVOConfig"), "4");
    EXPECT_EQ(Stored("CrystalRelease"), "10");
    // A stored release is found by its text: "90" is row 1, between "85" and "10".
    StoreRaw("CrystalRelease", "90");
    Pages::RefreshWeb(settings, page);
    EXPECT_EQ(page.CrystalReleaseRow, 1);
}

TEST_P(ConfigDialogPagesDb, NumberFieldsFallBackOrShowTheStoredValueAgain) {
    Pages::Web web;
    Pages::RefreshWeb(settings, web);
    // Kept for later: the time-out entries below are refused, and the field must return to this
    // text.
    const std::string session = web.SessionTimeoutMinutes;
    web.WebPortNumber = "8080";
    Pages::UpdateWeb(settings, web);
    EXPECT_EQ(Stored("WebPortNumber"), "8080");
    // Not numbers: the time-out refuses 0 and is shown again, the ports store 0.
    web.SessionTimeoutMinutes = "soon";
    web.WebPortNumber = "";
    web.WebSecurePort = "443";
    // Text that is no number ends up as level 1 here, not as 0 as with the ports.
    web.AccountParameterSelectionLevel = "deep";
    Pages::UpdateWeb(settings, web);
    EXPECT_EQ(web.SessionTimeoutMinutes, session);
    EXPECT_EQ(web.WebPortNumber, "0");
    EXPECT_EQ(Stored("WebPortNumber"), "0");
    EXPECT_EQ(Stored("WebSecurePort"), "443");
    EXPECT_EQ(QueryText(*conn, "SELECT AccountParameterSelectionLevel FROM TAVOConfig"), "1");
    // Beyond the property's range: refused and shown again; halves go to even.
    web.SessionTimeoutMinutes = "40000";
    web.WebSecurePort = "99999999999";
    web.AccountParameterSelectionLevel = "2.5";
    Pages::UpdateWeb(settings, web);
    EXPECT_EQ(web.SessionTimeoutMinutes, session);
    EXPECT_EQ(web.WebSecurePort, "443");
    EXPECT_EQ(QueryText(*conn, "SELECT AccountParameterSelectionLevel FROM TAVOConfig"), "2");

    // The reporting page handles bad input field by field. An entry that is no number brings the
    // stored value back into the field; a number the setting refuses stays visible as typed.
    Pages::Reporting reporting;
    Pages::RefreshReporting(settings, reporting);
    reporting.WebReportScriptTimeout = "900";
    reporting.InvoiceNumber = "41";
    Pages::UpdateReporting(settings, reporting);
    EXPECT_EQ(Stored("WebReportScriptTimeout"), "900");
    EXPECT_EQ(Stored("InvoiceNumber"), "41");
    // 100 is refused by the setting; the field keeps it until the page is entered again.
    reporting.WebReportScriptTimeout = "100";
    reporting.InvoiceNumber = "forty-two";
    Pages::UpdateReporting(settings, reporting);
    EXPECT_EQ(reporting.WebReportScriptTimeout, "100");
    EXPECT_EQ(Stored("WebReportScriptTimeout"), "900");
    // A slip in the invoice number keeps the counter and shows it again.
    EXPECT_EQ(reporting.InvoiceNumber, "41");
    EXPECT_EQ(Stored("InvoiceNumber"), "41");
    // An empty field is not a number, so this time the stored 900 returns at once, where the
    // refused 100 had stayed.
    reporting.WebReportScriptTimeout = "";
    Pages::UpdateReporting(settings, reporting);
    EXPECT_EQ(reporting.WebReportScriptTimeout, "900");
    Pages::RefreshReporting(settings, reporting);
    EXPECT_EQ(reporting.WebReportScriptTimeout, "900");

    Pages::Database database;
    Pages::RefreshDatabase(settings, database);
    // Here the database holds 60 after the write, while the field still shows the words that were
    // typed.
    database.ConnectionTimeout = "a minute";
    Pages::UpdateDatabase(settings, database);
    EXPECT_EQ(QueryText(*conn, "SELECT DBConnectionTimeout FROM TAVOConfig"), "60");
    EXPECT_EQ(database.ConnectionTimeout, "a minute");
}

TEST_P(ConfigDialogPagesDb, ReportNamesAndTheExactLengthTickOfTheWebPage) {
    Pages::Reporting reporting;
    Pages::RefreshReporting(settings, reporting);
    // The extension is added on the way to the database: "Invoice" is stored as "Invoice.rpt", and
    // a name that has one stays as it is.
    reporting.WebDrillDownReport = "Invoice";
    reporting.WebDrilldownRateGroupReport = "Sales.RDL";
    Pages::UpdateReporting(settings, reporting);
    EXPECT_EQ(Stored("WebDrillDownReport"), "Invoice.rpt");
    EXPECT_EQ(Stored("WebDrilldownRateGroupReport"), "Sales.RDL");

    // The tick is kept by the Web routines; the Reporting ones leave it alone.
    settings.SetClientDropdownExactLen(false);
    Pages::Web web;
    Pages::RefreshWeb(settings, web);
    web.ClientDropdownExactLen = true;
    Pages::RefreshReporting(settings, reporting);
    Pages::UpdateReporting(settings, reporting);
    EXPECT_TRUE(web.ClientDropdownExactLen);
    EXPECT_FALSE(settings.ClientDropdownExactLen());
    Pages::UpdateWeb(settings, web);
    EXPECT_TRUE(settings.ClientDropdownExactLen());
    // Set against the stored value, so Refresh has something to correct.
    web.ClientDropdownExactLen = false;
    Pages::RefreshWeb(settings, web);
    EXPECT_TRUE(web.ClientDropdownExactLen);
}

// Round trips the organization, auditing, archiving and processing pages.
TEST_P(ConfigDialogPagesDb, EveryPageReadsBackWhatItStored) {
    Pages::Organization org;
    org.OrgName = "Acme";
    org.AddressLine = {"1", "2", "3", "4"};
    Pages::UpdateOrganization(settings, org);
    Pages::Auditing audit;
    // Alternating ticks, so a value that slipped into its neighbour's place would not read back
    // equal.
    audit.Ticked = {true, false, true, false, true};
    Pages::UpdateAuditing(settings, audit);
    // Folders of the test's own: a folder the settings are given is made
    // when its parent exists.
    const std::string archivePath = (admin.Path().parent_path() / "archive").string();
    const std::string processPath = (admin.Path().parent_path() / "processes").string();
    Pages::Archiving archive;
    // Archiving and processing are filled from the settings before a few fields change, so the
    // fields left alone are written back with their present values.
    Pages::RefreshArchive(settings, archive);
    archive.ArchivePath = archivePath;
    archive.CompressionLevel = 3;
    archive.CompressionTypeRow = 2;
    Pages::UpdateArchive(settings, archive);
    Pages::Processing processing;
    Pages::RefreshProcessing(settings, processing);
    processing.Use13Periods = true;
    processing.ProcessDefinitionPath = processPath;
    Pages::UpdateProcessing(settings, processing);

    // Reads the settings again from the database; without this the pages below could be filled
    // from values still held in memory.
    settings.Load();
    Pages::Organization org2;
    Pages::RefreshOrganization(settings, org2);
    EXPECT_EQ(org2.OrgName, "Acme");
    EXPECT_EQ(org2.AddressLine[3], "4");
    Pages::Auditing audit2;
    Pages::RefreshAuditing(settings, audit2);
    EXPECT_EQ(audit2.Ticked, audit.Ticked);
    Pages::Archiving archive2;
    Pages::RefreshArchive(settings, archive2);
    EXPECT_EQ(archive2.ArchivePath, archivePath);
    EXPECT_EQ(archive2.CompressionLevel, 3);
    EXPECT_EQ(archive2.CompressionTypeRow, 2);
    Pages::Processing processing2;
    Pages::RefreshProcessing(settings, processing2);
    EXPECT_TRUE(processing2.Use13Periods);
    // The definitions folder comes back with a "/" added at its end, while the archive folder
    // above comes back as given.
    EXPECT_EQ(processing2.ProcessDefinitionPath, processPath + "/");
}

// Stored values that the setters would write in another form (folders
// without their trailing "/", an archive folder with one, report names
// without their extension, a priority and a compression type in other
// letters, a site and a release no row shows): the dialog's writes of the
// pages, every field left as shown, store nothing. A field the administrator
// changed is stored, and nothing else.
TEST_P(ConfigDialogPagesDb, FieldsLeftAsShownAreNeverWrittenWhateverTheSettersMakeOfThem) {
    const std::string folder = admin.Path().parent_path().string();
    // Written straight to the table without the "/" at the end. The settings object sees these
    // folders with the reload that StoreRaw does below.
    conn->Execute("UPDATE TAVOConfig SET LocationStandardReports = '" + folder +
                  "/std', LocationCustomReports = '" + folder +
                  "/custom', LocationSavedReports = '" + folder + "/published'");
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"ProcessDefinitionPath", folder + "/defs"},
             {"ArchivePath", folder + "/archive/"},
             {"WebDrillDownReport", "Rates"},
             {"WebDrilldownRateGroupReport", "Groups"},
             {"ProcessPriorityClassLoad", "idle"},
             {"ArchiveCompressionType", "zip"},
             {"WebCustomSite", "X"},
             {"CrystalRelease", "95"},
             {"CurrentCloseDate", "2005x131"},
             {"CurrencySymbol", "$"}})
        StoreRaw(name, value);
    // Takes the whole of both tables, so a write to a setting no page shows would be noticed as
    // well. The options are sorted by name because rows without an order may come back differently
    // from one query to the next.
    const auto everyRow = [&] {
        std::vector<std::string> rows = test::Rows(conn, "SELECT * FROM TAVOConfig");
        for (std::string& row :
             test::Rows(conn, "SELECT * FROM TAVOConfigOptions ORDER BY PropertyName"))
            rows.push_back(std::move(row));
        return rows;
    };
    const std::vector<std::string> before = everyRow();

    AllPages pages;
    pages.Refresh(settings);
    EXPECT_EQ(pages.processing.CloseDateOption, Pages::CloseDateNone);
    // No field differs from its copy, so no setter may be called. Even writing back the value
    // shown would change rows: "zip" would become "DEFLATE", and the unknown site and release
    // would be lost.
    pages.UpdateChanges(settings);
    EXPECT_EQ(everyRow(), before);
    // Nothing may be waiting for a later save either.
    EXPECT_FALSE(settings.HasUnsavedChanges());

    // Takes new copies, so the currency symbol is the single difference at the next write.
    pages.Refresh(settings);
    const std::string currency = Stored("CurrencySymbol");
    pages.reporting.CurrencySymbol = "EUR";
    pages.UpdateChanges(settings);
    EXPECT_EQ(Stored("CurrencySymbol"), "EUR");
    // Puts the old symbol back by hand. If the tables then equal the first picture, the update
    // wrote nothing besides that symbol.
    conn->Execute("UPDATE TAVOConfigOptions SET PropertyValue = '" + currency +
                  "' WHERE PropertyName = 'CurrencySymbol'");
    EXPECT_EQ(everyRow(), before) << "nothing but the currency symbol was written";
}

// Supplies the parameters with which the TEST_P bodies of this fixture run.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigDialogPagesDb);

// ---- The order of the writes, through the recording provider -------------------------

class ConfigDialogPagesOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The provider has to be registered under its name before Load opens the connection string
        // that refers to it.
        fake = test::RegisterFakeConfig("FakePages");
        settings.SetConnectionString("DSN=FakePages");
        settings.Load();
        ASSERT_EQ(settings.LastErrorMessage(), "");
        // Clears what the load marked (the definitions folder it filled in,
        // which the recording provider cannot give back as stored), so each
        // Update below shows only its own writes.
        settings.Save();
        ASSERT_FALSE(settings.HasUnsavedChanges());
        // Drops the statements of the load and the save, so the first call of Written starts with
        // an empty record.
        fake->ClearCalls();
    }
    // Registering null takes the name back, so the provider does not outlive its test.
    void TearDown() override { ado::FakeProvider::Register("FakePages", nullptr); }
    /// The settings written since the last call, without the organisation
    /// name that every save writes first.
    std::vector<std::string> Written() {
        std::vector<std::string> names;
        for (std::string& name : test::WrittenSettingNames(fake->Statements()))
            if (name != "OrgName") names.push_back(std::move(name));
        fake->ClearCalls();
        return names;
    }

    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    std::shared_ptr<ado::FakeProvider> fake;
    CConfigSettings settings;
};

// Gives each page new values, calls its Update and compares the names written. The comparison
// covers order as well as content, so moving a write within a routine fails here. Flags are
// flipped, not set, so they differ from what was loaded whatever that was.
TEST_F(ConfigDialogPagesOrder, EachUpdateWritesItsPropertiesInItsOrder) {
    Pages::Organization org{"Org", {"a", "b", "c", "d"}};
    Pages::UpdateOrganization(settings, org);
    // The new name "Org" is written too, but Written leaves it out; the four address lines remain,
    // in their order.
    EXPECT_EQ(Written(), (std::vector<std::string>{"AddressLine1", "AddressLine2", "AddressLine3",
                                                   "AddressLine4"}));

    Pages::Processing processing;
    Pages::RefreshProcessing(settings, processing);
    processing.ProcessDefinitionPath = "/p";
    processing.CloseDateOption = Pages::CloseDateDayOfMonth;
    processing.CloseDay = "12";
    processing.UseCalendar = !processing.UseCalendar;
    processing.Use13Periods = !processing.Use13Periods;
    Pages::UpdateProcessing(settings, processing);
    EXPECT_EQ(Written(), (std::vector<std::string>{"ProcessDefinitionPath", "CurrentCloseDate",
                                                   "UseCalendar", "Use13Periods"}));

    Pages::Reporting reporting;
    Pages::RefreshReporting(settings, reporting);
    reporting.ReportStandardPath = "/s";
    reporting.ReportCustomPath = "/c";
    reporting.ReportPublishedPath = "/p";
    reporting.UseReportAccessSecurity = !reporting.UseReportAccessSecurity;
    reporting.InvoiceNumber = "77";
    reporting.InvoiceNumberAutomation = !reporting.InvoiceNumberAutomation;
    reporting.LastReportingDate = vb::MakeDate(2026, 1, 31);
    reporting.WebDrillDownReport = "Rate";
    reporting.WebDrilldownRateGroupReport = "Group";
    reporting.WebReportScriptTimeout = "1234";
    reporting.WebMinimumLicenseUsage = !reporting.WebMinimumLicenseUsage;
    reporting.CurrencySymbol = "EUR";
    reporting.CurrencyDescription = "Euro";
    Pages::UpdateReporting(settings, reporting);
    // Fields and settings differ in name: the published path, for one, is written as
    // LocationSavedReports. The list holds the setting names.
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "LocationStandardReports", "LocationCustomReports",
                             "LocationSavedReports", "ReportAccessSecurity", "InvoiceNumber",
                             "InvoiceNumberAutomation", "LastReportingDate", "WebDrillDownReport",
                             "WebDrilldownRateGroupReport", "WebReportScriptTimeout",
                             "WebMinimumLicenseUsage", "CurrencySymbol", "CurrencyDescription"}));

    Pages::Database database;
    Pages::RefreshDatabase(settings, database);
    database.ConnectionTimeout = "33";
    database.PriorityRow = 0;
    Pages::UpdateDatabase(settings, database);
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"DBConnectionTimeout", "ProcessPriorityClassLoad"}));

    Pages::Web web;
    Pages::RefreshWeb(settings, web);
    web.AccountParameterSelectionLevel = "5";
    web.DefaultCrystalViewerRow = 2;
    web.SessionTimeoutMinutes = "45";
    web.IntranetAutoLogin = !web.IntranetAutoLogin;
    // Moves to the next of the three releases and wraps from row 2 to row 0, so the row is valid
    // and differs from the loaded one.
    web.CrystalReleaseRow = (web.CrystalReleaseRow + 1) % 3;
    web.WebLogFileLocation = "/log.txt";
    web.WebLogIPAddressToSkip = "10.0.0.1";
    web.WebPortNumber = "8080";
    web.WebSecurePort = "8443";
    web.WebLCID = "1031";
    web.WebSecureLogin = !web.WebSecureLogin;
    web.WebTrackCompanyName = !web.WebTrackCompanyName;
    web.WebAllowPasswordChange = !web.WebAllowPasswordChange;
    web.WebAccountCodeListNoName = !web.WebAccountCodeListNoName;
    web.ClientDropdownExactLen = !web.ClientDropdownExactLen;
    // Swaps rows 0 and 1. The customised site must be the result, because the last four names in
    // the list below are written for that site and not for the default one.
    web.CustomSiteRow = 1 - web.CustomSiteRow;
    web.WebBGColor = "blue";
    web.WebCSSLocation = "/css";
    web.WebImageLocation = "/img";
    web.WebMenuVertStartPos = "99";
    Pages::UpdateWeb(settings, web);
    EXPECT_EQ(Written(), (std::vector<std::string>{"AccountParameterSelectionLevel",
                                                   "DefaultCrystalViewer",
                                                   "SessionTimeoutMinutes",
                                                   "IntranetAutoLogin",
                                                   "CrystalRelease",
                                                   "WebLogFileLocation",
                                                   "WebLogIPAddressToSkip",
                                                   "WebPortNumber",
                                                   "WebSecurePort",
                                                   "WebLCID",
                                                   "WebSecureLogin",
                                                   "WebTrackCompanyName",
                                                   "WebAllowPasswordChange",
                                                   "WebAccountCodeListNoName",
                                                   "ClientDropdownExactLen",
                                                   "WebCustomSite",
                                                   "WebBGColor",
                                                   "WebCSSLocation",
                                                   "WebImageLocation",
                                                   "WebMenuVertStartPos"}));

    Pages::Auditing audit;
    Pages::RefreshAuditing(settings, audit);
    // Flips the five ticks, so each has something to write.
    for (bool& tick : audit.Ticked) tick = !tick;
    Pages::UpdateAuditing(settings, audit);
    // The names follow the order of the ticks, from clients to transactions.
    EXPECT_EQ(Written(), (std::vector<std::string>{"TAVOAuditClient", "TAVOAuditClientContact",
                                                   "TAVOAuditClientContactNumber", "TAVOAuditRate",
                                                   "TAVOAuditTransaction"}));

    Pages::Archiving archive;
    Pages::RefreshArchive(settings, archive);
    archive.ArchivePath = "/a";
    // Picks 5, or 6 if 5 was loaded already, so the level differs in either case. The type row
    // below is chosen in the same way between 0 and 2.
    archive.CompressionLevel = archive.CompressionLevel == 5 ? 6 : 5;
    archive.CompressionTypeRow = archive.CompressionTypeRow == 0 ? 2 : 0;
    Pages::UpdateArchive(settings, archive);
    EXPECT_EQ(Written(), (std::vector<std::string>{"ArchivePath", "ArchiveCompressionLevel",
                                                   "ArchiveCompressionType"}));
}

}  // namespace
}  // namespace tavo
