/*
 * Opens the table viewer on tables and queries and checks its caption, record count, grid contents
 * and messages, on SQLite and PostgreSQL. The viewer reads through a connection of its own inside
 * a read-only transaction, while the fixture changes and counts rows through conn, so the two can
 * see different states of a table. Rows arrive in blocks of 4096 as the grid asks for them, which
 * is why several tests use 5000 rows to reach a second block. Refresh has to come before the
 * helpers that look into the window, since it creates the viewer they use.
 */
#include "tools/forms/CFDBTableViewer.h"

#include <memory>
#include <string>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "ToolsWindowTest.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "tools/CRowPager.h"
#include "tools/forms/CRowPagerModel.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

using test::Find;

/// The viewer on its own connection to a database with table T (Id 1..n).
class TableViewerWindow : public test::DatabaseTest {
  protected:
    // The viewer's read-only transaction goes before the database does (its
    // removal would wait for the transaction's locks).
    void TearDown() override {
        viewer.reset();
        test::DatabaseTest::TearDown();
    }
    // Creates T, so T must not exist yet. Row n gets Id n and the name "row n", which lets a
    // cell's text be worked out from its position: grid row 999 holds "row 1000".
    void MakeRows(long count) {
        conn->Execute("CREATE TABLE T (Id INTEGER, Name VARCHAR(20))");
        conn->Execute(test::InsertSeries(GetParam(), "T", 1, count, "n, 'row ' || n"));
    }
    long Rows() { return vb::CLng(conn->Execute("SELECT COUNT(*) FROM T")->Fields(0L).Value()); }
    /// A refresh of a new viewer on `text`.
    bool Refresh(const std::string& text) {
        // The new viewer is built first and the old one is destroyed by the assignment, so each
        // call starts from a window without earlier state. The connection, the mode and the text
        // have to be set before TableRefresh reads them.
        viewer = std::make_unique<CFDBTableViewer>();
        viewer->TableConnectionString(db->ConnectionString());
        viewer->Editable(false);
        viewer->TableName(text);
        return viewer->TableRefresh();
    }
    QWidget* Window() { return viewer->Widget(); }
    std::string CountLabel() {
        return Find<QLabel>(Window(), "lblRecordCount")->text().toStdString();
    }
    std::string Caption() { return Find<QGroupBox>(Window(), "fraMain")->title().toStdString(); }
    QTableView* Grid() { return Find<QTableView>(Window(), "fgTableContents"); }
    // Row and column count from 0. A position outside the model gives an empty string. Reading a
    // cell is also what makes the model fetch the block that holds it, so a call can matter even
    // when its result is dropped.
    std::string Cell(int row, int column) {
        return Grid()->model()->index(row, column).data().toString().toStdString();
    }
    std::vector<std::string> Prompts() const { return test::Prompts(host); }

    host::ScopedScriptedHost host;
    std::unique_ptr<CFDBTableViewer> viewer;
};

constexpr const char* kQuestion1001 =
    "There are 1001 records in this table.\n\nLoading the table may take some time. Do you "
    "still want to view the table?";

TEST_P(TableViewerWindow, AThousandRowsShowWithoutAQuestion) {
    // The highest count that loads without asking; the test with 1001 rows covers the other side
    // of the limit.
    MakeRows(1000);
    ASSERT_TRUE(Refresh("T")) << ::testing::PrintToString(Prompts());
    EXPECT_TRUE(host.msgBox->shown.empty());
    EXPECT_EQ(Window()->windowTitle().toStdString(), "Table Viewer");
    EXPECT_EQ(Caption(), "[ T Table ]");
    EXPECT_EQ(CountLabel(), "1000 records.");
    EXPECT_EQ(Grid()->model()->rowCount(), 1000);
    EXPECT_EQ(Grid()->model()->columnCount(), 2);
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(999, 1), "row 1000");
    EXPECT_EQ(Find<QLabel>(Window(), "lblChangeIndicator")->text().toStdString(), "");
    EXPECT_EQ(Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    Window()->show();
    test::SaveScreenshot({Window()}, "FDBTableViewer-" + test::DbKindName(GetParam()));
    Find<QPushButton>(Window(), "btnOK")->click();
    EXPECT_FALSE(Window()->isVisible());
}

