/*
 * Drives the report cycle list and the cycle editor, from adding and removing cycles to the checks
 * OK makes on the mail text. The fixture creates the distribution tables with one report, one user
 * and one distribution type, and tests make their cycles through the store with or without a
 * request. A cycle's requests matter because the editor's OK button is disabled until there is
 * one. Windows that open inside a click are handled by steps registered before it, and the outcome
 * is read from the tables, the widgets and the recorded prompts.
 */
#include "reports/forms/CFReportCycleLstMaint.h"
#include "reports/forms/CFReportCycleMaint.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "../ReportTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "reports/CTableReportDistribution.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class CycleWindows : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings, test::DistributionTables());
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES "
            "(1, 'Invoice', 'inv.rdl')");
        conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann')");
        conn->Execute(
            "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES "
            "(1, 'Attachment')");
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
    }
    // Stores a cycle, with one request for user ANN if asked, and returns its ID. It uses EXPECT
    // and not ASSERT because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    int32_t Cycle(const std::string& name, bool withRequest) {
        int32_t id = 0;
        EXPECT_TRUE(store.AddReportCycle(name, id)) << store.LastErrorMessage();
        if (withRequest) {
            EXPECT_TRUE(store.UpdateReportDistribution(id, 1, "ANN", "", 1, 1));
        }
        return id;
    }
    // Opens an editor on a stored cycle and hands its ownership to the caller. Connection and
    // settings are set before RefreshCycle reads the cycle, and the window is shown only after
    // that.
    std::unique_ptr<CFReportCycleMaint> Editor(int32_t id) {
        auto editor = std::make_unique<CFReportCycleMaint>();
        editor->AdoConnectionRef(conn);
        editor->ConfigSettingsRef(settings);
        EXPECT_TRUE(editor->RefreshCycle(id));
        editor->Widget()->show();
        return editor;
    }
    std::vector<std::string> Prompts() const { return host.msgBox->Prompts(); }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CTableReportDistribution store;
};

