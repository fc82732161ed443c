/*
 * Drives the rate group maintenance window through its real widgets and checks the tree, the
 * button and menu states, the message boxes and the rows left in the database. A test fills the
 * tables through the data class or plain SQL, loads the window, then clicks, presses keys or sends
 * drag events. Input boxes and child windows are scripted before the click that opens them, since
 * that click returns only after its handler is done. Tree nodes are found by caption, which is the
 * long title for a group and "code - description" for a rate code. Two later suites reach the same
 * window from the main window, and one test runs it with no connection at all.
 */
#include "rates/forms/CFRateGroupMaint.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RateGroupsFromTheMainWindow.h"
#include "RateWindowOpening.h"
#include "rates/RateFixture.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using test::Find;

// Fixture for the tests that build the window directly. SetUp gives the window its connection but
// does not load it, so a test can put its groups and codes in place first and then call Load or
// ShowTwoGroups. Rows changed after that appear only once RefreshGroupTree or a command has read
// them again.
class RateGroupTree : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this check keeps the
        // rest from running on a fixture that was not set up.
        if (IsSkipped()) return;
        // The connection has to be in place before anything reads the tree: without one,
        // RefreshGroupTree returns false and adds no nodes, not even the root.
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = dynamic_cast<FRateGroupMaint*>(wrapper.Widget());
        tree = Find<QTreeWidget>(window, "tvwRateGroups");
    }

    // Adds a group whose long title is the title plus " rates", so Group(0, "CPU") shows up as the
    // node "CPU rates". Parent 0 puts it directly under the root. A failed add is recorded and the
    // test goes on, because an ASSERT cannot be used in a function that returns a value; the
    // number then stays -1 unless the call has set it.
    long Group(long parent, const std::string& title, long printIndex = 0) {
        long number = -1;
        EXPECT_TRUE(rates.AddRateGroup(parent, title, title + " rates", number, printIndex))
            << rates.LastErrorMessage();
        return number;
    }
    // Adds a code to one rate table and describes it as "<code> usage". The update matches on the
    // code alone, so a code that exists in two tables gets the same description in both. Group 0
    // means no link row is written. A failing ASSERT leaves only this helper, not the test that
    // called it.
    void Code(const std::string& table, const std::string& code, long group) {
        ASSERT_TRUE(rates.AddRateCode(0, table, code)) << rates.LastErrorMessage();
        conn->Execute("UPDATE TAVORate SET Description = '" + code + " usage' WHERE RateCode = '" +
                      code + "'");
        if (group > 0) {
            ASSERT_TRUE(rates.AddRateCodeToRateGroup(code, group));
        }
    }
    /// Loads the window (as its first ShowForm does) and builds the tree.
    void Load() { static_cast<CFormWindow*>(window)->Load(); }

    /// The tree as indented lines "text" (two blanks per level).
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        // The iterator walks depth first and also visits the children of collapsed nodes, so the
        // result does not depend on what is expanded. A code two levels down has two parents and
        // gets four blanks.
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent()) ++depth;
            lines.push_back(std::string(2 * depth, ' ') + (*it)->text(0).toStdString());
        }
        return lines;
    }
    // Returns the first node whose caption matches exactly. A miss is recorded as a failure but
    // does not stop the test, so a caller that uses the result as a pointer relies on the node
    // being there. Tests look nodes up again after a command instead of keeping pointers, as a
    // refresh may have replaced the items.
    QTreeWidgetItem* Node(const std::string& text) {
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if ((*it)->text(0).toStdString() == text) return *it;
        ADD_FAILURE() << "no node '" << text << "'";
        return nullptr;
    }
    // The key is kept as user data on column 0. For a group it is G, six digits of its number, P,
    // six digits of its parent, T and the title; for a code it is R, the code in eight places, P
    // and the group number.
    std::string Key(const std::string& text) {
        QTreeWidgetItem* node = Node(text);
        return node != nullptr ? node->data(0, Qt::UserRole).toString().toStdString() : "";
    }
    void Select(const std::string& text) {
        tree->setCurrentItem(Node(text));
        // Setting the current item in code does not raise itemClicked, so the signal is sent by
        // hand to stand for the user's click. It comes second because it passes on the item that
        // has just been made current.
        emit tree->itemClicked(tree->currentItem(), 0);
    }
    std::string Selected() {
        return tree->currentItem() != nullptr ? tree->currentItem()->text(0).toStdString() : "";
    }
    bool Enabled(const char* button) { return Find<QPushButton>(window, button)->isEnabled(); }
    /// The enabled group and code buttons, in the window's order.
    std::vector<std::string> EnabledButtons() {
        std::vector<std::string> names;
        for (const char* button : {"btnAddRateGroup", "btnRemoveRateGroup",
                                   "btnChangeRateGroupTitle", "btnChangeRateGroupDescription",
                                   "btnChangeSequence", "btnAddRateCode", "btnRemoveRateCode"})
            if (Enabled(button)) names.push_back(button);
        return names;
    }
    std::string Label(const char* name) { return Find<QLabel>(window, name)->text().toStdString(); }
    /// The visible entries of the popup menu of the selected node.
    std::vector<std::string> Popup() {
        std::vector<std::string> entries;
        // The menu depends on the selected node, and a null menu gives an empty list. Otherwise
        // the menu's own name comes first, so size() is one more than the number of visible
        // entries, and visible separators count as entries.
        QMenu* menu = window->PopupMenu();
        if (menu == nullptr) return entries;
        entries.push_back(menu->objectName().toStdString());
        for (QAction* action : menu->actions())
            if (action->isVisible()) entries.push_back(action->objectName().toStdString());
        return entries;
    }
    // Qt ignores click() on a disabled button, so a test that expects an effect also relies on the
    // button being enabled for the selected node.
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    void PressDelete() {
        // Only the release of the key is sent, so the command has to hang on the release and not
        // on the press. sendEvent delivers at once and takes no ownership, which lets the event
        // live on the stack.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(tree, &release);
    }
    // The lookup uses the code without its table: a code has one group, however many rate tables
    // contain it.
    std::string LinkOf(const std::string& code) {
        return Scalar("SELECT RateGroup FROM TAVORateToRateGroup WHERE RateCode = '" + code + "'");
    }
    /// The middle of a node in the tree's own coordinates.
    QPoint At(const std::string& text) {
        const QRect rect = tree->visualItemRect(Node(text));
        // visualItemRect answers in viewport coordinates while DragOverTree is given positions in
        // the tree widget, hence the mapping. The node must be laid out and its parents expanded,
        // or the rectangle is empty and the point means nothing.
        return tree->viewport()->mapTo(tree, rect.center());
    }

    /// Groups CPU and Disk with a code each (CPU1, DISK1), shown expanded;
    /// returns their numbers.
    std::pair<long, long> ShowTwoGroups() {
        const long cpu = Group(0, "CPU");
        const long disk = Group(0, "Disk");
        Code("STD", "CPU1", cpu);
        Code("STD", "DISK1", disk);
        Load();
        window->resize(600, 560);
        window->show();
        // The codes have to be expanded and the pending layout events processed before a test asks
        // for item rectangles, because the drag tests aim at the middle of each row.
        tree->expandAll();
        QApplication::processEvents();
        return {cpu, disk};
    }

    CFRateGroupMaint wrapper;
    // Both pointers refer to widgets reached through the wrapper and stay null when SetUp is
    // skipped.
    FRateGroupMaint* window = nullptr;
    QTreeWidget* tree = nullptr;
};

