/*
 * Drives the window that sets the display order of rate groups against a real database, and checks
 * the list, the move buttons and what OK or Cancel leaves in TAVORateGroup. A test adds its groups
 * first and then calls RefreshList, since the list shows what was stored at that moment. Moves
 * change the list rows alone; OK writes the table, and a refused update or commit leaves it as it
 * was. The move buttons are clicked while the window is hidden, and ShowAnd covers the modal part.
 */
#include "rates/forms/CFRateGroupSequence.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "rates/RateFixture.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

class RateGroupOrder : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the lines below would run on a fixture that was not set up.
        if (IsSkipped()) return;
        order.AdoConnectionRef(conn);
        order.ConfigSettingsRef(settings);
        window = order.Widget();
        list = Find<QTreeWidget>(window, "lvwMain");
    }

    /// A group under `parent` with a stored PrintIndex; returns its number.
    long Group(long parent, const std::string& title, long printIndex) {
        long number = -1;
        EXPECT_TRUE(rates.AddRateGroup(parent, title, title + " groups", number, printIndex))
            << rates.LastErrorMessage();
        return number;
    }
    /// "number|title|sequence" of every row in list order.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            rows.push_back(item->text(0).toStdString() + "|" + item->text(1).toStdString() + "|" +
                           item->text(3).toStdString());
        }
        return rows;
    }
    // Top-level groups as "title|PrintIndex|", with a bar after each column. They come in group
    // number order and not in display order, so a row keeps its place in the result while its
    // index changes.
    std::vector<std::string> Stored() {
        return Query(
            "SELECT GroupTitle, PrintIndex FROM TAVORateGroup WHERE ParentUID = 0 "
            "ORDER BY RateGroup");
    }
    void Select(int row) { list->setCurrentItem(list->topLevelItem(row)); }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    // The action is handed to the script before ShowForm, because it runs while ShowForm(1) is
    // showing the window. It has to close the window itself, or the modal call would not come
    // back.
    void ShowAnd(std::function<void(QWidget&)> action) {
        test::WindowScript script;
        script.When("FRateGroupSequence", std::move(action));
        order.ShowForm(1);
    }

    CFRateGroupSequence order;
    QWidget* window = nullptr;
    QTreeWidget* list = nullptr;
};

TEST_P(RateGroupOrder, GroupsAreNumberedMovedAndSaved) {
    // Stored indexes with gaps are shown as 1 to n; a child group is not listed.
    const long cpu = Group(0, "CPU", 5);
    Group(0, "Disk", 9);
    Group(0, "Tape", 12);
    Group(cpu, "Child", 9);
    // With number 42 and sequence 3, Tape shows whether the list takes its last column from the
    // position and not from the group number; for CPU and Disk the two are the same.
    conn->Execute("UPDATE TAVORateGroup SET RateGroup = 42 WHERE GroupTitle = 'Tape'");
    ASSERT_TRUE(order.RefreshList(0));
    EXPECT_EQ(window->windowTitle().toStdString(), "Rate Group Display Sequence");
    ASSERT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Rate Group #");
    EXPECT_EQ(list->headerItem()->text(3).toStdString(), "Rate Display Sequence");
    ASSERT_EQ(Rows(), (std::vector<std::string>{"000000001|CPU|1", "000000002|Disk|2",
                                                "000000042|Tape|3"}));
    EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), "CPU groups");
    EXPECT_EQ(list->topLevelItem(2)->data(0, Qt::UserRole + 1).toString().toStdString(),
              "ID#000000042");
    EXPECT_FALSE(Find<QPushButton>(window, "btnResequence")->isVisibleTo(window));
    EXPECT_TRUE(Find<QPushButton>(window, "btnOK")->isDefault());

    // Nothing moves without a selection, up at the top or down at the bottom.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    Click("btnMoveUp");
    Select(0);
    Click("btnMoveUp");
    Select(2);
    Click("btnMoveDown");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"000000001|CPU|1", "000000002|Disk|2",
                                                "000000042|Tape|3"}));

    // Tape to the top, CPU to the bottom: the numbers stay 1 to n.
    Click("btnMoveUp");
    // Row 2 is still current from the refused move down. The first click gives CPU, Tape, Disk and
    // this one Tape, CPU, Disk, so row 1 is CPU when it is selected next.
    Click("btnMoveUp");
    EXPECT_EQ(list->currentItem()->text(1).toStdString(), "Tape");
    Select(1);
    Click("btnMoveDown");
    EXPECT_EQ(list->currentItem()->text(1).toStdString(), "CPU");
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"000000042|Tape|1", "000000002|Disk|2",
                                                "000000001|CPU|3"}));

    ShowAnd([&](QWidget& shown) {
        test::SaveScreenshot({&shown}, "FRateGroupSequence");
        Find<QPushButton>(&shown, "btnOK")->click();
    });
    EXPECT_FALSE(order.UserCancel());
    EXPECT_FALSE(window->isVisible());
    // The rows come back by group number (1, 2, 42), so the new order Tape, Disk, CPU reads 3, 2,
    // 1 here.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"CPU|3|", "Disk|2|", "Tape|1|"}));
    EXPECT_EQ(Scalar("SELECT PrintIndex FROM TAVORateGroup WHERE GroupTitle = 'Child'"), "9");
    EXPECT_TRUE(host.msgBox->shown.empty());

    // Cancel writes nothing.
    ASSERT_TRUE(order.RefreshList(0));
    Select(0);
    Click("btnMoveDown");
    ShowAnd([&](QWidget& shown) { Find<QPushButton>(&shown, "btnCancel")->click(); });
    EXPECT_TRUE(order.UserCancel());
    EXPECT_EQ(Stored(), (std::vector<std::string>{"CPU|3|", "Disk|2|", "Tape|1|"}));
}

