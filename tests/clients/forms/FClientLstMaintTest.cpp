#include "clients/forms/CFClientLstMaint.h"
#include "clients/forms/CFClientMaint.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ClientFormsTest.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using test::Named;

class ClientList : public test::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        if (IsSkipped()) return;
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        list = Find<CKeyedList>(window, "lvwClients");
    }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    void Trigger(const char* action) { window->findChild<QAction*>(action)->trigger(); }
    /// The first column of every row, as shown.
    std::vector<std::string> Codes() {
        std::vector<std::string> codes;
        for (int r = 0; r < list->Count(); ++r) codes.push_back(list->Text(r, 0).toStdString());
        return codes;
    }
    void Select(const std::vector<int>& rows) { test::SelectRows(*list, rows); }
    std::string Prompt(std::size_t i) { return host.msgBox->shown.at(i).prompt; }

    CFClientLstMaint wrapper;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_P(ClientList, AddOpensTheEditorOnTheNewClient) {
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(window->windowTitle().toStdString(), "Client List Maintenance");
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->ColumnCount(), 4);

    test::WindowScript script;
    std::string shownCode;
    script.AnswerInputBox("ACME").When("FClientMaint", [&](QWidget& editor) {
        shownCode = Find<QLabel>(&editor, "lblAccountCode")->text().toStdString();
        Find<QLineEdit>(&editor, "txtAccountName")->setText("  Acme Corp  ");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Click("btnAdd");
    EXPECT_EQ(shownCode, "ACME");
    EXPECT_EQ(Query("SELECT AccountCode, AccountName, RateTable, InvoiceContact FROM TAVOClient"),
              std::vector<std::string>{"ACME|Acme Corp|STANDARD|0|"});
    EXPECT_EQ(list->Text(0, 1).toStdString(), "Acme Corp");

    // Cancel and an empty value add nothing and say nothing; blanks are refused.
    script.CancelInputBox().AnswerInputBox("").AnswerInputBox("   ");
    Click("btnAdd");
    Click("btnAdd");
    EXPECT_TRUE(host.msgBox->shown.empty());
    Click("btnAdd");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Unable to add account code '   ': AccountCode cannot be blank.");
    EXPECT_EQ(Count("TAVOClient"), 1);

    window->show();
    test::SaveScreenshot({window}, "FClientLstMaint");
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
}

TEST_P(ClientList, ANewCodeTypedWithBlanksIsStoredTrimmedAndItsEditorOpens) {
    ASSERT_TRUE(wrapper.RefreshList());
    test::WindowScript script;
    std::string shownCode;
    script.AnswerInputBox("  Sp.Code  ").When("FClientMaint", [&](QWidget& editor) {
        shownCode = Find<QLabel>(&editor, "lblAccountCode")->text().toStdString();
        Find<QLineEdit>(&editor, "txtAccountName")->setText("Special");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Click("btnAdd");
    EXPECT_TRUE(host.msgBox->shown.empty());
    EXPECT_EQ(shownCode, "Sp.Code");
    EXPECT_EQ(Query("SELECT AccountCode, AccountName FROM TAVOClient WHERE AccountCode = "
                    "'Sp.Code'"),
              std::vector<std::string>{"Sp.Code|Special|"});
    EXPECT_EQ(Count("TAVOClient"), 1);
}

TEST_P(ClientList, RemoveDeletesTheCodesAsStored) {
    ASSERT_TRUE(clients.AddClient(0, "B1  ", "STANDARD", "Padded"));
    ASSERT_TRUE(clients.AddClient(0, "C2", "STANDARD"));
    ASSERT_TRUE(clients.AddClient(0, "D3", "STANDARD", "Dee"));
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(Codes(), (std::vector<std::string>{"B1  ", "C2", "D3"}));
    EXPECT_EQ(list->Key(0).toStdString(), "A#B1");

    // One client: No and Cancel keep it, Yes removes the row stored with blanks.
    Select({0});
    host.msgBox->Answer(host::vbNo);
    Click("btnRemove");
    host.msgBox->Answer(host::vbCancel);
    Click("btnRemove");
    EXPECT_EQ(Prompt(0), "Do you want to remove account code 'B1  ' - 'Padded'");
    EXPECT_EQ(Count("TAVOClient"), 3);
    EXPECT_EQ(list->SelectedKey().toStdString(), "A#B1");
    host.msgBox->Answer(host::vbYes);
    Click("btnRemove");
    EXPECT_EQ(Count("TAVOClient"), 2);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"C2", "D3"}));

    // Several: No removes nothing, Yes removes all without further questions.
    host.msgBox->shown.clear();
    Select({0, 1});
    host.msgBox->Answer(host::vbNo);
    Click("btnRemove");
    EXPECT_EQ(Count("TAVOClient"), 2);
    host.msgBox->Answer(host::vbYes);
    Click("btnRemove");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1), "Remove all selected clients?");
    EXPECT_EQ(Count("TAVOClient"), 0);
    EXPECT_EQ(list->Count(), 0);
}

