/*
 * Drives the client budget window: its boxes, its tree of budgets, its years, and the ways to open
 * it from the client list and the client editor. The fixture adds one client and keeps the window
 * closed; a test writes budget rows, calls RefreshBudget to load them, edits boxes and then clicks
 * or triggers an action. Box 0 of each column is the total and the higher indexes are periods, as
 * in the stored rows. Checks compare the screen, the recorded messages and the database, since a
 * refused save must leave the first as edited and the last as it was.
 */
#include "clients/forms/CFClientBudgetMaint.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ClientFormsTest.h"
#include "ado/Recordset.h"
#include "clients/forms/CFClientLstMaint.h"
#include "clients/forms/CFClientMaint.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Currency.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

class BudgetWindow : public test::ClientTest {
  protected:
    // The client must exist before any budget is added for it. As a skip or failure in the base
    // SetUp returns only from there, the skip is tested again before the database is used.
    void SetUp() override {
        ClientTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"));
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        tree = Find<QTreeWidget>(window, "tvwBudgets");
        years = Find<QComboBox>(window, "cmbYear");
    }

    bool Add(const std::string& rate, long year, long period, double amount, double units = 0) {
        return test::AddBudgetRow(clients, rate, year, period, amount, units);
    }
    // Adds a rate with index 1. Its text becomes part of the tree line, as in "CPU - Processor
    // time".
    void AddRate(const std::string& table, const std::string& code, const std::string& text) {
        conn->Execute("INSERT INTO TAVORate (LoadTrackingUID, RateTable, RateCode, RateIndex, "
                      "Description) VALUES (0, '" + table + "', '" + code + "', 1, '" + text +
                      "')");
    }
    // Returns one line per stored period, written "period:amount/units", so "12:8.3337/0" is
    // period 12 with no units. The overall budget is read back under the rate code "*TOTAL*".
    Rows Stored(const std::string& rate, long year) { return test::StoredBudget(conn, rate, year); }
    // The boxes are found by object names that carry the index in parentheses, such as
    // "txtBudgetAmt(3)". The temporary string lives until the end of the full expression, so its
    // c_str() is valid during the call.
    QLineEdit* Amount(int i) {
        return Find<QLineEdit>(window, ("txtBudgetAmt(" + std::to_string(i) + ")").c_str());
    }
    QLineEdit* Units(int i) {
        return Find<QLineEdit>(window, ("txtBudgetUnits(" + std::to_string(i) + ")").c_str());
    }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    QAction* Action(const char* name) { return window->findChild<QAction*>(name); }
    // Indexes count from the last time the recorded messages were cleared, which is why the tests
    // clear them between steps.
    std::string Prompt(std::size_t i) { return host.msgBox->shown.at(i).prompt; }
    /// The tree's lines, children indented.
    Rows Lines() {
        Rows lines;
        // The iterator visits a parent before its children, so the lines come in the order the
        // tree shows them.
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            lines.push_back(((*it)->parent() ? "  " : "") + (*it)->text(0).toStdString());
        return lines;
    }
    // Changes the current node as a click would, which makes the form leave the budget on screen
    // and ask about unsaved edits. The text must match exactly one node at any depth; if not, the
    // ASSERT ends only this helper.
    void SelectNode(const std::string& text) {
        const auto found = tree->findItems(QString::fromStdString(text),
                                           Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text;
        tree->setCurrentItem(found[0]);
    }
    std::string Current() { return tree->currentItem()->text(0).toStdString(); }

    CFClientBudgetMaint wrapper;
    QWidget* window = nullptr;
    QTreeWidget* tree = nullptr;
    QComboBox* years = nullptr;
};

TEST_P(BudgetWindow, OpensFromTheClientListAndTheEditor) {
    CFClientLstMaint list;
    list.AdoConnectionRef(conn);
    list.ConfigSettingsRef(settings);
    ASSERT_TRUE(list.RefreshList());
    auto* rows = Find<CKeyedList>(list.Widget(), "lvwClients");
    auto* budgets = Find<QPushButton>(list.Widget(), "btnBudget");
    EXPECT_TRUE(budgets->isEnabled());
    rows->clearSelection();
    budgets->click();  // no client selected: nothing opens

    // An account without budgets: the current year, the top node, zeros.
    rows->SelectRow(0);
    test::WindowScript script;
    std::string label, year;
    Rows lines;
    // Starts as true so that the later check for false fails if the script does not run. After
    // that run it is false, which guards the second check, for true, in the same way.
    bool period13Shown = true;
    script.When("FClientBudgetMaint", [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Client Budget Maintenance");
        label = Find<QLabel>(&w, "lblAccountCode")->text().toStdString();
        year = Find<QComboBox>(&w, "cmbYear")->currentText().toStdString();
        for (QTreeWidgetItemIterator it(Find<QTreeWidget>(&w, "tvwBudgets")); *it; ++it)
            lines.push_back((*it)->text(0).toStdString());
        EXPECT_EQ(Find<QLineEdit>(&w, "txtBudgetAmt(0)")->text().toStdString(), "0.00");
        EXPECT_EQ(Find<QLineEdit>(&w, "txtBudgetUnits(12)")->text().toStdString(), "0.00");
        // isHidden tells whether the label itself was hidden, whatever the state of its parents;
        // isVisible would also depend on the window being shown.
        period13Shown = !Find<QLabel>(&w, "lblPeriodTitle(13)")->isHidden();
        test::SaveScreenshot({&w}, "FClientBudgetMaint");
        Find<QPushButton>(&w, "btnCancel")->click();
    });
    budgets->click();
    EXPECT_EQ(label, "ACME - Acme Corp");
    EXPECT_EQ(year, "2026");
    EXPECT_EQ(lines, Rows{"Overall Account Budget"});
    EXPECT_FALSE(period13Shown);

    // The editor passes the name as its box shows it, saved or not.
    CFClientMaint editor;
    editor.AdoConnectionRef(conn);
    editor.ConfigSettingsRef(settings);
    ASSERT_TRUE(editor.RefreshClient("ACME"));
    Find<QLineEdit>(editor.Widget(), "txtAccountName")->setText("Acme Holdings");
    // The settings object is shared with the editor, so the change reaches the budget window it
    // opens next.
    settings->SetUse13Periods(true);
    script.When("FClientBudgetMaint", [&](QWidget& w) {
        label = Find<QLabel>(&w, "lblAccountCode")->text().toStdString();
        period13Shown = !Find<QLabel>(&w, "lblPeriodTitle(13)")->isHidden();
        Find<QPushButton>(&w, "btnCancel")->click();
    });
    Find<QPushButton>(editor.Widget(), "btnBudget")->click();
    EXPECT_EQ(label, "ACME - Acme Holdings");
    EXPECT_TRUE(period13Shown);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(BudgetWindow, DivideSumResetAndApply) {
    // Only the total row is stored. Periods without a row show as "0.00", while the stored total
    // shows as "100".
    ASSERT_TRUE(Add("", 2026, 0, 100, 24));
    ASSERT_TRUE(wrapper.RefreshBudget("ACME", "Acme Corp"));
    EXPECT_EQ(Amount(0)->text().toStdString(), "100");

    // Divide asks with its own title, No as default; No leaves the boxes.
    host.msgBox->Answer(host::vbNo);
    Click("btnDivideBudgetAmount");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Do you want to divide the total budget amount into 12 equal amounts?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Divide Total Budget Amount");
    EXPECT_EQ(host::DefaultButtonOf(host.msgBox->shown[0].style), host::vbNo);
    EXPECT_EQ(Amount(1)->text().toStdString(), "0.00");
    host.msgBox->Answer(host::vbYes);
    // The menu action takes the same path as the button. 100 / 12 is cut to four decimals, 8.3333;
    // eleven of those make 91.6663, and the last period takes the remaining 8.3337 so that the sum
    // is exactly 100.
    Action("mnuDivideBudgetAmount")->trigger();
    EXPECT_EQ(Amount(11)->text().toStdString(), "8.3333");
    EXPECT_EQ(Amount(12)->text().toStdString(), "8.3337");
    EXPECT_EQ(Units(1)->text().toStdString(), "0.00");

    // The units periods do not add up to their total: No writes nothing.
    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbNo);
    Click("btnApply");
    // The amounts now add up, so only the units, 24 against 0, are asked about.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "The budget units entered for the periods do not add up to the total "
                         "budget units entered.\r\n\r\nOkay to save anyway?");
    // Still the one row from the start: the divided amounts were not written either.
    EXPECT_EQ(Stored("*TOTAL*", 2026).size(), 1u);