TEST_P(RateGroupTree, AnEmptyDatabaseShowsTheRootOnly) {
    Load();
    EXPECT_EQ(window->windowTitle().toStdString(), "Rate Group Maintenance");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Rate Groups"});
    // The root is stored as group 0 and carries R where other groups have P before the parent
    // number.
    EXPECT_EQ(Key("Rate Groups"), "G000000R000000TRoot");
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(Selected(), "Rate Groups");
    EXPECT_EQ(Label("lblRateGroupTitle"), "Root");
    EXPECT_EQ(Label("lblRateGroupDescription"), "Rate Groups");
    // The root takes new groups but no codes, and it can be neither renamed nor removed. The
    // sequence button is enabled here as it is for the other kinds of node tested below.
    EXPECT_EQ(EnabledButtons(), (std::vector<std::string>{"btnAddRateGroup", "btnChangeSequence"}));
    EXPECT_EQ(Popup(), (std::vector<std::string>{"mnuRateGroupOps", "mnuRateGroupOpsAdd"}));
    EXPECT_TRUE(Find<QPushButton>(window, "btnOK")->isDefault());
    // The Delete key on the empty root removes nothing and asks nothing.
    PressDelete();
    EXPECT_EQ(Lines(), std::vector<std::string>{"Rate Groups"});
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(RateGroupTree, TheTreeShowsCodesFirstThenChildGroupsWithTheirKeys) {
    // CPU is added first with print index 2 and the unassigned group last with index 1, so the
    // expected tree shows that the index decides the order of groups and not the order of adding.
    const long cpu = Group(0, "CPU", 2);
    const long disk = Group(cpu, "Disk", 1);
    Group(0, "All Unassigned", 1);
    // Fixed numbers make the expected keys readable. The unassigned group moves to 7 before CPU
    // takes 3, so the two cannot meet on that number even if the third group was given it. The
    // variables cpu and disk hold the old numbers afterwards, which is why the literals 3, 7 and
    // 12 are used from here on.
    conn->Execute("UPDATE TAVORateGroup SET RateGroup = 7 WHERE GroupTitle = 'All Unassigned'");
    conn->Execute("UPDATE TAVORateGroup SET RateGroup = 12, ParentUID = 3 WHERE RateGroup = " +
                  std::to_string(disk));
    conn->Execute("UPDATE TAVORateGroup SET RateGroup = 3 WHERE RateGroup = " +
                  std::to_string(cpu));
    Code("STD", "ZED", 3);
    Code("STD", "AB", 3);
    // AB now exists in two tables, but its link is by code, so one AB node is expected. ZED was
    // added before AB and must still come after it.
    Code("NIGHT", "AB", 0);
    Code("STD", "TAPE", 12);
    Code("STD", "FREE", 7);
    Load();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rate Groups", "  All Unassigned rates",
                                                 "    FREE - FREE usage", "  CPU rates",
                                                 "    AB - AB usage", "    ZED - ZED usage",
                                                 "    Disk rates", "      TAPE - TAPE usage"}));
    EXPECT_EQ(Key("Disk rates"), "G000012P000003TDisk");
    EXPECT_EQ(Key("CPU rates"), "G000003P000000TCPU");
    EXPECT_EQ(Key("AB - AB usage"), "RAB      P000003");
    EXPECT_EQ(Node("AB - AB usage")->foreground(0).color(), QColor(0, 0, 255));

    // A group of its own offers every group command; its code the removal.
    Select("Disk rates");
    EXPECT_EQ(Label("lblRateGroupTitle"), "Disk");
    EXPECT_EQ(Label("lblRateGroupDescription"), "Disk rates");
    // Removal is offered although TAPE still hangs below Disk. Whether the group is empty is
    // settled when the command runs, not when the buttons are set.
    EXPECT_EQ(EnabledButtons(),
              (std::vector<std::string>{"btnRemoveRateGroup", "btnChangeRateGroupTitle",
                                        "btnChangeRateGroupDescription", "btnChangeSequence",
                                        "btnAddRateCode"}));
    EXPECT_EQ(Popup(), (std::vector<std::string>{"mnuRateGroupOps", "mnuRateGroupOpsChangeTitle",
                                                 "mnuRateGroupOpsChangeDescription",
                                                 "mnuRateGroupOpsSep1", "mnuRateGroupOpsAddRate",
                                                 "mnuRateGroupOpsSep2", "mnuRateGroupOpsRemove"}));
    Select("TAPE - TAPE usage");
    EXPECT_EQ(Label("lblRateGroupTitle"), "");
    EXPECT_EQ(EnabledButtons(),
              (std::vector<std::string>{"btnChangeSequence", "btnRemoveRateCode"}));
    EXPECT_EQ(Popup(), (std::vector<std::string>{"mnuRateCodeOps", "mnuRateCodeOpsRemove"}));

    // The unassigned group (in any case) and its codes offer nothing.
    conn->Execute("UPDATE TAVORateGroup SET GroupTitle = 'all UNASSIGNED' WHERE RateGroup = 7");
    ASSERT_TRUE(window->RefreshGroupTree());
    EXPECT_EQ(Selected(), "Disk rates");  // a code's group stays selected
    Select("All Unassigned rates");
    EXPECT_EQ(EnabledButtons(), std::vector<std::string>{"btnChangeSequence"});
    EXPECT_TRUE(Popup().empty());
    Select("FREE - FREE usage");
    EXPECT_EQ(EnabledButtons(), std::vector<std::string>{"btnChangeSequence"});
    EXPECT_TRUE(Popup().empty());

    // Right-pressing a node that was not selected selects it for its menu.
    window->NodePressed(Node("CPU rates"));
    EXPECT_EQ(Selected(), "CPU rates");
    EXPECT_EQ(window->DragNode(), Node("CPU rates"));
    EXPECT_EQ(Popup().size(), 7u);
}