// Saving the order E, A, B, C, D would store 1 to 5 in that order. C refuses its update, and the
// table must then show the indexes from before the save, 0 to 4, for the five groups.
TEST_P(RateGroupOrder, AFailedThirdUpdateRollsBackTheFirstTwo) {
    for (const char* title : {"A", "B", "C", "D", "E"}) Group(0, title, 0);
    // The third group refuses to be updated.
    if (GetParam() == test::DbKind::SQLite) {
        // RAISE(ABORT) undoes the failing statement alone and leaves the transaction open, so
        // earlier updates disappear only through a rollback by the code under test.
        conn->Execute(
            "CREATE TRIGGER refuse_c BEFORE UPDATE ON TAVORateGroup "
            "WHEN OLD.GroupTitle = 'C' BEGIN SELECT RAISE(ABORT, 'C is locked'); END");
    } else {
        conn->Execute(
            "CREATE FUNCTION refuse_c() RETURNS trigger AS $$ BEGIN "
            "RAISE EXCEPTION 'C is locked'; END $$ LANGUAGE plpgsql");
        conn->Execute(
            "CREATE TRIGGER refuse_c BEFORE UPDATE ON TAVORateGroup FOR EACH ROW "
            "WHEN (OLD.GroupTitle = 'C') EXECUTE FUNCTION refuse_c()");
    }
    ASSERT_TRUE(order.RefreshList(0));
    Select(4);
    for (int i = 0; i < 4; ++i) Click("btnMoveUp");
    ShowAnd([&](QWidget& shown) {
        Find<QPushButton>(&shown, "btnOK")->click();
        // The window stays open with the user's order.
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "E");
        // The failed OK did not close the window, so this click is what ends the modal show.
        Find<QPushButton>(&shown, "btnCancel")->click();
    });
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // rfind with position 0 looks at the start of the text alone, which makes this a prefix check.
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to save Rate sequence order: ", 0), 0u)
        << host.msgBox->shown[0].prompt;
    EXPECT_NE(host.msgBox->shown[0].prompt.find("C is locked"), std::string::npos);
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"A|0|", "B|1|", "C|2|", "D|3|", "E|4|"}));
}

TEST_P(RateGroupOrder, AnErrorRaisedAtCommitRollsBackAndKeepsTheWindowOpen) {
    if (GetParam() != test::DbKind::PostgreSQL)
        GTEST_SKIP() << "a deferred trigger that refuses the commit needs PostgreSQL";
    for (const char* title : {"A", "B"}) Group(0, title, 0);
    conn->Execute(
        "CREATE FUNCTION refuse_commit() RETURNS trigger AS $$ BEGIN "
        "RAISE EXCEPTION 'order is frozen'; END $$ LANGUAGE plpgsql");
    // A deferred constraint trigger fires at commit. Both updates succeed first, and the error
    // then comes from the commit itself, which is a different path from a refused update.
    conn->Execute(
        "CREATE CONSTRAINT TRIGGER refuse_commit AFTER UPDATE ON TAVORateGroup "
        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_commit()");
    ASSERT_TRUE(order.RefreshList(0));
    Select(1);
    Click("btnMoveUp");
    ShowAnd([&](QWidget& shown) {
        Find<QPushButton>(&shown, "btnOK")->click();
        EXPECT_TRUE(shown.isVisible());
        Find<QPushButton>(&shown, "btnCancel")->click();
    });
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Error#", 0), 0u) << host.msgBox->shown[0].prompt;
    EXPECT_EQ(Stored(), (std::vector<std::string>{"A|0|", "B|1|"}));
    // The connection is usable again afterwards.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateGroup"), "2");
}

TEST_P(RateGroupOrder, AnEmptyParentAndAnUnreadableListAreHandled) {
    // No group has parent 7. An empty list is a successful fill, and OK with nothing to write
    // closes the window as usual.
    ASSERT_TRUE(order.RefreshList(7));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    ShowAnd([&](QWidget& shown) { Find<QPushButton>(&shown, "btnOK")->click(); });
    EXPECT_FALSE(order.UserCancel());
    EXPECT_FALSE(window->isVisible());

    conn->Execute("DROP TABLE TAVORateGroup");
    EXPECT_FALSE(order.RefreshList(0));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load Rate list: Err#", 0), 0u)
        << host.msgBox->shown[0].prompt;
    EXPECT_TRUE(list->isVisibleTo(window));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateGroupOrder);

}  // namespace
}  // namespace tavo
