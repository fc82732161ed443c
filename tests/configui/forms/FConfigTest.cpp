/*
 * Drives the configuration dialog through its own widgets over a fresh database and checks what
 * the fields show, which message boxes came up and what the tables or the shared settings object
 * then hold. The fixture creates the tables, loads the settings and hands both to the dialog; a
 * test may change settings first, then opens the window, finds controls by object name and acts on
 * them. Message boxes, help calls and file dialogs go to scripted hosts that record requests and
 * give prepared answers, so an answer is set before the click that needs it. Moving to another tab
 * has effects of its own, as it stores the page being left, so the order of tab changes and field
 * edits matters throughout.
 */
#include "configui/forms/CFConfig.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using test::QueryText;

// The values are tab indexes, usable directly with setCurrentIndex. OptionList is 10 and not 7
// because three hidden tabs take up 7 to 9.
enum { Organization, Processing, Reporting, Database, Web, Auditing, Archiving,
       OptionList = 10 };

/// The dialog over the configuration tables of a fresh database.
class ConfigDialog : public test::DatabaseTest {
  protected:
    // A skip in the base SetUp returns from that function alone, so it is checked here before the
    // connection is used. The tables must exist before Load reads them. RefreshConfigInfo is left
    // to Open, so a test can still change settings that the fields will then show.
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        test::CreateConfigTables(*conn);
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        settings->Load();
        dialog.AdoConnectionRef(conn);
        dialog.ConfigSettingsRef(settings);
    }
    // The form is unloaded while the base class still has its database. GoogleTest calls TearDown
    // after a skipped SetUp too, so this also runs for a dialog that was given no references.
    void TearDown() override {
        dialog.UnloadForm();
        DatabaseTest::TearDown();
    }
    QWidget* Window() { return dialog.Widget(); }
    template <class T>
    T* Get(const char* name) { return Find<T>(Window(), name); }
    QTabWidget* Tabs() { return Get<QTabWidget>("sstOptions"); }
    /// Opens the dialog as the main window does, but without a modal loop.
    void Open() {
        // A failed ASSERT_TRUE leaves only the function it stands in, which has to return void.
        ASSERT_TRUE(dialog.RefreshConfigInfo());
        Window()->show();
        // Runs the pending show and focus events, so that tests see the window as a user would.
        QApplication::processEvents();
    }
    // Reads the option table directly and not through the settings object, so a match proves that
    // the value reached the database.
    std::string Option(const std::string& name) {
        return QueryText(*conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName='" +
                                    name + "'");
    }
    // The texts of the boxes since `shown` was last cleared, in order. Tests compare the whole
    // list, so one box too many fails as well as one too few.
    std::vector<std::string> Prompts() const { return host.msgBox->Prompts(); }

    // Members are destroyed in reverse order: the dialog goes first, while the settings, the admin
    // folder and the scripted host still exist.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    // Tests that need a writable place build their archive paths beside this folder, from the
    // parent of its Path().
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    std::shared_ptr<CConfigSettings> settings;
    CFConfig dialog;
};

TEST_P(ConfigDialog, OpensOnOrganizationWithEveryPageAndScreenshots) {
    Open();
    QTabWidget* tabs = Tabs();
    EXPECT_EQ(Window()->windowTitle().toStdString(), "Configuration");
    EXPECT_FALSE(Window()->windowFlags() & Qt::WindowCloseButtonHint);
    // The count includes the hidden tabs: 7 named pages, 3 placeholders and the option list.
    ASSERT_EQ(tabs->count(), 11);
    EXPECT_EQ(tabs->currentIndex(), Organization);
    for (int future : {7, 8, 9}) {
        EXPECT_FALSE(tabs->isTabVisible(future));
        EXPECT_EQ(tabs->tabText(future).toStdString(), "<< Future Use >>");
    }
    EXPECT_EQ(tabs->tabText(OptionList).toStdString(), "Option List");
    EXPECT_EQ(Get<QLineEdit>("txtOrgName")->text().toStdString(), settings->OrgName());
    EXPECT_TRUE(Get<QRadioButton>("optProcessCloseDate(2)") != nullptr);
    // The button exists but is not shown; cancelling is done with Escape, as later tests check.
    EXPECT_FALSE(Get<QPushButton>("btnCancel")->isVisible());
    EXPECT_EQ(Get<QComboBox>("cmbArchiveCompressionType")->count(), 4);
    EXPECT_EQ(Get<QTreeWidget>("lvwAuditSelection")->topLevelItemCount(), 5);
    EXPECT_EQ(Get<QComboBox>("cmbWebAccountParameterSelectionLevel")->count(), 99);
    const char* names[] = {"Organization", "Processing", "Reporting", "Database",
                           "Web",          "Auditing",   "Archiving"};
    // Works because Organization to Archiving are 0 to 6 without a gap, the same as the positions
    // in `names`. OptionList is 10, past the end of that array, so it is handled after the loop.
    for (int page = Organization; page <= Archiving; ++page) {
        tabs->setCurrentIndex(page);
        // Lets the new page lay itself out and paint before the picture is taken.
        QApplication::processEvents();
        test::SaveScreenshot({Window()}, std::string("FConfig_") + names[page]);
    }
    tabs->setCurrentIndex(OptionList);
    QApplication::processEvents();
    test::SaveScreenshot({Window()}, "FConfig_OptionList");
}