TEST_P(RateGroupTree, GroupsAreAddedRenamedAndRemoved) {
    Load();
    test::WindowScript script;
    // The answer is queued before the click because the input box opens and closes inside it.
    script.AnswerInputBox("Processor time");
    Click("btnAddRateGroup");
    ASSERT_EQ(Lines(), (std::vector<std::string>{"Rate Groups", "  Processor time"}));
    const std::string stored =
        Scalar("SELECT RateGroup FROM TAVORateGroup WHERE GroupTitle = 'Processor time'");
    EXPECT_EQ(stored, "1");
    // The typed text serves as both title and description: it ends the key after T and is also the
    // node's caption.
    EXPECT_EQ(Key("Processor time"), "G000001P000000TProcessor time");
    EXPECT_EQ(Selected(), "Rate Groups");

    // The same title again is refused; blanks are refused by the data class.
    script.AnswerInputBox("Processor time");
    Click("btnAddRateGroup");
    script.AnswerInputBox("   ");
    Click("btnAddRateGroup");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Rate group 'Processor time' already exists.");
    EXPECT_EQ(host.msgBox->shown[0].title, "Add Rate Group");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbInformation);
    EXPECT_EQ(host.msgBox->shown[1].prompt,
              "Unable to add rate group: No group title was specified.");
    EXPECT_EQ(Lines().size(), 2u);
    host.msgBox->shown.clear();

    // A one-character title keeps through a description change; a title is
    // written as typed.
    Select("Processor time");
    // The title and the description are changed by separate commands, and each must leave the
    // other as it is. The row "P|CPU seconds|" proves this in one query, with a bar after each
    // column.
    script.AnswerInputBox("P");
    Click("btnChangeRateGroupTitle");
    EXPECT_EQ(Label("lblRateGroupTitle"), "P");
    script.AnswerInputBox("CPU seconds");
    Click("btnChangeRateGroupDescription");
    EXPECT_EQ(Label("lblRateGroupDescription"), "CPU seconds");
    EXPECT_EQ(
        Query("SELECT GroupTitle, GroupTitleLong FROM TAVORateGroup WHERE RateGroup = " + stored),
        std::vector<std::string>{"P|CPU seconds|"});
    script.AnswerInputBox("  Spaced");
    Click("btnChangeRateGroupTitle");
    EXPECT_EQ(Scalar("SELECT GroupTitle FROM TAVORateGroup WHERE RateGroup = " + stored),
              "  Spaced");
    // The first fifteen characters are G, six digits, P, six digits and T, as in
    // "G000001P000000T", so position 15 is where the title starts. Its two leading blanks must
    // survive there as well as in the table.
    EXPECT_EQ(Key("CPU seconds").substr(15), "  Spaced");

    // A group with codes cannot go; the Delete key reaches the same command.
    Code("STD", "CPU", vb::CLng(vb::Variant(stored)));
    // The code was added behind the window's back, so the tree has to be read again before the
    // node is selected.
    ASSERT_TRUE(window->RefreshGroupTree());
    Select("CPU seconds");
    PressDelete();
    Select("Rate Groups");
    // The root has a group below it now, so the key gets the same refusal as for a filled group.
    // On the empty root of the first test it showed no message.
    PressDelete();
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    for (const auto& box : host.msgBox->shown) {
        EXPECT_EQ(box.prompt,
                  "All rate codes and rate groups underneath of this rate group must first be "
                  "removed.");
        EXPECT_EQ(box.style, host::vbInformation);
    }
    host.msgBox->shown.clear();

    // Once empty, it goes after Yes (No keeps it).
    conn->Execute("DELETE FROM TAVORateToRateGroup");
    ASSERT_TRUE(window->RefreshGroupTree());
    Select("CPU seconds");
    host.msgBox->Answer(host::vbNo);
    Click("btnRemoveRateGroup");
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveRateGroup");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, "Okay to remove rate group 'CPU seconds'?");
    EXPECT_EQ(host.msgBox->shown[1].style, host::vbYesNo | host::vbQuestion);
    // The unassigned group was never added by this test and still stands in the tree and in the
    // table at the end. The expected lines show no code below it.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rate Groups", "  All unassigned rate codes"}));
    EXPECT_EQ(Scalar("SELECT GroupTitle FROM TAVORateGroup"), "All Unassigned");
}

