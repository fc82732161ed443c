// The client windows opened through the main window while what they show
// cannot be read: a table renamed away, another program's exclusive lock on
// SQLite, a session the server ended on PostgreSQL. Each says so with the
// reason, opens no editor over rows it did not read, and stores nothing; a
// removal refused so says why in one box, keeps the list as it was, and
// waits for the other program once. The budget tree is driven with the
// mouse, as the user drives it.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ClientFormsTest.h"
#include "UnreadMainWindowTest.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "clients/CTableClient.h"
#include "clients/CTableIdent.h"
#include "platform/EAdminTables.h"
#include "platform/MAdoHelper.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "users/CTableUserGroup.h"
#include "users/forms/MGroupTreeKeys.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

/// The main window over a database with the client ACME, its contact 1 "Ann"
/// with the number VOICE1 "555-0100", and the client windows registered.
class ClientWindowsUnread : public test::UnreadMainWindowTest {
  protected:
    void SetUp() override {
        UnreadMainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddClientWindows(main->controller.RegisteredWindows());
        test::CreateTables(
            conn, settings,
            {EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_ClientContact,
             EAdminTable_ClientContactNumber, EAdminTable_ConfigAccountLevel, EAdminTable_Rate,
             EAdminTable_UserGroup, EAdminTable_UserToUserGroup, EAdminTable_UserGroupAccountCode,
             EAdminTable_UserGroupAccountStructure, EAdminTable_Ident, EAdminTable_DetailIdent,
             EAdminTable_RateIdentifiers});
        clients.SetAdoConnectionRef(conn);
        clients.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD")) << clients.LastErrorMessage();
        long contact = 0;
        CTableClient::Contact ann;
        ann.ContactName = "Ann";
        ASSERT_TRUE(clients.AddContactToClient("ACME", contact, ann)) << clients.LastErrorMessage();
        ASSERT_EQ(contact, 1);
        ASSERT_TRUE(clients.UpdateClientContactNumber("ACME", 1, "VOICE1", "555-0100"))
            << clients.LastErrorMessage();
        host.msgBox->shown.clear();
    }