    // Sum makes them match; a box that is no number is refused, an empty
    // one is saved as 0.
    Units(1)->setText("20");
    Units(2)->setText("4");
    Units(3)->setText("some");
    Click("btnRetotalBudgetUnits");
    // 20 + 4 = 24. The box with "some" adds nothing to the sum and raises no message here; it is
    // refused only when the budget is saved.
    EXPECT_EQ(Units(0)->text().toStdString(), "24");
    host.msgBox->shown.clear();
    Click("btnApply");
    EXPECT_EQ(host.msgBox->Prompts(), Rows{"Budget Units Period 3 must be a number."});
    EXPECT_EQ(Stored("*TOTAL*", 2026).size(), 1u);
    host.msgBox->shown.clear();
    Units(3)->setText("");
    Click("btnApply");
    EXPECT_TRUE(host.msgBox->shown.empty());
    // The box is rewritten with the value saved for it.
    EXPECT_EQ(Units(3)->text().toStdString(), "0");
    const Rows stored = Stored("*TOTAL*", 2026);
    // The total and twelve periods. Apply writes a row for each of them, including periods that
    // had none.
    ASSERT_EQ(stored.size(), 13u);
    EXPECT_EQ(stored[1], "1:8.3333/20");
    EXPECT_EQ(stored[3], "3:8.3333/0");
    EXPECT_EQ(stored[12], "12:8.3337/0");

