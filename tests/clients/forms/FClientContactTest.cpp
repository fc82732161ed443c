/*
 * Works the contact list and the contact editor as a user would: finds widgets by object name,
 * types and clicks, then checks the stored rows, the message boxes and the pages opened. The
 * fixture stores the client and hands the connection and settings to the list window before a test
 * fills it. The first test reaches the editor through the list's buttons, so its script must be
 * registered before the click that opens the window. The other two tests create the editor
 * themselves and load a contact into it. Boxes and opened pages pile up during a test, so indexes
 * and sizes count from its start.
 */
#include "clients/forms/CFClientContactLstMaint.h"
#include "clients/forms/CFClientContactMaint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "ClientFixture.h"
#include "clients/forms/MContactLinks.h"
#include "ClientFormsTest.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using test::Named;

class ClientContacts : public test::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        // A skip in the base SetUp returns only from that function; without this check the lines
        // below would still run.
        if (IsSkipped()) return;
        // Add refuses a client that has no row, so ACME must be stored before any contact.
        ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD"));
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        // The contact grid has the same object name as the grid of the client list window.
        list = Find<CKeyedList>(window, "lvwClients");
    }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    static void Type(QWidget& w, const char* box, const std::string& text) {
        Find<QLineEdit>(&w, box)->setText(QString::fromStdString(text));
    }
    static void Press(QWidget& w, const char* button) { Find<QPushButton>(&w, button)->click(); }
    // One "index:name" entry per row in list order, such as "1:Ann".
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int r = 0; r < list->Count(); ++r)
            names.push_back(list->Text(r, 0).toStdString() + ":" + list->Text(r, 1).toStdString());
        return names;
    }
    // at() throws when fewer boxes were shown, so a missing box fails the test instead of reading
    // past the end.
    std::string Prompt(std::size_t i) { return host.msgBox->shown.at(i).prompt; }

    CFClientContactLstMaint wrapper;
    // Both pointers stay null when SetUp skips; the fixture does not delete what they point to.
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_P(ClientContacts, ContactsAreAddedCancelledEditedAndRemoved) {
    ASSERT_TRUE(wrapper.RefreshList("ACME"));
    EXPECT_EQ(window->windowTitle().toStdString(), "Client Contact List Maintenance");
    EXPECT_EQ(list->Count(), 0);

    // Add opens the editor on a new, empty contact; OK keeps it.
    test::WindowScript script;
    script.When("FClientContactMaint", [](QWidget& editor) {
        EXPECT_EQ(Find<QLabel>(&editor, "lblContactIdx")->text().toStdString(), "1");
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtWebPageURL1")->text().toStdString(), "");
        Type(editor, "txtContactName", " Ann ");
        Type(editor, "txtVoice1", " 555-0100 ");
        Press(editor, "btnOk");
    });
    Click("btnAdd");
    EXPECT_EQ(Names(), std::vector<std::string>{"1:Ann"});
    // Only one number was typed, yet nine rows are expected: numbers left blank get a row too.
    EXPECT_EQ(Count("TAVOClientContactNumber"), 9);
    // Query ends each column with a bar. The number keeps its outer blanks, while " Ann " came
    // back as "Ann".
    EXPECT_EQ(Query("SELECT NumberValue FROM TAVOClientContactNumber WHERE "
                    "NumberDescription = 'VOICE1'"),
              std::vector<std::string>{" 555-0100|"});

    // Cancel in the editor of a contact Add has just made leaves no row.
    script.When("FClientContactMaint", [](QWidget& editor) { Press(editor, "btnCancel"); });
    Click("btnAdd");
    EXPECT_EQ(Count("TAVOClientContact"), 1);
    EXPECT_EQ(Names(), std::vector<std::string>{"1:Ann"});

    // Edit: the numbers load by description in any case; Cancel writes nothing.
    conn->Execute("UPDATE TAVOClientContactNumber SET NumberDescription = 'fax1', "
                  "NumberValue = 'F' WHERE NumberDescription = 'FAX1'");
    std::string fax;
    script.When("FClientContactMaint", [&](QWidget& editor) {
        fax = Find<QLineEdit>(&editor, "txtFax1")->text().toStdString();
        Type(editor, "txtDepartment", "Sales");
        Press(editor, "btnOk");
    });
    Click("btnEdit");
    EXPECT_EQ(fax, "F");
    EXPECT_EQ(list->Text(0, 2).toStdString(), "Sales");
    // The edited row must still be selected, since the Remove clicks below act on it without
    // selecting again.
    EXPECT_EQ(list->SelectedRow(), 0);

    window->show();
    test::SaveScreenshot({window}, "FClientContactLstMaint");

    // Remove asks under its own title; No keeps, Yes removes.
    host.msgBox->Answer(host::vbNo);
    Click("btnRemove");
    // Index 0 also shows that adding, cancelling and editing above raised no box.
    EXPECT_EQ(Prompt(0), "Do you want to remove contact 'Ann'?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove Client Contact");
    EXPECT_EQ(list->Count(), 1);
    host.msgBox->Answer(host::vbYes);
    Click("btnRemove");
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(Count("TAVOClientContact"), 0);
}