TEST_P(ClientList, AFailedRemovalStopsAndTheListShowsWhatIsLeft) {
    ASSERT_TRUE(clients.AddClient(0, "A1", "STANDARD"));
    ASSERT_TRUE(clients.AddClient(0, "B2", "STANDARD"));
    ASSERT_TRUE(wrapper.RefreshList());
    // B2's budget rows cannot be deleted: the removal of B2 fails.
    if (GetParam() == test::DbKind::SQLite) {
        test::RefuseStatements(GetParam(), *conn, "TAVOClientBudget", "DELETE");
    } else {
        conn->Execute(
            "CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql "
            "AS 'BEGIN RAISE EXCEPTION ''refused by the test''; END'");
        conn->Execute("CREATE TRIGGER refuse_budget BEFORE DELETE ON TAVOClientBudget "
                      "FOR EACH ROW EXECUTE FUNCTION refuse_row()");
    }
    ASSERT_TRUE(clients.AddClientBudget(0, "B2", "", 2025, 0, vb::Currency::FromDouble(1), vb::Currency::FromDouble(0),
                                        vb::Currency::FromDouble(0), vb::Currency::FromDouble(0)));
    Select({0, 1});
    host.msgBox->Answer(host::vbYes);
    Click("btnRemove");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1).rfind("Unable to remove account code 'B2': ", 0), 0u) << Prompt(1);
    EXPECT_EQ(Codes(), std::vector<std::string>{"B2"});
}

TEST_P(ClientList, TheToolsDivideYearlyBudgetsOfAllClients) {
    ASSERT_TRUE(clients.AddClient(0, "A1", "STANDARD"));
    ASSERT_TRUE(clients.AddClientBudget(0, "A1", "", 2025, 0, vb::Currency::FromDouble(1200),
                                        vb::Currency::FromDouble(24), vb::Currency::FromDouble(0), vb::Currency::FromDouble(0)));
    ASSERT_TRUE(wrapper.RefreshList());
    test::WindowScript script;
    std::string boxTitle;
    script.When("FInputBox", [&](QWidget& box) {
        boxTitle = box.windowTitle().toStdString();
        Find<QLineEdit>(&box, "txtValue")->setText("2025");
        Find<QPushButton>(&box, "btnOk")->click();
    });
    host.msgBox->Answer(host::vbYes);
    Trigger("mnuDivideTotalBudgetAmounts");
    EXPECT_EQ(boxTitle, "Divide Total Budget Amount for All Clients");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(0),
              "You are about to divide the total budget amount for each client into 12 "
              "periods.\r\n\r\nAll clients will be updated. The update cannot be "
              "reversed.\r\n\r\nDo you want to do this?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Divide Total Budget Amount for All Clients");
    EXPECT_EQ(Prompt(1), "Update complete.\r\n\r\n1 budgets were updated.");
    EXPECT_EQ(Count("TAVOClientBudget", "Period > 0"), 12);

    // Units with 13 periods: No divides nothing; a year that is no number stops silently.
    settings->SetUse13Periods(true);
    host.msgBox->shown.clear();
    script.When("FInputBox", [&](QWidget& box) {
        boxTitle = box.windowTitle().toStdString();
        Find<QPushButton>(&box, "btnOk")->click();
    });
    host.msgBox->Answer(host::vbNo);
    Trigger("mnuDivideTotalBudgetUnits");
    EXPECT_EQ(boxTitle, "Divide Total Budget Units for All Clients");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0).rfind("You are about to divide the total budget units for each client "
                              "into 13 periods.",
                              0),
              0u);
    // A year that is no number keeps the box open and says so; nothing is divided.
    script.When("FInputBox", [&](QWidget& box) {
        Find<QLineEdit>(&box, "txtValue")->setText("20x5");
        Find<QPushButton>(&box, "btnOk")->click();
        EXPECT_TRUE(box.isVisible());
        Find<QPushButton>(&box, "btnCancel")->click();
    });
    Trigger("mnuDivideTotalBudgetUnits");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1), "Year must be a whole number.");
}