TEST_P(RateGroupTree, UnassignedCodesArePickedIntoAGroupAndSentBack) {
    const long cpu = Group(0, "CPU");
    const long disk = Group(0, "Disk");
    // These codes get no link here. The loaded tree lists them under an unassigned group that the
    // test did not add, and CPU1 appears once although two tables have it.
    Code("STD", "CPU1", 0);
    Code("NIGHT", "CPU1", 0);
    Code("STD", "CPU2", 0);
    Code("STD", "DISK1", disk);
    Load();
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Rate Groups", "  CPU rates", "  Disk rates",
                                        "    DISK1 - DISK1 usage", "  All unassigned rate codes",
                                        "    CPU1 - CPU1 usage", "    CPU2 - CPU2 usage"}));

    // The picker offers the codes of every table that no group of its own
    // holds; both rows of CPU1 are picked, and it is linked once.
    Select("CPU rates");
    test::WindowScript script;
    std::vector<std::string> offered;
    // The callback runs while btnAddRateCode is being clicked, so the list it fills by reference
    // can be checked right after the click. Column 0 holds the table and is hidden, column 1 holds
    // the code; the values are trimmed because a database may pad them.
    script.When("FSelectRateCode", [&](QWidget& picker) {
        auto* list = Find<CKeyedList>(&picker, "lvwRateCodes");
        for (int r = 0; r < list->Count(); ++r)
            offered.push_back(vb::RTrim(list->Value(r, 0)) + "|" + vb::RTrim(list->Value(r, 1)));
        EXPECT_TRUE(list->isColumnHidden(0));
        for (int r : {0, 1, 2})
            if (vb::RTrim(list->Value(r, 1)) == "CPU1")
                list->selectionModel()->select(
                    list->Model().index(r, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Find<QPushButton>(&picker, "btnOK")->click();
    });
    Click("btnAddRateCode");
    EXPECT_EQ(offered, (std::vector<std::string>{"NIGHT|CPU1", "STD|CPU1", "STD|CPU2"}));
    EXPECT_EQ(LinkOf("CPU1"), std::to_string(cpu));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup WHERE RateCode = 'CPU1'"), "1");
    EXPECT_EQ(Selected(), "CPU rates");
    EXPECT_EQ(Lines()[2], "    CPU1 - CPU1 usage");
    EXPECT_TRUE(host.msgBox->shown.empty());

    // A cancelled picker changes nothing.
    script.When("FSelectRateCode",
                [](QWidget& picker) { Find<QPushButton>(&picker, "btnCancel")->click(); });
    Click("btnAddRateCode");
    const std::string unassigned =
        Scalar("SELECT RateGroup FROM TAVORateGroup WHERE GroupTitle = 'All Unassigned'");
    EXPECT_EQ(LinkOf("CPU2"), unassigned);
    EXPECT_EQ(LinkOf("CPU1"), std::to_string(cpu));

    // Removing a code sends it to the unassigned group; its group stays selected.
    Select("DISK1 - DISK1 usage");
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveRateCode");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Okay to remove rate code 'DISK1 - DISK1 usage' from group 'Disk rates'?");
    EXPECT_EQ(Selected(), "Disk rates");
    EXPECT_TRUE(Node("Disk rates")->isExpanded());
    EXPECT_EQ(Node("DISK1 - DISK1 usage")->parent()->text(0).toStdString(),
              "All unassigned rate codes");
    // Three codes have three link rows before and after: removing a code from a group changes its
    // link to the unassigned group instead of deleting it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup"), "3");

    // The Delete key on a code of the unassigned group still asks, and links it there again.
    Select("CPU2 - CPU2 usage");
    host.msgBox->Answer(host::vbYes);
    PressDelete();
    EXPECT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup"), "3");
}