    // A total that is no number cannot be divided.
    Amount(0)->setText("lots");
    Click("btnDivideBudgetAmount");
    // The text is checked before the question is asked, so this is the only message.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "The total budget amount 'lots' is not numeric.");

    // Ctrl+Shift+R resets the periods of the columns the user agrees to.
    host.msgBox->Answer(host::vbYes);
    // The answers are used in the order of the questions: Yes for the amounts, No for the units.
    host.msgBox->Answer(host::vbNo);
    QKeyEvent reset(QEvent::KeyRelease, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    // The event is handed straight to the form's key preview, so the test does not depend on which
    // box has the focus. True means that the form used the key.
    EXPECT_TRUE(static_cast<CFormWindow*>(window)->PreviewKeyRelease(reset));
    EXPECT_EQ(Prompt(1), "Okay to reset budget amounts to 0?");
    EXPECT_EQ(Prompt(2), "Okay to reset budget units to 0?");
    EXPECT_EQ(Amount(5)->text().toStdString(), "0");
    // The reset covers the periods only, so the total keeps even a text that is no number.
    EXPECT_EQ(Amount(0)->text().toStdString(), "lots");
    EXPECT_EQ(Units(1)->text().toStdString(), "20");
    // F1 goes through the same preview and opens the help topic of this window.
    QKeyEvent help(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    static_cast<CFormWindow*>(window)->PreviewKeyRelease(help);
    ASSERT_EQ(host.help->calls.size(), 1u);
    EXPECT_EQ(host.help->calls[0].topic, "budgets");
}

TEST_P(BudgetWindow, ABudgetTooLargeForItsColumnNamesTheTableTheFieldAndTheValue) {
    ASSERT_TRUE(Add("", 2026, 0, 0, 5));
    ASSERT_TRUE(wrapper.RefreshBudget("ACME", "Acme Corp"));
    window->show();
    // Beyond what NUMERIC(19,4) and the Currency type hold; the periods stay 0.
    Units(0)->setText("1000000000000000");
    Click("btnOK");
    // NUMERIC(19,4) leaves 15 digits before the point and 1E+15 needs 16. The list holds a single
    // message, so the question about periods that do not add up does not come first, although the
    // periods are 0.
    EXPECT_EQ(host.msgBox->Prompts(),
              Rows{"Unable to update Client table: The value 1E+15 is too large for the field "
                   "BudgetUnits of the table TAVOClientBudget."});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Stored("*TOTAL*", 2026), Rows{"0:0/5"});
}

TEST_P(BudgetWindow, AFailedSaveKeepsTheWindowOpenWithTheEdits) {
    // Thirteen rows exist beforehand, so the save has stored values to replace and a partial one
    // would show.
    for (long p = 0; p <= 12; ++p) ASSERT_TRUE(Add("", 2026, p, 1, 1));
    ASSERT_TRUE(wrapper.RefreshBudget("ACME", "Acme Corp"));
    const Rows before = Stored("*TOTAL*", 2026);
    window->show();
    // 12 x 2 = 24 for the amounts, and 12 x 1 = 12 for the units below. Both columns add up, so OK
    // asks nothing and the only message is the failure.
    for (int i = 0; i <= 12; ++i) Amount(i)->setText(i == 0 ? "24" : "2");
    Units(0)->setText("12");
    // The refusal hits a period in the middle. The stored rows must equal the earlier ones in
    // full, so nothing written in the same save may remain.
    test::RefuseBudgetRows(GetParam(), *conn, "NEW.Period = 5");
    Click("btnOK");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0).rfind("Unable to update Client table: ", 0), 0u) << Prompt(0);
    // The style is a set of combined flags, so the icon is tested with a mask.
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Amount(4)->text().toStdString(), "2");
    EXPECT_EQ(Stored("*TOTAL*", 2026), before);

    test::AllowBudgetRows(GetParam(), *conn);
    // Nothing is typed again: the edits kept in the boxes are what this second attempt saves.
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(wrapper.UserCancel());
    EXPECT_EQ(Stored("*TOTAL*", 2026)[0], "0:24/12");
    EXPECT_EQ(Stored("*TOTAL*", 2026)[4], "4:2/1");

    // Cancel drops the edits and reports the cancel.
    window->show();
    Amount(1)->setText("99");
    Click("btnCancel");
    EXPECT_FALSE(window->isVisible());
    // The flag was false after OK, so it reflects how the window was last closed.
    EXPECT_TRUE(wrapper.UserCancel());
    EXPECT_EQ(Stored("*TOTAL*", 2026)[1], "1:2/1");
}