TEST_P(ClientContacts, FailedNumberWritesAreShownAndTheEditorStaysOpen) {
    long idx = 0;
    ASSERT_TRUE(clients.AddClientContact(0, "ACME", idx, Named("Ann")));
    // Refused only after Ann is stored. She has no number rows yet, so OK must insert them and
    // fails there.
    test::RefuseStatements(GetParam(), *conn, "TAVOClientContactNumber", "INSERT");
    CFClientContactMaint editor;
    editor.AdoConnectionRef(conn);
    editor.ConfigSettingsRef(settings);
    ASSERT_TRUE(editor.RefreshClient("ACME", idx));
    QWidget* w = editor.Widget();
    // No list opens the editor here, so it must be shown for the isVisible() check after OK to
    // mean anything.
    w->show();
    Type(*w, "txtContactName", "Anne");
    Press(*w, "btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // rfind with position 0 is a "starts with" test; the database's own reason follows the prefix
    // and is not compared.
    EXPECT_EQ(Prompt(0).rfind("Unable to update client contact numbers:\r\nVOICE1: ", 0), 0u)
        << Prompt(0);
    // The last number is named in the same single box, so saving goes on past the first refusal.
    EXPECT_NE(Prompt(0).find("\r\nWEBURL1: "), std::string::npos);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Find<QLineEdit>(w, "txtContactName")->text().toStdString(), "Anne");
    Press(*w, "btnCancel");
    EXPECT_TRUE(editor.UserCancel());
    EXPECT_FALSE(editor.RefreshClient("ACME", 99));
}

TEST_P(ClientContacts, TheEditorOpensMapsAndWebPagesAndCyclesItsTabs) {
    long idx = 0;
    ASSERT_TRUE(clients.AddClientContact(0, "ACME", idx, Named("Ann")));
    CFClientContactMaint editor;
    editor.AdoConnectionRef(conn);
    editor.ConfigSettingsRef(settings);
    ASSERT_TRUE(editor.RefreshClient("ACME", idx));
    QWidget* w = editor.Widget();
    auto* tabs = Find<QTabWidget>(w, "tbsContact");
    EXPECT_EQ(tabs->widget(0)->objectName().toStdString(), "fraContact(0)");

    // An empty setting gets the built-in template, stored. (The setting lives
    // in the user's registry, which an earlier test of this process may have set.)
    settings->SetShowMapURL("");
    Type(*w, "txtAddressLine1", "1 Main St");
    Type(*w, "txtAddressLine3", "Springfield, IL 62701");
    Press(*w, "btnViewMap");
    EXPECT_EQ(settings->ShowMapURL(), MContactLinks::BuiltInMapTemplate);
    ASSERT_EQ(host.shell->opened.size(), 1u);
    EXPECT_NE(host.shell->opened[0].find("strt1=1%20Main%20St&city1=Springfield&stnm1=IL"),
              std::string::npos);
    // A template that is no web address is not used; a single word opens nothing.
    settings->SetShowMapURL("file:///tmp/[city]");
    Press(*w, "btnViewMap");
    EXPECT_EQ(host.shell->opened.back().rfind("https://", 0), 0u);
    Type(*w, "txtAddressLine3", "Springfield");
    Press(*w, "btnViewMap");
    // Still two: one page from the empty setting and one from the refused file template.
    // "Springfield" alone added only a notice.
    EXPECT_EQ(host.shell->opened.size(), 2u);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), MContactLinks::AddressFormatText);

    // The web page: "http://" alone opens nothing, a page that is no web address a notice.
    Type(*w, "txtWebPageURL1", "HTTP://");
    Press(*w, "btnViewWebPageURL1");
    Type(*w, "txtWebPageURL1", "mailto:a@b.test");
    Press(*w, "btnViewWebPageURL1");
    Type(*w, "txtWebPageURL1", "https://acme.test");
    Press(*w, "btnViewWebPageURL1");
    EXPECT_EQ(host.shell->opened.back(), "https://acme.test");
    EXPECT_EQ(host.shell->opened.size(), 3u);
    EXPECT_EQ(host.msgBox->shown.size(), 2u);

    // Ctrl+Tab goes to the next tab, from the last to the first.
    auto* nextTab = w->findChild<QShortcut*>("shortcutNextTab");
    ASSERT_NE(nextTab, nullptr);
    EXPECT_EQ(nextTab->key(), QKeySequence(Qt::CTRL | Qt::Key_Tab));
    tabs->setCurrentIndex(2);
    // Emitting the signal needs no key event, which would require an active window; w is not shown
    // until later. Index 2 is the last tab, so 0 follows.
    emit nextTab->activated();
    EXPECT_EQ(tabs->currentIndex(), 0);
    w->show();
    test::SaveScreenshot({w}, "FClientContactMaint");
    Press(*w, "btnCancel");
}

// Runs the fixture's tests once per database kind, SQLite and PostgreSQL; GetParam() tells which.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientContacts);

}  // namespace
}  // namespace tavo