TEST_P(CycleWindows, TheListAddsEditsAndRemovesCycles) {
    Cycle("Monthly", true);
    CFReportCycleLstMaint list;
    list.AdoConnectionRef(conn);
    list.ConfigSettingsRef(settings);
    ASSERT_TRUE(list.RefreshList());
    QWidget* window = list.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Report Cycle List Maintenance");
    CKeyedList* lvw = Find<CKeyedList>(window, "lvwMain");
    ASSERT_EQ(lvw->Count(), 1);
    EXPECT_EQ(lvw->Key(0).toStdString(), "ID#000000001");
    window->show();
    test::SaveScreenshot({window}, "FReportCycleLstMaint");

    test::WindowScript script;
    // Adding first asks for a name in an input box and then opens the editor, so both replies are
    // prepared before the click.
    script.AnswerInputBox("Weekly");
    script.When("FReportCycleMaint", [](QWidget& editor) {
        EXPECT_EQ(Find<QLabel>(&editor, "lblReportCycleID")->text().toStdString(), "2");
        // A cycle without requests cannot be confirmed.
        EXPECT_FALSE(Find<QPushButton>(&editor, "btnOk")->isEnabled());
        Find<QLineEdit>(&editor, "txtReportCycleDescription")->setText("every week");
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    Find<QPushButton>(window, "btnAddReportCycle")->click();
    EXPECT_EQ(lvw->Count(), 1);  // Cancel: the list is not refilled
    // Two cycles after the refill: "Weekly" was stored before its editor opened, and Cancel there
    // did not take it back.
    ASSERT_TRUE(list.RefreshList());
    ASSERT_EQ(lvw->Count(), 2);
    EXPECT_EQ(lvw->Text(1, 1).toStdString(), "Weekly");
    // The "every week" typed before Cancel has not reached the list.
    EXPECT_EQ(lvw->Text(1, 2).toStdString(), "");

    // Two selected: No to the first question removes both without more.
    lvw->SelectRow(0);
    // Select without Clear adds row 1 to the row already selected; ClearAndSelect would leave only
    // one.
    lvw->selectionModel()->select(lvw->model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    host.msgBox->Answer(host::vbNo);
    Find<QPushButton>(window, "btnRemoveReportCycle")->click();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"Would you like to confirm deleting each ReportCycle?"});
    EXPECT_EQ(lvw->Count(), 0);
    // The request of "Monthly" is deleted together with its cycle.
    EXPECT_EQ(test::Rows(conn, "SELECT COUNT(*) FROM TAVOReportDistribution"),
              std::vector<std::string>{"0|"});
    // With no row left there is nothing to edit, so the button is disabled.
    EXPECT_FALSE(Find<QPushButton>(window, "btnEditReportCycle")->isEnabled());
}

TEST_P(CycleWindows, OkAsksForTheLinkAndSavesTheBodyWithItsLineBreaks) {
    const int32_t id = Cycle("Monthly", true);
    auto editor = Editor(id);
    QWidget* w = editor->Widget();
    EXPECT_EQ(Find<QComboBox>(w, "cmbReportCycleLinkType")->currentText().toStdString(), "UNC");
    // The text has a variable but not &Location, which the UNC link type asks for. Its line break
    // is used further down.
    Find<QPlainTextEdit>(w, "txtEmailText")->setPlainText("Dear &UserName,\nthe report.");
    test::SaveScreenshot({w}, "FReportCycleMaint");
    // Yes goes back to the editor: the window stays open and the text read from the store below is
    // still empty.
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(w, "btnOk")->click();
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].rfind("You need to include the &Location variable", 0), 0u);
    EXPECT_TRUE(w->isVisible());
    // GetReportCycle fills all of these at once. Only the text and the selectable flag are
    // checked, and the second read reuses them.
    std::string name, description, from, subject, text, tavo, reports, server, admin;
    int32_t linkType = 0, selectable = 0;
    ASSERT_TRUE(store.GetReportCycle(id, name, description, from, subject, text, tavo, reports,
                                     linkType, server, selectable, admin));
    EXPECT_EQ(text, "");

    // The variable is accepted in the subject as well as in the body, and in lower case.
    Find<QLineEdit>(w, "txtEmailSubject")->setText("Report at &location");
    Find<QPushButton>(w, "btnOk")->click();
    // Still the one prompt from the first try, so this OK asked nothing.
    EXPECT_EQ(Prompts().size(), 1u);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(editor->UserCancel());
    ASSERT_TRUE(store.GetReportCycle(id, name, description, from, subject, text, tavo, reports,
                                     linkType, server, selectable, admin));
    // The "\n" of the text box is stored as "\r\n"; the reload below has to turn it back.
    EXPECT_EQ(text, "Dear &UserName,\r\nthe report.");
    EXPECT_EQ(selectable, 1);

    // Reloaded as plain text with its line breaks; URL asks for a link.
    editor = Editor(id);
    // The assignment destroyed the first editor, so its window pointer must not be used any longer
    // and is fetched from the new one.
    w = editor->Widget();
    EXPECT_EQ(Find<QPlainTextEdit>(w, "txtEmailText")->toPlainText().toStdString(),
              "Dear &UserName,\nthe report.");
    Find<QComboBox>(w, "cmbReportCycleLinkType")->setCurrentIndex(1);
    // Replaces the stored subject, whose &location would satisfy the check and keep the question
    // from being asked.
    Find<QLineEdit>(w, "txtEmailSubject")->setText("Report");
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(w, "btnOk")->click();
    EXPECT_EQ(Prompts().back().rfind("You need to include a &Website or &Location variable", 0),
              0u);
}

TEST_P(CycleWindows, VariablesGoToTheCursorAndQuotesNeverIntoTheName) {
    auto editor = Editor(Cycle("Monthly", true));
    QWidget* w = editor->Widget();
    auto* subject = Find<QLineEdit>(w, "txtEmailSubject");
    // Position 7 lies between the two blanks, so the inserted name gets one on each side: "Report
    // " + "&ReportName" + " for you".
    subject->setText("Report  for you");
    subject->setCursorPosition(7);
    Find<QPushButton>(w, "btnAddLinkToEmailSubject")->click();
    auto* menu = Find<QMenu>(w, "mnuInsertEmailVariables");
    Find<QAction>(menu, "mnuInsertEmailVariable(5)")->trigger();
    // trigger() runs the action without closing the menu as a mouse click would, so the test hides
    // it.
    menu->hide();
    EXPECT_EQ(subject->text().toStdString(), "Report &ReportName for you");

    auto* body = Find<QPlainTextEdit>(w, "txtEmailText");
    body->setPlainText("Hello ");
    body->moveCursor(QTextCursor::End);
    Find<QPushButton>(w, "btnAddLinkToEmailBody")->click();
    // The same menu serves both buttons; the one that opened it decides whether the subject or the
    // body gets the variable.
    Find<QAction>(menu, "mnuInsertEmailVariable(8)")->trigger();
    menu->hide();
    EXPECT_EQ(body->toPlainText().toStdString(), "Hello &Date");

    auto* name = Find<QLineEdit>(w, "txtReportCycleName");
    name->clear();
    name->setFocus();
    // Typed one key at a time, so the quote is refused alone while the letters around it stay.
    QTest::keyClicks(name, "a'b");
    EXPECT_EQ(name->text().toStdString(), "ab");
    // Pasting does not pass through the key presses and needs its own filtering. The text goes in
    // after "ab" and loses its double quote, which gives "abcd".
    QApplication::clipboard()->setText("c\"d");
    name->paste();
    EXPECT_EQ(name->text().toStdString(), "abcd");
    // One box for the typed quote and one for the pasted one.
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Sorry, Single quotes and Double quotes are not allowed");
    EXPECT_EQ(host.msgBox->shown[0].title, "Invalid Character");
}