TEST_P(BudgetWindow, LeavingABudgetWithChangesAsksToSaveIt) {
    AddRate("STANDARD", "CPU", "Processor time");
    ASSERT_TRUE(Add("", 2026, 0, 0));
    ASSERT_TRUE(Add("CPU", 2026, 0, 5));
    ASSERT_TRUE(wrapper.RefreshBudget("ACME", "Acme Corp"));
    EXPECT_EQ(Lines(), (Rows{"Overall Account Budget", "  CPU - Processor time"}));
    EXPECT_EQ(Current(), "Overall Account Budget");
    EXPECT_FALSE(Action("mnuRemoveResourceBudget")->isEnabled());

    // Both columns changed: one question; Yes saves the budget shown before.
    Amount(0)->setText("7");
    // The first period gets the same value as the total in both columns, so that only the question
    // about the changes comes up.
    Amount(1)->setText("7");
    Units(0)->setText("3");
    Units(1)->setText("3");
    host.msgBox->Answer(host::vbYes);
    SelectNode("CPU - Processor time");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Budget Amounts and Budget Units have changed.\r\n\r\n Do you want to "
                         "save the changes?");
    // The rows were saved under the budget being left, although the new node had already been
    // chosen in the tree.
    EXPECT_EQ(Stored("*TOTAL*", 2026)[1], "1:7/3");
    EXPECT_EQ(Amount(0)->text().toStdString(), "5");
    EXPECT_TRUE(Action("mnuRemoveResourceBudget")->isEnabled());

    // A save that fails keeps the budget and its edits on screen.
    host.msgBox->shown.clear();
    Amount(0)->setText("6");
    test::RefuseBudgetRows(GetParam(), *conn, "NEW.Period = 0");
    host.msgBox->Answer(host::vbYes);
    SelectNode("Overall Account Budget");
    // The periods are still 0 against a total of 6, so the question about the sums comes between
    // the one about the changes and the failure.
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(Prompt(0),
              "Budget Amounts have changed.\r\n\r\n Do you want to save the changes?");
    EXPECT_EQ(Prompt(2).rfind("Unable to update Client table: ", 0), 0u) << Prompt(2);
    // The selection goes back to the node being left, so the tree and the boxes still show the
    // same budget.
    EXPECT_EQ(Current(), "CPU - Processor time");
    EXPECT_EQ(Amount(0)->text().toStdString(), "6");

    // No leaves without saving.
    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbNo);
    SelectNode("Overall Account Budget");
    // Saving period 0 is still refused at this point, so a single message shows that no save was
    // attempted.
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Current(), "Overall Account Budget");
    EXPECT_EQ(Amount(0)->text().toStdString(), "7");
    // Neither the failed save nor the answer No changed the stored 5.
    EXPECT_EQ(Stored("CPU", 2026)[0], "0:5/0");
}