TEST_P(TableViewerWindow, ColumnsAreSizedByTheirContentNotTheirDeclaredWidth) {
    conn->Execute("CREATE TABLE P (Id INTEGER, Code CHAR(128), Note VARCHAR(128))");
    // PostgreSQL pads CHAR(128) with blanks, so 'A1' comes back 128 characters long there. The
    // viewer cuts trailing blanks only: ' B2 ' in the VARCHAR column is shown as ' B2'.
    conn->Execute("INSERT INTO P (Id, Code, Note) VALUES (1, 'A1', ' B2 ')");
    ASSERT_TRUE(Refresh("P")) << ::testing::PrintToString(Prompts());
    EXPECT_EQ(Cell(0, 1), "A1") << "no blanks up to the declared width";
    EXPECT_EQ(Cell(0, 2), " B2") << "leading blanks are content";
    Window()->show();
    // The width of 40 letters, far below the 128 the columns declare but ample for the two or
    // three characters they hold.
    const int narrow = Grid()->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('x')));
    EXPECT_LT(Grid()->columnWidth(1), narrow);
    EXPECT_LT(Grid()->columnWidth(2), narrow);
    Window()->hide();
}

TEST_P(TableViewerWindow, AboveAThousandRowsTheQuestionDecides) {
    MakeRows(1001);
    host.msgBox->Answer(host::vbNo);
    // Declining gives false just as an error does, but the question is the only box shown.
    EXPECT_FALSE(Refresh("T"));
    ASSERT_EQ(Prompts(), std::vector<std::string>{kQuestion1001});
    // The second button is the default, so pressing Enter without reading means No.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);

    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(Refresh("T"));
    EXPECT_EQ(Prompts(), std::vector<std::string>{kQuestion1001});
    EXPECT_EQ(CountLabel(), "1001 records.");
    EXPECT_EQ(Cell(1000, 0), "1001");
}

