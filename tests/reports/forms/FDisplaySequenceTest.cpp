/*
 * Drives the two display sequence windows, one for reports and one for report groups, against a
 * real database. The fixture fills one parent group with three reports and three subgroups. A test
 * passes connection and settings to a window wrapper, loads group 10 through RefreshList, clicks
 * buttons by object name, and then compares the rows in the list with the rows in the table.
 * Message boxes go to a scripted host, so a refused save or a failed load is checked through the
 * prompts it recorded.
 */
#include "reports/forms/CFReportGroupSequence.h"
#include "reports/forms/CFReportSequence.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"

namespace tavo {
namespace {

using test::Find;

class DisplaySequence : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one must stop itself
        // before it uses db and conn.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings,
                           {EAdminTable_Report, EAdminTable_ReportGroup,
                            EAdminTable_ReportToReportGroup});
        conn->Execute("INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, "
                      "ReportGroupDesc) VALUES (10, 'Parent', '')");
        // Reports 1, 2 and 3 get the sequences 5, 10 and 15, so a window that shows 1, 2, 3 must
        // have renumbered them. Groups 21, 22 and 23 all get 0, which covers equal stored numbers.
        for (int id : {1, 2, 3}) {
            const std::string n = std::to_string(id);
            conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName, ReportDescription) "
                          "VALUES (" + n + ", 'R" + n + "', 'About " + n + "')");
            conn->Execute("INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, "
                          "ReportGroupID, Sequence) VALUES (" + n + ", 'R', 10, " +
                          std::to_string(id * 5) + ")");
            conn->Execute("INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, "
                          "ReportGroupDesc) VALUES (" + std::to_string(20 + id) + ", 'G" + n +
                          "', '')");
            conn->Execute("INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, "
                          "ReportGroupID, Sequence) VALUES (" + std::to_string(20 + id) +
                          ", 'G', 10, 0)");
        }
    }

    // A template, so that the report wrapper and the group wrapper can both be passed without a
    // common base type.
    template <class Wrapper>
    void Prepare(Wrapper& wrapper) {
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
    }

    // Joins columns 0, 1 and 3 of each row, as in "000000001|R1|1", where the last part is the
    // position. Column 2 is left out and so is not checked by these tests.
    static std::vector<std::string> Shown(QWidget* window) {
        auto* list = Find<QTreeWidget>(window, "lvwMain");
        std::vector<std::string> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            rows.push_back((item->text(0) + "|" + item->text(1) + "|" + item->text(3))
                               .toStdString());
        }
        return rows;
    }
    static void Select(QWidget* window, int row) {
        auto* list = Find<QTreeWidget>(window, "lvwMain");
        list->setCurrentItem(list->topLevelItem(row));
    }
    static void Click(QWidget* window, const char* name) {
        Find<QPushButton>(window, name)->click();
    }

    // As a fixture member the scripted host outlives the wrappers, which are locals of the test
    // bodies.
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
};