TEST_P(RateGroupTree, LongCodesOfOneGroupKeepTheirExactValues) {
    // The codes here have twelve characters, which a CHAR(8) column cannot hold, so only SQLite
    // can run this test.
    if (GetParam() != test::DbKind::SQLite) GTEST_SKIP() << "rate codes are CHAR(8) here";
    const long group = Group(0, "Long");
    Code("STD", "LONGCODE_ONE", group);
    Code("STD", "LONGCODE_TWO", group);
    Load();
    // The key has room for eight characters of the code, so both codes shorten to "LONGCODE" in
    // group 1 and would share a key. The second one gets "#2" to keep the keys distinct.
    EXPECT_EQ(Key("LONGCODE_ONE - LONGCODE_ONE usage"), "RLONGCODEP000001");
    EXPECT_EQ(Key("LONGCODE_TWO - LONGCODE_TWO usage"), "RLONGCODEP000001#2");
    Select("LONGCODE_TWO - LONGCODE_TWO usage");
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveRateCode");
    // The removal must go by the full code and not by the shortened key, otherwise it could hit
    // the wrong one of the two. Both link rows remain, now with different groups.
    EXPECT_EQ(LinkOf("LONGCODE_ONE"), std::to_string(group));
    EXPECT_NE(LinkOf("LONGCODE_TWO"), std::to_string(group));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup"), "2");
}

TEST_P(RateGroupTree, ACodeIsDraggedOntoAnotherGroupOnly) {
    const auto [cpu, disk] = ShowTwoGroups();

    // Groups are never dragged.
    window->NodePressed(Node("CPU rates"));
    EXPECT_FALSE(window->BeginDrag(Node("CPU rates")));
    EXPECT_FALSE(window->Dragging());

    // Onto its own group, onto the root, or without a highlight: nothing.
    const auto dragTo = [&](std::initializer_list<std::string> over) {
        window->NodePressed(Node("CPU1 - CPU1 usage"));
        EXPECT_TRUE(window->BeginDrag(Node("CPU1 - CPU1 usage")));
        for (const std::string& node : over) window->DragOverTree(At(node));
        window->DropOnTree();
        EXPECT_FALSE(window->Dragging());
        EXPECT_EQ(window->DropHighlight(), nullptr);
    };
    dragTo({});
    dragTo({"CPU rates"});
    dragTo({"Rate Groups"});
    EXPECT_EQ(LinkOf("CPU1"), std::to_string(cpu));
    EXPECT_EQ(Node("CPU1 - CPU1 usage")->parent(), Node("CPU rates"));

    // Over a code of another group after passing its group: into that group.
    dragTo({"Disk rates", "DISK1 - DISK1 usage"});
    EXPECT_EQ(LinkOf("CPU1"), std::to_string(disk));
    QTreeWidgetItem* moved = Node("CPU1 - CPU1 usage");
    EXPECT_EQ(moved->parent(), Node("Disk rates"));
    // Index 1 puts the moved code behind DISK1, although CPU1 comes first by name.
    EXPECT_EQ(moved->parent()->indexOfChild(moved), 1);
    // The key is built anew with the new parent. The fixed zeros fit as long as the group number
    // has one digit: group 2 gives "RCPU1    P000002".
    EXPECT_EQ(Key("CPU1 - CPU1 usage"), "RCPU1    P00000" + std::to_string(disk));
    EXPECT_TRUE(host.msgBox->shown.empty());
    test::SaveScreenshot({window}, "FRateGroupMaint");
    window->hide();
}