TEST_P(ClientList, TheEditorKeepsWhatItDidNotShow) {
    conn->Execute("INSERT INTO TAVORate (LoadTrackingUID, RateTable, RateCode, RateIndex) VALUES "
                  "(0, 'STANDARD', 'CPU', 1), (0, 'WEEKEND', 'CPU', 2)");
    ASSERT_TRUE(clients.AddClient(0, "A1", "OLDTABLE", "Name", 7, "  alt  "));
    CFClientMaint editor;
    editor.AdoConnectionRef(conn);
    editor.ConfigSettingsRef(settings);
    ASSERT_TRUE(editor.RefreshClient("A1"));
    QWidget* w = editor.Widget();
    auto* tables = Find<QComboBox>(w, "cmbRateTable");
    auto* contacts = Find<QComboBox>(w, "cmbInvoiceContact");
    EXPECT_EQ(tables->count(), 3);
    EXPECT_EQ(tables->currentText().toStdString(), "OLDTABLE");
    EXPECT_EQ(contacts->currentText().toStdString(), "None available.");
    EXPECT_EQ(Find<QLineEdit>(w, "txtAltAccountCode")->text().toStdString(), "  alt  ");
    w->show();
    test::SaveScreenshot({w}, "FClientMaint");
    Find<QPushButton>(w, "btnOk")->click();
    EXPECT_FALSE(editor.UserCancel());
    // The stored table stays; no contact writes 0, "no contact".
    EXPECT_EQ(Query("SELECT RateTable, InvoiceContact, AltAcctCode FROM TAVOClient"),
              std::vector<std::string>{"OLDTABLE|0|  alt|"});

    // A contact is selected by the stored invoice contact and written back.
    long idx = 0;
    ASSERT_TRUE(clients.AddClientContact(0, "A1", idx, Named("Ann")));
    ASSERT_TRUE(clients.AddClientContact(0, "A1", idx, Named("Bob")));
    conn->Execute("UPDATE TAVOClient SET InvoiceContact = 2");
    ASSERT_TRUE(editor.RefreshClient("A1"));
    EXPECT_EQ(contacts->currentText().toStdString(), "000002 - Bob");
    tables->setCurrentIndex(tables->findText("WEEKEND"));
    Find<QPushButton>(w, "btnOk")->click();
    EXPECT_EQ(Query("SELECT RateTable, InvoiceContact FROM TAVOClient"),
              std::vector<std::string>{"WEEKEND|2|"});

    // A rate table list that cannot be read is shown; the stored table stays.
    conn->Execute("DROP TABLE TAVORate");
    ASSERT_TRUE(editor.RefreshClient("A1"));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0).rfind("Unable to load rate table list: ", 0), 0u) << Prompt(0);
    EXPECT_EQ(tables->count(), 1);
    EXPECT_EQ(tables->currentText().toStdString(), "WEEKEND");

    // Cancel and the close box write nothing; an unknown client is not shown.
    Find<QLineEdit>(w, "txtAccountName")->setText("Changed");
    Find<QPushButton>(w, "btnCancel")->click();
    EXPECT_TRUE(editor.UserCancel());
    EXPECT_EQ(Query("SELECT AccountName FROM TAVOClient"), std::vector<std::string>{"Name|"});
    EXPECT_FALSE(editor.RefreshClient("NOPE"));
    EXPECT_EQ(Find<QLabel>(w, "lblAccountCode")->text().toStdString(), "");
}

TEST_P(ClientList, ADatabaseWithoutRateCodesOffersTheStandardTable) {
    ASSERT_TRUE(clients.AddClient(0, "A1", "X"));
    conn->Execute("UPDATE TAVOClient SET RateTable = ''");
    CFClientMaint editor;
    editor.AdoConnectionRef(conn);
    editor.ConfigSettingsRef(settings);
    ASSERT_TRUE(editor.RefreshClient("A1"));
    auto* tables = Find<QComboBox>(editor.Widget(), "cmbRateTable");
    EXPECT_EQ(tables->count(), 1);
    EXPECT_EQ(tables->currentText().toStdString(), "STANDARD");
    Find<QPushButton>(editor.Widget(), "btnOk")->click();
    EXPECT_EQ(Query("SELECT RateTable FROM TAVOClient"), std::vector<std::string>{"STANDARD|"});
}

TEST_P(ClientList, EditingAClientAnotherAdministratorRemovedSaysSoAndRefreshesTheList) {
    ASSERT_TRUE(clients.AddClient(0, "A1", "STANDARD", "Kept"));
    ASSERT_TRUE(clients.AddClient(0, "B2", "STANDARD", "Removed"));
    ASSERT_TRUE(wrapper.RefreshList());
    window->show();
    // Another administrator removes B2 while this list shows it.
    conn->Execute("DELETE FROM TAVOClient WHERE AccountCode = 'B2'");
    Select({1});
    test::WindowScript script;  // no editor may open
    Click("btnEdit");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "The client 'B2' no longer exists.");
    EXPECT_EQ(Codes(), std::vector<std::string>{"A1"});
    EXPECT_TRUE(script.Shown().empty());
    test::SaveScreenshot({window}, "FClientLstMaint-ClientRemoved");

    // A client table that cannot be read is said as such; the list stays.
    conn->Execute("DROP TABLE TAVOClient");
    Select({0});
    Click("btnEdit");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1).rfind("Unable to read account code 'A1': ", 0), 0u) << Prompt(1);
    EXPECT_EQ(Codes(), std::vector<std::string>{"A1"});
}