    /// Every row of `tables`, read on a connection of the test's own.
    Rows StoredRows(const std::vector<std::string>& tables) {
        Rows rows;
        for (const std::string& table : tables)
            for (std::string& row : test::Rows(outside, "SELECT * FROM " + table))
                rows.push_back(table + ":" + row);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    /// Opens "Clients" through the main window with ACME selected and runs
    /// `action` on the client list; the list is closed afterwards.
    void InClientList(const std::function<void(QWidget&)>& action, test::WindowScript& script) {
        script.When("FClientLstMaint", [&](QWidget& list) {
            auto* rows = Find<CKeyedList>(&list, "lvwClients");
            ASSERT_EQ(rows->Count(), 1);
            rows->SelectRow(0);
            action(list);
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_CLIENT");
    }

    /// Clicks `button` of the client list, ACME selected, while the database
    /// cannot be read: one box that begins with `box` and gives the reason,
    /// no window opens over the list, and `tables` keep their rows.
    void ClickUnreadable(const char* button, const std::string& box,
                         const std::vector<std::string>& tables) {
        const Rows before = StoredRows(tables);
        test::WindowScript script;
        InClientList(
            [&](QWidget& list) {
                MakeUnreadable({"TAVOClient"});
                Find<QPushButton>(&list, button)->click();
                ReleaseLock();
            },
            script);
        EXPECT_EQ(script.Shown(), Rows{"FClientLstMaint"});
        ExpectOneFailureBox(box, !OnSqlite());
        EXPECT_EQ(StoredRows(tables), before);
    }

    /// The account code structure DEPT and the identifier DEPT.
    void AddStructureAndIdentifier() {
        outside->Execute(
            "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
            "AccountLevel, AccountLength, AccountDescription) VALUES ('DEPT', 1, 1, 4, "
            "'Division')");
        CTableIdent idents;
        idents.SetAdoConnectionRef(conn);
        idents.SetConfigSettingsRef(settings.get());
        int32_t number = -1;
        ASSERT_TRUE(idents.AddIdent("DEPT", "Department", number)) << idents.LastErrorMessage();
    }

    /// The budgets of ACME in 2026: the whole-account total 500, and CPU's
    /// 1,200, 100 a period.
    void AddCpuBudget() {
        ASSERT_TRUE(test::AddBudgetRow(clients, "", 2026, 0, 500));
        for (long period = 0; period <= 12; ++period)
            ASSERT_TRUE(test::AddBudgetRow(clients, "CPU", 2026, period, period == 0 ? 1200 : 100));
        host.msgBox->shown.clear();
    }
    /// A stored budget as StoredBudget gives it: the `first` periods, then
    /// each later period to 12 as `rest` ("<amount>/<units>").
    static Rows Budget(Rows first, const std::string& rest) {
        for (auto period = static_cast<long>(first.size()); period <= 12; ++period)
            first.push_back(std::to_string(period) + ":" + rest);
        return first;
    }

    /// Opens `window` of ACME with `button` of the client list and runs
    /// `inWindow` on it; the window is left with `close` when it is still
    /// open.
    void InWindowOfClientList(test::WindowScript& script, const char* button, const char* window,
                              const char* close, const std::function<void(QWidget&)>& inWindow) {
        InClientList(
            [&](QWidget& list) {
                script.When(window, [&](QWidget& shown) {
                    inWindow(shown);
                    if (shown.isVisible()) Find<QPushButton>(&shown, close)->click();
                });
                Find<QPushButton>(&list, button)->click();
            },
            script);
    }
    /// Opens "Budgets" of ACME from the client list and runs `inBudgets` on
    /// the budget window, which is left with Cancel when it is still open.
    void InBudgets(const std::function<void(QWidget& budgets)>& inBudgets) {
        test::WindowScript script;
        InWindowOfClientList(script, "btnBudget", "FClientBudgetMaint", "btnCancel", inBudgets);
    }
    static QLineEdit* AmountBox(QWidget& budgets, int period) {
        return Find<QLineEdit>(&budgets, ("txtBudgetAmt(" + std::to_string(period) + ")").c_str());
    }
    /// Types `text` over the amount of `period` (0 the total), as the user does.
    static void Type(QWidget& budgets, int period, const char* text) {
        QLineEdit* box = AmountBox(budgets, period);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    /// What the budget window shows: the selected nodes, the current node,
    /// the amounts of the total and of Period 1.
    static Rows Shown(QWidget& budgets) {
        auto* tree = Find<QTreeWidget>(&budgets, "tvwBudgets");
        Rows seen;
        for (QTreeWidgetItem* item : tree->selectedItems())
            seen.push_back("selected " + item->text(0).toStdString());
        seen.push_back("current " + tree->currentItem()->text(0).toStdString());
        for (int period = 0; period <= 1; ++period)
            seen.push_back(AmountBox(budgets, period)->text().toStdString());
        return seen;
    }
    /// The boxes shown since they were last taken.
    Rows TakePrompts() {
        Rows prompts = host.msgBox->Prompts();
        host.msgBox->shown.clear();
        return prompts;
    }
    /// Clicks `button` of the budget window, Yes to the question whether
    /// periods that do not add up to the total are saved anyway: the boxes
    /// shown.
    Rows SaveAnyway(QWidget& budgets, const char* button) {
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&budgets, button)->click();
        return TakePrompts();
    }
    /// A click of the left mouse button on the budget node `caption`.
    static void ClickNode(QWidget& budgets, const std::string& caption) {
        auto* tree = Find<QTreeWidget>(&budgets, "tvwBudgets");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, test::NodePoint(*tree, caption));
        QApplication::processEvents();
    }

    const std::string kTop = "Overall Account Budget";
    const std::string kCpu = "CPU - ";
    CTableClient clients;
};

// Edit of a contact whose numbers cannot be read: the box says so with the
// reason and no editor opens (the window script's guard fails the test for
// one that does), so no number typed into an empty box replaces one stored.
TEST_P(ClientWindowsUnread, AContactWhoseNumbersCannotBeReadOpensNoEditor) {
    const Rows before = StoredRows({"TAVOClientContact", "TAVOClientContactNumber"});
    test::WindowScript script;
    InClientList(
        [&](QWidget& list) {
            script.When("FClientContactLstMaint", [&](QWidget& contacts) {
                auto* rows = Find<CKeyedList>(&contacts, "lvwClients");
                ASSERT_EQ(rows->Count(), 1);
                rows->SelectRow(0);
                outside->Execute("ALTER TABLE TAVOClientContactNumber RENAME TO ZZNumbers");
                Find<QPushButton>(&contacts, "btnEdit")->click();
                outside->Execute("ALTER TABLE ZZNumbers RENAME TO TAVOClientContactNumber");
                test::SaveScreenshot({&contacts}, std::string("ClientContactNumbersUnread_") +
                                                      (OnSqlite() ? "SQLite" : "PostgreSQL"));
                Find<QPushButton>(&contacts, "btnOK")->click();
            });
            Find<QPushButton>(&list, "btnContact")->click();
        },
        script);
    EXPECT_EQ(script.Shown(), (Rows{"FClientLstMaint", "FClientContactLstMaint"}));
    ExpectOneFailureBox("Unable to read client contact: ", false);
    EXPECT_EQ(StoredRows({"TAVOClientContact", "TAVOClientContactNumber"}), before);
}

// Edit of a client whose contacts cannot be read: the box says so with the
// reason and no client editor opens, which would offer "(none)" as the
// invoice contact of a client that has one.
TEST_P(ClientWindowsUnread, AClientWhoseContactsCannotBeReadOpensNoEditor) {
    outside->Execute("UPDATE TAVOClient SET InvoiceContact = 1 WHERE AccountCode = 'ACME'");
    const Rows before = StoredRows({"TAVOClient", "TAVOClientContact"});
    test::WindowScript script;
    InClientList(
        [&](QWidget& list) {
            outside->Execute("ALTER TABLE TAVOClientContact RENAME TO ZZContacts");
            Find<QPushButton>(&list, "btnEdit")->click();
            outside->Execute("ALTER TABLE ZZContacts RENAME TO TAVOClientContact");
        },
        script);
    EXPECT_EQ(script.Shown(), Rows{"FClientLstMaint"});
    ExpectOneFailureBox("Unable to read account code 'ACME': ", false);
    EXPECT_EQ(StoredRows({"TAVOClient", "TAVOClientContact"}), before);
}

// "Budgets" of a client whose budgets cannot be read: the box says so with
// the reason and no budget window opens, which would show the current year
// alone and no rate code budget as if the client had none.
TEST_P(ClientWindowsUnread, BudgetsThatCannotBeReadOpenNoBudgetWindow) {
    ASSERT_TRUE(test::AddBudgetRow(clients, "", 2025, 0, 500));
    ClickUnreadable("btnBudget", "Unable to load budget list: ", {"TAVOClientBudget"});
}

// "Contacts" of the client list while another program locks the database
// (on PostgreSQL the server ended the session): one box that says what
// could not be read, then why; no contact list opens, the client list is
// not emptied by a second read, and nothing is stored.
TEST_P(ClientWindowsUnread, ContactsUnderALockSayWhatCouldNotBeRead) {
    ClickUnreadable("btnContact", "Unable to load client contact list: ",
                    {"TAVOClient", "TAVOClientContact", "TAVOClientContactNumber"});
}

// Edit of a contact under the same lock: one box that says what could not
// be read, then why; no editor opens, the contact list keeps the contacts
// it shows, and nothing is stored.
TEST_P(ClientWindowsUnread, EditOfAContactUnderALockSaysWhatCouldNotBeRead) {
    const Rows before = StoredRows({"TAVOClient", "TAVOClientContact", "TAVOClientContactNumber"});
    Rows listed;
    test::WindowScript script;
    InClientList(
        [&](QWidget& list) {
            script.When("FClientContactLstMaint", [&](QWidget& contacts) {
                auto* rows = Find<CKeyedList>(&contacts, "lvwClients");
                ASSERT_EQ(rows->Count(), 1);
                rows->SelectRow(0);
                MakeUnreadable({"TAVOClientContact"});
                Find<QPushButton>(&contacts, "btnEdit")->click();
                ReleaseLock();
                for (int r = 0; r < rows->Count(); ++r)
                    listed.push_back(rows->Text(r, 1).toStdString());
                test::SaveScreenshot({&contacts}, std::string("ClientContactEditLocked_") +
                                                      (OnSqlite() ? "SQLite" : "PostgreSQL"));
                Find<QPushButton>(&contacts, "btnOK")->click();
            });
            Find<QPushButton>(&list, "btnContact")->click();
        },
        script);
    EXPECT_EQ(script.Shown(), (Rows{"FClientLstMaint", "FClientContactLstMaint"}));
    ExpectOneFailureBox("Unable to read client contact: ", !OnSqlite());
    EXPECT_EQ(listed, Rows{"Ann"});
    EXPECT_EQ(StoredRows({"TAVOClient", "TAVOClientContact", "TAVOClientContactNumber"}), before);
}

// A budget whose detail cannot be read, a node picked or Refresh Budget
// Detail: the box says why, and the boxes keep the budget they showed (the
// tree goes back to its node), never "0.00" for a budget of 1,200. Once the
// database can be read again, a change of the budget shown is saved (only
// the box changed), and the node picked again shows its stored values and
// saves too. On SQLite another program locks the database; on PostgreSQL
// the budget table is renamed away.
TEST_P(ClientWindowsUnread, ABudgetWhoseDetailCouldNotBeReadKeepsTheBudgetShown) {
    struct Case {
        const char* name;
        bool pickTheNode;  ///< else Refresh Budget Detail on the node shown
    };
    for (const Case& c : {Case{"a node picked", true}, Case{"Refresh Budget Detail", false}}) {
        SCOPED_TRACE(c.name);
        outside->Execute("DELETE FROM TAVOClientBudget");
        ASSERT_TRUE(test::AddBudgetRow(clients, "", 2026, 0, 500));
        for (long period = 0; period <= 12; ++period)
            ASSERT_TRUE(test::AddBudgetRow(clients, "CPU", 2026, period, period == 0 ? 1200 : 100));
        host.msgBox->shown.clear();
        Rows shownAfterFailure;
        std::string nodeAfterFailure;
        bool closed = false;
        test::WindowScript script;
        InClientList(
            [&](QWidget& list) {
                script.When("FClientBudgetMaint", [&](QWidget& budgets) {
                    auto* tree = Find<QTreeWidget>(&budgets, "tvwBudgets");
                    const auto box = [&](int i) {
                        return Find<QLineEdit>(&budgets,
                                               ("txtBudgetAmt(" + std::to_string(i) + ")").c_str());
                    };
                    QTreeWidgetItem* top = tree->topLevelItem(0);
                    ASSERT_NE(top, nullptr);
                    ASSERT_EQ(top->childCount(), 1);
                    QTreeWidgetItem* cpu = top->child(0);
                    if (!c.pickTheNode) {
                        tree->setCurrentItem(cpu);
                        ASSERT_EQ(box(0)->text().toStdString(), "1200");
                        host.msgBox->shown.clear();
                    }
                    {
                        test::UnreadableTables unreadable(main->env.Database(), outside,
                                                          {"TAVOClientBudget"});
                        if (c.pickTheNode)
                            tree->setCurrentItem(cpu);
                        else
                            budgets.findChild<QAction*>("mnuRefreshBudgetDetail")->trigger();
                    }
                    ExpectOneFailureBox("Unable to retrieve budget details: ", false);
                    for (int i = 0; i <= 2; ++i)
                        shownAfterFailure.push_back(box(i)->text().toStdString());
                    nodeAfterFailure = tree->currentItem()->text(0).toStdString();
                    test::SaveScreenshot({&budgets}, std::string("ClientBudgetDetailUnread_") +
                                                         (c.pickTheNode ? "pick_" : "refresh_") +
                                                         (OnSqlite() ? "SQLite" : "PostgreSQL"));
                    // The budget shown, changed and saved at once.
                    box(0)->setText(c.pickTheNode ? "600" : "1300");
                    box(1)->setText(c.pickTheNode ? "600" : "200");
                    Find<QPushButton>(&budgets, "btnApply")->click();
                    // The node picked (again): its stored values, saved with OK.
                    tree->setCurrentItem(top);
                    tree->setCurrentItem(cpu);
                    EXPECT_EQ(box(0)->text().toStdString(), c.pickTheNode ? "1200" : "1300");
                    EXPECT_EQ(box(1)->text().toStdString(), c.pickTheNode ? "100" : "200");
                    box(0)->setText("1150");
                    box(1)->setText("50");
                    Find<QPushButton>(&budgets, "btnOK")->click();
                    closed = !budgets.isVisible();
                    if (!closed) Find<QPushButton>(&budgets, "btnCancel")->click();
                });
                Find<QPushButton>(&list, "btnBudget")->click();
            },
            script);
        if (c.pickTheNode) {
            EXPECT_EQ(shownAfterFailure, (Rows{"500", "0.00", "0.00"}));
            EXPECT_EQ(nodeAfterFailure, "Overall Account Budget");
        } else {
            EXPECT_EQ(shownAfterFailure, (Rows{"1200", "100", "100"}));
            EXPECT_EQ(nodeAfterFailure, "CPU - ");
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(host.msgBox->shown.size(), 1u)
            << ::testing::PrintToString(host.msgBox->Prompts());
        // The periods the top budget did not store are written whole with it.
        Rows top{c.pickTheNode ? "0:600/0" : "0:500/0"};
        for (long period = 1; c.pickTheNode && period <= 12; ++period)
            top.push_back(std::to_string(period) + (period == 1 ? ":600/0" : ":0/0"));
        EXPECT_EQ(test::StoredBudget(outside, "*TOTAL*", 2026), top);
        Rows cpu{"0:1150/0", "1:50/0"};
        for (long period = 2; period <= 12; ++period)
            cpu.push_back(std::to_string(period) + ":100/0");
        EXPECT_EQ(test::StoredBudget(outside, "CPU", 2026), cpu);
    }
}

// A node clicked with the mouse while its budget cannot be read (on SQLite
// another program's exclusive lock, on PostgreSQL the server ended the
// session): the box says why, and the tree selects the budget the boxes
// still show, which is the one a save writes; no other node is left
// highlighted. 777 typed into Period 1 and Apply then store into that budget
// (SQLite, once the lock is gone) or nothing at all (PostgreSQL, whose
// session is gone for good), never into a budget the tree points at while
// the boxes show another. A node clicked once the database answers shows its
// own budget and saves into it.
TEST_P(ClientWindowsUnread, ANodeClickedWhoseBudgetCouldNotBeReadLeavesTheShownBudgetSelected) {
    AddCpuBudget();
    const Rows before = StoredRows({"TAVOClientBudget"});
    Rows afterFailure, afterApply, afterOtherClick;
    InBudgets([&](QWidget& budgets) {
        ClickNode(budgets, kCpu);
        ASSERT_EQ(Shown(budgets), (Rows{"selected " + kCpu, "current " + kCpu, "1200", "100"}));
        MakeUnreadable({"TAVOClientBudget"});
        ClickNode(budgets, kTop);
        ReleaseLock();
        ExpectOneFailureBox("Unable to retrieve budget details: ", !OnSqlite());
        TakePrompts();
        afterFailure = Shown(budgets);
        test::SaveScreenshot({&budgets}, std::string("ClientBudgetNodeClickedUnread_") +
                                             (OnSqlite() ? "SQLite" : "PostgreSQL"));
        Type(budgets, 1, "777");
        afterApply = SaveAnyway(budgets, "btnApply");
        if (!OnSqlite()) return;
        ClickNode(budgets, kTop);
        afterOtherClick = Shown(budgets);
        Type(budgets, 0, "600");
        Type(budgets, 1, "600");
        Find<QPushButton>(&budgets, "btnOK")->click();
    });
    EXPECT_EQ(afterFailure, (Rows{"selected " + kCpu, "current " + kCpu, "1200", "100"}));
    ASSERT_FALSE(afterApply.empty());
    EXPECT_EQ(afterApply[0].rfind("The budget amounts entered for the periods do not add up", 0),
              0u)
        << afterApply[0];
    if (!OnSqlite()) {
        // The save meets the ended session: it says so and stores nothing.
        ASSERT_EQ(afterApply.size(), 2u) << ::testing::PrintToString(afterApply);
        EXPECT_EQ(afterApply[1].rfind("Unable to update Client table: ", 0), 0u) << afterApply[1];
        EXPECT_EQ(StoredRows({"TAVOClientBudget"}), before);
        return;
    }
    EXPECT_EQ(afterApply.size(), 1u) << ::testing::PrintToString(afterApply);
    EXPECT_EQ(afterOtherClick, (Rows{"selected " + kTop, "current " + kTop, "500", "0.00"}));
    EXPECT_TRUE(host.msgBox->shown.empty()) << ::testing::PrintToString(host.msgBox->Prompts());
    EXPECT_EQ(test::StoredBudget(outside, "CPU", 2026), Budget({"0:1200/0", "1:777/0"}, "100/0"));
    EXPECT_EQ(test::StoredBudget(outside, "*TOTAL*", 2026), Budget({"0:600/0", "1:600/0"}, "0/0"));
}

// A year picked from the year list (the arrow key on it, as the user picks
// it without opening the list) while its budget cannot be read: the box says
// why, and the year list and the tree stay on the budget the boxes show,
// which a save then writes.
TEST_P(ClientWindowsUnread, AYearPickedWhoseBudgetCouldNotBeReadLeavesTheShownBudgetSelected) {
    AddCpuBudget();
    ASSERT_TRUE(test::AddBudgetRow(clients, "CPU", 2025, 0, 900));
    host.msgBox->shown.clear();
    std::string year;
    Rows afterFailure;
    InBudgets([&](QWidget& budgets) {
        auto* years = Find<QComboBox>(&budgets, "cmbYear");
        ClickNode(budgets, kCpu);
        ASSERT_EQ(years->currentText().toStdString(), "2026");
        MakeUnreadable({"TAVOClientBudget"});
        QTest::keyClick(years, Qt::Key_Up);
        QApplication::processEvents();
        ReleaseLock();
        ExpectOneFailureBox("Unable to retrieve budget details: ", !OnSqlite());
        TakePrompts();
        year = years->currentText().toStdString();
        afterFailure = Shown(budgets);
        test::SaveScreenshot({&budgets}, std::string("ClientBudgetYearPickedUnread_") +
                                             (OnSqlite() ? "SQLite" : "PostgreSQL"));
    });
    EXPECT_EQ(year, "2026");
    EXPECT_EQ(afterFailure, (Rows{"selected " + kCpu, "current " + kCpu, "1200", "100"}));
}

// A gesture on the budget tree works on the node pressed: CPU's Period 1
// changed, the mouse pressed on CPU, moved over the top node with the button
// held and released there, asks nothing about the node it passed, CPU stays
// shown and selected with the change, and OK stores the change into CPU.
TEST_P(ClientWindowsUnread, AGestureWorksOnTheNodePressedNotOnANodeItPasses) {
    AddCpuBudget();
    Rows afterGesture, boxes, afterOk;
    InBudgets([&](QWidget& budgets) {
        ClickNode(budgets, kCpu);
        Type(budgets, 1, "150");
        test::PressMoveRelease(*Find<QTreeWidget>(&budgets, "tvwBudgets"), {kCpu, kCpu, {kTop}},
                               QString());
        afterGesture = Shown(budgets);
        boxes = TakePrompts();
        afterOk = SaveAnyway(budgets, "btnOK");
    });
    EXPECT_EQ(boxes, Rows{});
    EXPECT_EQ(afterGesture, (Rows{"selected " + kCpu, "current " + kCpu, "1200", "150"}));
    EXPECT_EQ(afterOk.size(), 1u) << ::testing::PrintToString(afterOk);
    EXPECT_EQ(test::StoredBudget(outside, "CPU", 2026), Budget({"0:1200/0", "1:150/0"}, "100/0"));
}

/// What a budget action under another program's lock says after `prefix`.
std::string UnderALock(const std::string& prefix, const std::string& outcome) {
    return prefix +
           "Another program kept the database locked for writing longer than the data source's "
           "timeout; " +
           outcome;
}

/// The client windows on SQLite, where another program holds a lock, with
/// the settings stored in the database, ACME's budgets of AddCpuBudget, the
/// rate codes DISK and NET, the account code structure DEPT and the
/// identifier DEPT.
class ClientsUnderALock : public ClientWindowsUnread {
  protected:
    using Hold = test::OtherProcessLock::Hold;

    void SetUp() override {
        ClientWindowsUnread::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateTables(conn, settings,
                           {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_RateGroup,
                            EAdminTable_RateToRateGroup});
        host.clock->Advance(200);
        ASSERT_FALSE(settings->Use13Periods());
        ASSERT_EQ(settings->LastErrorMessage(), "");
        for (const char* rate : {"'DISK', 1, 'Disk space'", "'NET', 1, 'Network'"})
            outside->Execute(
                "INSERT INTO TAVORate (LoadTrackingUID, RateTable, RateCode, RateIndex, "
                "Description) VALUES (0, 'STANDARD', " +
                std::string(rate) + ")");
        AddStructureAndIdentifier();
        if (HasFatalFailure()) return;
        AddCpuBudget();
    }

    /// Another program holds `hold` on the database from now on, and the
    /// settings are due to be read again, as after a while.
    void Lock(Hold hold) {
        host.msgBox->shown.clear();
        host.clock->Advance(200);
        lock = std::make_unique<test::OtherProcessLock>(
            main->env.Database(), std::vector<std::string>{"TAVOClient"}, hold);
        waitsBefore = ado::Connection::LockWaitsGivenUp();
    }
    /// Lets the lock go: `failures` are the boxes shown meanwhile that say
    /// what was not done ("Unable ..."), `waits` the statements that gave up
    /// waiting for the lock.
    void Unlock() {
        waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
        ReleaseLock();
        failures.clear();
        for (const std::string& prompt : TakePrompts())
            if (prompt.rfind("Unable", 0) == 0) failures.push_back(prompt);
    }
    /// Runs `action` between Lock and Unlock.
    void UnderLock(Hold hold, const std::function<void()>& action) {
        Lock(hold);
        action();
        Unlock();
    }

    Rows failures;
    long waits = -1;
    long waitsBefore = 0;
};

/// An action of the budget window (of the client list when `act` is empty)
/// taken while another program holds `hold` on the database, after
/// `prepare`; `failure` is the box that says why it was not done.
struct BudgetUnderALock {
    const char* name;
    test::OtherProcessLock::Hold hold;
    std::function<void(QWidget& budgets)> prepare;
    std::function<void(QWidget& budgets, test::WindowScript& script)> act;
    std::string failure;
};

// Each action of the budget window that reads or writes the budgets waits
// for another program's lock once in all, settings read again included, and
// then says, after the prefix of its box, that the other program kept the
// database locked, in the sentence the other windows give, not the driver's
// text. Nothing is stored.
TEST_P(ClientsUnderALock, EachBudgetActionWaitsOnceAndGivesTheLockSentence) {
    const auto trigger = [](const char* action) {
        return [action](QWidget& budgets, test::WindowScript&) {
            Find<QAction>(&budgets, action)->trigger();
        };
    };
    const auto yesThen = [this](const char* action) {
        return [this, action](QWidget& budgets, test::WindowScript&) {
            host.msgBox->Answer(host::vbYes);
            Find<QAction>(&budgets, action)->trigger();
        };
    };
    const auto cpu = [this](QWidget& budgets) { ClickNode(budgets, kCpu); };
    const std::string listNotRead =
        UnderALock("Unable to load budget list: ",
                   "the budgets could not be read. Try again when that program has finished.");
    const std::string detailNotRead =
        UnderALock("Unable to retrieve budget details: ",
                   "the budget could not be read. Try again when that program has finished.");
    const std::vector<BudgetUnderALock> cases{
        {"Budgets of the client list", Hold::Exclusive, nullptr, nullptr, listNotRead},
        {"Refresh Budget List", Hold::Exclusive, nullptr, trigger("mnuRefreshBudgetList"),
         listNotRead},
        {"Refresh Budget Detail", Hold::Exclusive, cpu, trigger("mnuRefreshBudgetDetail"),
         detailNotRead},
        {"a node clicked", Hold::Exclusive, nullptr,
         [this](QWidget& budgets, test::WindowScript&) { ClickNode(budgets, kCpu); },
         detailNotRead},
        {"Apply", Hold::Exclusive,
         [this](QWidget& budgets) {
             ClickNode(budgets, kCpu);
             Type(budgets, 1, "150");
         },
         [this](QWidget& budgets, test::WindowScript&) {
             host.msgBox->Answer(host::vbYes);  // not adding up: save anyway
             Find<QPushButton>(&budgets, "btnApply")->click();
         },
         UnderALock("Unable to update Client table: ",
                    "the budget was not saved. Save it again when that program has finished.")},
        {"Add Year", Hold::Exclusive, nullptr,
         [](QWidget& budgets, test::WindowScript& script) {
             script.AnswerInputBox("2027");
             Find<QAction>(&budgets, "mnuAddYear")->trigger();
         },
         UnderALock("Unable to update Client budget table: ",
                    "the budget year was not added. Add it again when that program has "
                    "finished.")},
        {"Add Resource Budget of two rate codes", Hold::Write, nullptr,
         [](QWidget& budgets, test::WindowScript& script) {
             script.When("FSelectRateCode", [](QWidget& picker) {
                 Find<CKeyedList>(&picker, "lvwRateCodes")->selectAll();
                 Find<QPushButton>(&picker, "btnOK")->click();
             });
             Find<QAction>(&budgets, "mnuAddResourceBudget")->trigger();
         },
         UnderALock("Unable to update Client budget table: ",
                    "the rate code budget was not added. Add it again when that program has "
                    "finished.")},
        {"Remove Year", Hold::Exclusive, nullptr, yesThen("mnuRemoveYear"),
         UnderALock("Unable to remove budget information: ",
                    "the budgets of the year were not removed. Remove them again when that "
                    "program has finished.")},
        {"Remove Resource Budget", Hold::Exclusive, cpu, yesThen("mnuRemoveResourceBudget"),
         UnderALock("Unable to remove rate budget: ",
                    "the rate code budget was not removed. Remove it again when that program "
                    "has finished.")},
    };
    const Rows stored = StoredRows({"TAVOClientBudget"});
    for (const BudgetUnderALock& c : cases) {
        SCOPED_TRACE(c.name);
        waits = -1;
        failures.clear();
        test::WindowScript script;
        const auto locked = [&](const std::function<void()>& action) { UnderLock(c.hold, action); };
        InClientList(
            [&](QWidget& list) {
                if (!c.act) {
                    locked([&] { Find<QPushButton>(&list, "btnBudget")->click(); });
                    return;
                }
                script.When("FClientBudgetMaint", [&](QWidget& budgets) {
                    if (c.prepare) c.prepare(budgets);
                    locked([&] { c.act(budgets, script); });
                    test::SaveScreenshot({&budgets}, std::string("ClientBudgetUnderALock_") +
                                                         std::to_string(&c - cases.data()));
                    if (budgets.isVisible()) Find<QPushButton>(&budgets, "btnCancel")->click();
                });
                Find<QPushButton>(&list, "btnBudget")->click();
            },
            script);
        ASSERT_FALSE(failures.empty());
        for (const std::string& failure : failures) EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(failures.size(), c.hold == Hold::Write ? 2u : 1u);
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(StoredRows({"TAVOClientBudget"}), stored);
    }
}

// "Divide Total Budget Amounts for All Clients" and its twin for the units,
// in the client list while another program locks the database: the settings
// read for the question and the budgets read for the division wait for the
// lock once in all, and the box says, after its prefix, that the other
// program kept the database locked, not the driver's text. Nothing is stored.
TEST_P(ClientsUnderALock, DividingAllBudgetsWaitsOnceAndGivesTheLockSentence) {
    const Rows stored = StoredRows({"TAVOClientBudget"});
    for (const auto& [menu, failure] : std::vector<std::pair<const char*, std::string>>{
             {"mnuDivideTotalBudgetAmounts",
              UnderALock("Unable to divide total budget amounts for all clients: ",
                         "no budget was divided. Divide them again when that program has "
                         "finished.")},
             {"mnuDivideTotalBudgetUnits",
              UnderALock("Unable to divide total budget units for all clients: ",
                         "no budget was divided. Divide them again when that program has "
                         "finished.")}}) {
        SCOPED_TRACE(menu);
        test::WindowScript script;
        InClientList(
            [&](QWidget& list) {
                script.AnswerInputBox("2026");
                host.msgBox->Answer(host::vbYes);  // all clients
                UnderLock(Hold::Exclusive, [&] { Find<QAction>(&list, menu)->trigger(); });
            },
            script);
        EXPECT_EQ(failures, Rows{failure});
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(StoredRows({"TAVOClientBudget"}), stored);
    }
}

// "Add" in a group's "Clients Allowed" of "Groups" while another program
// locks the database: the client picker's list waits for the lock once and
// says, after its prefix, that the other program kept the database locked,
// not the driver's text; no picker is shown and nothing is stored.
TEST_P(ClientsUnderALock, TheClientPickerOfAGroupWaitsOnceAndGivesTheLockSentence) {
    AddUserWindows(main->controller.RegisteredWindows());
    test::CreateTables(conn, settings,
                       {EAdminTable_Report, EAdminTable_User, EAdminTable_UserConfigOptions,
                        EAdminTable_UserGroupConfigOptions, EAdminTable_UserGroupReport});
    CTableUserGroup groups;
    groups.SetAdoConnectionRef(conn);
    groups.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(groups.AddGroup("SALES", "Sales", EGroupType_Normal, "0", "0", "0", ""))
        << groups.LastErrorMessage();
    const std::vector<std::string> tables{"TAVOUserGroup", "TAVOUserGroupAccountCode"};
    const Rows stored = StoredRows(tables);
    test::WindowScript script;
    script.When("FGroupListMaint", [&](QWidget& window) {
        auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if (MGroupTreeKeys::GetNodeType(
                    (*it)->data(0, Qt::UserRole).toString().toStdString()) ==
                MGroupTreeKeys::NodeClientsFolder)
                tree->setCurrentItem(*it);
        ASSERT_NE(tree->currentItem(), nullptr);
        UnderLock(Hold::Exclusive, [&] { Find<QAction>(&window, "mnuClientOpsAdd")->trigger(); });
        window.hide();
    });
    main->controller.NodeClick("KEY_MAINT_GROUPS");
    EXPECT_EQ(script.Shown(), Rows{"FGroupListMaint"});
    EXPECT_EQ(failures, Rows{UnderALock("Unable to load Client list: ",
                                        "the clients could not be read. Try again when that "
                                        "program has finished.")});
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(StoredRows(tables), stored);
}

/// A read of a client window under another program's exclusive lock:
/// `drive` takes the window's own steps through the main window, the one
/// that reads under the lock through `locked`; `failure` is its box.
struct ClientReadUnderALock {
    const char* name;
    std::function<void(test::WindowScript& script,
                       const std::function<void(const std::function<void()>&)>& locked)>
        drive;
    std::string failure;
};

// Each read of the client windows waits for another program's lock once in
// all, settings read again included, and then says, after the prefix of its
// box, that the other program kept the database locked, in the sentence the
// other windows give, not the driver's text. A list opened so is not shown.
TEST_P(ClientsUnderALock, EachReadWaitsOnceAndGivesTheLockSentence) {
    const auto notRead = [](const std::string& prefix, const std::string& what) {
        return UnderALock(prefix, what +
                                      " could not be read. Try again when that program has "
                                      "finished.");
    };
    using Locked = std::function<void(const std::function<void()>&)>;
    // Opens the node `key` under the lock.
    const auto opened = [this](const char* key) {
        return [this, key](test::WindowScript&, const Locked& locked) {
            locked([&] { main->controller.NodeClick(key); });
        };
    };
    using Before = std::function<void(test::WindowScript&, const Locked&)>;
    // Opens the node `key`, selects the first row of the list `list` of its
    // window `window` and clicks `button`, after `before` (which scripts what
    // the click shows): under the lock when `lockedClick`, else the lock is
    // `before`'s to take.
    const auto clicked = [this](const char* key, const char* window, const char* list,
                                const char* button, Before before = nullptr,
                                bool lockedClick = true) {
        return [=, this](test::WindowScript& script, const Locked& locked) {
            script.When(window, [&](QWidget& shown) {
                Find<CKeyedList>(&shown, list)->SelectRow(0);
                if (before) before(script, locked);
                const auto click = [&] { Find<QPushButton>(&shown, button)->click(); };
                if (lockedClick)
                    locked(click);
                else
                    click();
                Find<QPushButton>(&shown, "btnOK")->click();
            });
            main->controller.NodeClick(key);
        };
    };
    const std::vector<ClientReadUnderALock> cases{
        {"Clients opened", opened("KEY_MAINT_CLIENT"),
         notRead("Unable to load client list: ", "the clients")},
        {"Account Code Structure opened", opened("KEY_MAINT_ACCTCODESTRUCT"),
         notRead("Unable to load account code structure list: ", "the account code structures")},
        {"Identifiers opened", opened("KEY_MAINT_IDENTDESC"),
         notRead("Unable to load identifier list: ", "the identifiers")},
        {"Edit of a client",
         clicked("KEY_MAINT_CLIENT", "FClientLstMaint", "lvwClients", "btnEdit"),
         notRead("Unable to read account code 'ACME': ", "the client")},
        {"Contacts of a client",
         clicked("KEY_MAINT_CLIENT", "FClientLstMaint", "lvwClients", "btnContact"),
         notRead("Unable to load client contact list: ", "the contacts")},
        {"Edit of an account code structure",
         clicked("KEY_MAINT_ACCTCODESTRUCT", "FAcctStructLstMaint", "lvwMain", "btnEdit"),
         notRead("Unable to load account structure: ", "the account code structure")},
        {"Add of an account code structure",
         clicked("KEY_MAINT_ACCTCODESTRUCT", "FAcctStructLstMaint", "lvwMain", "btnAdd",
                 [](test::WindowScript& script, const Locked&) { script.AnswerInputBox("NEW"); }),
         notRead("Unable to load account code structure list: ", "the account code structures")},
        {"Edit of an identifier",
         clicked("KEY_MAINT_IDENTDESC", "FIdentLstMaint", "lvwMain", "btnEdit"),
         notRead("Unable to edit identifier.\r\n\r\n", "the identifier")},
        {"Edit of a contact",
         clicked(
             "KEY_MAINT_CLIENT", "FClientLstMaint", "lvwClients", "btnContact",
             [](test::WindowScript& script, const Locked& locked) {
                 script.When("FClientContactLstMaint", [&](QWidget& contacts) {
                     Find<CKeyedList>(&contacts, "lvwClients")->SelectRow(0);
                     locked([&] { Find<QPushButton>(&contacts, "btnEdit")->click(); });
                     Find<QPushButton>(&contacts, "btnOK")->click();
                 });
             },
             /*lockedClick=*/false),
         notRead("Unable to read client contact: ", "the contact")},
        {"Contacts of the client editor",
         clicked(
             "KEY_MAINT_CLIENT", "FClientLstMaint", "lvwClients", "btnEdit",
             [](test::WindowScript& script, const Locked& locked) {
                 script.When("FClientMaint", [&](QWidget& editor) {
                     locked([&] { Find<QPushButton>(&editor, "btnContact")->click(); });
                     Find<QPushButton>(&editor, "btnCancel")->click();
                 });
             },
             /*lockedClick=*/false),
         notRead("Unable to load client contact list: ", "the contacts")},
        // The editor reads the contacts again once their list closes.
        {"Contacts of the client editor closed",
         clicked(
             "KEY_MAINT_CLIENT", "FClientLstMaint", "lvwClients", "btnEdit",
             [this](test::WindowScript& script, const Locked&) {
                 script.When("FClientMaint", [&](QWidget& editor) {
                     script.When("FClientContactLstMaint", [&](QWidget& contacts) {
                         Lock(Hold::Exclusive);
                         Find<QPushButton>(&contacts, "btnOK")->click();
                     });
                     Find<QPushButton>(&editor, "btnContact")->click();
                     Unlock();
                     Find<QPushButton>(&editor, "btnCancel")->click();
                 });
             },
             /*lockedClick=*/false),
         notRead("Unable to load client contact list: ", "the contacts")},
    };
    const std::vector<std::string> tables{"TAVOClient", "TAVOClientContact",
                                          "TAVOConfigAccountLevel", "TAVOIdent"};
    const Rows stored = StoredRows(tables);
    for (const ClientReadUnderALock& c : cases) {
        SCOPED_TRACE(c.name);
        waits = -1;
        failures.clear();
        test::WindowScript script;
        c.drive(script,
                [&](const std::function<void()>& action) { UnderLock(Hold::Exclusive, action); });
        EXPECT_EQ(failures, Rows{c.failure});
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(StoredRows(tables), stored);
    }
}

/// A write of a client window under another program's lock. The window
/// `window` is opened with `button` of the client list and left with
/// `close`; `act` types `typed` where the user types it and takes the action
/// (`locked`: the lock is held; without it the action goes on to store,
/// through the windows it opens); `kept` checks what the window shows after
/// a refusal. `stored` reads what the action stores.
struct ClientWriteUnderALock {
    const char* name;
    const char* button;
    const char* window;
    const char* close;
    std::function<void(QWidget& window, test::WindowScript& script, const std::string& typed,
                       bool locked)>
        act;
    std::function<void(QWidget& window, const std::string& typed)> kept;
    std::string failure;
    std::string stored;
};

// Each write of the client windows waits for another program's lock once in
// all, settings read again included, and then says, after the prefix of its
// box, that the other program kept the database locked, in the sentence the
// other windows give, not the driver's text. Nothing is stored and the
// window keeps what the user typed; the same action once the lock is gone
// stores it.
TEST_P(ClientsUnderALock, EachWriteWaitsOnceAndGivesTheLockSentence) {
    const std::vector<ClientWriteUnderALock> cases{
        {"OK of the client editor", "btnEdit", "FClientMaint", "btnCancel",
         [](QWidget& editor, test::WindowScript&, const std::string& typed, bool locked) {
             if (locked) {
                 auto* name = Find<QLineEdit>(&editor, "txtAccountName");
                 name->selectAll();
                 QTest::keyClicks(name, QString::fromStdString(typed));
             }
             Find<QPushButton>(&editor, "btnOk")->click();
         },
         [](QWidget& editor, const std::string& typed) {
             EXPECT_TRUE(editor.isVisible());
             EXPECT_EQ(Find<QLineEdit>(&editor, "txtAccountName")->text().toStdString(), typed);
         },
         UnderALock("Unable to update Client table: ",
                    "the client was not saved. Save it again when that program has finished."),
         "SELECT AccountName FROM TAVOClient"},
        {"Add of a contact", "btnContact", "FClientContactLstMaint", "btnOK",
         [](QWidget& contacts, test::WindowScript& script, const std::string& typed, bool locked) {
             // The editor of the new contact opens once the contact is added.
             if (!locked)
                 script.When("FClientContactMaint", [typed](QWidget& editor) {
                     QTest::keyClicks(Find<QLineEdit>(&editor, "txtContactName"),
                                      QString::fromStdString(typed));
                     Find<QPushButton>(&editor, "btnOk")->click();
                 });
             Find<QPushButton>(&contacts, "btnAdd")->click();
         },
         // The list shows the contacts stored, no new one.
         [this](QWidget& contacts, const std::string&) {
             auto* rows = Find<CKeyedList>(&contacts, "lvwClients");
             Rows names;
             for (int r = 0; r < rows->Count(); ++r)
                 names.push_back(rows->Text(r, 1).toStdString() + "|");
             EXPECT_EQ(names, test::Rows(outside,
                                         "SELECT ContactName FROM TAVOClientContact ORDER BY "
                                         "ContactIdx"));
         },
         UnderALock("Unable to add new client contact: ",
                    "the contact was not added. Add it again when that program has finished."),
         "SELECT ContactName FROM TAVOClientContact"},
    };
    std::vector<test::OtherProcessLock::NamedHold> holds{{"exclusive lock", Hold::Exclusive}};
    for (const auto& hold : test::OtherProcessLock::Kinds()) holds.push_back(hold);
    const std::vector<std::string> tables{"TAVOClient", "TAVOClientContact",
                                          "TAVOClientContactNumber"};
    for (const ClientWriteUnderALock& c : cases) {
        for (const test::OtherProcessLock::NamedHold& hold : holds) {
            SCOPED_TRACE(std::string(c.name) + ", another program holding its " + hold.name);
            const std::string typed = std::string("Typed during the ") + hold.name;
            const Rows stored = StoredRows(tables);
            waits = -1;
            failures.clear();
            Rows afterUnlocked;
            test::WindowScript script;
            InWindowOfClientList(script, c.button, c.window, c.close, [&](QWidget& window) {
                UnderLock(hold.hold, [&] { c.act(window, script, typed, true); });
                EXPECT_EQ(failures, Rows{c.failure});
                EXPECT_EQ(waits, 1);
                EXPECT_EQ(StoredRows(tables), stored);
                c.kept(window, typed);
                test::SaveScreenshot({&window}, std::string("ClientWriteUnderALock_") +
                                                    std::to_string(&c - cases.data()) + "_" +
                                                    std::to_string(&hold - holds.data()));
                c.act(window, script, typed, false);
                afterUnlocked = TakePrompts();
            });
            EXPECT_EQ(afterUnlocked, Rows{});
            const Rows now = test::Rows(outside, c.stored);
            EXPECT_NE(std::find(now.begin(), now.end(), typed + "|"), now.end())
                << ::testing::PrintToString(now);
        }
    }
}

// Edit of an account code structure that cannot be read: the box says so
// with the reason and no editor opens, whose empty grid would look like a new
// structure and whose OK would be refused as a name already taken.
TEST_P(ClientWindowsUnread, AnAccountStructureThatCannotBeReadOpensNoEditor) {
    for (const char* level : {"1, 4, 'Division'", "2, 12, 'Department'"})
        outside->Execute(
            "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
            "AccountLevel, AccountLength, AccountDescription) VALUES ('DEPT', 1, " +
            std::string(level) + ")");
    const Rows before = StoredRows({"TAVOConfigAccountLevel"});
    test::WindowScript script;
    script.When("FAcctStructLstMaint", [&](QWidget& list) {
        auto* rows = Find<CKeyedList>(&list, "lvwMain");
        ASSERT_EQ(rows->Count(), 1);
        rows->SelectRow(0);
        MakeUnreadable({"TAVOClient"});
        Find<QPushButton>(&list, "btnEdit")->click();
        ReleaseLock();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_ACCTCODESTRUCT");
    EXPECT_EQ(script.Shown(), Rows{"FAcctStructLstMaint"});
    ExpectOneFailureBox("Unable to load account structure: ", !OnSqlite());
    EXPECT_EQ(StoredRows({"TAVOConfigAccountLevel"}), before);
}

// Edit of an identifier that cannot be read: the box gives the reason after
// its text, and no editor opens.
TEST_P(ClientWindowsUnread, AnIdentifierThatCannotBeReadSaysWhy) {
    CTableIdent idents;
    idents.SetAdoConnectionRef(conn);
    idents.SetConfigSettingsRef(settings.get());
    int32_t number = -1;
    ASSERT_TRUE(idents.AddIdent("DEPT", "Department", number)) << idents.LastErrorMessage();
    const Rows before = StoredRows({"TAVOIdent"});
    test::WindowScript script;
    script.When("FIdentLstMaint", [&](QWidget& list) {
        auto* rows = Find<CKeyedList>(&list, "lvwMain");
        ASSERT_EQ(rows->Count(), 1);
        rows->SelectRow(0);
        MakeUnreadable({"TAVOIdent"});
        Find<QPushButton>(&list, "btnEdit")->click();
        ReleaseLock();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_IDENTDESC");
    EXPECT_EQ(script.Shown(), Rows{"FIdentLstMaint"});
    ExpectOneFailureBox("Unable to edit identifier.\r\n\r\n", !OnSqlite());
    EXPECT_EQ(StoredRows({"TAVOIdent"}), before);
}

// "Remove Unused Identifiers" while the identifiers cannot be counted (on
// SQLite another program locks the database, on PostgreSQL the server ended
// the session): one critical box says that they could not be counted and
// why, never that there are none, and nothing is removed. On SQLite the count
// waits for the lock once; with the lock gone the button asks and removes
// the one unused identifier, not the one a detail line uses.
TEST_P(ClientWindowsUnread, UnusedIdentifiersThatCannotBeCountedAreNotTakenForNone) {
    CTableIdent idents;
    idents.SetAdoConnectionRef(conn);
    idents.SetConfigSettingsRef(settings.get());
    int32_t job = -1, dept = -1;
    ASSERT_TRUE(idents.AddIdent("JOB", "Job", job)) << idents.LastErrorMessage();
    ASSERT_TRUE(idents.AddIdent("DEPT", "Department", dept)) << idents.LastErrorMessage();
    outside->Execute("INSERT INTO TAVODetailIdent VALUES (1, 1, 1, " + std::to_string(job) +
                     ", 'x')");
    host.msgBox->shown.clear();
    const Rows before = StoredRows({"TAVOIdent"});
    Rows afterRelease;
    long waits = -1;
    test::WindowScript script;
    script.When("FIdentLstMaint", [&](QWidget& list) {
        MakeUnreadable({"TAVOIdent"});
        const long waitsBefore = ado::Connection::LockWaitsGivenUp();
        Find<QPushButton>(&list, "btnRemoveUnusedIdentifiers")->click();
        waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
        test::SaveScreenshot({&list}, std::string("UnusedIdentifiersNotCounted_") +
                                          (OnSqlite() ? "SQLite" : "PostgreSQL"));
        ReleaseLock();
        ExpectOneFailureBox("Unable to count unused identifiers: ", !OnSqlite());
        if (OnSqlite()) {
            EXPECT_EQ(host.msgBox->Prompts(),
                      Rows{"Unable to count unused identifiers: Another program kept the "
                           "database locked for writing longer than the data source's timeout; "
                           "the unused identifiers could not be read. Try again when that "
                           "program has finished."});
            EXPECT_EQ(waits, 1);
            EXPECT_EQ(StoredRows({"TAVOIdent"}), before);
            host.msgBox->shown.clear();
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&list, "btnRemoveUnusedIdentifiers")->click();
            afterRelease = host.msgBox->Prompts();
        } else {
            EXPECT_EQ(host.msgBox->Prompts(), Rows{"Unable to count unused identifiers: " +
                                                   MAdoHelper::LostConnectionText()});
        }
        Find<QPushButton>(&list, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_IDENTDESC");
    EXPECT_EQ(script.Shown(), Rows{"FIdentLstMaint"});
    if (!OnSqlite()) {
        EXPECT_EQ(StoredRows({"TAVOIdent"}), before);
        return;
    }
    EXPECT_EQ(afterRelease, (Rows{"Okay to remove one unused identifier?",
                                  "One unused identifier has been removed."}));
    EXPECT_EQ(test::Rows(outside, "SELECT IdentName FROM TAVOIdent"), Rows{"JOB|"});
}

/// A list window whose row `row` (the first when empty) is removed, Yes to
/// its question, while the database cannot be written.
struct RemovalCase {
    const char* window;
    const char* list;
    const char* row;
    const char* question;
    const char* refusal;
    const char* outcome;
};

const RemovalCase kClients{"FClientLstMaint",
                           "lvwClients",
                           "A#ACME",
                           "Do you want to remove account code 'ACME'",
                           "Unable to remove account code 'ACME': ",
                           "the client was not removed. Remove it again when that program has "
                           "finished."};
const RemovalCase kStructures{"FAcctStructLstMaint",
                              "lvwMain",
                              "A#DEPT",
                              "Do you want to remove account code structure 'DEPT'",
                              "Unable to remove account code structure 'DEPT': ",
                              "the account code structure was not removed. Remove it again when "
                              "that program has finished."};
const RemovalCase kIdentifiers{"FIdentLstMaint",
                               "lvwMain",
                               "",
                               "Do you want to remove the identifier 'DEPT'?",
                               "Unable to remove identifier 'DEPT': ",
                               "the identifier was not removed. Remove it again when that "
                               "program has finished."};
const RemovalCase kContacts{"FClientContactLstMaint",
                            "lvwClients",
                            "A#1",
                            "Do you want to remove contact 'Ann'?",
                            "Unable to remove client contact: ",
                            "the contact was not removed. Remove it again when that program has "
                            "finished."};

/// The same database with the account code structure DEPT and the
/// identifier DEPT as well.
class ClientRemovalsRefused : public ClientWindowsUnread {
  protected:
    void SetUp() override {
        ClientWindowsUnread::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddStructureAndIdentifier();
        if (HasFatalFailure()) return;
        host.msgBox->shown.clear();
    }

    static Rows KeysOf(const CKeyedList& list) {
        Rows keys;
        for (int r = 0; r < list.Count(); ++r) keys.push_back(list.Key(r).toStdString());
        return keys;
    }

    /// Once the case's window shows, removes its row while the database
    /// cannot be written (`open` shows the window): one box says why (on
    /// SQLite the lock sentence, after a wait for the other program once),
    /// the list keeps its rows, and nothing is stored.
    void RemoveUnwritable(const RemovalCase& c, test::WindowScript& script,
                          const std::function<void()>& open) {
        const std::vector<std::string> tables{"TAVOClient", "TAVOClientContact",
                                              "TAVOConfigAccountLevel", "TAVOIdent"};
        const Rows stored = StoredRows(tables);
        Rows boxes, before, after;
        long waits = -1;
        script.When(c.window, [&](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, c.list);
            if (*c.row != '\0') {
                EXPECT_TRUE(list->SelectKey(c.row));
            } else {
                list->SelectRow(0);
            }
            before = KeysOf(*list);
            MakeUnreadable({"TAVOClient"});
            host.msgBox->Answer(host::vbYes);
            const long waitsBefore = ado::Connection::LockWaitsGivenUp();
            Find<QPushButton>(&window, "btnRemove")->click();
            waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
            boxes = TakePrompts();
            after = KeysOf(*list);
            test::SaveScreenshot({&window}, std::string(c.window) + "-refused-removal-" +
                                                (OnSqlite() ? "SQLite" : "PostgreSQL"));
            ReleaseLock();
            Find<QPushButton>(&window, "btnOK")->click();
        });
        open();
        ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].rfind(c.question, 0), 0u) << boxes[0];
        EXPECT_EQ(boxes[1].rfind(c.refusal, 0), 0u) << boxes[1];
        if (OnSqlite()) {
            EXPECT_EQ(boxes[1], std::string(c.refusal) +
                                    "Another program kept the database locked for writing "
                                    "longer than the data source's timeout; " +
                                    c.outcome);
            EXPECT_EQ(waits, 1);
        } else {
            EXPECT_NE(boxes[1].find(MAdoHelper::LostConnectionText()), std::string::npos)
                << boxes[1];
        }
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(after, before);
        EXPECT_EQ(StoredRows(tables), stored);
    }

    /// Shows the list window of the main window's `key`.
    std::function<void()> Open(const char* key) {
        return [this, key] { main->controller.NodeClick(key); };
    }
};

TEST_P(ClientRemovalsRefused, ARefusedClientRemovalKeepsTheList) {
    test::WindowScript script;
    RemoveUnwritable(kClients, script, Open("KEY_MAINT_CLIENT"));
    EXPECT_EQ(script.Shown(), Rows{"FClientLstMaint"});
}

TEST_P(ClientRemovalsRefused, ARefusedStructureRemovalKeepsTheList) {
    test::WindowScript script;
    RemoveUnwritable(kStructures, script, Open("KEY_MAINT_ACCTCODESTRUCT"));
    EXPECT_EQ(script.Shown(), Rows{"FAcctStructLstMaint"});
}

TEST_P(ClientRemovalsRefused, ARefusedIdentifierRemovalKeepsTheList) {
    test::WindowScript script;
    RemoveUnwritable(kIdentifiers, script, Open("KEY_MAINT_IDENTDESC"));
    EXPECT_EQ(script.Shown(), Rows{"FIdentLstMaint"});
}

// The contacts of ACME, opened from the client list.
TEST_P(ClientRemovalsRefused, ARefusedContactRemovalKeepsTheList) {
    test::WindowScript script;
    script.When("FClientLstMaint", [&](QWidget& list) {
        EXPECT_TRUE(Find<CKeyedList>(&list, "lvwClients")->SelectKey("A#ACME"));
        Find<QPushButton>(&list, "btnContact")->click();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    RemoveUnwritable(kContacts, script, Open("KEY_MAINT_CLIENT"));
    EXPECT_EQ(script.Shown(), (Rows{"FClientLstMaint", "FClientContactLstMaint"}));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientWindowsUnread);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientRemovalsRefused);
INSTANTIATE_TEST_SUITE_P(Db, ClientsUnderALock, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