TEST_P(RateGroupTree, MouseAndDragEventsOfTheTreeReachTheCommands) {
    const auto [cpu, disk] = ShowTwoGroups();
    QWidget* viewport = tree->viewport();
    EXPECT_TRUE(viewport->acceptDrops());
    // Positions are taken in the viewport here, unlike in At, because the events below are sent to
    // the viewport itself. The node is looked up on each call, so the position follows a code that
    // has moved.
    const auto inViewport = [&](const std::string& node) {
        return tree->visualItemRect(Node(node)).center();
    };

    // A press over a node selects it and makes it the drag node.
    QTest::mousePress(viewport, Qt::LeftButton, {}, inViewport("CPU1 - CPU1 usage"));
    EXPECT_EQ(Selected(), "CPU1 - CPU1 usage");
    EXPECT_EQ(window->DragNode(), Node("CPU1 - CPU1 usage"));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, inViewport("CPU1 - CPU1 usage"));
    // The drag is started by a direct call, and its events are then made by hand, which keeps
    // their order and positions under the test's control.
    ASSERT_TRUE(window->BeginDrag(Node("CPU1 - CPU1 usage")));

    // The drag's events: entering and moving over the tree highlights the
    // group under the pointer, moving over the window's surface stops the
    // scroll timer, and the drop moves the code.
    QMimeData data;
    data.setData("application/x-tavo-rate-code", "RCPU1");
    // Each event of the class Qt sends it as: an entry as QDragEnterEvent.
    const auto send = [&](QWidget* target, QEvent::Type type, QPoint pos) {
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(pos, Qt::MoveAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &event);
            return event.isAccepted();
        }
        QDragMoveEvent event(pos, Qt::MoveAction, &data, Qt::LeftButton, {}, type);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    // The point lies on the row of the root and close enough to the upper edge to start scrolling,
    // so one event checks both the highlight and the timer.
    EXPECT_TRUE(send(viewport, QEvent::DragEnter, QPoint(20, 5)));
    EXPECT_TRUE(window->ScrollTimerActive());
    EXPECT_EQ(window->DropHighlight(), Node("Rate Groups"));
    send(window, QEvent::DragEnter, QPoint(2, 2));
    send(window, QEvent::DragMove, QPoint(2, 2));
    EXPECT_FALSE(window->ScrollTimerActive());
    EXPECT_TRUE(send(viewport, QEvent::DragEnter, inViewport("Disk rates")));
    EXPECT_TRUE(send(viewport, QEvent::DragMove, inViewport("DISK1 - DISK1 usage")));
    EXPECT_EQ(window->DropHighlight(), Node("Disk rates"));
    QDropEvent drop(QPointF(inViewport("DISK1 - DISK1 usage")), Qt::MoveAction, &data,
                    Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(LinkOf("CPU1"), std::to_string(disk));
    EXPECT_EQ(Node("CPU1 - CPU1 usage")->parent(), Node("Disk rates"));
    EXPECT_FALSE(window->Dragging());

    // A drag that ends elsewhere leaves no drag, highlight or scrolling behind.
    QTest::mousePress(viewport, Qt::LeftButton, {}, inViewport("CPU1 - CPU1 usage"));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, inViewport("CPU1 - CPU1 usage"));
    ASSERT_TRUE(window->BeginDrag(Node("CPU1 - CPU1 usage")));
    EXPECT_TRUE(send(viewport, QEvent::DragEnter, QPoint(20, 5)));
    EXPECT_TRUE(window->ScrollTimerActive());
    window->DragEnded();
    EXPECT_FALSE(window->Dragging());
    EXPECT_EQ(window->DropHighlight(), nullptr);
    EXPECT_FALSE(window->ScrollTimerActive());

    // A right click on a node that was not selected selects it and pops up its menu.
    QTest::mouseClick(viewport, Qt::RightButton, {}, inViewport("CPU rates"));
    EXPECT_EQ(Selected(), "CPU rates");
    auto* menu = window->findChild<QMenu*>("mnuRateGroupOps");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The popup is closed before the next click so that the click goes to the tree and not to an
    // open menu.
    menu->hide();
    QTest::mouseClick(viewport, Qt::RightButton, {}, inViewport("DISK1 - DISK1 usage"));
    EXPECT_TRUE(window->findChild<QMenu*>("mnuRateCodeOps")->isVisible());
    window->findChild<QMenu*>("mnuRateCodeOps")->hide();
    window->hide();
}

