/*
 * Tests the window that maintains the list of machines and the dialog that adds to it. The fixture
 * stores machines in the table, and the tests select rows, queue the answers and compare the
 * prompts, the table and the list on screen. Removal walks through the selected machines one after
 * another, and so does adding, but the two react differently to a failure: removal goes on, adding
 * stops. Names are stored in capitals whatever way they were typed, so table rows are compared in
 * that form.
 */
#include "inputsources/forms/CFInpSrcAddMachine.h"
#include "inputsources/forms/CFInpSrcMachineList.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include "InpSrcWindowTest.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using Names = std::vector<std::string>;
using test::Find;

// Takes a copy, so the caller's list keeps its order. Expected lists that contain this host's name
// are sorted because its place among the others depends on the computer.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::string HostName() {
    char host[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte still ends the string when
    // a long name is cut.
    gethostname(host, sizeof host - 1);
    return host;
}

class MachineListWindows : public test::InpSrcWindowTest {
  protected:
    void SetUp() override {
        InpSrcWindowTest::SetUp();
        if (IsSkipped()) return;
        window.AdoConnectionRef(conn);
        window.ConfigSettingsRef(settings);
    }
    CKeyedList* List(QWidget* w) { return Find<CKeyedList>(w, "lvwMachineList"); }
    // Adds matching rows one at a time to a cleared selection. Names must match the first column
    // exactly, including case, and a name that is not listed is passed over without a failure.
    void Select(CKeyedList* list, const Names& names) {
        list->clearSelection();
        for (int row = 0; row < list->Count(); ++row) {
            if (std::find(names.begin(), names.end(), list->Value(row, 0)) == names.end()) continue;
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void Click(QWidget* w, const char* name) { Find<QPushButton>(w, name)->click(); }
    /// The maintenance window shown modeless, filled as ShowForm fills it.
    QWidget* ShowModeless() {
        script.When("FInpSrcMachineList", [](QWidget&) {});
        EXPECT_EQ(window.ShowForm(0), 0);
        return window.Widget();
    }

    test::WindowScript script;
    CFInpSrcMachineList window;
};

TEST_P(MachineListWindows, ConfirmsEachMachineWhenAskedAndRefreshesAfter) {
    for (const char* name : {"alpha", "beta", "gamma"}) ListMachine(name);
    QWidget* w = ShowModeless();
    EXPECT_EQ(w->windowTitle().toStdString(), "Input Sources - Machine List Maintenance");
    CKeyedList* list = List(w);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->SelectedRow(), 0);
    test::SaveScreenshot({w}, "FInpSrcMachineList");

    Select(list, {"ALPHA", "GAMMA"});
    // Answers are used up in the order they are queued: the first goes to the general question,
    // the others to one machine each.
    host.msgBox->Answer(host::vbYes);  // confirm each
    host.msgBox->Answer(host::vbNo);   // keep ALPHA
    host.msgBox->Answer(host::vbYes);  // remove GAMMA
    Click(w, "btnRemoveMachine");
    EXPECT_EQ(Prompts(), (Names{"Do you want to confirm removing each machine?",
                                "Do you want to remove machine 'ALPHA' from the list?",
                                "Do you want to remove machine 'GAMMA' from the list?"}));
    EXPECT_EQ(host.msgBox->shown[1].style,
              host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(Machines(), (Names{"ALPHA|", "BETA|"}));
    EXPECT_EQ(list->Count(), 2);

    // Without confirming each, the selected machines go at once.
    host.msgBox->shown.clear();
    // One machine is selected but two are listed, and the general question still comes. It is the
    // number listed, not the number selected, that lets the next step skip it.
    Select(list, {"BETA"});
    host.msgBox->Answer(host::vbNo);
    Click(w, "btnRemoveMachine");
    EXPECT_EQ(Prompts(), (Names{"Do you want to confirm removing each machine?"}));
    EXPECT_EQ(Machines(), (Names{"ALPHA|"}));

    // One machine listed: straight to its question.
    host.msgBox->shown.clear();
    Select(list, {"ALPHA"});
    host.msgBox->Answer(host::vbNo);
    Click(w, "btnRemoveMachine");
    EXPECT_EQ(Prompts(), (Names{"Do you want to remove machine 'ALPHA' from the list?"}));
    EXPECT_EQ(Machines(), (Names{"ALPHA|"}));
}

TEST_P(MachineListWindows, CancelEndsTheWalkAndAFailureIsShownWhileItGoesOn) {
    for (const char* name : {"alpha", "beta", "gamma"}) ListMachine(name);
    QWidget* w = ShowModeless();
    CKeyedList* list = List(w);
    Select(list, {"ALPHA", "BETA", "GAMMA"});
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbYes);
    // The Yes answers accept confirming each and then remove ALPHA; Cancel comes at BETA, so GAMMA
    // is not asked about. What was already removed stays removed, and the list is refreshed to
    // show it.
    host.msgBox->Answer(host::vbCancel);
    Click(w, "btnRemoveMachine");
    EXPECT_EQ(Machines(), (Names{"BETA|", "GAMMA|"}));
    EXPECT_EQ(list->Count(), 2);

    // From here on the database refuses deletions from this table, which makes each removal fail.
    test::RefuseStatements(db->Kind(), *conn, "TAVOInpSrcMachineList", "DELETE");
    host.msgBox->shown.clear();
    Select(list, {"BETA", "GAMMA"});
    host.msgBox->Answer(host::vbNo);
    Click(w, "btnRemoveMachine");
    // The general question plus one failure for BETA and one for GAMMA: the first failure does not
    // end the walk.
    ASSERT_EQ(Prompts().size(), 3u);
    EXPECT_TRUE(Prompts()[1].starts_with("Unable to remove machine from list: \r\n\r\nErr#"))
        << Prompts()[1];
    EXPECT_EQ(list->Count(), 2);
}

TEST_P(MachineListWindows, AddMachineListsWhatIsNotListedAndAddsTheSelection) {
    ListMachine(vb::UCase(HostName()));
    ListMachine("beta");
    // One character more than the 255 a machine name may have, so this entry can be offered but
    // not added.
    const std::string tooLong(256, 'x');
    Enumerate({"alpha", "Beta", tooLong, "zeta"});
    script.When("FInpSrcAddMachine", [&](QWidget& add) {
        EXPECT_EQ(add.windowTitle().toStdString(), "Input Sources - Add Machine");
        CKeyedList* list = List(&add);
        // This host and Beta are listed (in capitals): left out without regard to case.
        ASSERT_EQ(list->Count(), 3);
        EXPECT_EQ(list->Value(0, 0), "alpha");
        EXPECT_EQ(list->Value(2, 0), "zeta");
        test::SaveScreenshot({&add}, "FInpSrcAddMachine");
        Select(list, {"alpha", tooLong, "zeta"});
        Click(&add, "btnAdd");
        // The walk ends at the failure: zeta is not tried.
        EXPECT_EQ(Prompts(), (Names{"Added machine 'alpha'\r\nUnable to add machine '" + tooLong +
                                    "': Unable to add machine '" + vb::UCase(tooLong) +
                                    "' to the list of available machines.\r\n\r\nThe machine "
                                    "name is longer than 255 characters."}));
        // Only alpha was added and has left the list; the long name and zeta are still on offer.
        EXPECT_EQ(list->Count(), 2);
        Click(&add, "btnOK");
    });
    Click(window.Widget(), "btnAddMachine");
    // ALPHA is stored in capitals although it was offered as alpha. The maintenance list, checked
    // next, has been refreshed after the dialog closed.
    EXPECT_EQ(Machines(), Sorted({"ALPHA|", "BETA|", vb::UCase(HostName()) + "|"}));
    EXPECT_EQ(List(window.Widget())->Count(), 3);
}

TEST_P(MachineListWindows, WithNothingLeftTheListOffersNoneAndUnlistedMachinesAreTyped) {
    // No other machine is enumerated in this test, so once this host is listed there is nothing
    // left to offer.
    ListMachine(HostName());
    CFInpSrcAddMachine add;
    add.AdoConnectionRef(conn);
    add.ConfigSettingsRef(settings);
    script.When("FInpSrcAddMachine", [](QWidget&) {});
    ASSERT_EQ(add.ShowForm(0), 0);
    QWidget* w = add.Widget();
    CKeyedList* list = List(w);
    ASSERT_EQ(list->Count(), 1);
    // The placeholder is an ordinary row that is selected while the list is disabled. Pressing Add
    // therefore still tries it, and the message appears without a machine being stored.
    EXPECT_EQ(list->Value(0, 0), "(None)");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->SelectedRow(), 0);
    Click(w, "btnAdd");
    EXPECT_EQ(Prompts(), (Names{"Unable to add machine '(None)': "}));
    EXPECT_EQ(Machines().size(), 1u);

    // Three clicks meet a blank name, a cancelled box and a padded name. The first two end
    // silently; the third is trimmed and stored as DELTA.
    script.AnswerInputBox("   ");
    script.CancelInputBox();
    script.AnswerInputBox("  delta ");
    for (int i = 0; i < 3; ++i) Click(w, "btnUnlistedMachine");
    EXPECT_EQ(Machines(), Sorted({"DELTA|", vb::UCase(HostName()) + "|"}));
    EXPECT_EQ(Prompts().size(), 1u);

    // The name is already stored as DELTA, so this add fails. The message quotes the name as typed
    // first and then as it would be stored.
    script.AnswerInputBox("delta");
    Click(w, "btnUnlistedMachine");
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_TRUE(
        Prompts()[1].starts_with("Unable to add machine 'delta': Unable to add machine "
                                 "'DELTA' to the list of available machines.\r\n\r\nErr#"))
        << Prompts()[1];
}

INSTANTIATE_TEST_SUITE_P(Db, MachineListWindows, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