TEST_P(ConfigDialog, MissingReferencesAreSaid) {
    // Without settings the refresh gives up and returns false, whereas without a connection it
    // still returns true and only raises a box.
    CFConfig withoutSettings;
    EXPECT_FALSE(withoutSettings.RefreshConfigInfo());
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"The Config Settings reference has not been set."});
    host.msgBox->shown.clear();
    CFConfig withoutConnection;
    withoutConnection.ConfigSettingsRef(settings);
    EXPECT_TRUE(withoutConnection.RefreshConfigInfo());
    EXPECT_EQ(Prompts(), std::vector<std::string>{"The Database reference has not been set."});
    // The option list then stays empty, and Add says the same.
    withoutConnection.Widget()->show();
    // Cleared before the tab change, since entering the option list raises the first of the three
    // boxes expected below; Add and Remove raise one each.
    host.msgBox->shown.clear();
    Find<QTabWidget>(withoutConnection.Widget(), "sstOptions")->setCurrentIndex(OptionList);
    EXPECT_EQ(Find<CKeyedList>(withoutConnection.Widget(), "lvwConfigOptionList")->Count(), 0);
    Find<QPushButton>(withoutConnection.Widget(), "btnConfigOptionAdd")->click();
    Find<QPushButton>(withoutConnection.Widget(), "btnConfigOptionRemove")->click();
    EXPECT_EQ(Prompts(), (std::vector<std::string>(3, "The Database reference has not been set.")));
    // TearDown unloads only the fixture's own dialog, so this local one, which was shown, is
    // unloaded here.
    withoutConnection.UnloadForm();
}