TEST_P(RateGroupTree, ADragRestingInAScrollZoneScrollsTheTree) {
    const long big = Group(0, "Big");
    // Sixty codes, C100 to C159, are more than the window's height can show. Their numbers all
    // have three digits, so the names sort in the order they were added.
    for (int i = 0; i < 60; ++i) Code("STD", "C" + std::to_string(100 + i), big);
    Load();
    window->resize(600, 560);
    window->show();
    QApplication::processEvents();
    // The group has to be expanded before the scroll bar has any range; the check on maximum()
    // stops the test if there is nothing to scroll.
    Node("Big rates")->setExpanded(true);
    QScrollBar* bar = tree->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    window->NodePressed(Node("C100 - C100 usage"));
    ASSERT_TRUE(window->BeginDrag(Node("C100 - C100 usage")));
    const int height = tree->height();
    // 300 twips below the top: up, one line a tick.
    window->DragOverTree(QPoint(20, 20));
    EXPECT_TRUE(window->ScrollTimerActive());
    EXPECT_EQ(window->ScrollDirection(), -1);
    // Within the lower 800 twips: down.
    window->DragOverTree(QPoint(20, height - 800 / 15 + 2));
    EXPECT_EQ(window->ScrollDirection(), 1);
    EXPECT_TRUE(window->ScrollTimerActive());
    const int before = bar->value();
    // Ticks are called directly so that the result does not depend on real time. They are counted
    // while scrolling down, since the bar has not been moved from the top and could not go further
    // up.
    window->ScrollTimerTick();
    window->ScrollTimerTick();
    EXPECT_EQ(bar->value(), before + 2 * bar->singleStep());
    EXPECT_TRUE(window->ScrollTimerActive());
    // In the middle, and over the window's own surface: no scrolling.
    window->DragOverTree(QPoint(20, height / 2));
    EXPECT_FALSE(window->ScrollTimerActive());
    // Each position near an edge starts the timer again, so the two checks that follow test two
    // separate ways of stopping it: moving over the window's surface and releasing the button.
    window->DragOverTree(QPoint(20, height - 10));
    window->DragOverForm();
    EXPECT_FALSE(window->ScrollTimerActive());
    window->DragOverTree(QPoint(20, 10));
    window->ButtonReleased(Qt::LeftButton, QPoint());
    EXPECT_FALSE(window->ScrollTimerActive());
    window->DropOnTree();
    window->hide();
}

TEST_P(RateGroupTree, TheOrderWindowReordersTheTopLevelAndCancelChangesNothing) {
    Group(0, "First");
    Group(0, "Second");
    Load();
    Select("Second rates");
    test::WindowScript script;
    script.When("FRateGroupSequence", [](QWidget& order) {
        auto* list = Find<QTreeWidget>(&order, "lvwMain");
        // Row 1 is the second group in the order window. Moving it up and pressing OK swaps the
        // two groups, and the tree then goes back to the root as its selection.
        list->setCurrentItem(list->topLevelItem(1));
        Find<QPushButton>(&order, "btnMoveUp")->click();
        Find<QPushButton>(&order, "btnOK")->click();
    });
    Click("btnChangeSequence");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Rate Groups", "  Second rates", "  First rates"}));
    EXPECT_EQ(Selected(), "Rate Groups");

    Select("First rates");
    // After the swap, row 1 is First. It is moved up as before but the window is cancelled, so
    // neither the stored order nor the selection may change.
    script.When("FRateGroupSequence", [](QWidget& order) {
        auto* list = Find<QTreeWidget>(&order, "lvwMain");
        list->setCurrentItem(list->topLevelItem(1));
        Find<QPushButton>(&order, "btnMoveUp")->click();
        Find<QPushButton>(&order, "btnCancel")->click();
    });
    Click("btnChangeSequence");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Rate Groups", "  Second rates", "  First rates"}));
    EXPECT_EQ(Selected(), "First rates");
}

TEST_P(RateGroupTree, AFailedReadIsShownAndLeavesTheRoot) {
    Group(0, "First");
    // The link table is dropped before loading, so the read of the tree fails partway: the root is
    // there, but the group that exists is not shown.
    conn->Execute("DROP TABLE TAVORateToRateGroup");
    Load();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // database's own error text open.
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Err#", 0), 0u) << host.msgBox->shown[0].prompt;
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Rate Groups"});
    EXPECT_FALSE(window->RefreshGroupTree());
}

