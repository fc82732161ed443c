/*
 * Tests the window that lists the input sources registered on a machine, with three sources
 * registered locally and one further machine in the box. Sources are added from definition files
 * and removed after a question, and the list is read back to see the effect. The fixture opens the
 * window modeless, so each test starts from a filled list and works through the buttons. Refusals
 * are looked for in two places: the status bar for a machine that cannot be read, a message box
 * for a file that cannot be used.
 */
#include "inputsources/forms/CFInpSrcMaint.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "InpSrcWindowTest.h"
#include "inputsources/CInpSrcManager.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using Names = std::vector<std::string>;
using test::Find;

class SourceListWindow : public test::InpSrcWindowTest {
  protected:
    void SetUp() override {
        InpSrcWindowTest::SetUp();
        if (IsSkipped()) return;
        // The three type codes differ on purpose: a lower-case c, a capital S and a q that matches
        // no known type.
        Register("x-1", "Web logs", "c");
        Register("x-2", "Mail", "S");
        Register("x-3", "Print", "q");
        ListMachine("faraway");
        window.AdoConnectionRef(conn);
        window.ConfigSettingsRef(settings);
        script.When("FInpSrcMaint", [](QWidget&) {});
        EXPECT_EQ(window.ShowForm(0), 0);
        w = window.Widget();
        list = Find<CKeyedList>(w, "lvwInputSources");
    }
    void Click(const char* name) { Find<QPushButton>(w, name)->click(); }
    // Sorted by character code, so capitals come before small letters and X-4 stands ahead of x-1
    // in the expected lists.
    Names Ids() {
        Names ids;
        for (int row = 0; row < list->Count(); ++row) ids.push_back(list->Value(row, 0));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The rows are keyed by the source id, so a row is found whatever order the list is sorted in.
    int RowOf(const std::string& id) { return list->Row(QString::fromStdString(id)); }

    test::WindowScript script;
    test::ScopedCommonDialogs dialogs;
    CFInpSrcMaint window;
    QWidget* w = nullptr;
    CKeyedList* list = nullptr;
};

TEST_P(SourceListWindow, ListsTheLocalRegisterWithTypesShownAsWords) {
    EXPECT_EQ(w->windowTitle().toStdString(), "Input Sources List Maintenance");
    EXPECT_EQ(Find<QComboBox>(w, "cmbMachineList")->currentText().toStdString(), "(local)");
    ASSERT_EQ(list->Count(), 3);
    // The id column is hidden from the user but still filled, and it is what Ids() reads.
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_EQ(list->Text(RowOf("x-1"), 3).toStdString(), "Command");
    EXPECT_EQ(list->Text(RowOf("x-2"), 3).toStdString(), "Script");
    // An unknown type code is shown as it is stored instead of being left blank.
    EXPECT_EQ(list->Text(RowOf("x-3"), 3).toStdString(), "q");
    EXPECT_EQ(list->Text(RowOf("x-1"), 4).toStdString(), "Obj.x-1");
    test::SaveScreenshot({w}, "FInpSrcMaint");

    // Index 0 is the local machine and index 1 is faraway. Its sources cannot be read, so the list
    // is emptied and does not go on showing the local ones.
    Find<QComboBox>(w, "cmbMachineList")->setCurrentIndex(1);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_NE(Find<QStatusBar>(w, "StatusBar1")
                  ->currentMessage()
                  .toStdString()
                  .find("Remote registry access is not supported."),
              std::string::npos);
}

// A machine name of 255 characters (the longest the list takes) is cut in the
// machine box: the window keeps its designed width and stays within the screen.
TEST_P(SourceListWindow, ALongMachineNameKeepsTheDesignedWidth) {
    const int designed = w->width();
    // Added after the fixture's window was filled, so a second window is opened to have the name
    // in its box.
    ListMachine(std::string(255, 'm'));
    CFInpSrcMaint other;
    other.AdoConnectionRef(conn);
    other.ConfigSettingsRef(settings);
    script.When("FInpSrcMaint", [](QWidget&) {});
    EXPECT_EQ(other.ShowForm(0), 0);
    QWidget* shown = other.Widget();
    // Lets pending layout work finish before the sizes are read.
    QApplication::processEvents();
    auto* machines = Find<QComboBox>(shown, "cmbMachineList");
    ASSERT_EQ(machines->count(), 3);
    // The item keeps all 255 characters; what is cut is the display, not the value.
    EXPECT_EQ(machines->itemText(2).size(), 255);
    EXPECT_EQ(shown->width(), designed);
    EXPECT_LE(shown->minimumSizeHint().width(), designed);
    EXPECT_TRUE(shown->screen()->availableGeometry().contains(shown->frameGeometry()));
    test::SaveScreenshot({shown}, "FInpSrcMaint-long-machine");
}

TEST_P(SourceListWindow, AddsFromADefinitionFileAndSaysWhyAFileIsRefused) {
    test::TempDir files;
    // Cancelling the dialog ends the action quietly, with one request made and no message.
    dialogs.dialogs->CancelFile();
    Click("btnAddInpSrc");
    EXPECT_TRUE(host.msgBox->shown.empty());
    ASSERT_EQ(dialogs.dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.dialogs->fileRequests[0].title,
              "Select input source definition file to load:");
    ASSERT_EQ(dialogs.dialogs->fileRequests[0].filters.size(), 1u);
    EXPECT_EQ(dialogs.dialogs->fileRequests[0].filters[0].pattern, " *.ini");

    // The id is given in braces here and without them in the next file, and in another case. Both
    // forms name the same source, so the second file updates X-4 and the count stays at four.
    const auto good = files.Write("new.ini", "[Input Source]\r\nId={X-4}\r\nDescription=New\r\n");
    dialogs.dialogs->ChooseFile(good.string());
    Click("btnAddInpSrc");
    EXPECT_EQ(Ids(), (Names{"X-4", "x-1", "x-2", "x-3"}));
    // The same id again replaces its values; the list shows it once.
    const auto again =
        files.Write("again.ini", "[Input Source]\r\nId=x-4\r\nDescription=Again\r\n");
    dialogs.dialogs->ChooseFile(again.string());
    Click("btnAddInpSrc");
    ASSERT_EQ(list->Count(), 4);

    const auto noId = files.Write("noid.ini", "[Input Source]\r\nDescription=x\r\n");
    dialogs.dialogs->ChooseFile(noId.string());
    Click("btnAddInpSrc");
    // This is the first message of the test, so the two good files were loaded without any.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Unable to add input source: Could not find input source id in registration file '" +
                  noId.string() + "'");
}

TEST_P(SourceListWindow, RemovesAfterTheQuestion) {
    list->SelectRow(RowOf("x-2"));
    host.msgBox->Answer(host::vbNo);
    Click("btnRemoveInpSrc");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Okay to remove input source 'Mail' on machine '(local)'?");
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(list->Count(), 3);
    // Selected again by id, so the second attempt does not depend on what the refused one left
    // selected.
    list->SelectRow(RowOf("x-2"));
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveInpSrc");
    EXPECT_EQ(Ids(), (Names{"x-1", "x-3"}));

    // With no row selected there is nothing to ask about, so the button must not even show its
    // question.
    list->clearSelection();
    host.msgBox->shown.clear();
    Click("btnRemoveInpSrc");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Db, SourceListWindow, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