TEST_P(BudgetWindow, YearsAreAddedAndRemoved) {
    ASSERT_TRUE(Add("", 2025, 0, 10));
    ASSERT_TRUE(wrapper.RefreshBudget("ACME", "Acme Corp"));
    EXPECT_EQ(years->currentText().toStdString(), "2025");  // no budget in the current year

    test::WindowScript script;
    script.AnswerInputBox("2027");
    Action("mnuAddYear")->trigger();
    EXPECT_EQ(years->count(), 2);
    EXPECT_EQ(years->currentText().toStdString(), "2027");
    // The new year is written at once, without Apply: a total and twelve periods, all 0.
    EXPECT_EQ(Stored("*TOTAL*", 2027).size(), 13u);
    EXPECT_EQ(Amount(0)->text().toStdString(), "0");

    // A year in the list adds nothing and says nothing; a year that is no
    // number keeps the box open with a message; a year outside 1980 - 2099 is
    // refused.
    script.AnswerInputBox("2025");
    // AnswerInputBox is not enough here, because this box has to refuse the text, stay open and
    // then be cancelled.
    script.When("FInputBox", [&](QWidget& box) {
        Find<QLineEdit>(&box, "txtValue")->setText("20x5");
        Find<QPushButton>(&box, "btnOk")->click();
        EXPECT_TRUE(box.isVisible());
        Find<QPushButton>(&box, "btnCancel")->click();
    });
    // One below the lower bound. It is a whole number, so the input box accepts it and the refusal
    // comes from the update.
    script.AnswerInputBox("1979");
    // The three triggers use the queued answers in order: 2025, then the box with 20x5, then 1979.
    Action("mnuAddYear")->trigger();
    EXPECT_TRUE(host.msgBox->shown.empty());
    Action("mnuAddYear")->trigger();
    EXPECT_EQ(host.msgBox->Prompts(), Rows{"Year must be a whole number."});
    host.msgBox->shown.clear();
    Action("mnuAddYear")->trigger();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Unable to update Client budget table: The budget year must be in the "
                         "range 1980 - 2099");
    EXPECT_EQ(years->count(), 2);

    host.msgBox->Answer(host::vbNo);
    Action("mnuRemoveYear")->trigger();
    // Message 0 is the one about the range. The question names 2027, so entering the existing year
    // 2025 did not switch to it.
    EXPECT_EQ(Prompt(1), "Okay to remove ALL budget information for the year '2027'?");
    EXPECT_EQ(years->count(), 2);
    host.msgBox->Answer(host::vbYes);
    Action("mnuRemoveYear")->trigger();
    EXPECT_EQ(years->count(), 1);
    // With the current year gone, the window moves to the year that is left.
    EXPECT_EQ(years->currentText().toStdString(), "2025");
    EXPECT_TRUE(Stored("*TOTAL*", 2027).empty());
}