/// Rows taken away or added after the first screen. SQLite's pages are read
/// as the grid reaches them, so the grid ends with the rows the table has
/// then; PostgreSQL's cursor reads the table as the refresh found it.
TEST_P(TableViewerWindow, ATableThatChangesSizeAfterTheFirstScreen) {
    struct Case {
        std::string change;
        long rowsAtEnd;  // on SQLite
    };
    // The first change leaves rows 1 to 4500, ending inside the second block; the second adds 600
    // rows to the 5000 counted by the refresh.
    const std::vector<Case> cases = {
        {"DELETE FROM T WHERE Id > 4500", 4500},
        {test::InsertSeries(GetParam(), "T", 5001, 5600, "n, 'row ' || n"), 5600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The previous viewer has to go before the table is dropped, because its open transaction
        // would hold up the DROP, just as in TearDown.
        viewer.reset();
        conn->Execute("DROP TABLE IF EXISTS T");
        MakeRows(5000);
        host.msgBox->Answer(host::vbYes);
        ASSERT_TRUE(Refresh("T")) << ::testing::PrintToString(Prompts());
        // The row count comes from counting the table, not from reading it: 5000 rows are reported
        // while the second block is still unread.
        EXPECT_EQ(Grid()->model()->rowCount(), 5000);
        EXPECT_EQ(Cell(4095, 1), "row 4096") << "the last row of the first page";
        conn->Execute(c.change);
        const long rows = GetParam() == test::DbKind::SQLite ? c.rowsAtEnd : 5000;
        // The grid asks for the last row it knows of, then takes in what the
        // reading found.
        Cell(4999, 0);
        // Lets the grid handle what the read has queued; the new row count and label are checked
        // only after that.
        QApplication::processEvents();
        // Stops here on a wrong count, as the positions below are worked out from it.
        ASSERT_EQ(Grid()->model()->rowCount(), rows);
        EXPECT_EQ(CountLabel(), std::to_string(rows) + " records.");
        EXPECT_EQ(Cell(4096, 1), "row 4097") << "the first row of the second page";
        EXPECT_EQ(Cell(static_cast<int>(rows) - 1, 1), "row " + std::to_string(rows));
        // One past the end: with 4500 rows the last is at index 4499, and index 4500 must be
        // empty.
        EXPECT_EQ(Cell(static_cast<int>(rows), 1), "");
    }
}

TEST_P(TableViewerWindow, AMissingTableShowsTheProvidersTextAndGivesFalse) {
    EXPECT_FALSE(Refresh("NoSuchTable"));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    const std::string& prompt = host.msgBox->shown[0].prompt;
    EXPECT_EQ(prompt.rfind("Err#", 0), 0u) << prompt;
    // SQLite uses the first wording, PostgreSQL the second.
    EXPECT_TRUE(prompt.find("no such table") != std::string::npos ||
                prompt.find("does not exist") != std::string::npos)
        << prompt;
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
}

TEST_P(TableViewerWindow, QueriesAreCountedWithoutAQuestion) {
    MakeRows(5000);
    struct Case {
        const char* query;
        const char* label;
        int rows;
    };
    // The cases cover the three label forms, for one, none and many. The lower-case "select" must
    // still be taken as a query, and 5000 rows raise no question because the limit of 1000 is
    // applied to tables only.
    for (const Case& c : {Case{"SELECT Id FROM T WHERE Id = 7", "1 record.", 1},
                          Case{"select Id FROM T WHERE Id < 0", "No records.", 0},
                          Case{"SELECT Id, Name FROM T ORDER BY Id", "5000 records.", 5000}}) {
        SCOPED_TRACE(c.query);
        ASSERT_TRUE(Refresh(c.query)) << ::testing::PrintToString(Prompts());
        EXPECT_EQ(Caption(), std::string("[ Query '") + c.query + "' ]");
        EXPECT_EQ(CountLabel(), c.label);
        EXPECT_EQ(Grid()->model()->rowCount(), c.rows);
    }
    EXPECT_EQ(Cell(4999, 1), "row 5000") << "a row of the second block";
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(TableViewerWindow, TextsTheViewerMustNotRunAreRefusedWithAClearText) {
    MakeRows(3);
    EXPECT_FALSE(Refresh("SELECT Id FROM T; DELETE FROM T"));
    EXPECT_FALSE(Refresh("T; DELETE FROM T"));
    // A text that starts with SELECT is checked as a query and the other as a table name, so each
    // gets its own message. Both are refused before a statement reaches T.
    EXPECT_EQ(Prompts(),
              (std::vector<std::string>{"The query must be a single SELECT statement.",
                                        "'T; DELETE FROM T' is not a valid table name."}));
    EXPECT_EQ(Rows(), 3);
}

TEST_P(TableViewerWindow, ATextHidingASecondStatementInADollarQuoteRunsNothing) {
    MakeRows(3);
    // In PostgreSQL the dollar quotes enclose a single apostrophe. Reading apostrophes alone, one
    // would take the text from there to the one before the 1 as a string and overlook the
    // semicolons in between. The COMMIT would end the read-only transaction ahead of the DELETE,
    // so the row count has to be checked as well as the message.
    for (const char* text : {"SELECT $q$'$q$; COMMIT; DELETE FROM T; SELECT '1'",
                             "SELECT $$'$$; COMMIT; DELETE FROM T; SELECT '1'"}) {
        SCOPED_TRACE(text);
        host.msgBox->shown.clear();
        EXPECT_FALSE(Refresh(text));
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
        EXPECT_EQ(Rows(), 3);
    }
}

TEST_P(TableViewerWindow, EditModeIsShownButTheGridStaysReadOnly) {
    MakeRows(3);
    viewer = std::make_unique<CFDBTableViewer>();
    viewer->TableConnectionString(db->ConnectionString());
    viewer->Editable(true);
    // The text is set through QueryString here instead of TableName, and a plain table name works
    // there too.
    viewer->QueryString("T");
    ASSERT_TRUE(viewer->TableRefresh());
    EXPECT_EQ(Find<QLabel>(Window(), "lblChangeIndicator")->text().toStdString(), "Edit Mode");
    EXPECT_EQ(Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(Grid()->model()->flags(Grid()->model()->index(0, 0)) & Qt::ItemIsEditable);
    // The label follows the mode at once, without another refresh.
    viewer->Editable(false);
    EXPECT_EQ(Find<QLabel>(Window(), "lblChangeIndicator")->text().toStdString(), "");
}

TEST_P(TableViewerWindow, TheMainWindowsHookShowsTheViewerModallyAndUnloadsIt) {
    MakeRows(3);
    CMainController::Windows windows;
    AddToolsWindows(windows);
    ASSERT_TRUE(windows.tableViewer);
    test::WindowScript script;
    std::string seen;
    // The hook returns only after the window has closed, so the script must press OK itself. The
    // label is copied out because the window is gone by then.
    script.When("FDBTableViewer", [&](QWidget& window) {
        seen = window.findChild<QLabel*>("lblRecordCount")->text().toStdString();
        window.findChild<QPushButton*>("btnOK")->click();
    });
    windows.tableViewer(db->ConnectionString(), "T", nullptr);
    EXPECT_EQ(seen, "3 records.");
    EXPECT_TRUE(host.msgBox->shown.empty());
    host.msgBox->Answer(host::vbNo);
    windows.tableViewer(db->ConnectionString(), "NoSuchTable", nullptr);  // no window: an error
    // No box had been shown before this call, so the single one is the error for the missing
    // table.
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TableViewerWindow);

// A suite of its own, because the instantiation picks the databases for a whole suite and these
// tests hold for one of them only.
class TableViewerSqliteWindow : public TableViewerWindow {};

TEST_P(TableViewerSqliteWindow, ACountThatCannotBeHadIsNotReportedUntilTheLastRow) {
    // The count wraps the query in a subquery, whose end the open comment hides.
    MakeRows(5000);
    ASSERT_TRUE(Refresh("SELECT Id FROM T ORDER BY Id /* all of them"))
        << ::testing::PrintToString(Prompts());
    // SQLite accepts a comment left open at the end of a text, so the query itself runs although
    // its count fails. Without a total the model offers just the rows it has read.
    EXPECT_EQ(CountLabel(), "Record count not reported.");
    EXPECT_EQ(Grid()->model()->rowCount(), 4096) << "the rows of the first block";
    while (Grid()->model()->canFetchMore({})) Grid()->model()->fetchMore({});
    // The loop has fetched the remaining 904 rows; the end of the data supplies the total that
    // counting could not.
    QApplication::processEvents();
    EXPECT_EQ(Grid()->model()->rowCount(), 5000);
    EXPECT_EQ(CountLabel(), "5000 records.");
    EXPECT_EQ(Cell(4999, 0), "5000");
}

INSTANTIATE_TEST_SUITE_P(Db, TableViewerSqliteWindow, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

class TableViewerPostgresWindow : public TableViewerWindow {};

TEST_P(TableViewerPostgresWindow, AQueryCannotWriteThroughAFunction) {
    MakeRows(3);
    // The call looks like a plain SELECT, so the check of the text lets it pass. It is the server
    // that refuses the INSERT inside the function, because the viewer's transaction is read-only.
    conn->Execute(
        "CREATE FUNCTION AddRow() RETURNS integer AS "
        "'INSERT INTO T VALUES (99, ''x''); SELECT 1' LANGUAGE sql");
    EXPECT_FALSE(Refresh("SELECT AddRow() AS A"));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_NE(host.msgBox->shown[0].prompt.find("read-only transaction"), std::string::npos)
        << host.msgBox->shown[0].prompt;
    EXPECT_EQ(Rows(), 3);
}

INSTANTIATE_TEST_SUITE_P(Db, TableViewerPostgresWindow, ::testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