TEST_P(ConfigDialog, APageIsStoredWhenLeftAndEveryPageWhenTheOptionListIsEntered) {
    Open();
    // setText alone stores nothing; the tab change after it is what writes the row.
    Get<QLineEdit>("txtOrgName")->setText("Left Behind Ltd");
    Tabs()->setCurrentIndex(Processing);
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Left Behind Ltd");

    // Fields of pages never entered are stored when "Option List" is entered.
    Get<QLineEdit>("txtWebLCID")->setText("1031");
    // A folder of the test's own: the archive folder is made when its
    // parent exists.
    const std::string archivePath = (admin.Path().parent_path() / "archive").string();
    Get<QLineEdit>("txtArchivePath")->setText(QString::fromStdString(archivePath));
    // Inserted after the dialog was opened, so the row can only appear if the list is read again
    // on entering the tab.
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('Mine', 'x', 'My option', 1, 0)");
    Tabs()->setCurrentIndex(OptionList);
    EXPECT_EQ(Option("WebLCID"), "1031");
    EXPECT_EQ(Option("ArchivePath"), archivePath);
    CKeyedList* list = Get<CKeyedList>("lvwConfigOptionList");
    // Rows are keyed "O#" plus the property name, so 'Mine' is found as "O#Mine".
    const int mine = list->Row("O#Mine");
    ASSERT_GE(mine, 0);
    // The page does not sort on a header click.
    EXPECT_FALSE(list->header()->sectionsClickable());

    // An edit from the page reloads the settings and keeps the row selected.
    list->SelectRow(mine);
    // The script must be in place before the click: it fills in and closes the editor while
    // click() is still running, so the stored value can be checked straight afterwards.
    test::WindowScript script;
    script.When("FConfigOptionMaint", [](QWidget& editor) {
        Find<QLineEdit>(&editor, "txtPropertyValue")->setText("y");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Get<QPushButton>("btnConfigOptionEdit")->click();
    EXPECT_EQ(Option("Mine"), "y");
    // The row is looked up by key again because the list was reloaded and the old index may no
    // longer fit. Column 2 holds the value.
    EXPECT_EQ(list->Text(list->Row("O#Mine"), 2).toStdString(), "y");
    EXPECT_EQ(list->SelectedKey().toStdString(), "O#Mine");

    // Leaving the option list writes nothing; the page entered is refilled.
    Tabs()->setCurrentIndex(Web);
    EXPECT_EQ(Get<QLineEdit>("txtWebLCID")->text().toStdString(), "1031");
}

TEST_P(ConfigDialog, OkChecksTheTimeOutsAndKeepsTheDialogOpen) {
    Open();
    // Each case fills both fields but breaks one only, so the box can be tied to that field: 900
    // is a valid script timeout in the session cases, and 30 a valid session timeout in the
    // others.
    struct Case {
        const char* session;
        const char* script;
        // The field expected to get the focus. Its character at index 6, right after "txtWeb", is
        // 'S' for the session field and 'R' for the report one, which is how the loop picks the
        // text that must still be there.
        const char* field;
        const char* title;
        const char* text;
    };
    // Empty text is titled "Missing Entry" and a number out of range "Invalid Entry". The values
    // sit just outside the limits: 0 against a minimum of 1, 599 against 600 and 2701 against
    // 2700.
    const Case cases[] = {
        {"", "900", "txtWebSessionTimeoutMinutes", "Missing Entry",
         "The minimum value allowed for the Web Session Timeout is 1"},
        {"0", "900", "txtWebSessionTimeoutMinutes", "Invalid Entry",
         "The minimum value allowed for the Web Session Timeout is 1"},
        {"30", "599", "txtWebReportScriptTimeout", "Invalid Entry",
         "The minimum value allowed for the Report Script Timeout is 600"},
        {"30", "2701", "txtWebReportScriptTimeout", "Invalid Entry",
         "The maximum value allowed for the Report Script Timeout is 2700"},
        {"30", "", "txtWebReportScriptTimeout", "Missing Entry",
         "The minimum value allowed for the Report Script Timeout is 600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.session) + "/" + c.script);
        // Clearing here makes the size check below mean one box for this click, not a running
        // total.
        host.msgBox->shown.clear();
        Get<QLineEdit>("txtWebSessionTimeoutMinutes")->setText(c.session);
        Get<QLineEdit>("txtWebReportScriptTimeout")->setText(c.script);
        Get<QPushButton>("btnOK")->click();
        QApplication::processEvents();
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_EQ(host.msgBox->shown[0].title, c.title);
        EXPECT_EQ(host.msgBox->shown[0].prompt, c.text);
        EXPECT_TRUE(Window()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Get<QLineEdit>(c.field));
        // The field keeps the refused text.
        EXPECT_EQ(Get<QLineEdit>(c.field)->text().toStdString(),
                  std::string(c.field[6] == 'S' ? c.session : c.script));
    }
    Get<QLineEdit>("txtWebSessionTimeoutMinutes")->setText("45");
    // 2700 is the upper limit itself and is accepted, where 2701 was refused above.
    Get<QLineEdit>("txtWebReportScriptTimeout")->setText("2700");
    Get<QLineEdit>("txtCurrencySymbol")->setText("EUR");
    Get<QPushButton>("btnOK")->click();
    EXPECT_FALSE(Window()->isVisible());
    // The session timeout is a column of TAVOConfig, while the script timeout and the currency
    // symbol are rows of the option table, hence the two ways of reading.
    EXPECT_EQ(QueryText(*conn, "SELECT SessionTimeoutMinutes FROM TAVOConfig"), "45");
    EXPECT_EQ(Option("WebReportScriptTimeout"), "2700");
    EXPECT_EQ(Option("CurrencySymbol"), "EUR");
}

TEST_P(ConfigDialog, ANumberFieldHoldingNoNumberKeepsItsPageAndStoresNothing) {
    // Set before Open so that the fields start from known numbers, which the loop later compares
    // with. The automation flag matters because the invoice number field is enabled only while it
    // is ticked.
    settings->SetInvoiceNumberAutomation(true);
    settings->SetInvoiceNumber(500);
    settings->SetDatabaseConnectionTimeout(45);
    settings->SetWebPortNumber(8080);
    settings->SetWebSecurePort(8443);
    Open();
    struct Case {
        int page;
        const char* field;
        const char* text;
        const char* message;
    };
    // setText goes past the key filter, so these texts can reach the check made when the page is
    // stored. "6O" ends in the letter O, "4.43" is a number but not a whole one, and "-" is a sign
    // without digits.
    const Case cases[] = {
        {Reporting, "txtReportInvoiceNumber", "12a", "Invoice Number must be a whole number."},
        {Database, "txtDBConnectionTimeout", "6O",
         "Connection Timeout (seconds) must be a whole number."},
        {Web, "txtWebPortNumber", "80a", "Port Number must be a whole number."},
        {Web, "txtWebSecurePort", "4.43", "Secure Port must be a whole number."},
        {Web, "txtWebPortNumber", "-", "Port Number must be a whole number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tabs()->setCurrentIndex(c.page);
        // Kept to be put back at the end of the case; otherwise the refused text would hold the
        // dialog on this page and the next case could not change tabs.
        const QString good = Get<QLineEdit>(c.field)->text();
        Get<QLineEdit>(c.field)->setText(c.text);
        // Neither leaving the page nor OK stores it.
        for (bool ok : {false, true}) {
            // The first pass tries to leave the page and the second presses OK. Both must give
            // exactly one box and end on the same page, with the focus in the field and its text
            // untouched.
            host.msgBox->shown.clear();
            if (ok)
                Get<QPushButton>("btnOK")->click();
            else
                Tabs()->setCurrentIndex(Organization);
            QApplication::processEvents();
            EXPECT_EQ(Prompts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(Window()->isVisible());
            EXPECT_EQ(Tabs()->currentIndex(), c.page);
            EXPECT_EQ(QApplication::focusWidget(), Get<QLineEdit>(c.field));
            EXPECT_EQ(Get<QLineEdit>(c.field)->text().toStdString(), c.text);
        }
        // All four numbers are compared in every case, so a refused page must not have stored its
        // other fields in part either.
        EXPECT_EQ(settings->InvoiceNumber(), 500);
        EXPECT_EQ(settings->DatabaseConnectionTimeout(), 45);
        EXPECT_EQ(settings->WebPortNumber(), 8080);
        EXPECT_EQ(settings->WebSecurePort(), 8443);
        Get<QLineEdit>(c.field)->setText(good);
    }
    // Typed, letters never reach a number field; an emptied port stores 0.
    Tabs()->setCurrentIndex(Web);
    // Here the keys go through the filter: of "9x4a43" the x and a are dropped, which leaves
    // "9443".
    Get<QLineEdit>("txtWebSecurePort")->clear();
    QTest::keyClicks(Get<QLineEdit>("txtWebSecurePort"), "9x4a43");
    EXPECT_EQ(Get<QLineEdit>("txtWebSecurePort")->text().toStdString(), "9443");
    Get<QLineEdit>("txtWebPortNumber")->clear();
    host.msgBox->shown.clear();
    // Leaving the page stores it without a box, since an empty number field is accepted where "-"
    // was not.
    Tabs()->setCurrentIndex(Organization);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(settings->WebSecurePort(), 9443);
    EXPECT_EQ(settings->WebPortNumber(), 0);
}

TEST_P(ConfigDialog, ResetAnsweredCancelChangesNothingAndOkShowsTheDefaultsAndKeepsTheCounters) {
    settings->SetOrgName("Mine Ltd");
    settings->SetNextLoadTrackingUID(500);
    settings->SetLastLoadGroupUID(70);
    Open();
    // The answer is set before the click because the question is asked and answered inside it.
    host.msgBox->Answer(host::vbCancel);
    Get<QPushButton>("btnResetToDefaults")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "This will reset configuration settings to their defaults.");
    // With OK and Cancel shown, vbDefaultButton2 makes Cancel the default, so pressing Enter by
    // habit resets nothing.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbOKCancel | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(Get<QLineEdit>("txtOrgName")->text().toStdString(), "Mine Ltd");
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Mine Ltd");

    host.msgBox->Answer(host::vbOK);
    Get<QPushButton>("btnResetToDefaults")->click();
    EXPECT_EQ(Get<QLineEdit>("txtOrgName")->text().toStdString(), "Vid Avu Vive Didiriv");
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Vid Avu Vive Didiriv");
    // The counters keep the values given before Open, although the same reset replaced the
    // organization name.
    EXPECT_EQ(Option("NextLoadTrackingUID"), "500");
    EXPECT_EQ(Option("LastLoadGroupUID"), "70");
}

TEST_P(ConfigDialog, F1OpensThePagesTopicAndEscapeCancelsButTheCloseBoxDoesNot) {
    Open();
    const std::pair<int, const char*> topics[] = {
        {Organization, "organization_settings"}, {Processing, "processing_settings"},
        {Reporting, "reporting_settings"},       {Database, "database_settings"},
        {Web, "web_settings"},                   {Auditing, "audit_settings"},
        {Archiving, "archive_settings"},         {OptionList, "config_option_settings"}};
    for (const auto& [page, topic] : topics) {
        Tabs()->setCurrentIndex(page);
        // Help is checked on key release. The key goes to the focused widget, or to the window
        // when a page leaves nothing focused.
        QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : Window(),
                          Qt::Key_F1);
        ASSERT_FALSE(host.help->calls.empty());
        EXPECT_EQ(host.help->calls.back().topic, topic);
    }
    // One call for each page visited: a second call from the same key press would go unnoticed by
    // the check of the last topic alone.
    EXPECT_EQ(host.help->calls.size(), std::size(topics));
    Window()->close();
    EXPECT_TRUE(Window()->isVisible()) << "the window has no close box";
}

TEST_P(ConfigDialog, EscapeOnTheFocusedFieldOfEveryPageCancelsWithoutStoringThePage) {
    // Read once before the loop, as no round may change it.
    const std::string stored = QueryText(*conn, "SELECT OrgName FROM TAVOConfig");
    for (int page : {Organization, Processing, Reporting, Database, Web, Auditing, Archiving,
                     OptionList}) {
        SCOPED_TRACE(page);
        // Each Escape hides the window, so every round opens the same dialog again. The refresh
        // also refills the fields; without that, the text typed in the last round would be stored
        // on the next tab change.
        Open();
        Tabs()->setCurrentIndex(page);
        Window()->activateWindow();
        // Focus and key delivery depend on the window being active, so the test stops here if it
        // does not become so.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
        // Typed after the tab change on purpose: leaving a page, or entering the option list,
        // would have stored it.
        Get<QLineEdit>("txtOrgName")->setText("Typed, not stored");
        QWidget* focused = QApplication::focusWidget();
        const std::string on = focused != nullptr ? focused->objectName().toStdString() : "the window";
        // As the window system delivers it: to the focused field, then up.
        QTest::keyClick(Window()->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(Window()->isVisible()) << "Escape on " << on;
        // Puts the window away even when the check above failed, so the next page starts from the
        // same state.
        Window()->hide();
        EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), stored);
    }
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
}

// The two texts differ, so the last query tells which one was written: the first when the page was
// left, or the second, typed while Processing was open.
TEST_P(ConfigDialog, APageLeftIsStoredAndEscapeAfterwardsKeepsIt) {
    Open();
    Tabs()->setCurrentIndex(Organization);
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    Get<QLineEdit>("txtOrgName")->setText("Stored on leaving");
    // Leaving the page stores its values at once.
    Tabs()->setCurrentIndex(Processing);
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Stored on leaving");
    // Escape then closes the window; what was stored stays, what was typed
    // on the page left open since is not stored.
    Get<QLineEdit>("txtOrgName")->setText("Typed after, not stored");
    QTest::keyClick(Window()->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(Window()->isVisible());
    Window()->hide();
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Stored on leaving");
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
}

TEST_P(ConfigDialog, FieldRulesOfThePages) {
    Open();
    // Custom site fields are shown for "Custom" only.
    Tabs()->setCurrentIndex(Web);
    // Entry 1 is "Custom" and entry 0 is not. isHidden is used because it reports the widget's own
    // state, whereas isVisible also depends on its parents being shown.
    auto* site = Get<QComboBox>("cmbWebCustomSite");
    site->setCurrentIndex(1);
    EXPECT_FALSE(Get<QLineEdit>("txtWebBGColor")->isHidden());
    EXPECT_FALSE(Get<QLabel>("lblWebMenuVertStartPos")->isHidden());
    site->setCurrentIndex(0);
    EXPECT_TRUE(Get<QLineEdit>("txtWebBGColor")->isHidden());
    EXPECT_TRUE(Get<QLabel>("lblWebMenuVertStartPos")->isHidden());

    // Key filters: digits and backspace in the numeric fields; the IP-address rule.
    auto* port = Get<QLineEdit>("txtWebPortNumber");
    port->clear();
    port->setFocus();
    // Only the digits get through: "8a0-8." becomes "808", without a box, unlike the address field
    // below.
    QTest::keyClicks(port, "8a0-8.");
    EXPECT_EQ(port->text().toStdString(), "808");
    auto* ip = Get<QLineEdit>("txtWebLogIPAddressToSkip");
    ip->clear();
    ip->setFocus();
    QTest::keyClicks(ip, "192.168.10.1");
    EXPECT_EQ(ip->text().toStdString(), "192.168.10.1");
    EXPECT_TRUE(host.msgBox->shown.empty());
    // Both keys are refused and each raises its own box. The period is refused here although three
    // were accepted before it, so the rule looks at the text already entered and not just at the
    // key.
    QTest::keyClicks(ip, ".x");
    EXPECT_EQ(ip->text().toStdString(), "192.168.10.1");
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"Digits or a period is allowed",
                                                   "Digits or a period is allowed"}));
    EXPECT_EQ(host.msgBox->shown[0].title, "Invalid Character entered");

    // The compression warning: once per choice of "BurrowsWheeler".
    host.msgBox->shown.clear();
    Tabs()->setCurrentIndex(Archiving);
    auto* type = Get<QComboBox>("cmbArchiveCompressionType");
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // sent by hand. Choosing 3, 1, 3 gives two warnings: one for each choice of entry 3 and none
    // for entry 1.
    emit type->activated(3);
    emit type->activated(1);
    emit type->activated(3);
    EXPECT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].title, "Archive");
    Get<QSlider>("sliArchiveCompressionLevel")->setValue(4);
    EXPECT_EQ(Get<QLabel>("lblArchiveCompressionLevelValue")->text().toStdString(), "4");

    // The audit list flips a row's mark once per click.
    Tabs()->setCurrentIndex(Auditing);
    auto* audit = Get<QTreeWidget>("lvwAuditSelection");
    const Qt::CheckState before = audit->topLevelItem(3)->checkState(0);
    // Emitting the signal bypasses the view's own mouse handling, so the changed mark can only
    // come from the dialog's handler.
    emit audit->itemClicked(audit->topLevelItem(3), 0);
    EXPECT_NE(audit->topLevelItem(3)->checkState(0), before);
    // Leaving Auditing stores its marks. Row 3 stands for AuditRate, which must now be the
    // opposite of the old mark: unticked before means true now.
    Tabs()->setCurrentIndex(Archiving);
    EXPECT_EQ(settings->AuditRate(), before != Qt::Checked);

    // The invoice number field follows its automation tick.
    Tabs()->setCurrentIndex(Reporting);
    auto* automation = Get<QCheckBox>("chkReportInvoiceAutomation");
    automation->setChecked(true);
    EXPECT_TRUE(Get<QLineEdit>("txtReportInvoiceNumber")->isEnabled());
    automation->setChecked(false);
    EXPECT_FALSE(Get<QLineEdit>("txtReportInvoiceNumber")->isEnabled());
}