TEST_P(ClientList, AnUnreadableListIsShown) {
    conn->Execute("DROP TABLE TAVOClient");
    EXPECT_FALSE(wrapper.RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0).rfind("Unable to load client list: ", 0), 0u);
    EXPECT_EQ(list->Count(), 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientList);

TEST(ClientWindowsFromTheMainWindow, TheEntriesOpenTheirListsWhenTheyCanBeRead) {
    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
    AddClientWindows(controller.RegisteredWindows());
    host.msgBox->shown.clear();
    // The memory connection holds no client table: the list is not shown.
    controller.NodeClick("KEY_MAINT_CLIENT");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load client list: ", 0), 0u);
    // "Identifiers Maintenance" likewise.
    controller.NodeClick("KEY_MAINT_IDENTDESC");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt.rfind("Unable to load identifier list: ", 0), 0u);
    // "Account Code Structure" likewise.
    controller.NodeClick("KEY_MAINT_ACCTCODESTRUCT");
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[2].prompt.rfind("Unable to load account code structure list: ", 0),
              0u);
    // "Table Manager" needs no list: it opens with the main window's table registry.
    test::WindowScript script;
    std::string title;
    script.When("FCBTableManager", [&](QWidget& window) {
        title = window.windowTitle().toStdString();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick("KEY_MAINT_CBTABLES");
    EXPECT_EQ(title, "Chargeback Tables");
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

using Rows = std::vector<std::string>;

/// The main window connected to a database with the client tables, on SQLite
/// and on PostgreSQL, with the client windows registered; another
/// administrator works on the same database through a connection of his own.
class ClientsFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddClientWindows(main->controller.RegisteredWindows());
        test::CreateTables(
            conn, settings,
            {EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_ClientContact,
             EAdminTable_ClientContactNumber, EAdminTable_ConfigAccountLevel, EAdminTable_Rate});
        clients.SetAdoConnectionRef(conn);
        clients.SetConfigSettingsRef(settings.get());
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(main->env.DatabaseConnectionString());
        other.SetAdoConnectionRef(main->env.Database().Open());
        other.SetConfigSettingsRef(otherSettings.get());
        host.msgBox->shown.clear();
    }

    /// Opens "Clients" through the main window, then the contacts of the
    /// client in `row`, and runs `inList` on the contact list, which is
    /// closed afterwards.
    void InContacts(int row, const std::function<void(QWidget&, test::WindowScript&)>& inList) {
        test::WindowScript script;
        script.When("FClientLstMaint", [&](QWidget& list) {
            test::SelectRows(*Find<CKeyedList>(&list, "lvwClients"), {row});
            script.When("FClientContactLstMaint", [&](QWidget& contacts) {
                inList(contacts, script);
                Find<QPushButton>(&contacts, "btnOK")->click();
            });
            Find<QPushButton>(&list, "btnContact")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_CLIENT");
    }
    static std::vector<std::string> Indexes(QWidget& contacts) {
        const auto* list = Find<CKeyedList>(&contacts, "lvwClients");
        std::vector<std::string> shown;
        for (int r = 0; r < list->Count(); ++r) shown.push_back(list->Text(r, 0).toStdString());
        return shown;
    }

    CTableClient clients;
    std::shared_ptr<CConfigSettings> otherSettings;
    CTableClient other;  ///< the other administrator's
};

// The contacts of a client shown in the client list, which another
// administrator removes meanwhile: Add refuses, as a budget save there does,
// and stores no contact without its client; the contacts of a client that is
// still there are added as before.
TEST_P(ClientsFromTheMainWindow, AContactOfAClientAnotherAdministratorRemovedIsRefused) {
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"));
    ASSERT_TRUE(clients.AddClient(0, "ZETA", "STANDARD", "Zeta Ltd"));
    InContacts(0, [&](QWidget& list, test::WindowScript&) {
        ASSERT_TRUE(other.RemoveClient("ACME")) << other.LastErrorMessage();
        Find<QPushButton>(&list, "btnAdd")->click();  // no editor may open
        EXPECT_EQ(Find<CKeyedList>(&list, "lvwClients")->Count(), 0);
        test::SaveScreenshot({&list}, "FClientContactLstMaint-client-removed");
    });
    EXPECT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{
                  "Unable to add new client contact: The client 'ACME' no longer exists."});
    EXPECT_TRUE(test::Rows(conn, "SELECT AccountCode, ContactIdx FROM TAVOClientContact").empty());

    host.msgBox->shown.clear();
    InContacts(0, [&](QWidget& list, test::WindowScript& script) {
        script.When("FClientContactMaint", [](QWidget& editor) {
            Find<QLineEdit>(&editor, "txtContactName")->setText("Zoe");
            Find<QPushButton>(&editor, "btnOk")->click();
        });
        Find<QPushButton>(&list, "btnAdd")->click();
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().front();
    EXPECT_EQ(
        test::Rows(conn, "SELECT AccountCode, ContactIdx, ContactName FROM TAVOClientContact"),
        std::vector<std::string>{"ZETA|1|Zoe|"});
}

// A contact list that still shows contacts another administrator removed:
// the contact that took a removed one's index (the highest) is not removed
// for it, and a contact that is gone is not removed "again" without a word;
// both say so and the list shows the contacts as stored.
TEST_P(ClientsFromTheMainWindow, RemoveTakesOnlyTheContactTheListShows) {
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"));
    long idx = 0;
    for (const char* name : {"Ann", "Bob"})
        ASSERT_TRUE(clients.AddContactToClient("ACME", idx, test::Named(name)));
    const auto contactList = [](QWidget& list) {
        std::vector<std::string> rows;
        auto* contacts = Find<CKeyedList>(&list, "lvwClients");
        for (int r = 0; r < contacts->Count(); ++r)
            rows.push_back(contacts->Text(r, 0).toStdString() + ":" +
                           contacts->Text(r, 1).toStdString());
        return rows;
    };
    std::vector<std::string> replaced, gone;
    test::WindowScript script;
    script.When("FClientLstMaint", [&](QWidget& list) {
        test::SelectRows(*Find<CKeyedList>(&list, "lvwClients"), {0});
        script.When("FClientContactLstMaint", [&](QWidget& contacts) {
            ASSERT_EQ(contactList(contacts), (std::vector<std::string>{"1:Ann", "2:Bob"}));
            // Bob is removed and Carol added meanwhile: she takes his index.
            ASSERT_TRUE(other.RemoveClientContact("ACME", 2)) << other.LastErrorMessage();
            long carol = 0;
            ASSERT_TRUE(other.AddContactToClient("ACME", carol, test::Named("Carol")));
            ASSERT_EQ(carol, 2);
            host.msgBox->Answer(host::vbYes);
            test::SelectRows(*Find<CKeyedList>(&contacts, "lvwClients"), {1});
            Find<QPushButton>(&contacts, "btnRemove")->click();
            replaced = contactList(contacts);
            test::SaveScreenshot({&contacts}, "FClientContactLstMaint-contact-replaced");
            // Ann is removed meanwhile.
            ASSERT_TRUE(other.RemoveClientContact("ACME", 1)) << other.LastErrorMessage();
            host.msgBox->Answer(host::vbYes);
            test::SelectRows(*Find<CKeyedList>(&contacts, "lvwClients"), {0});
            Find<QPushButton>(&contacts, "btnRemove")->click();
            gone = contactList(contacts);
            Find<QPushButton>(&contacts, "btnOK")->click();
        });
        Find<QPushButton>(&list, "btnContact")->click();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_CLIENT");
    EXPECT_EQ(host.msgBox->Prompts(),
              (std::vector<std::string>{
                  "Do you want to remove contact 'Bob'?",
                  "Unable to remove client contact: Contact 2 of client 'ACME' is 'Carol', not "
                  "'Bob': another administrator changed or replaced it.",
                  "Do you want to remove contact 'Ann'?",
                  "Unable to remove client contact: Contact 1 of client 'ACME' no longer "
                  "exists."}));
    EXPECT_EQ(replaced, (std::vector<std::string>{"1:Ann", "2:Carol"}));
    EXPECT_EQ(gone, std::vector<std::string>{"2:Carol"});
    EXPECT_EQ(
        test::Rows(conn, "SELECT AccountCode, ContactIdx, ContactName FROM TAVOClientContact"),
        std::vector<std::string>{"ACME|2|Carol|"});
}

// A contact editor opened on Bob, the client's highest contact, while
// another administrator removes Bob and adds Carol, who takes his index, or
// renames him: OK writes nothing into the stored contact (neither its fields
// nor its numbers), says who contact 2 is now and stays open. A change of
// another field of Bob meanwhile is kept beside the editor's own.
TEST_P(ClientsFromTheMainWindow, TheContactEditorSavesOnlyIntoTheContactItShows) {
    CTableClient::Contact bob = test::Named("Bob");
    bob.Office = "North";
    const auto replaceBob = [&] {
        ASSERT_TRUE(other.RemoveClientContact("ACME", 2)) << other.LastErrorMessage();
        long carol = 0;
        ASSERT_TRUE(other.AddContactToClient("ACME", carol, test::Named("Carol")));
        ASSERT_EQ(carol, 2);
    };
    const auto changeBob = [&](const std::string& name, const std::string& office) {
        CTableClient::Contact changed = bob;
        changed.ContactName = name;
        changed.Office = office;
        ASSERT_TRUE(other.UpdateClientContactChanges("ACME", 2, bob, changed))
            << other.LastErrorMessage();
    };
    const auto type = [](QWidget& editor, const char* box, const char* text) {
        Find<QLineEdit>(&editor, box)->setText(text);
    };
    const std::string replaced =
        "Unable to update Client table: Contact 2 of client 'ACME' is 'Carol', not 'Bob': "
        "another administrator changed or replaced it.";
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::function<void(QWidget&)> edit;
        std::vector<std::string> prompts;
        /// Index, name, department and office of each contact, as stored.
        std::vector<std::string> contacts;
        /// Index and value of each stored VOICE1 number.
        std::vector<std::string> voice;
    };
    const std::vector<Case> cases{
        {"replaced",
         replaceBob,
         [&](QWidget& editor) {
             type(editor, "txtDepartment", "Sales");
             type(editor, "txtVoice1", "555");
         },
         {replaced},
         {"1|Ann|||", "2|Carol|||"},
         {}},
        {"replaced, only a number changed",
         replaceBob,
         [&](QWidget& editor) { type(editor, "txtVoice1", "555"); },
         {replaced},
         {"1|Ann|||", "2|Carol|||"},
         {}},
        {"renamed",
         [&] { changeBob("Robert", "North"); },
         [&](QWidget& editor) { type(editor, "txtDepartment", "Sales"); },
         {"Unable to update Client table: Contact 2 of client 'ACME' is 'Robert', not 'Bob': "
          "another administrator changed or replaced it."},
         {"1|Ann|||", "2|Robert||North|"},
         {"2|100|"}},
        {"another field changed",
         [&] { changeBob("Bob", "South"); },
         [&](QWidget& editor) {
             type(editor, "txtDepartment", "Sales");
             type(editor, "txtVoice1", "555");
         },
         {},
         {"1|Ann|||", "2|Bob|Sales|South|"},
         {"2|555|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        ASSERT_TRUE(clients.RemoveClient("ACME"));
        ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"));
        long idx = 0;
        ASSERT_TRUE(clients.AddContactToClient("ACME", idx, test::Named("Ann")));
        ASSERT_TRUE(clients.AddContactToClient("ACME", idx, bob));
        ASSERT_TRUE(clients.UpdateClientContactNumber("ACME", idx, "VOICE1", "100"));
        bool openAfterOk = false;
        test::WindowScript script;
        script.When("FClientLstMaint", [&](QWidget& list) {
            test::SelectRows(*Find<CKeyedList>(&list, "lvwClients"), {0});
            script.When("FClientContactLstMaint", [&](QWidget& contacts) {
                script.When("FClientContactMaint", [&](QWidget& editor) {
                    ASSERT_EQ(Find<QLineEdit>(&editor, "txtContactName")->text(), "Bob");
                    c.meanwhile();
                    c.edit(editor);
                    Find<QPushButton>(&editor, "btnOk")->click();
                    openAfterOk = editor.isVisible();
                    if (!openAfterOk) return;
                    if (std::string(c.name) == "replaced")
                        test::SaveScreenshot({&editor}, "FClientContactMaint-contact-replaced");
                    Find<QPushButton>(&editor, "btnCancel")->click();
                });
                test::SelectRows(*Find<CKeyedList>(&contacts, "lvwClients"), {1});
                Find<QPushButton>(&contacts, "btnEdit")->click();
                Find<QPushButton>(&contacts, "btnOK")->click();
            });
            Find<QPushButton>(&list, "btnContact")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_CLIENT");
        EXPECT_EQ(host.msgBox->Prompts(), c.prompts);
        EXPECT_EQ(openAfterOk, !c.prompts.empty());
        EXPECT_EQ(test::Rows(conn,
                             "SELECT ContactIdx, ContactName, Department, Office FROM "
                             "TAVOClientContact ORDER BY ContactIdx"),
                  c.contacts);
        EXPECT_EQ(test::Rows(conn,
                             "SELECT ContactIdx, NumberValue FROM TAVOClientContactNumber WHERE "
                             "NumberDescription = 'VOICE1' ORDER BY ContactIdx"),
                  c.voice);
    }
}

// A client list that still shows a client another administrator removed:
// Contacts opens no (empty) contact list for it, says so and lists the
// clients as stored; the contacts of a client that is still there open.
TEST_P(ClientsFromTheMainWindow, ContactsOfAClientAnotherAdministratorRemovedDoNotOpen) {
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"));
    ASSERT_TRUE(clients.AddClient(0, "ZETA", "STANDARD", "Zeta Ltd"));
    std::vector<std::string> listed;
    std::vector<std::string> opened;
    test::WindowScript script;
    script.When("FClientLstMaint", [&](QWidget& list) {
        auto* clientList = Find<CKeyedList>(&list, "lvwClients");
        ASSERT_EQ(clientList->Count(), 2);
        ASSERT_TRUE(other.RemoveClient("ACME")) << other.LastErrorMessage();
        test::SelectRows(*clientList, {0});
        Find<QPushButton>(&list, "btnContact")->click();  // no contact list may open
        for (int r = 0; r < clientList->Count(); ++r)
            listed.push_back(clientList->Text(r, 0).toStdString());
        test::SaveScreenshot({&list}, "FClientLstMaint-contacts-of-a-removed-client");
        script.When("FClientContactLstMaint", [&](QWidget& contacts) {
            opened.push_back(contacts.windowTitle().toStdString());
            Find<QPushButton>(&contacts, "btnOK")->click();
        });
        test::SelectRows(*clientList, {0});
        Find<QPushButton>(&list, "btnContact")->click();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_CLIENT");
    ASSERT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{"The client 'ACME' no longer exists."});
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbExclamation, host::vbExclamation);
    EXPECT_EQ(listed, std::vector<std::string>{"ZETA"});
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(script.Shown(),
              (std::vector<std::string>{"FClientLstMaint", "FClientContactLstMaint"}));
}

// Edit, or a double click, on a contact another administrator removed, or
// replaced by one that took its index, or whose client he removed, since the
// list was filled opens no editor: the list says so and shows the contacts as
// stored. One removed while its editor was open is dropped from the list once
// the editor, which said so, is left.
TEST_P(ClientsFromTheMainWindow, EditOfARemovedContactSaysSoAndListsTheStoredContacts) {
    struct Case {
        const char* name;
        std::function<void(CTableClient&)> remove;
        bool doubleClick;
        bool whileInEditor;
        Rows prompts;
        Rows listed;
        const char* screenshot;
    };
    const std::vector<Case> cases{
        {"the contact removed, Edit",
         [](CTableClient& other) { ASSERT_TRUE(other.RemoveClientContact("ACME", 2)); },
         false,
         false,
         {"Contact 2 of client 'ACME' no longer exists."},
         {"1"},
         "FClientContactLstMaint-edit-of-a-removed-contact"},
        {"the contact replaced by one that took its index",
         [](CTableClient& other) {
             long idx = 0;
             ASSERT_TRUE(other.RemoveClientContact("ACME", 2));
             ASSERT_TRUE(other.AddClientContact(0, "ACME", idx, test::Named("Carol")));
             ASSERT_EQ(idx, 2);
         },
         false,
         false,
         {"Contact 2 of client 'ACME' is 'Carol', not 'Bob': another administrator changed or "
          "replaced it."},
         {"1", "2"},
         "FClientContactLstMaint-edit-of-a-replaced-contact"},
        {"the client removed, double click",
         [](CTableClient& other) { ASSERT_TRUE(other.RemoveClient("ACME")); },
         true,
         false,
         {"The client 'ACME' no longer exists."},
         {},
         "FClientContactLstMaint-edit-of-a-contact-of-a-removed-client"},
        {"the contact removed while its editor was open",
         [](CTableClient& other) { ASSERT_TRUE(other.RemoveClientContact("ACME", 2)); },
         false,
         true,
         {"Unable to update Client table: Contact 2 of client 'ACME' no longer exists."},
         {"1"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute("DELETE FROM TAVOClient");
        conn->Execute("DELETE FROM TAVOClientContact");
        ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"));
        for (const char* name : {"Ann", "Bob"}) {
            long idx = 0;
            ASSERT_TRUE(clients.AddClientContact(0, "ACME", idx, test::Named(name)));
        }
        host.msgBox->shown.clear();
        Rows listed{"<not read>"};
        bool editorStayedOpen = false;
        InContacts(0, [&](QWidget& contacts, test::WindowScript& script) {
            auto* list = Find<CKeyedList>(&contacts, "lvwClients");
            ASSERT_TRUE(list->SelectKey("A#2"));
            if (c.whileInEditor) {
                script.When("FClientContactMaint", [&](QWidget& editor) {
                    c.remove(other);
                    Find<QPushButton>(&editor, "btnOk")->click();
                    editorStayedOpen = editor.isVisible();
                    if (editorStayedOpen) Find<QPushButton>(&editor, "btnCancel")->click();
                });
            } else {
                c.remove(other);
            }
            if (c.doubleClick)
                emit list->doubleClicked(list->model()->index(list->SelectedRow(), 0));
            else
                Find<QPushButton>(&contacts, "btnEdit")->click();
            listed = Indexes(contacts);
            if (c.screenshot) test::SaveScreenshot({&contacts}, c.screenshot);
        });
        EXPECT_EQ(host.msgBox->Prompts(), c.prompts);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(editorStayedOpen, c.whileInEditor);
        if (!c.whileInEditor && !host.msgBox->shown.empty()) {
            EXPECT_EQ(host.msgBox->shown[0].style & host::vbExclamation, host::vbExclamation);
        }
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientsFromTheMainWindow);

constexpr const char* WayBack =
    "\n\nThe connection to the database was lost. Choose the data source again under \"Select "
    "TAVO Data Source\" to connect anew.";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// The client windows from the main window with the client "ACME", when
/// the database has ended the main window's connection (PostgreSQL: the
/// server ended the session, as at a restart; SQLite: the database file was
/// removed): their failure boxes say that the connection was lost and how to
/// connect anew.
class ClientsOnALostConnection : public ClientsFromTheMainWindow {
  protected:
    void SetUp() override {
        ClientsFromTheMainWindow::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"))
            << clients.LastErrorMessage();
    }

    /// The database ends the main window's connection under it.
    void EndTheConnection() {
        if (GetParam() == test::DbKind::SQLite) {
            std::filesystem::remove(main->env.Database().File());
            return;
        }
        const std::string pid =
            vb::CStr(conn->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
        auto admin = main->env.Database().Open();
        ASSERT_TRUE(vb::CBool(
            admin->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")->Fields(0L).Value()));
        admin->Close();
    }
    std::vector<std::string> Prompts() const { return host.msgBox->Prompts(); }
};

// The client list opened after the server ended the session: its box gives
// the driver's reason, then the way back. (On SQLite the tree knows of the
// removed file before any window opens, and says the same.)
TEST_P(ClientsOnALostConnection, TheClientListSaysHowToConnectAnew) {
    EndTheConnection();
    test::WindowScript script;  // a list that could not be read is not shown
    main->controller.NodeClick("KEY_MAINT_CLIENT");
    EXPECT_TRUE(script.Shown().empty());
    ASSERT_EQ(Prompts().size(), 1u);
    const std::string prompt = Prompts()[0];
    if (GetParam() == test::DbKind::PostgreSQL) {
        EXPECT_EQ(prompt.rfind("Unable to load client list: ", 0), 0u) << prompt;
        EXPECT_NE(prompt.find("terminating connection due to administrator command"),
                  std::string::npos)
            << prompt;
    } else {
        EXPECT_EQ(prompt.rfind(CMainController::GateText, 0), 0u) << prompt;
    }
    EXPECT_TRUE(EndsWith(prompt, WayBack)) << prompt;
    EXPECT_EQ(prompt.find(WayBack), prompt.rfind(WayBack)) << "said once: " << prompt;
}

// The client editor open when the database ends the connection: OK says that
// the client could not be updated, why, and how to connect anew; the editor
// stays open with what was typed.
TEST_P(ClientsOnALostConnection, TheClientEditorsOkSaysHowToConnectAnew) {
    std::string typed;
    test::WindowScript script;
    script.When("FClientLstMaint", [&](QWidget& list) {
        auto* rows = Find<CKeyedList>(&list, "lvwClients");
        ASSERT_EQ(rows->Count(), 1);
        test::SelectRows(*rows, {0});
        script.When("FClientMaint", [&](QWidget& editor) {
            EndTheConnection();
            Find<QLineEdit>(&editor, "txtAccountName")->setText("Acme Holdings");
            Find<QPushButton>(&editor, "btnOk")->click();
            typed = Find<QLineEdit>(&editor, "txtAccountName")->text().toStdString();
            EXPECT_TRUE(editor.isVisible()) << "the editor stays for another try";
            test::SaveScreenshot({&list, &editor},
                                 "FClientMaint-connection-lost-" + test::DbKindName(GetParam()));
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
        Find<QPushButton>(&list, "btnEdit")->click();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_CLIENT");
    EXPECT_EQ(script.Shown(), (std::vector<std::string>{"FClientLstMaint", "FClientMaint"}));
    EXPECT_EQ(typed, "Acme Holdings");
    ASSERT_FALSE(Prompts().empty());
    const std::string prompt = Prompts()[0];
    EXPECT_EQ(prompt.rfind("Unable to update Client table: ", 0), 0u) << prompt;
    EXPECT_TRUE(EndsWith(prompt, WayBack)) << prompt;
    EXPECT_EQ(prompt.find(WayBack), prompt.rfind(WayBack)) << "said once: " << prompt;
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientsOnALostConnection);

}  // namespace
}  // namespace tavo
