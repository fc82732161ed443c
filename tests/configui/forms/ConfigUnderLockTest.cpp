// "Configuration Information" opened through the main window while another
// program holds the database: on SQLite its write lock, or a read
// transaction that keeps a writer from committing (as a `sqlite3` shell with
// "BEGIN IMMEDIATE; UPDATE ..." or "BEGIN; SELECT ..." left open), on
// PostgreSQL the configuration rows, each held past the data source's wait.
// A change that cannot be stored says so, and is stored once the other
// program has let go; left with Escape instead, it is dropped, and no later
// save of another window stores it.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "configui/CConfigOptionScope.h"
#include "platform/CConfigSettings.h"
#include "platform/CTableConfigOptions.h"
#include "platform/CWebDSN.h"
#include "platform/EAdminTables.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/LoopbackRelay.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/ServerSessions.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using test::OtherProcessLock;
using Clock = std::chrono::steady_clock;

enum { Organization, Processing, OptionList = 10 };

/// How long the data source waits for another program's lock: SQLite's
/// Timeout, PostgreSQL's command time-out (the configured one).
constexpr int kWaitMs = 2000;

const std::string kSaveFailed = "Unable to save configuration settings: ";
/// The product's sentence of another program's lock held past the data
/// source's wait, as the boxes of the settings begin their reason with it.
constexpr const char* kLockSentence =
    "Another program kept the database locked for writing longer than the data source's "
    "timeout; ";

/// The main window over a database whose data source waits WaitMs() for a
/// lock, with "Configuration Information" registered and settings stored.
class ConfigUnderLock : public ::testing::TestWithParam<test::DbKind> {
  protected:
    /// How long the data source waits for another program's lock.
    virtual int WaitMs() const { return kWaitMs; }
    void SetUp() override {
        const bool sqlite = GetParam() == test::DbKind::SQLite;
        main = std::make_unique<test::ConnectedMainWindow>(
            GetParam(), sqlite ? ";Timeout=" + std::to_string(WaitMs()) : "");
        const test::TestDatabase& db = main->env.Database();
        if (!db.Available()) GTEST_SKIP() << db.SkipReason();
        conn = main->controller.AdoConnection();
        ASSERT_NE(conn, nullptr);
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(main->env.DatabaseConnectionString());
        main->env.settingsObject = settings;
        AddConfigWindows(main->controller.RegisteredWindows());
        test::CreateConfigTables(*conn);
        settings->Load();
        settings->SetOrgName("Before Ltd");
        settings->SetCurrencySymbol("$");
        settings->SetAuditRate(false);
        // OK needs a script time-out from 600 to 2700.
        settings->SetWebReportScriptTimeout(900);
        if (!sqlite) settings->SetDatabaseConnectionTimeout(WaitMs() / 1000);
        ASSERT_EQ(StoredOrgName(), "Before Ltd") << settings->LastErrorMessage();
        host.msgBox->shown.clear();
    }