TEST_P(ConfigDialog, TheDayOfMonthMustBeADayWhileItsOptionIsChosen) {
    Open();
    Tabs()->setCurrentIndex(Processing);
    // The day field is on an inner tab, which has to be in front, because a widget on a hidden
    // page cannot take the focus.
    Find<QTabWidget>(Window(), "sstOptionProcessing")->setCurrentIndex(2);
    QApplication::processEvents();
    Get<QRadioButton>("optProcessCloseDate(2)")->setChecked(true);
    auto* day = Get<QLineEdit>("txtProcessCloseDate");
    EXPECT_TRUE(day->isEnabled());
    EXPECT_FALSE(Get<QWidget>("dtpProcessCloseDate")->isEnabled());
    // One above the highest day accepted, which is 31.
    day->setText("32");
    day->setFocus();
    QApplication::processEvents();
    // The focus leaves the field and then moves on to OK, yet only one box may come up. The events
    // are run twice so that work queued during the first round is done before the checks.
    Get<QWidget>("dtpProcessCloseDate")->parentWidget()->setFocus();
    Get<QPushButton>("btnOK")->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Day of month must be between 1 and 31"});
    EXPECT_EQ(QApplication::focusWidget(), day);
    // Choosing another option lets the focus go without a box.
    host.msgBox->shown.clear();
    // The field still holds 32 and its option is still chosen at this moment; moving the focus to
    // another option must be enough to suppress the check, or the user could not get away.
    Get<QRadioButton>("optProcessCloseDate(0)")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(host.msgBox->shown.empty());
    Get<QRadioButton>("optProcessCloseDate(0)")->setChecked(true);
    EXPECT_FALSE(day->isEnabled());
}