TEST_P(DisplaySequence, ReportsAreRenumberedMovedAndSavedInOneTransaction) {
    CFReportSequence wrapper;
    Prepare(wrapper);
    ASSERT_TRUE(wrapper.RefreshList(10));
    QWidget* window = wrapper.Widget();
    EXPECT_EQ(window->objectName().toStdString(), "FReportSequence");
    EXPECT_EQ(window->windowTitle().toStdString(), "Report Display Sequence");
    EXPECT_EQ(Find<QTreeWidget>(window, "lvwMain")->headerItem()->text(3).toStdString(),
              "Report Display Sequence");
    // The window has not been shown yet, so isVisible() would be false for any child.
    // isVisibleTo() tells whether the button itself is hidden.
    EXPECT_FALSE(Find<QPushButton>(window, "btnResequence")->isVisibleTo(window));
    // Stored 5, 10, 15: the window shows positions.
    EXPECT_EQ(Shown(window), (std::vector<std::string>{"000000001|R1|1", "000000002|R2|2",
                                                       "000000003|R3|3"}));
    // Selected once for two clicks: the selection has to follow the moved row, or R1 would not get
    // from position 1 to position 3.
    Select(window, 0);
    Click(window, "btnMoveReportDown");
    Click(window, "btnMoveReportDown");
    EXPECT_EQ(Shown(window), (std::vector<std::string>{"000000002|R2|1", "000000003|R3|2",
                                                       "000000001|R1|3"}));
    Click(window, "btnMoveReportDown");  // the bottom row stays
    Select(window, 0);
    Click(window, "btnMoveReportUp");    // the top row stays
    EXPECT_EQ(Shown(window)[0], "000000002|R2|1");
    // Shown before the saves, so that the isVisible() checks below can tell a window kept open
    // from one that OK has closed.
    window->show();
    test::SaveScreenshot({window}, "FReportSequence");

    // A save refused at the second row undoes the first and keeps the window open.
    const std::string refuse =
        GetParam() == test::DbKind::SQLite
            ? "CREATE TRIGGER refuse_third BEFORE UPDATE ON TAVOReportToReportGroup WHEN "
              "NEW.MemberID = 3 BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"
            : "CREATE TRIGGER refuse_third BEFORE UPDATE ON TAVOReportToReportGroup FOR EACH ROW "
              "WHEN (NEW.MemberID = 3) EXECUTE FUNCTION refuse_statement()";
    // A PostgreSQL trigger calls a function, which must exist before the trigger that names it is
    // created. SQLite keeps the body in the trigger itself.
    if (GetParam() == test::DbKind::PostgreSQL)
        conn->Execute("CREATE OR REPLACE FUNCTION refuse_statement() RETURNS trigger LANGUAGE "
                      "plpgsql AS 'BEGIN RAISE EXCEPTION ''refused by the test''; END'");
    conn->Execute(refuse);
    // The order is now R2, R3, R1, so report 3 is the second row and R2 has a new number before
    // the trigger refuses.
    Click(window, "btnOK");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // rfind with start 0 gives 0 only when the prompt begins with this text. The reason after it
    // depends on the database and is not compared.
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to save report sequence order: ", 0), 0u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(wrapper.UserCancel());
    // A transaction left open by the refused save would swallow the statements that follow on this
    // same connection.
    EXPECT_EQ(conn->TransactionLevel(), 0);
    const std::string sequences =
        "SELECT MemberID, Sequence FROM TAVOReportToReportGroup WHERE MemberType='R'";
    // R2 is back at 10 although its update to 1 came before the refused one.
    EXPECT_EQ(test::Rows(conn, sequences),
              (std::vector<std::string>{"1|5|", "2|10|", "3|15|"}));

    conn->Execute(GetParam() == test::DbKind::SQLite
                      ? "DROP TRIGGER refuse_third"
                      : "DROP TRIGGER refuse_third ON TAVOReportToReportGroup");
    // No row is moved again before this click, so the window must have kept the new order through
    // the failed save.
    Click(window, "btnOK");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(wrapper.UserCancel());
    // The positions themselves are stored: R2 gets 1, R3 gets 2 and R1 gets 3, no longer multiples
    // of 5.
    EXPECT_EQ(test::Rows(conn, sequences), (std::vector<std::string>{"1|3|", "2|1|", "3|2|"}));
}

TEST_P(DisplaySequence, GroupTwinAndCancels) {
    CFReportGroupSequence wrapper;
    Prepare(wrapper);
    ASSERT_TRUE(wrapper.RefreshList(10));
    QWidget* window = wrapper.Widget();
    EXPECT_EQ(window->objectName().toStdString(), "FReportGroupSequence");
    EXPECT_EQ(window->windowTitle().toStdString(), "Report Group Display Sequence");
    EXPECT_EQ(Find<QTreeWidget>(window, "lvwMain")->headerItem()->text(0).toStdString(),
              "Group ID#");
    EXPECT_EQ(Shown(window).size(), 3u);
    window->show();
    // G3 is in the third row. One move up puts it in row 1, counted from 0, where it shows
    // position 2.
    Select(window, 2);
    Click(window, "btnMoveReportUp");
    EXPECT_EQ(Shown(window)[1], "000000023|G3|2");
    EXPECT_FALSE(test::SaveScreenshot({window}, "FReportGroupSequence").empty());
    Click(window, "btnCancel");
    EXPECT_TRUE(wrapper.UserCancel());
    // DISTINCT gives the single value 0, so none of the three groups was written, neither the
    // moved one nor its neighbours.
    EXPECT_EQ(test::Rows(conn, "SELECT DISTINCT Sequence FROM TAVOReportToReportGroup WHERE "
                               "MemberType='G'"),
              std::vector<std::string>{"0|"});

    // The close box is a cancel too.
    CFReportGroupSequence second;
    Prepare(second);
    ASSERT_TRUE(second.RefreshList(10));
    second.Widget()->show();
    second.Widget()->close();
    EXPECT_FALSE(second.Widget()->isVisible());
    EXPECT_TRUE(second.UserCancel());

    // A list that cannot be read is not shown.
    conn->Execute("DROP TABLE TAVOReportGroup");
    CFReportGroupSequence failing;
    Prepare(failing);
    EXPECT_FALSE(failing.RefreshList(10));
    // One box in the whole test: neither the Cancel button nor the close box asked or reported
    // anything.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load report group list: ", 0), 0u);
}

// Runs every test above on both database kinds, so SQL added there has to suit both or be chosen
// by GetParam(), as the trigger is.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DisplaySequence);

}  // namespace
}  // namespace tavo