TEST_P(CycleWindows, AddingARequestSavesTheCycleFirst) {
    const int32_t id = Cycle("Monthly", false);
    auto editor = Editor(id);
    QWidget* w = editor->Widget();
    // Typed but not confirmed with OK, so it can reach the table only if btnAdd saves the cycle
    // itself.
    Find<QLineEdit>(w, "txtReportCycleDescription")->setText("stored first");
    test::WindowScript script;
    script.When("FReportDistRequest", [](QWidget& request) {
        EXPECT_EQ(Find<QLabel>(&request, "lblRequestID")->text().toStdString(), "1");
        Find<QPushButton>(&request, "btnOk")->click();
    });
    Find<QPushButton>(w, "btnAdd")->click();
    EXPECT_EQ(test::Rows(conn, "SELECT ReportCycleDescription FROM TAVOReportDistributionCycle"),
              std::vector<std::string>{"stored first|"});
    EXPECT_EQ(Find<CKeyedList>(w, "lvwRequests")->Count(), 1);
    // The editor was opened without requests; the one just added is what enables OK.
    EXPECT_TRUE(Find<QPushButton>(w, "btnOk")->isEnabled());
    // The cycle is stored: Cancel now reports no cancel.
    Find<QPushButton>(w, "btnCancel")->click();
    EXPECT_FALSE(editor->UserCancel());
}

TEST_P(CycleWindows, ARequestNumberThatCannotBeReadOpensNoRequestWindow) {
    auto editor = Editor(Cycle("Monthly", false));
    // Renamed after Editor has read the cycle, so that the load succeeds and only the search for
    // the next request number fails.
    conn->Execute("ALTER TABLE TAVOReportDistribution RENAME TO TAVORequestsAside");
    Find<QPushButton>(editor->Widget(), "btnAdd")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to get the next request ID: ", 0), 0u);
}

// A failed removal ends the walk without a refill: the cycle added
// meanwhile is not listed yet.
TEST_P(CycleWindows, AFailedCycleRemovalIsShownWithoutARefill) {
    Cycle("Monthly", false);
    CFReportCycleLstMaint list;
    list.AdoConnectionRef(conn);
    list.ConfigSettingsRef(settings);
    ASSERT_TRUE(list.RefreshList());
    CKeyedList* lvw = Find<CKeyedList>(list.Widget(), "lvwMain");
    // Stored past the open list, which goes on showing one cycle while the table has two.
    Cycle("Weekly", false);
    conn->Execute(
        "CREATE TRIGGER RefuseDelete BEFORE DELETE ON TAVOReportDistributionCycle "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    lvw->SelectRow(0);
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(list.Widget(), "btnRemoveReportCycle")->click();
    ASSERT_EQ(Prompts().size(), 2u);
    // With a single row selected the question names the cycle at once; the question about
    // confirming each one comes when several are selected.
    EXPECT_EQ(Prompts()[0], "Do you want to remove ReportCycle 'Monthly'");
    EXPECT_EQ(Prompts()[1].rfind("Unable to remove ReportCycle 'Monthly': ", 0), 0u);
    // A refill would have listed "Weekly" as well and made this two.
    EXPECT_EQ(lvw->Count(), 1);
}

// RefuseDelete is written in SQLite's trigger syntax, so this suite is tied to that kind.
INSTANTIATE_TEST_SUITE_P(Db, CycleWindows, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