TEST_P(ConfigDialog, BrowseButtonsFillTheirFields) {
    test::ScopedCommonDialogs dialogs;
    Open();
    auto* rate = Get<QLineEdit>("txtReportWebDrilldown");
    rate->setText("Old");
    // Queues the reply for the next file dialog. The report field keeps only the file name,
    // "Rate.rpt", whereas the log field below takes the whole path.
    dialogs.dialogs->ChooseFile("/srv/Reports/Rate.rpt");
    Get<QPushButton>("btnBrowseForRateReport")->click();
    EXPECT_EQ(rate->text().toStdString(), "Rate.rpt");
    ASSERT_EQ(dialogs.dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.dialogs->fileRequests[0].title, "Select Report Definition File");
    // The field's present text is offered as the file name, so the dialog starts from "Old".
    EXPECT_EQ(dialogs.dialogs->fileRequests[0].fileName, "Old");
    EXPECT_EQ(dialogs.dialogs->fileRequests[0].filters.size(), 4u);

    auto* log = Get<QLineEdit>("txtWebLogFileLocation");
    dialogs.dialogs->ChooseFile("/var/log/tavo/web.txt");
    Get<QPushButton>("btnBrowseForLogFile")->click();
    EXPECT_EQ(log->text().toStdString(), "/var/log/tavo/web.txt");
    EXPECT_EQ(dialogs.dialogs->fileRequests[1].title, "Select Log File");
    // Cancel leaves the field as it was.
    dialogs.dialogs->CancelFile();
    Get<QPushButton>("btnBrowseForLogFile")->click();
    EXPECT_EQ(log->text().toStdString(), "/var/log/tavo/web.txt");

    auto* archive = Get<QLineEdit>("txtArchivePath");
    const std::string oldArchive = (admin.Path().parent_path() / "old").string();
    const std::string newArchive = (admin.Path().parent_path() / "archive").string();
    archive->setText(QString::fromStdString(oldArchive));
    dialogs.dialogs->ChooseFolder(newArchive);
    Get<QPushButton>("btnConfigArchivePathBrowse")->click();
    EXPECT_EQ(archive->text().toStdString(), newArchive);
    ASSERT_EQ(dialogs.dialogs->folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.dialogs->folderRequests[0].title,
              "Specify location of folder tp store archive files:");
    // The folder dialog starts from the path that was in the field before the choice.
    EXPECT_EQ(dialogs.dialogs->folderRequests[0].initDir, oldArchive);
    Get<QPushButton>("btnReportCustomPathBrowse")->click();  // cancelled: no folder queued
    EXPECT_EQ(dialogs.dialogs->folderRequests[1].title,
              "Specify location of folder containing Custom Reports:");
}

TEST_P(ConfigDialog, NoWarningOrDayCheckWhileTheDialogIsHidden) {
    // Filled but not shown, in place of Open. The steps below would raise boxes in a visible
    // window: entry 3 gives the compression warning, and 99 is no day of the month.
    ASSERT_TRUE(dialog.RefreshConfigInfo());
    emit Get<QComboBox>("cmbArchiveCompressionType")->activated(3);
    Get<QRadioButton>("optProcessCloseDate(2)")->setChecked(true);
    Get<QLineEdit>("txtProcessCloseDate")->setText("99");
    // A hidden field cannot hold or lose the focus, so the event is made by hand. sendEvent
    // delivers it at once and does not take ownership, which is why it may live on the stack.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(Get<QLineEdit>("txtProcessCloseDate"), &out);
    // Runs any check that the event queued, so that a late box would still be caught.
    QApplication::processEvents();
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// TEST_P only defines the tests; this line is what gives them their parameters and makes them run.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigDialog);

}  // namespace
}  // namespace tavo