    std::string StoredOrgName() { return test::QueryText(*conn, "SELECT OrgName FROM TAVOConfig"); }
    /// The stored configuration but the default report group: the
    /// configuration row, then every option as "name|value|".
    std::vector<std::string> StoredConfiguration() {
        std::vector<std::string> rows = test::Rows(
            conn,
            "SELECT OrgName, AddressLine1, AddressLine2, AddressLine3, AddressLine4, InvoiceNo, "
            "Use13Periods, UseCalendar, ReportAccessSecurity, CustomSpreadsheetGroupID, "
            "SessionTimeoutMinutes, AccountParameterSelectionLevel, DefaultCrystalViewer, "
            "DBConnectionTimeout, LastReportingDate FROM TAVOConfig");
        for (std::string& row :
             test::Rows(conn, "SELECT PropertyName, PropertyValue FROM TAVOConfigOptions"))
            rows.push_back(std::move(row));
        return rows;
    }
    std::string StoredOption(const std::string& name) {
        return test::QueryText(
            *conn,
            "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName = '" + name + "'");
    }
    std::string StoredReportGroup() {
        return test::QueryText(*conn, "SELECT CustomReportGroupID FROM TAVOConfig");
    }
    /// The other program's lock on the configuration tables.
    std::unique_ptr<OtherProcessLock> Lock(OtherProcessLock::Hold hold) {
        return std::make_unique<OtherProcessLock>(
            main->env.Database(), std::vector<std::string>{"TAVOConfig", "TAVOConfigOptions"},
            hold);
    }
    /// Changes a field on three pages (the organisation's name, the currency
    /// symbol, the rate audit), showing the Organization page.
    static void Edit(QWidget& window) {
        Find<QLineEdit>(&window, "txtOrgName")->setText("Org-under-lock");
        Find<QLineEdit>(&window, "txtCurrencySymbol")->setText("EUR");
        auto* audits = Find<QTreeWidget>(&window, "lvwAuditSelection");
        audits->topLevelItem(3)->setCheckState(0, Qt::Checked);
    }
    /// Escape, as the window system delivers it: the dialog is left.
    static void Escape(QWidget& window) {
        window.activateWindow();
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << "Escape left the dialog";
        window.hide();
    }
    /// The report group tables with the start group 1 "Invoices" holding
    /// the group 2 "Usage", and "Report Groups" registered.
    void AddReportGroups() {
        AddReportCatalogueWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings,
                           {EAdminTable_Report, EAdminTable_ReportGroup,
                            EAdminTable_ReportToReportGroup, EAdminTable_ReportStart});
        conn->Execute(
            "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) "
            "VALUES (1, 'Invoices', 'Bills'), (2, 'Usage', 'Use')");
        conn->Execute(
            "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
        conn->Execute(
            "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
            "VALUES (2, 'G', 1, 1)");
        host.msgBox->shown.clear();
    }
    /// "Report Groups" opened through the main window, with the group
    /// "Usage" made the default report group; the boxes shown.
    std::vector<std::string> MakeDefaultReportGroup() {
        host.msgBox->shown.clear();
        test::WindowScript script;
        script.When("FReportGroupMaint", [&](QWidget& window) {
            auto* tree = Find<QTreeWidget>(&window, "tvwMain");
            tree->expandAll();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              test::NodePoint(*tree, "Usage"));
            window.findChild<QAction*>("mnuGroupMakeCustomReport")->trigger();
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
        std::vector<std::string> prompts = host.msgBox->Prompts();
        host.msgBox->shown.clear();
        return prompts;
    }
    static constexpr const char* kMadeDefault =
        "Group 'Usage' has been made the default group for Reports created from the Web.";
    /// After a change left unsaved in "Configuration Information" (the
    /// configuration `stored` before it): a default report group made in
    /// "Report Groups" stores only that, and the dialog opened again shows
    /// the stored values; leaving one of its pages stores nothing typed
    /// before.
    void ExpectNoLaterSaveStoresTheChange(const std::vector<std::string>& stored) {
        host.clock->Advance(1000);
        EXPECT_EQ(MakeDefaultReportGroup(), std::vector<std::string>{kMadeDefault});
        EXPECT_EQ(StoredReportGroup(), "2");
        EXPECT_EQ(StoredConfiguration(), stored);

        host.clock->Advance(1000);
        test::WindowScript again;
        again.When("FConfig", [&](QWidget& window) {
            EXPECT_EQ(Find<QLineEdit>(&window, "txtOrgName")->text().toStdString(), "Before Ltd");
            EXPECT_EQ(Find<QLineEdit>(&window, "txtCurrencySymbol")->text().toStdString(), "$");
            Find<QTabWidget>(&window, "sstOptions")->setCurrentIndex(Processing);
            QApplication::processEvents();
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
        EXPECT_EQ(StoredConfiguration(), stored);
    }
    /// Every stored row of the configuration: the configuration row (all
    /// of its columns), then every option as "name|value|description|...".
    std::vector<std::string> EveryConfigurationRow() {
        std::vector<std::string> rows = test::Rows(conn, "SELECT * FROM TAVOConfig");
        for (std::string& row : test::Rows(conn, "SELECT * FROM TAVOConfigOptions"))
            rows.push_back(std::move(row));
        return rows;
    }
    /// The administrator started anew (StartAnew) while the option table was
    /// renamed away. `GiveBackOptions` makes the table readable again.
    void StartWithoutOptions() {
        conn->Execute("ALTER TABLE TAVOConfigOptions RENAME TO zz_opts");
        StartAnew();
    }
    /// The administrator started anew: a new settings object of the
    /// administrator's data source in the store (which reaches the test
    /// database), lent to the windows, whose load once connected (as the
    /// main window's) could not read the settings.
    void StartAnew() {
        CWebDSN store;
        ASSERT_TRUE(store.UpdateDataSource("Main", "Main", "", "",
                                           "OVERRIDE:" + main->env.DatabaseConnectionString(), ""));
        store.SetDefaultAdminWebSiteUID("Main");
        settings = std::make_shared<CConfigSettings>();
        main->env.settingsObject = settings;
        settings->Load();
        EXPECT_EQ(settings->DataSourceName(), "Main");
        EXPECT_FALSE(settings->SettingsRead());
        host.msgBox->shown.clear();
    }
    void GiveBackOptions() { conn->Execute("ALTER TABLE zz_opts RENAME TO TAVOConfigOptions"); }
    /// The box "Configuration Information" shows when it opens over settings
    /// it could not read: why, that the values shown are the defaults (those
    /// read before, when the settings were read once) and that nothing is
    /// saved before the stored ones are shown (then how to connect anew,
    /// when the connection was lost).
    void ExpectUnreadSettingsBox(const std::vector<host::ScriptedMessageBox::Shown>& shown) {
        ASSERT_EQ(shown.size(), 1u) << "one box when the dialog opens";
        std::string prompt = shown[0].prompt;
        const std::string anew = std::string("\n\n") + kConnectAnew;
        if (prompt.size() > anew.size() && prompt.substr(prompt.size() - anew.size()) == anew)
            prompt.resize(prompt.size() - anew.size());
        EXPECT_EQ(prompt.rfind(kNotRead, 0), 0u) << prompt;
        const std::string end = std::string("\n\n") +
                                (settings->SettingsEverRead() ? kLastReadShown : kDefaultsShown) +
                                " " + kReadAgainOffer;
        ASSERT_GT(prompt.size(), end.size());
        EXPECT_EQ(prompt.substr(prompt.size() - end.size()), end) << prompt;
        const std::string reason = prompt.substr(0, prompt.size() - end.size());
        EXPECT_GT(reason.size(), std::string(kNotRead).size()) << "the reason is said";
        EXPECT_NE(reason.back(), '\n') << prompt;
        EXPECT_EQ(shown[0].style & host::vbCritical, host::vbCritical);
    }
    /// The dialog just opened over settings it could not read: its box, and
    /// the name read before (`readName`), or the default while the settings
    /// were never read.
    void ExpectOpenedOverUnread(QWidget& window, const std::string& readName) {
        ExpectUnreadSettingsBox(host.msgBox->shown);
        host.msgBox->shown.clear();
        EXPECT_EQ(Find<QLineEdit>(&window, "txtOrgName")->text().toStdString(),
                  settings->SettingsEverRead() ? readName : "Vid Avu Vive Didiriv");
    }
    static constexpr const char* kNotRead = "Unable to read configuration settings: ";
    /// The save's reason when a reload of settings read before could not
    /// read them, followed by what it met.
    static constexpr const char* kNotReadAgain =
        "The settings could not be read again from the database, so none was saved: ";
    /// What a read that could not log in anew meets.
    static constexpr const char* kUnableToConnect =
        "Unable to connect to the database to read the settings";
    static constexpr const char* kConnectAnew =
        "The connection to the database was lost. Choose the data source again under \"Select "
        "TAVO Data Source\" to connect anew.";
    static constexpr const char* kDefaultsShown =
        "The values shown are the defaults, not the stored settings.";
    static constexpr const char* kLastReadShown =
        "The values shown are those read before, which may not be the stored settings now.";
    static constexpr const char* kReadAgainOffer =
        "Nothing is saved before the stored settings are shown: OK or another page reads them "
        "again, and Escape leaves without saving.";
    /// The boxes shown since the last, for a failure message.
    std::string ShownPrompts() const {
        std::string all;
        for (const auto& box : host.msgBox->shown) all += "[" + box.prompt + "]\n";
        return all;
    }
    /// A click on the tab of `page`, as the administrator gives it.
    static void ClickPage(QWidget& window, int page) {
        QTabBar* tabs = Find<QTabWidget>(&window, "sstOptions")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QApplication::processEvents();
        EXPECT_EQ(tabs->currentIndex(), page);
    }
    /// Two options of the administrator's own, which the option list shows
    /// as "name|value".
    void StoreOwnOptions() {
        conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('Mine', 'x', 'My option', 1, 0)");
        conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('Yours', 'y', 'Your option', 1, 0)");
    }
    static constexpr const char* kNotReadNotice = "The option list was not read: ";
    /// The "Option List" page: its rows as "name|value", whether it says
    /// that the list was not read (and its text then), and whether Add, Edit
    /// and Remove can be pressed.
    struct OptionPage {
        std::vector<std::string> rows;
        bool saysNotRead = false;
        std::string notice;
        bool addOn = false, editOn = false, removeOn = false;
    };
    static OptionPage ShownOptionPage(QWidget& window) {
        OptionPage page;
        auto* list = Find<CKeyedList>(&window, "lvwConfigOptionList");
        for (int row = 0; row < list->Count(); ++row)
            page.rows.push_back(list->Text(row, 0).toStdString() + "|" +
                                list->Text(row, 2).toStdString());
        if (auto* notice = Find<QLabel>(&window, "lblConfigOptionListNotRead")) {
            page.saysNotRead = notice->isVisible();
            page.notice = notice->text().toStdString();
        }
        page.addOn = Find<QPushButton>(&window, "btnConfigOptionAdd")->isEnabled();
        page.editOn = Find<QPushButton>(&window, "btnConfigOptionEdit")->isEnabled();
        page.removeOn = Find<QPushButton>(&window, "btnConfigOptionRemove")->isEnabled();
        return page;
    }
    /// The page of a list that could not be read: no rows, a notice that
    /// says so and why (its reason beginning with `reason` when given), and
    /// Add, Edit and Remove off.
    static void ExpectNotRead(const OptionPage& page, const std::string& reason = "") {
        EXPECT_TRUE(page.rows.empty()) << ::testing::PrintToString(page.rows);
        EXPECT_TRUE(page.saysNotRead);
        EXPECT_EQ(page.notice.rfind(kNotReadNotice + reason, 0), 0u) << page.notice;
        EXPECT_GT(page.notice.size(), std::string(kNotReadNotice).size()) << "the reason is said";
        EXPECT_FALSE(page.addOn);
        EXPECT_FALSE(page.editOn);
        EXPECT_FALSE(page.removeOn);
    }
    /// The stored options as the option list shows them, "name|value", read
    /// by the global list member.
    std::vector<std::string> StoredOptionRows() {
        CTableConfigOptions table;
        table.SetAdoConnectionRef(conn);
        table.SetConfigSettingsRef(settings.get());
        vb::Variant list;
        long count = 0;
        EXPECT_TRUE(table.GetConfigOptionList(list, count)) << table.LastErrorMessage();
        std::vector<std::string> rows;
        for (const ConfigOptionRow& row : CConfigOptionScope::Rows(list, count))
            rows.push_back(row.Name + "|" + row.Value);
        return rows;
    }
    /// The page of a list read: the stored options (the administrator's own
    /// among them), no notice, and Add, Edit and Remove on.
    void ExpectStoredOptionsRead(const OptionPage& page) {
        const std::vector<std::string> stored = StoredOptionRows();
        EXPECT_EQ(page.rows, stored);
        for (const char* own : {"Mine|x", "Yours|y"})
            EXPECT_NE(std::find(stored.begin(), stored.end(), own), stored.end()) << own;
        EXPECT_FALSE(page.saysNotRead) << page.notice;
        EXPECT_TRUE(page.addOn);
        EXPECT_TRUE(page.editOn);
        EXPECT_TRUE(page.removeOn);
    }
    /// Presses OK once more when the dialog is still open at the end of a
    /// script, so that its modal loop ends and the test fails instead.
    static void EnsureClosed(QWidget& window) {
        if (!window.isVisible()) return;
        ADD_FAILURE() << "OK did not close the dialog";
        window.hide();
    }
    /// The one box shown since the last: the save refused, with its reason
    /// (which begins with `reason` when one is given).
    void ExpectOneSaveFailure(const std::string& when, const std::string& reason = "") {
        ASSERT_EQ(host.msgBox->shown.size(), 1u) << when;
        EXPECT_EQ(host.msgBox->shown[0].prompt.rfind(kSaveFailed + reason, 0), 0u)
            << when << ": " << host.msgBox->shown[0].prompt;
        EXPECT_GT(host.msgBox->shown[0].prompt.size(), kSaveFailed.size()) << "the reason is said";
        EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
        host.msgBox->shown.clear();
    }

    /// "Reset To Defaults" answered OK, whose save is refused with its box
    /// (its reason beginning with `reason` when one is given), which ends
    /// with what becomes of the reset.
    void ResetThatCannotBeStored(QWidget& window, const std::string& reason = "") {
        host.msgBox->Answer(host::vbOK);
        Find<QPushButton>(&window, "btnResetToDefaults")->click();
        QApplication::processEvents();
        ASSERT_EQ(host.msgBox->shown.size(), 2u) << "the question, then the failure";
        host.msgBox->shown.erase(host.msgBox->shown.begin());
        const std::string prompt = host.msgBox->shown[0].prompt;
        const std::string end = std::string("\n\n") + kResetKept;
        EXPECT_TRUE(prompt.size() > end.size() && prompt.substr(prompt.size() - end.size()) == end)
            << prompt;
        EXPECT_EQ(prompt.find("\n\n\n"), std::string::npos) << prompt;
        ExpectOneSaveFailure("the reset", reason);
    }
    static constexpr const char* kResetKept =
        "The reset is kept in this window: OK stores it once the settings can be saved, and "
        "Escape leaves without storing it.";

    /// Stores settings of the administrator's own through the program (none
    /// of them its default): the organisation and its address, the folders
    /// of the process definitions and of the custom reports, the currency
    /// symbol, the drill-down reports, time-outs, ports and the default
    /// report group.
    void StoreOwnSettings() {
        const std::string folder = admin.Path().parent_path().string();
        settings->SetOrgName(kStoredName);
        for (long line = 1; line <= 4; ++line)
            settings->SetAddressLine(line, "Stored line " + std::to_string(line));
        settings->SetProcessDefinitionPath(folder + "/definitions");
        settings->SetReportCustomPath(folder + "/custom-reports");
        settings->SetCurrencySymbol("EUR");
        settings->SetWebDrillDownReport("Rates.rpt");
        settings->SetWebDrilldownRateGroupReport("RateGroups.rpt");
        settings->SetSessionTimeoutMinutes(45);
        settings->SetWebReportScriptTimeout(1200);
        settings->SetWebPortNumber(8080);
        settings->SetWebSecurePort(8443);
        settings->SetCustomReportGroupID(3);
        ASSERT_FALSE(settings->HasUnsavedChanges()) << settings->LastErrorMessage();
        storedDefinitions = folder + "/definitions/";
        host.msgBox->shown.clear();
    }
    static constexpr const char* kStoredName = "Stored Ltd";
    /// The definitions folder StoreOwnSettings stored, as the dialog shows it.
    std::string storedDefinitions;

    /// OK pressed a moment later (the short cache of the settings out of
    /// date), its boxes shown.
    void PressOkLater(QWidget& window) {
        host.clock->Advance(1000);
        Find<QPushButton>(&window, "btnOK")->click();
        QApplication::processEvents();
    }
    /// How the settings the dialog reads become unreadable for a while.
    struct Loss {
        const char* what;
        std::function<void()> lose;
        /// The reason a refused save gives first.
        std::string refusal;
        /// Whether that reason ends with how to connect anew.
        bool connectAnew;
        std::function<void()> restore;
        /// Whether the loss outlasts the read that met it (a lock, a server
        /// down), not only the connection that read (a session ended).
        bool persistent = true;
    };
    /// The one box shown since the last: the save refused with the reason
    /// the loss gives (and how to connect anew when it says so).
    void ExpectRefusal(const std::string& when, const Loss& loss) {
        ASSERT_EQ(host.msgBox->shown.size(), 1u) << when;
        const std::string prompt = host.msgBox->shown[0].prompt;
        if (loss.connectAnew) {
            const std::string end = std::string("\n\n") + kConnectAnew;
            ASSERT_GT(prompt.size(), end.size()) << when;
            EXPECT_EQ(prompt.substr(prompt.size() - end.size()), end) << when << ": " << prompt;
        }
        ExpectOneSaveFailure(when, loss.refusal);
    }
    /// The one box shown since the last: the settings read again and shown,
    /// nothing saved.
    void ExpectShownAgain(const std::string& when, const char* text) {
        ASSERT_EQ(host.msgBox->shown.size(), 1u) << when;
        EXPECT_EQ(host.msgBox->shown[0].prompt, text) << when;
        EXPECT_EQ(host.msgBox->shown[0].style & host::vbInformation, host::vbInformation);
        host.msgBox->shown.clear();
    }
    static constexpr const char* kShownAgain =
        "The stored settings could be read again and are shown now; nothing was saved.";
    static constexpr const char* kShownAgainWithChanges =
        "The stored settings could be read again and are shown now, with the changes made in "
        "this window; nothing was saved yet. OK saves the changes.";
    void ExpectNoBox(const std::string& when) {
        for (const auto& box : host.msgBox->shown) ADD_FAILURE() << when << ": " << box.prompt;
        host.msgBox->shown.clear();
    }
    /// Every stored row of the configuration once the organisation's name is
    /// the stored one again (after a check that it reads `name`).
    std::vector<std::string> RowsButTheName(const std::string& name) {
        EXPECT_EQ(StoredOrgName(), name);
        conn->Execute(std::string("UPDATE TAVOConfig SET OrgName = '") + kStoredName + "'");
        return EveryConfigurationRow();
    }

    /// The settings stored, read by the dialog, then lost: OK is refused
    /// with the reason; once they can be read again, OK shows them with a
    /// word and stores nothing, a page change stores nothing, and a name
    /// typed and OK store that name and nothing else. `whileLost` runs
    /// between the refused OK and the restore.
    void ExpectNothingStoredFromAFailedRead(const Loss& loss,
                                            const std::function<void(QWidget&)>& whileLost = {}) {
        SCOPED_TRACE(loss.what);
        StoreOwnSettings();
        const std::vector<std::string> before = EveryConfigurationRow();
        bool shown = false;
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            shown = true;
            ExpectNoBox("opening");
            loss.lose();
            PressOkLater(window);
            ExpectRefusal("OK", loss);
            if (whileLost) whileLost(window);
            test::SaveScreenshot({&window}, std::string("FConfig-failed-read-") + loss.what);
            loss.restore();
            // (Read once the loss is over: another program's lock keeps the
            // test out too.)
            EXPECT_EQ(EveryConfigurationRow(), before) << "OK";

            PressOkLater(window);
            ExpectShownAgain("OK again", kShownAgain);
            EXPECT_TRUE(window.isVisible()) << "OK again";
            EXPECT_EQ(EveryConfigurationRow(), before) << "OK again";
            EXPECT_EQ(Find<QLineEdit>(&window, "txtProcessDefinitionPath")->text().toStdString(),
                      storedDefinitions);
            EXPECT_EQ(Find<QLineEdit>(&window, "txtReportWebDrilldown")->text().toStdString(),
                      "Rates.rpt");

            host.clock->Advance(1000);
            Find<QTabWidget>(&window, "sstOptions")->setCurrentIndex(Processing);
            QApplication::processEvents();
            ExpectNoBox("a page change");
            EXPECT_EQ(EveryConfigurationRow(), before) << "a page change";

            host.clock->Advance(1000);
            Find<QLineEdit>(&window, "txtOrgName")->setText("Typed Ltd");
            Find<QPushButton>(&window, "btnOK")->click();
            ExpectNoBox("typing then OK");
            EnsureClosed(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        EXPECT_TRUE(shown) << "the dialog opens";
        EXPECT_EQ(RowsButTheName("Typed Ltd"), before) << "typing then OK";
    }

    /// The settings stored and lost before the dialog opens over the values
    /// read before: a name typed there and OK are refused while they cannot
    /// be read; once they can, OK shows the stored settings with the name
    /// typed and stores nothing, and the next OK stores that name and nothing
    /// else.
    void ExpectNothingStoredFromUnreadValuesShown(const Loss& loss) {
        SCOPED_TRACE(std::string(loss.what) + ", before the dialog opens");
        StoreOwnSettings();
        const std::vector<std::string> before = EveryConfigurationRow();
        EXPECT_EQ(settings->OrgName(), kStoredName);
        loss.lose();
        host.clock->Advance(1000);
        bool shown = false;
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            shown = true;
            ExpectOpenedOverUnread(window, kStoredName);
            Find<QLineEdit>(&window, "txtOrgName")->setText("Typed Ltd");
            if (loss.persistent) {
                PressOkLater(window);
                ExpectRefusal("OK", loss);
            }
            loss.restore();
            EXPECT_EQ(EveryConfigurationRow(), before) << "OK";

            PressOkLater(window);
            ExpectShownAgain("OK again", kShownAgainWithChanges);
            EXPECT_EQ(EveryConfigurationRow(), before) << "OK again";
            EXPECT_EQ(Find<QLineEdit>(&window, "txtOrgName")->text().toStdString(), "Typed Ltd");
            EXPECT_EQ(Find<QLineEdit>(&window, "txtProcessDefinitionPath")->text().toStdString(),
                      storedDefinitions);
            test::SaveScreenshot({&window}, std::string("FConfig-shown-again-") + loss.what);

            host.clock->Advance(1000);
            Find<QPushButton>(&window, "btnOK")->click();
            ExpectNoBox("OK once shown");
            EnsureClosed(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        EXPECT_TRUE(shown) << "the dialog opens";
        EXPECT_EQ(RowsButTheName("Typed Ltd"), before);
    }

    /// The settings stored, read by the dialog, then lost so that nothing can
    /// be written either: "Reset To Defaults" is refused; once the database
    /// answers again, OK stores the reset, which is what a reset stores, and
    /// nothing else.
    void ExpectARefusedResetStoredByTheNextOk(const Loss& loss) {
        SCOPED_TRACE(std::string(loss.what) + ", a reset");
        StoreOwnSettings();
        const std::vector<std::string> before = EveryConfigurationRow();
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            loss.lose();
            host.clock->Advance(1000);
            ResetThatCannotBeStored(window);
            loss.restore();
            EXPECT_EQ(EveryConfigurationRow(), before) << "the reset";
            host.clock->Advance(1000);
            Find<QPushButton>(&window, "btnOK")->click();
            ExpectNoBox("OK after the reset");
            EnsureClosed(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        const std::vector<std::string> afterDialog = EveryConfigurationRow();
        EXPECT_NE(afterDialog, before) << "the reset was stored";
        settings->ResetToDefaults(/*KeepIdCounters=*/true);
        ASSERT_TRUE(settings->Save()) << settings->LastErrorMessage();
        EXPECT_EQ(afterDialog, EveryConfigurationRow()) << "what a reset stores, nothing else";
    }

    host::ScopedScriptedHost host;
    test::ScopedHives hives;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    std::unique_ptr<test::ConnectedMainWindow> main;
    std::shared_ptr<CConfigSettings> settings;
    std::shared_ptr<ado::Connection> conn;
};

/// The main window over a data source that waits ten seconds for another
/// program's lock: long enough that one wait and several cannot be told
/// apart wrongly, however busy the machine.
class ConfigUnderALongLock : public ConfigUnderLock {
  protected:
    static constexpr int kLongWaitMs = 10000;
    int WaitMs() const override { return kLongWaitMs; }
};

// OK while another program holds the database past the data source's wait:
// the box says the settings could not be saved and why, after one wait for
// the three changes (well under the two waits it would take at the least if
// anything waited again: a save for each change would take four); the
// dialog stays open with the values typed and nothing is stored. Once the
// other program has let go, OK stores all three, and the dialog opened again
// shows the new name.
TEST_P(ConfigUnderALongLock, OkThatCannotStoreSaysSoKeepsTheDialogOpenAndTheNextOkStores) {
    for (const OtherProcessLock::NamedHold& c : OtherProcessLock::Kinds()) {
        SCOPED_TRACE(c.name);
        settings->SetOrgName("Before Ltd");
        settings->SetCurrencySymbol("$");
        settings->SetAuditRate(false);
        host.msgBox->shown.clear();
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            Edit(window);
            std::unique_ptr<OtherProcessLock> lock = Lock(c.hold);
            ASSERT_TRUE(lock->Holds());
            const Clock::time_point start = Clock::now();
            Find<QPushButton>(&window, "btnOK")->click();
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            QApplication::processEvents();
            ExpectOneSaveFailure("the first OK");
            EXPECT_LT(waited.count(), 2 * kLongWaitMs) << "one wait for the whole OK";
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(Find<QLineEdit>(&window, "txtOrgName")->text().toStdString(),
                      "Org-under-lock");
            EXPECT_EQ(Find<QLineEdit>(&window, "txtCurrencySymbol")->text().toStdString(), "EUR");
            test::SaveScreenshot(
                {&window},
                std::string("FConfig-save-failed-") +
                    (c.hold == OtherProcessLock::Hold::Write ? "write-lock" : "read-transaction"));
            EXPECT_EQ(StoredOrgName(), "Before Ltd");
            EXPECT_EQ(StoredOption("CurrencySymbol"), "$");
            EXPECT_NE(StoredOption("TAVOAuditRate"), "Y");

            lock->Release();
            Find<QPushButton>(&window, "btnOK")->click();
            for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
            EnsureClosed(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        EXPECT_EQ(StoredOrgName(), "Org-under-lock");
        EXPECT_EQ(StoredOption("CurrencySymbol"), "EUR");
        EXPECT_EQ(StoredOption("TAVOAuditRate"), "Y");

        // Opened again (its cache of the settings out of date), the dialog
        // shows what is stored.
        host.clock->Advance(1000);
        test::WindowScript again;
        again.When("FConfig", [&](QWidget& window) {
            EXPECT_EQ(Find<QLineEdit>(&window, "txtOrgName")->text().toStdString(),
                      "Org-under-lock");
            Find<QPushButton>(&window, "btnOK")->click();
            EnsureClosed(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
    }
}

// A page left while another program holds the database says that its change
// could not be saved; the change stays in the dialog, and OK stores it once
// the other program has let go.
TEST_P(ConfigUnderLock, APageLeftUnderALockSaysSoAndOkStoresItLater) {
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        Find<QLineEdit>(&window, "txtOrgName")->setText("Org-under-lock");
        {
            std::unique_ptr<OtherProcessLock> lock = Lock(OtherProcessLock::Hold::Write);
            ASSERT_TRUE(lock->Holds());
            Find<QTabWidget>(&window, "sstOptions")->setCurrentIndex(Processing);
            QApplication::processEvents();
            ExpectOneSaveFailure("leaving the page");
            EXPECT_EQ(StoredOrgName(), "Before Ltd");
        }
        Find<QPushButton>(&window, "btnOK")->click();
        for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
        EnsureClosed(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    EXPECT_EQ(StoredOrgName(), "Org-under-lock");
}

// OK refused under another program's lock, then Escape: the change typed is
// dropped. Once the other program has let go, a default report group made in
// "Report Groups" stores only that, and the dialog opened again shows the
// stored name.
TEST_P(ConfigUnderLock, AChangeLeftWithEscapeAfterARefusedOkIsStoredByNoLaterSave) {
    AddReportGroups();
    const std::vector<std::string> stored = StoredConfiguration();
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        Edit(window);
        {
            std::unique_ptr<OtherProcessLock> lock = Lock(OtherProcessLock::Hold::Write);
            ASSERT_TRUE(lock->Holds());
            Find<QPushButton>(&window, "btnOK")->click();
            QApplication::processEvents();
            ExpectOneSaveFailure("OK");
        }
        test::SaveScreenshot({&window}, "FConfig-refused-ok-before-escape");
        Escape(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    EXPECT_FALSE(settings->HasUnsavedChanges());
    EXPECT_EQ(settings->OrgName(), "Before Ltd");
    ExpectNoLaterSaveStoresTheChange(stored);
}

// OK refused while another program locks even the readers out (on
// PostgreSQL: while the tables cannot be found), then another page (whose
// settings cannot be read either), then Escape: the change typed
// is dropped all the same. Once the other program has let go, a default
// report group stores only that, and the dialog opened again shows the
// stored name.
TEST_P(ConfigUnderLock, AChangeLeftWithEscapeAfterAReloadThatCouldNotReadIsStoredByNoLaterSave) {
    AddReportGroups();
    const std::vector<std::string> stored = StoredConfiguration();
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        Edit(window);
        {
            test::UnreadableTables unreadable(main->env.Database(), conn,
                                              {"TAVOConfig", "TAVOConfigOptions"});
            ASSERT_TRUE(unreadable.Holds());
            Find<QPushButton>(&window, "btnOK")->click();
            QApplication::processEvents();
            ExpectOneSaveFailure("OK");
            // The page's settings are read again, which fails too.
            host.clock->Advance(1000);
            Find<QTabWidget>(&window, "sstOptions")->setCurrentIndex(Processing);
            QApplication::processEvents();
            EXPECT_FALSE(host.msgBox->shown.empty()) << "leaving the page could not save";
            host.msgBox->shown.clear();
        }
        test::SaveScreenshot({&window}, "FConfig-unreadable-before-escape");
        Escape(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    EXPECT_FALSE(settings->HasUnsavedChanges());
    ExpectNoLaterSaveStoresTheChange(stored);
}

// "Reset To Defaults" answered Yes under another program's lock: the reset
// and the OK after it are refused, and Escape leaves the dialog. No later
// save puts any setting back to its default.
TEST_P(ConfigUnderLock, AResetLeftWithEscapeAfterARefusedOkResetsNothingLater) {
    AddReportGroups();
    const std::vector<std::string> stored = StoredConfiguration();
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        std::unique_ptr<OtherProcessLock> lock = Lock(OtherProcessLock::Hold::Write);
        ASSERT_TRUE(lock->Holds());
        ResetThatCannotBeStored(window);
        Find<QPushButton>(&window, "btnOK")->click();
        QApplication::processEvents();
        ExpectOneSaveFailure("OK after the reset");
        lock.reset();
        Escape(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    EXPECT_FALSE(settings->HasUnsavedChanges());

    EXPECT_EQ(MakeDefaultReportGroup(), std::vector<std::string>{kMadeDefault});
    EXPECT_EQ(StoredReportGroup(), "2");
    EXPECT_EQ(StoredConfiguration(), stored);
    EXPECT_EQ(StoredOption("CurrencySymbol"), "$");
    EXPECT_EQ(StoredOption("WebReportScriptTimeout"), "900");
}

// The administrator started while the option table could not be read (it
// was renamed away): a reset, or a typed organisation name, that OK cannot
// store is left with Escape. Once the table can be read again, a default
// report group made in "Report Groups" stores only that: every other column
// of the configuration row and every option stay as they were.
TEST_P(ConfigUnderLock, ARefusedChangeOfSettingsNeverReadIsStoredByNoLaterSave) {
    AddReportGroups();
    const std::string group = StoredReportGroup();
    const std::vector<std::string> before = EveryConfigurationRow();
    struct Case {
        const char* what;
        std::function<void(QWidget&)> change;
    };
    const std::vector<Case> cases = {
        {"reset to defaults", [&](QWidget& window) { ResetThatCannotBeStored(window); }},
        {"organisation name",
         [&](QWidget& window) {
             Find<QLineEdit>(&window, "txtOrgName")->setText("Typed while unread Ltd");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithoutOptions();
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            host.msgBox->shown.clear();
            c.change(window);
            Find<QPushButton>(&window, "btnOK")->click();
            QApplication::processEvents();
            ExpectOneSaveFailure("OK");
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        EXPECT_FALSE(settings->HasUnsavedChanges());
        GiveBackOptions();

        host.clock->Advance(1000);
        EXPECT_EQ(MakeDefaultReportGroup(), std::vector<std::string>{kMadeDefault});
        EXPECT_EQ(StoredReportGroup(), "2");
        conn->Execute("UPDATE TAVOConfig SET CustomReportGroupID = " + group);
        EXPECT_EQ(EveryConfigurationRow(), before);
    }
}

// "Configuration Information" opened while its settings cannot be read says
// so at once, with the reason, and that it shows the defaults; its OK stores
// nothing, and nothing is stored.
TEST_P(ConfigUnderLock, OpenedOverSettingsItCannotReadItSaysSoAndStoresNothing) {
    const std::vector<std::string> before = EveryConfigurationRow();
    struct Case {
        const char* what;
        bool started;  // the administrator started while unreadable; else read once before
    };
    for (const Case& c :
         {Case{"never read since the start", true}, Case{"read once, then unreadable", false}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<test::UnreadableTables> unreadable;
        if (c.started) {
            StartWithoutOptions();
        } else {
            // Read anew (the short cache of the settings out of date).
            host.clock->Advance(1000);
            EXPECT_EQ(settings->OrgName(), "Before Ltd");
            unreadable = std::make_unique<test::UnreadableTables>(
                main->env.Database(), conn,
                std::vector<std::string>{"TAVOConfig", "TAVOConfigOptions"});
            ASSERT_TRUE(unreadable->Holds());
            host.clock->Advance(1000);
        }
        bool shown = false;
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            shown = true;
            ExpectOpenedOverUnread(window, "Before Ltd");
            test::SaveScreenshot({&window}, std::string("FConfig-settings-not-read-") +
                                                (c.started ? "at-start" : "after-a-read"));
            Find<QLineEdit>(&window, "txtOrgName")->setText("Typed while unread Ltd");
            Find<QPushButton>(&window, "btnOK")->click();
            QApplication::processEvents();
            ExpectOneSaveFailure("OK");
            EXPECT_TRUE(window.isVisible());
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        EXPECT_TRUE(shown) << "the dialog opens";
        if (c.started) GiveBackOptions();
        unreadable.reset();
        EXPECT_EQ(EveryConfigurationRow(), before);
    }
}

// A default report group refused under another program's lock leaves
// nothing pending: OK in "Configuration Information" afterwards stores what
// was typed there, and the default report group stays as stored.
TEST_P(ConfigUnderLock, ADefaultGroupRefusedUnderALockIsStoredByNoLaterSave) {
    AddReportGroups();
    const std::string group = StoredReportGroup();
    {
        std::unique_ptr<OtherProcessLock> lock = Lock(OtherProcessLock::Hold::Write);
        ASSERT_TRUE(lock->Holds());
        const std::vector<std::string> prompts = MakeDefaultReportGroup();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].rfind(kSaveFailed, 0), 0u) << prompts[0];
        EXPECT_GT(prompts[0].size(), kSaveFailed.size()) << "the reason is said";
    }
    EXPECT_FALSE(settings->HasUnsavedChanges());
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        Find<QLineEdit>(&window, "txtCurrencySymbol")->setText("EUR");
        Find<QPushButton>(&window, "btnOK")->click();
        EnsureClosed(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
    EXPECT_EQ(StoredOption("CurrencySymbol"), "EUR");
    EXPECT_EQ(StoredReportGroup(), group);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigUnderLock);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigUnderALongLock);

/// On SQLite, another program holds the whole database past the data
/// source's wait, readers locked out too (its exclusive lock, as a large
/// load, restore or purge of another administrator holds it until it
/// commits).
class ConfigUnderExclusiveLock : public ConfigUnderLock {
  protected:
    /// A box of settings that could not be read: its reason is the lock in
    /// the product's sentence, not the driver's text.
    static void ExpectTheLockSentence(const std::string& prompt) {
        EXPECT_EQ(prompt.rfind(std::string(kNotRead) + kLockSentence, 0), 0u) << prompt;
        EXPECT_EQ(prompt.find("database is locked"), std::string::npos) << prompt;
    }
};

// The settings read again for OK, for a page left and for "Reset To
// Defaults" cannot be read under the other program's exclusive lock: each
// box names the lock in the product's sentence, as the box at opening does,
// and nothing is stored; both when the settings were read before the lock
// was taken and when the administrator started under it.
TEST_P(ConfigUnderExclusiveLock, OkPageChangeAndResetNameTheLockAndStoreNothing) {
    const std::vector<std::string> before = EveryConfigurationRow();
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started under the lock" : "read before the lock");
        std::unique_ptr<OtherProcessLock> lock;
        if (started) {
            lock = Lock(OtherProcessLock::Hold::Exclusive);
            ASSERT_TRUE(lock->Holds());
            StartAnew();
        }
        bool shown = false;
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            shown = true;
            if (started) {
                ExpectUnreadSettingsBox(host.msgBox->shown);
                ExpectTheLockSentence(host.msgBox->shown[0].prompt);
                host.msgBox->shown.clear();
            } else {
                for (const auto& box : host.msgBox->shown) ADD_FAILURE() << box.prompt;
                lock = Lock(OtherProcessLock::Hold::Exclusive);
                ASSERT_TRUE(lock->Holds());
            }
            host.clock->Advance(1000);
            Edit(window);
            Find<QPushButton>(&window, "btnOK")->click();
            QApplication::processEvents();
            ExpectOneSaveFailure("OK", kLockSentence);
            EXPECT_TRUE(window.isVisible());

            host.clock->Advance(1000);
            Find<QTabWidget>(&window, "sstOptions")->setCurrentIndex(Processing);
            QApplication::processEvents();
            ExpectOneSaveFailure("leaving the page", kLockSentence);

            host.clock->Advance(1000);
            ResetThatCannotBeStored(window, kLockSentence);
            test::SaveScreenshot({&window}, std::string("FConfig-exclusive-lock-") +
                                                (started ? "at-start" : "after-a-read"));
            lock.reset();
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        EXPECT_TRUE(shown) << "the dialog opens";
        lock.reset();
        EXPECT_EQ(EveryConfigurationRow(), before);
    }
}

// Another program's exclusive lock taken while the dialog is open (or
// before it opens), so that the settings cannot be read: no OK, page change
// or reset stores anything from what was not read; once the lock is gone the
// dialog shows the stored settings with a word before it stores anything, a
// refused reset stays the administrator's own change, and a name typed is
// stored, and nothing else.
TEST_P(ConfigUnderExclusiveLock, NothingIsStoredFromSettingsThatCouldNotBeRead) {
    std::unique_ptr<OtherProcessLock> lock;
    const Loss loss{"exclusive-lock",
                    [&] {
                        lock = Lock(OtherProcessLock::Hold::Exclusive);
                        ASSERT_TRUE(lock->Holds());
                    },
                    kLockSentence, /*connectAnew=*/false, [&] { lock.reset(); }};
    ExpectNothingStoredFromAFailedRead(loss);
    ExpectNothingStoredFromUnreadValuesShown(loss);
    ExpectARefusedResetStoredByTheNextOk(loss);
}

// Settings read before another program took its exclusive lock, which it
// still holds when the dialog opens, or when the dialog leaves "Option List":
// the box of settings that could not be read names the lock in the product's
// sentence, not in the driver's words.
TEST_P(ConfigUnderExclusiveLock, TheBoxOfSettingsThatCouldNotBeReadNamesTheLock) {
    const std::vector<std::string> before = EveryConfigurationRow();
    std::unique_ptr<OtherProcessLock> lock;
    const auto takeLock = [&] {
        lock = Lock(OtherProcessLock::Hold::Exclusive);
        EXPECT_TRUE(lock->Holds());
        host.clock->Advance(1000);
    };
    {
        SCOPED_TRACE("opened under the lock");
        host.clock->Advance(1000);
        EXPECT_EQ(settings->OrgName(), "Before Ltd");
        takeLock();
        bool shown = false;
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            shown = true;
            ExpectUnreadSettingsBox(host.msgBox->shown);
            ExpectTheLockSentence(host.msgBox->shown[0].prompt);
            host.msgBox->shown.clear();
            test::SaveScreenshot({&window}, "FConfig-opened-under-a-lock");
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        EXPECT_TRUE(shown) << "the dialog opens";
        lock.reset();
    }
    {
        SCOPED_TRACE("\"Option List\" left under the lock");
        host.clock->Advance(1000);
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            ExpectNoBox("opening");
            ClickPage(window, OptionList);
            ExpectNoBox("Option List");
            takeLock();
            ClickPage(window, Processing);
            EXPECT_EQ(host.msgBox->shown.size(), 1u) << ShownPrompts();
            ExpectTheLockSentence(host.msgBox->shown.empty() ? "" : host.msgBox->shown[0].prompt);
            host.msgBox->shown.clear();
            lock.reset();
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        ExpectNoBox("after the dialog");
    }
    EXPECT_EQ(EveryConfigurationRow(), before);
}

// One click on "Option List" while another program's exclusive lock keeps
// the settings from being read: the settings are read once (every page is
// stored from that one read), and one box says why nothing was stored; the
// option list is not read past the lock again. Once the lock is gone, OK
// stores what was typed.
TEST_P(ConfigUnderExclusiveLock, OneClickOnOptionListReadsOnceAndSaysSoOnce) {
    std::unique_ptr<OtherProcessLock> lock;
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        ExpectNoBox("opening");
        Edit(window);
        lock = Lock(OtherProcessLock::Hold::Exclusive);
        EXPECT_TRUE(lock->Holds());
        host.clock->Advance(1000);
        ClickPage(window, OptionList);
        ExpectOneSaveFailure("one click on Option List", kLockSentence);
        test::SaveScreenshot({&window}, "FConfig-option-list-under-a-lock");
        lock.reset();
        EXPECT_EQ(StoredOrgName(), "Before Ltd");
        PressOkLater(window);
        ExpectShownAgain("OK once the lock is gone", kShownAgainWithChanges);
        host.clock->Advance(1000);
        Find<QPushButton>(&window, "btnOK")->click();
        ExpectNoBox("OK");
        EnsureClosed(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    EXPECT_EQ(StoredOrgName(), "Org-under-lock");
    EXPECT_EQ(StoredOption("CurrencySymbol"), "EUR");
    EXPECT_EQ(StoredOption("TAVOAuditRate"), "Y");
}

// "Option List" entered while another program's exclusive lock keeps the
// settings from being read: the page says that its list was not read and
// why, shows no rows and keeps Add, Edit and Remove off. Leaving it while
// the lock still holds says what every other page change says then. Once
// the lock is gone, entering the page again shows the stored options with
// its buttons on. Nothing is stored.
TEST_P(ConfigUnderExclusiveLock, AnOptionListNotReadSaysSoWithItsButtonsOffUntilARead) {
    StoreOwnOptions();
    const std::vector<std::string> before = EveryConfigurationRow();
    std::unique_ptr<OtherProcessLock> lock;
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        ExpectNoBox("opening");
        lock = Lock(OtherProcessLock::Hold::Exclusive);
        ASSERT_TRUE(lock->Holds());
        host.clock->Advance(1000);
        ClickPage(window, OptionList);
        ExpectOneSaveFailure("entering Option List", kLockSentence);
        const OptionPage unread = ShownOptionPage(window);
        ExpectNotRead(unread, kLockSentence);
        // One opening, and the way back: a later entry reads the list.
        EXPECT_EQ(unread.notice,
                  std::string(kNotReadNotice) + kLockSentence +
                      "the settings could not be read. Try again when that program has "
                      "finished.\n\nIt is read when this page is entered again.");
        test::SaveScreenshot({&window}, "FConfig-option-list-not-read-under-a-lock");

        // Leaving "Option List", then another page, while the lock holds:
        // the same box each time.
        host.clock->Advance(1000);
        ClickPage(window, Processing);
        const std::vector<host::ScriptedMessageBox::Shown> leftList = host.msgBox->shown;
        host.msgBox->shown.clear();
        host.clock->Advance(1000);
        ClickPage(window, Organization);
        const std::vector<host::ScriptedMessageBox::Shown> leftPage = host.msgBox->shown;
        ExpectOneSaveFailure("leaving Processing", kLockSentence);
        EXPECT_EQ(leftList.size(), 1u) << "leaving Option List";
        if (leftList.size() == 1 && leftPage.size() == 1) {
            EXPECT_EQ(leftList[0].prompt, leftPage[0].prompt);
            EXPECT_EQ(leftList[0].style, leftPage[0].style);
        }

        lock.reset();
        host.clock->Advance(1000);
        ClickPage(window, OptionList);
        ExpectShownAgain("entering Option List once the lock is gone", kShownAgain);
        ExpectStoredOptionsRead(ShownOptionPage(window));
        Escape(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    ExpectNoBox("after the dialog");
    EXPECT_EQ(EveryConfigurationRow(), before);
}

// Add, Edit and Remove on "Option List" while another program's exclusive
// lock keeps the options from being read and written: each says so in one
// box, after its own opening, in the lock's sentence, after one wait in all,
// and stores nothing. Once the lock is gone, the same action stores.
TEST_P(ConfigUnderExclusiveLock, OptionListActionsSayTheLockOnceAfterOneWait) {
    using Lines = std::vector<std::string>;
    StoreOwnOptions();
    const auto ownOptions = [&] {
        return test::Rows(conn,
                          "SELECT PropertyName, PropertyValue FROM TAVOConfigOptions WHERE "
                          "PropertyName IN ('Added', 'Mine', 'Yours') ORDER BY PropertyName");
    };
    const auto lockSentence = [](const std::string& outcome) {
        return kLockSentence + outcome + " Try again when that program has finished.";
    };
    struct Case {
        const char* what;
        const char* selected;  ///< the option selected first ("" for none)
        const char* button;
        std::function<void(test::WindowScript&)> answer;  ///< what the action asks, answered
        Lines questions;      ///< the questions it asks, with the lock or without
        std::string refusal;  ///< the box that says the lock
        bool opensEditor;     ///< whether the action opens the option's editor once it can
        Lines stored;         ///< the administrator's options once the action went through
    };
    const std::vector<Case> cases = {
        {"add",
         "",
         "btnConfigOptionAdd",
         [](test::WindowScript& script) { script.AnswerInputBox("Added"); },
         {},
         "Unable to add configuration option 'Added': " + lockSentence("the option was not added."),
         true,
         {"Added|set here|", "Mine|x|", "Yours|y|"}},
        {"edit",
         "Mine",
         "btnConfigOptionEdit",
         [](test::WindowScript&) {},
         {},
         "Unable to edit configuration option 'Mine': " +
             lockSentence("the option could not be read."),
         true,
         {"Added|set here|", "Mine|set here|", "Yours|y|"}},
        {"remove",
         "Yours",
         "btnConfigOptionRemove",
         [&](test::WindowScript&) { host.msgBox->Answer(host::vbYes); },
         {"Do you want to remove configuration option 'Yours'?"},
         "Unable to remove configuration option 'Yours': " +
             lockSentence("the option was not removed."),
         false,
         {"Added|set here|", "Mine|set here|"}},
    };
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        ExpectNoBox("opening");
        ClickPage(window, OptionList);
        ExpectNoBox("Option List");
        auto* list = Find<CKeyedList>(&window, "lvwConfigOptionList");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Lines before = ownOptions();
            const std::vector<std::string> shownBefore = ShownOptionPage(window).rows;
            // The action as the administrator gives it; `editor`: the option's
            // editor, when it opens, is given a value and OK.
            const auto press = [&](bool editor) {
                if (*c.selected != '\0') {
                    ASSERT_TRUE(list->SelectKey(QString("O#") + c.selected));
                }
                c.answer(script);
                if (editor)
                    script.When("FConfigOptionMaint", [](QWidget& window) {
                        Find<QLineEdit>(&window, "txtPropertyValue")->setText("set here");
                        Find<QPushButton>(&window, "btnOk")->click();
                    });
                Find<QPushButton>(&window, c.button)->click();
                QApplication::processEvents();
            };
            long waits = -1;
            {
                std::unique_ptr<OtherProcessLock> lock = Lock(OtherProcessLock::Hold::Exclusive);
                ASSERT_TRUE(lock->Holds());
                const long given = ado::Connection::LockWaitsGivenUp();
                press(false);
                waits = ado::Connection::LockWaitsGivenUp() - given;
                test::SaveScreenshot(
                    {&window}, std::string("FConfig-option-list-") + c.what + "-under-a-lock");
            }
            Lines refused = c.questions;
            refused.push_back(c.refusal);
            EXPECT_EQ(host.msgBox->Prompts(), refused);
            EXPECT_EQ(host.msgBox->shown.back().style & host::vbCritical, host::vbCritical);
            host.msgBox->shown.clear();
            EXPECT_EQ(waits, 1);
            EXPECT_EQ(ownOptions(), before);
            EXPECT_EQ(ShownOptionPage(window).rows, shownBefore);

            press(c.opensEditor);
            EXPECT_EQ(host.msgBox->Prompts(), c.questions) << "without the lock";
            host.msgBox->shown.clear();
            EXPECT_EQ(ownOptions(), c.stored);
            EXPECT_EQ(ShownOptionPage(window).rows, StoredOptionRows());
        }
        Escape(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    ExpectNoBox("after the dialog");
}

INSTANTIATE_TEST_SUITE_P(Db, ConfigUnderExclusiveLock, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

/// "Configuration Information" whose settings reach the PostgreSQL server
/// over the network, through a relay on the loopback address, with the
/// command time-out of the configuration (two seconds); the main window's
/// connection reaches the server directly.
class ConfigOverALostServer : public ConfigUnderLock {
  protected:
    void SetUp() override {
        ConfigUnderLock::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_GT(relay.Port(), 0);
    }
    void TearDown() override { relay.Resume(); }

    /// A new settings object of the windows, its connection through the
    /// relay as the session `session` (the server's application name), read.
    void ConnectThroughRelay(const std::string& session) {
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(main->env.DatabaseConnectionString() +
                                      ";Servername=127.0.0.1;Port=" + std::to_string(relay.Port()) +
                                      ";pqopt={application_name=" + session + "}");
        main->env.settingsObject = settings;
        settings->Load();
        ASSERT_TRUE(settings->SettingsRead()) << settings->LoadFailure();
        ASSERT_EQ(settings->OrgName(), StoredOrgName());
        host.msgBox->shown.clear();
    }
    /// The session name of this process for the `number`th case of a test.
    static std::string CaseSession(const std::string& prefix, int number) {
        return prefix + std::to_string(::getpid()) + "_" + std::to_string(number);
    }
    /// The server ends the session named `session`.
    void EndSession(const std::string& session) {
        EXPECT_EQ(test::QueryText(*conn,
                                  "SELECT COUNT(pg_terminate_backend(pid, 10000)) FROM "
                                  "pg_stat_activity WHERE application_name = '" +
                                      session + "'"),
                  "1");
    }

    test::LoopbackRelay relay{test::LoopbackRelay::TestServerSocket()};
};

// OK after the server stopped answering, or ended the settings' session:
// the box says that the settings could not be read again and why, then how
// to connect anew; the dialog stays open and nothing is stored.
TEST_P(ConfigOverALostServer, OkSaysWhyTheSettingsCouldNotBeReadAgainAndHowToConnectAnew) {
    const std::vector<std::string> before = EveryConfigurationRow();
    struct Case {
        const char* what;
        std::function<void(const std::string& session)> lose;
        const char* sign;  ///< a part of the reason the read met
    };
    const std::vector<Case> cases = {
        {"the server stops answering", [&](const std::string&) { relay.Pause(); },
         "did not answer"},
        {"the server ends the session", [&](const std::string& s) { EndSession(s); },
         "terminating connection"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string session = CaseSession("tavo_cfg_", ++number);
        ConnectThroughRelay(session);
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            for (const auto& box : host.msgBox->shown) ADD_FAILURE() << box.prompt;
            host.msgBox->shown.clear();
            Edit(window);
            c.lose(session);
            host.clock->Advance(1000);
            Find<QPushButton>(&window, "btnOK")->click();
            QApplication::processEvents();
            ASSERT_EQ(host.msgBox->shown.size(), 1u);
            const std::string prompt = host.msgBox->shown[0].prompt;
            const std::string start = kSaveFailed + kNotReadAgain;
            EXPECT_EQ(prompt.rfind(start, 0), 0u) << prompt;
            std::string reason = settings->LoadFailure();
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
                reason.pop_back();
            EXPECT_NE(reason.find(c.sign), std::string::npos) << reason;
            EXPECT_NE(prompt.find(start + reason), std::string::npos) << prompt;
            const std::string end = std::string("\n\n") + kConnectAnew;
            ASSERT_GT(prompt.size(), end.size());
            EXPECT_EQ(prompt.substr(prompt.size() - end.size()), end) << prompt;
            EXPECT_TRUE(window.isVisible());
            test::SaveScreenshot({&window}, std::string("FConfig-server-lost-") +
                                                (number == 1 ? "not-answering" : "session-ended"));
            relay.Resume();
            host.msgBox->shown.clear();
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        for (const auto& box : host.msgBox->shown) ADD_FAILURE() << box.prompt;
        host.msgBox->shown.clear();
        EXPECT_EQ(EveryConfigurationRow(), before);
    }
}

// The server ends the settings' session while the dialog is open (or before
// it opens): no OK or page change stores anything from what was not read;
// the next read logs in anew, and the dialog shows the stored settings with
// a word before it stores anything; a name typed is stored, and nothing else.
TEST_P(ConfigOverALostServer, NothingIsStoredFromSettingsOfASessionTheServerEnded) {
    std::string session;
    Loss loss{"session-ended", [&] { EndSession(session); }, kNotReadAgain,
              /*connectAnew=*/true, [] {}};
    loss.persistent = false;
    session = "tavo_cfg_ended_" + std::to_string(::getpid());
    ConnectThroughRelay(session);
    ExpectNothingStoredFromAFailedRead(loss);
    session = "tavo_cfg_ended_unread_" + std::to_string(::getpid());
    ConnectThroughRelay(session);
    ExpectNothingStoredFromUnreadValuesShown(loss);
}

// The server restarts while the dialog is open (or before it opens): every
// connection to it ends, and none is taken until it is up again. (The test
// server is shared by the tests that run beside this one, so the relay
// stands for the restart: it ends the settings' connection and refuses new
// ones until it comes up again.) OK while it is down says why, also when the
// fresh login fails, and how to connect anew; nothing is stored from what
// was not read; a refused reset is stored by the next OK once it is up.
TEST_P(ConfigOverALostServer, NothingIsStoredFromSettingsReadBeforeTheServerRestarted) {
    const Loss loss{"server-restarted", [&] { relay.GoDown(); }, kNotReadAgain,
                    /*connectAnew=*/true, [&] { relay.ComeUp(); }};
    ConnectThroughRelay("tavo_cfg_restart_" + std::to_string(::getpid()));
    ExpectNothingStoredFromAFailedRead(loss, [&](QWidget& window) {
        // Still down: the fresh login fails, and the box says why.
        PressOkLater(window);
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_NE(
            host.msgBox->shown[0].prompt.find(std::string(kNotReadAgain) + kUnableToConnect + ": "),
            std::string::npos)
            << host.msgBox->shown[0].prompt;
        ExpectRefusal("OK while the server is down", loss);
    });
    ConnectThroughRelay("tavo_cfg_restart_unread_" + std::to_string(::getpid()));
    ExpectNothingStoredFromUnreadValuesShown(loss);
    ConnectThroughRelay("tavo_cfg_restart_reset_" + std::to_string(::getpid()));
    ExpectARefusedResetStoredByTheNextOk(loss);
}

// OK after the server stopped answering, and OK again while it still does
// not: the second read logs in anew, which fails too; its box says why and
// how to connect anew, as the first one's does. Nothing is stored.
TEST_P(ConfigOverALostServer, ASecondOkOverAServerThatStoppedAnsweringSaysWhyAndHowToConnectAnew) {
    const std::vector<std::string> before = EveryConfigurationRow();
    ConnectThroughRelay("tavo_cfg_silent_" + std::to_string(::getpid()));
    const Loss loss{"server-silent", [&] { relay.Pause(); }, kNotReadAgain,
                    /*connectAnew=*/true, [&] { relay.Resume(); }};
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        ExpectNoBox("opening");
        Edit(window);
        loss.lose();
        for (const char* when : {"OK", "OK again"}) {
            PressOkLater(window);
            ASSERT_EQ(host.msgBox->shown.size(), 1u) << when;
            std::string reason = settings->LoadFailure();
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
                reason.pop_back();
            EXPECT_NE(reason, "") << when;
            EXPECT_NE(host.msgBox->shown[0].prompt.find(kNotReadAgain + reason), std::string::npos)
                << when << ": " << host.msgBox->shown[0].prompt;
            ExpectRefusal(when, loss);
            EXPECT_TRUE(window.isVisible()) << when;
        }
        test::SaveScreenshot({&window}, "FConfig-second-ok-server-silent");
        loss.restore();
        Escape(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    ExpectNoBox("after the dialog");
    EXPECT_EQ(EveryConfigurationRow(), before);
}

// One click on "Option List" after the server ended the settings' session,
// or every session of the program: the settings are read once (every page is
// stored from that one read), and one box says why nothing was stored and
// how to connect anew; the option list is not read on a lost connection.
TEST_P(ConfigOverALostServer, OneClickOnOptionListAfterTheSessionEndedReadsOnceAndSaysSoOnce) {
    const std::vector<std::string> before = EveryConfigurationRow();
    struct Case {
        const char* what;
        bool everySession;  ///< the main window's session ended too
    };
    int number = 0;
    for (const Case& c : {Case{"the settings' session", false}, Case{"every session", true}}) {
        SCOPED_TRACE(c.what);
        const std::string session = CaseSession("tavo_cfg_list_", ++number);
        ConnectThroughRelay(session);
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            ExpectNoBox("opening");
            Edit(window);
            EndSession(session);
            if (c.everySession) {
                // The test reads on a session of its own from here on.
                std::shared_ptr<ado::Connection> other = main->env.Database().Open();
                const std::string pid = test::BackendPid(*conn);
                other->Execute("SELECT pg_terminate_backend(" + pid + ")");
                test::AwaitSessionEnd(*other, pid);
                conn = other;
            }
            host.clock->Advance(1000);
            ClickPage(window, OptionList);
            EXPECT_EQ(host.msgBox->shown.size(), 1u) << ShownPrompts();
            const std::string prompt =
                host.msgBox->shown.empty() ? "" : host.msgBox->shown[0].prompt;
            EXPECT_EQ(prompt.rfind(kSaveFailed + kNotReadAgain, 0), 0u) << prompt;
            const std::string end = std::string("\n\n") + kConnectAnew;
            EXPECT_TRUE(prompt.size() > end.size() &&
                        prompt.substr(prompt.size() - end.size()) == end)
                << prompt;
            test::SaveScreenshot({&window}, std::string("FConfig-option-list-after-") +
                                                (c.everySession ? "every-session" : "the-session") +
                                                "-ended");
            host.msgBox->shown.clear();
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        ExpectNoBox("after the dialog");
        EXPECT_EQ(EveryConfigurationRow(), before);
    }
}

// "Option List" entered after the server ended the settings' session, or
// while it is down: the page says that its list was not read and why, shows
// no rows and keeps Add, Edit and Remove off. Once the settings can be read
// again, entering the page again shows the stored options with its buttons
// on. Nothing is stored.
TEST_P(ConfigOverALostServer, AnOptionListNotReadSaysSoWithItsButtonsOffUntilARead) {
    StoreOwnOptions();
    const std::vector<std::string> before = EveryConfigurationRow();
    struct Case {
        const char* what;
        std::function<void(const std::string& session)> lose;
        std::function<void()> restore;
        /// Whether the settings stay unreadable until `restore` (not only
        /// for the read that met the loss).
        bool persistent;
    };
    const std::vector<Case> cases = {
        {"session-ended", [&](const std::string& s) { EndSession(s); }, [] {}, false},
        {"server-down", [&](const std::string&) { relay.GoDown(); }, [&] { relay.ComeUp(); },
         true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string session = CaseSession("tavo_cfg_unread_list_", ++number);
        ConnectThroughRelay(session);
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            ExpectNoBox("opening");
            c.lose(session);
            host.clock->Advance(1000);
            ClickPage(window, OptionList);
            ExpectOneSaveFailure("entering Option List", kNotReadAgain);
            const OptionPage unread = ShownOptionPage(window);
            ExpectNotRead(unread);
            // The page says the loss once, without the driver's number and records.
            EXPECT_EQ(unread.notice.find("Err#"), std::string::npos) << unread.notice;
            EXPECT_EQ(unread.notice.find("DB Error"), std::string::npos) << unread.notice;
            const std::size_t lost = unread.notice.find("The connection to the database was lost");
            EXPECT_NE(lost, std::string::npos) << unread.notice;
            EXPECT_EQ(unread.notice.find("The connection to the database was lost", lost + 1),
                      std::string::npos)
                << unread.notice;
            // One opening, and the way back of a lost connection only.
            EXPECT_EQ(unread.notice, std::string(kNotReadNotice) + kConnectAnew);
            test::SaveScreenshot({&window}, std::string("FConfig-option-list-not-read-") + c.what);

            host.clock->Advance(1000);
            ClickPage(window, Processing);
            if (c.persistent)
                ExpectOneSaveFailure("leaving Option List while the server is down");
            else
                ExpectShownAgain("leaving Option List", kShownAgain);
            c.restore();
            host.clock->Advance(1000);
            ClickPage(window, OptionList);
            if (c.persistent)
                ExpectShownAgain("entering Option List once the server is up", kShownAgain);
            ExpectNoBox("entering Option List again");
            ExpectStoredOptionsRead(ShownOptionPage(window));
            Escape(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        ExpectNoBox("after the dialog");
        EXPECT_EQ(EveryConfigurationRow(), before);
    }
}

// "Option List" entered after the server ended the window's own session,
// while the settings, read on a session of their own, can still be read: the
// page says that its list was not read, that the connection was lost and how
// to connect anew, and promises no read on a later entry, which cannot read
// it either. Nothing is stored.
TEST_P(ConfigOverALostServer, AnOptionListNotReadOverTheWindowsLostSessionSaysHowToConnectAnew) {
    StoreOwnOptions();
    const std::vector<std::string> before = EveryConfigurationRow();
    ConnectThroughRelay(CaseSession("tavo_cfg_window_lost_", 1));
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        ExpectNoBox("opening");
        const std::shared_ptr<ado::Connection> windows = conn;
        // The test reads on a session of its own from here on.
        conn = main->env.Database().Open();
        test::EndConnection(main->env.Database(), *windows);
        for (const char* when : {"entering Option List", "entering it again"}) {
            SCOPED_TRACE(when);
            host.clock->Advance(1000);
            ClickPage(window, OptionList);
            EXPECT_EQ(host.msgBox->shown.size(), 1u) << ShownPrompts();
            const std::string prompt =
                host.msgBox->shown.empty() ? "" : host.msgBox->shown[0].prompt;
            EXPECT_EQ(prompt.rfind("Unable to load config options list: ", 0), 0u) << prompt;
            host.msgBox->shown.clear();
            const OptionPage unread = ShownOptionPage(window);
            ExpectNotRead(unread);
            EXPECT_EQ(unread.notice, std::string(kNotReadNotice) + kConnectAnew);
            test::SaveScreenshot({&window}, "FConfig-option-list-window-session-ended");
            host.clock->Advance(1000);
            ClickPage(window, Processing);
            ExpectNoBox("leaving Option List");
        }
        Escape(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    ExpectNoBox("after the dialog");
    EXPECT_EQ(EveryConfigurationRow(), before);
}

INSTANTIATE_TEST_SUITE_P(Db, ConfigOverALostServer, ::testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