// GoogleTest runs a TEST_P only through an instantiation; this one covers every test of the
// fixture above.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateGroupTree);

using test::RateGroupsFromTheMainWindow;

// The user presses a node and moves the mouse with the button held over
// other nodes: the pressed node stays selected, and only a pressed rate code
// is dragged. A press on a group, the root or empty space (with a code
// selected before) moves no code the pointer passes; a pressed code moves to
// the group the drag passed last.
TEST_P(RateGroupsFromTheMainWindow, ADragMovesOnlyTheCodePressed) {
    // With CPU2 the CPU group has a second code, so a drag can pass a code of its own group. No
    // description is given, so its caption ends after the dash, as "CPU2 - ".
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU2")) << rates.LastErrorMessage();
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU2", cpu));
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("DISK1", disk));
    const std::string links =
        "SELECT RateCode, RateGroup FROM TAVORateToRateGroup ORDER BY RateCode";
    // A snapshot of all links. Comparing the whole table after each gesture also catches a move of
    // some other code than the one being watched.
    const std::vector<std::string> stored = test::Rows(conn, links);
    const QString format = "application/x-tavo-rate-code";  // what the tree's drag carries
    // Each gesture names the node selected beforehand, the node pressed and the nodes passed with
    // the button held. An empty pressed caption stands for empty space, where the earlier
    // selection is expected to stay.
    const test::NodeGesture undraggable[] = {
        {"DISK1 - ", "CPU rates", {"CPU1 - ", "CPU2 - ", "Disk rates"}},
        {"DISK1 - ", "Rate Groups", {"CPU rates", "CPU1 - ", "CPU2 - ", "Disk rates"}},
        {"CPU2 - ", "", {"DISK1 - ", "Disk rates"}},  // empty space pressed
    };
    // Filled inside the callback and checked after it, so the test also fails if the callback
    // never gets as far as the move; the list would then be empty.
    std::vector<std::string> movedTo;
    InTree([&](QWidget& window, QTreeWidget& tree, test::WindowScript&) {
        for (const test::NodeGesture& gesture : undraggable) {
            SCOPED_TRACE(gesture.pressed.empty() ? "empty space" : gesture.pressed);
            test::PressMoveRelease(tree, gesture, format);
            EXPECT_EQ(test::SelectedCaption(tree),
                      gesture.pressed.empty() ? gesture.selected : gesture.pressed);
            EXPECT_EQ(test::Rows(conn, links), stored);
        }
        // Pressed on a code, over the other code of its group and over Disk
        // to the code of Disk.
        test::PressMoveRelease(tree, {"DISK1 - ", "CPU1 - ", {"CPU2 - ", "Disk rates", "DISK1 - "}},
                               format);
        QTreeWidgetItem* moved = Node(tree, "CPU1 - ");
        if (moved != nullptr && moved->parent() != nullptr)
            movedTo.push_back(moved->parent()->text(0).toStdString());
        test::SaveScreenshot({&window}, "FRateGroupMaint-dragged-the-pressed-code");
    });
    // The streamed text is evaluated only when the expectation fails, so front() is not called
    // when no message was shown.
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().front();
    EXPECT_EQ(movedTo, std::vector<std::string>{"Disk rates"});
    EXPECT_EQ(test::Rows(conn, "SELECT RateGroup FROM TAVORateToRateGroup WHERE RateCode = 'CPU1'"),
              std::vector<std::string>{std::to_string(disk) + "|"});
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateGroupsFromTheMainWindow);

// No connection is handed over, so the refresh fails before it adds the root. This differs from a
// failed read on a live connection, which leaves the root in place.
TEST(RateGroupTreeWithoutConnection, StaysEmpty) {
    CFRateGroupMaint wrapper;
    auto* window = dynamic_cast<FRateGroupMaint*>(wrapper.Widget());
    EXPECT_FALSE(window->RefreshGroupTree());
    EXPECT_EQ(Find<QTreeWidget>(window, "tvwRateGroups")->topLevelItemCount(), 0);
}

// Checks the way in from the main window: the menu key must open this window under its own title,
// and the list of shown windows must hold nothing else.
TEST(RateGroupTreeFromTheMainWindow, RateGroupsOpensTheTree) {
    const test::OpenedWindow opened =
        test::OpenRateWindow("KEY_MAINT_RATEGROUP", "FRateGroupMaint");
    EXPECT_EQ(opened.title, "Rate Group Maintenance");
    EXPECT_EQ(opened.shown, std::vector<std::string>{"FRateGroupMaint"});
}

}  // namespace
}  // namespace tavo