TEST_P(BudgetWindow, RateCodeBudgetsComeFromThePickerAndTheTopNodeStays) {
    test::CreateTables(conn, settings, {EAdminTable_RateGroup, EAdminTable_RateToRateGroup});
    AddRate("STANDARD", "CPU", "Processor time");
    // The same code in a second rate table. Only one budget for CPU exists, so a picker that went
    // by table and code together would still offer this one.
    AddRate("WEEKEND", "CPU", "Processor time");
    AddRate("STANDARD", "DISK", "Disk space");
    AddRate("STANDARD", "NET", "Network");
    ASSERT_TRUE(Add("", 2026, 0, 1));
    ASSERT_TRUE(Add("CPU", 2026, 0, 1));
    ASSERT_TRUE(wrapper.RefreshBudget("ACME", "Acme Corp"));

    // The picker leaves out CPU in every rate table; both picks get a budget.
    test::WindowScript script;
    Rows offered;
    script.When("FSelectRateCode", [&](QWidget& picker) {
        auto* list = Find<CKeyedList>(&picker, "lvwRateCodes");
        for (int r = 0; r < list->Count(); ++r) {
            // Trailing blanks are cut so that the comparison does not depend on how the code is
            // padded.
            offered.push_back(vb::RTrim(list->Value(r, 1)));
            // Select without Clear adds the row to the selection, so both rows are picked when OK
            // is clicked.
            list->selectionModel()->select(list->Model().index(r, 0),
                                           QItemSelectionModel::Select |
                                               QItemSelectionModel::Rows);
        }
        EXPECT_TRUE(Find<QComboBox>(&picker, "cmbRateTable")->isHidden());
        Find<QPushButton>(&picker, "btnOK")->click();
    });
    Action("mnuAddResourceBudget")->trigger();
    EXPECT_EQ(offered, (Rows{"DISK", "NET"}));
    EXPECT_EQ(Lines(), (Rows{"Overall Account Budget", "  CPU - Processor time",
                             "  DISK - Disk space", "  NET - Network"}));
    // Of the budgets just added, the first becomes the current one.
    EXPECT_EQ(Current(), "DISK - Disk space");
    EXPECT_EQ(Stored("DISK", 2026).size(), 13u);
    EXPECT_EQ(Stored("NET", 2026).size(), 13u);

    // On the top node the removal is disabled and does nothing.
    SelectNode("Overall Account Budget");
    EXPECT_FALSE(Action("mnuRemoveResourceBudget")->isEnabled());
    // Qt ignores a trigger on a disabled action, so the handler does not run.
    Action("mnuRemoveResourceBudget")->trigger();
    EXPECT_TRUE(host.msgBox->shown.empty());
    // Adding budgets for rate codes wrote no period rows for the overall budget.
    EXPECT_EQ(Stored("*TOTAL*", 2026).size(), 1u);

    SelectNode("NET - Network");
    host.msgBox->Answer(host::vbYes);
    Action("mnuRemoveResourceBudget")->trigger();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Okay to remove the rate code budget for all years for this account?");
    EXPECT_TRUE(Stored("NET", 2026).empty());
    // The top node, CPU and DISK are left.
    EXPECT_EQ(Lines().size(), 3u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(BudgetWindow);

}  // namespace
}  // namespace tavo
