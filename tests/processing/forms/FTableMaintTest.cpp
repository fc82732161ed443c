/*
 * Drives the proration and account table editors through their buttons, grid and Tools actions,
 * then checks the grid, the message boxes and the bytes on disk. A test builds a window fixture,
 * loads a table through its wrapper, edits or clicks, and compares the outcome. Grid row 0 holds
 * the headings, so an empty table has one row and the first entry is row 1. The tests expect OK to
 * write the file, Cancel to leave it as stored, and a refused edit or failed save to keep the
 * window open.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "processing/forms/CFAcctTableMaint.h"
#include "processing/forms/CFProrationTableMaint.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CEditGrid.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<QStringList>;

/// One table editor window on the offscreen platform with a scripted host
/// and a folder for its table file.
template <class TWrapper>
class TableWindow {
  public:
    explicit TableWindow(const char* gridName) {
        window = wrapper.Widget();
        grid = Find<CEditGrid>(window, gridName);
    }
    // Writes the bytes before loading, so a second call in one test replaces the same table.txt.
    // The result is passed on because some tests expect the load to fail.
    bool Load(const std::string& bytes) {
        dir.Write("table.txt", bytes);
        return wrapper.LoadTable(File());
    }
    std::string File() const { return (dir / "table.txt").string(); }
    std::string Written() const { return test::ReadFile(dir / "table.txt"); }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    /// Edits a cell by keyboard (the editor opens on its own in a shown
    /// window); the text replaces the cell's and Enter accepts it.
    void Type(int row, int col, const QString& text) {
        grid->SetCurrentCell(row, col);
        // Pending events run first, so that an editor opened by the change of cell is seen by the
        // check below and is not opened twice.
        QApplication::processEvents();
        if (!grid->IsEditing()) {
            // A fatal assertion leaves only this helper: the calling test records the failure and
            // runs on.
            ASSERT_TRUE(grid->EditCell());
        }
        auto* editor = qobject_cast<QLineEdit*>(grid->Editor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    std::vector<std::string> Prompts() const { return host.msgBox->Prompts(); }

    // Members are built in this order and destroyed in reverse, so the host exists before the
    // wrapper is constructed and outlives it.
    host::ScopedScriptedHost host;
    test::TempDir dir;
    TWrapper wrapper;
    QWidget* window = nullptr;
    CEditGrid* grid = nullptr;
};

// The object name of the grid differs between the two windows. The proration grid has four
// columns, the account grid three.
struct ProrationWindow : TableWindow<CFProrationTableMaint> {
    ProrationWindow() : TableWindow("grdMain") {}
};
struct AcctWindow : TableWindow<CFAcctTableMaint> {
    AcctWindow() : TableWindow("grdAcctTable") {}
};

TEST(FProrationTableMaint, AMissingFileIsAnEmptyTableThatOkCreates) {
    ProrationWindow w;
    // Only the path is made here. Nothing is written to it, so the load meets a file that does not
    // exist in a folder that does.
    const std::string file = (w.dir / "new.txt").string();
    ASSERT_TRUE(w.wrapper.LoadTable(file));
    EXPECT_EQ(w.window->windowTitle().toStdString(), "Proration Table Maintenance");
    EXPECT_EQ(Find<QLabel>(w.window, "lblProrationTable")->text().toStdString(), file);
    EXPECT_EQ(w.grid->Rows(), 1);
    EXPECT_EQ(w.grid->TextMatrix(0, 2).toStdString(), "Percentage");
    EXPECT_TRUE(Find<QPushButton>(w.window, "btnOk")->isDefault());
    w.window->show();

    // Insert and Remove do nothing without data rows.
    w.Click("btnInsertEntry");
    w.Click("btnRemoveEntry");
    EXPECT_EQ(w.grid->Rows(), 1);
    w.Click("btnAddEntry");
    // A new row starts with its defaults, 100 percent and "All", and becomes the current row at
    // its first column, ready for typing.
    EXPECT_EQ(w.grid->DataRows(), (Rows{{"", "", "100", "All"}}));
    EXPECT_EQ(w.grid->Row(), 1);
    EXPECT_EQ(w.grid->Col(), 0);

    w.Type(1, 0, "  A1  ");
    w.Type(1, 1, "B1");
    w.Type(1, 2, "abc");  // not a number: "100" as soon as it is accepted
    EXPECT_EQ(w.grid->TextMatrix(1, 2).toStdString(), "100");
    w.Type(1, 2, "12.5");
    w.Type(1, 3, "   ");
    EXPECT_EQ(w.grid->TextMatrix(1, 3).toStdString(), "All");
    w.Type(1, 3, "NIGHT");
    test::SaveScreenshot({w.window}, "FProrationTableMaint");
    w.Click("btnOk");
    EXPECT_FALSE(w.window->isVisible());
    // The blanks typed around A1 are gone in the file, and the row ends with CRLF.
    EXPECT_EQ(test::ReadFile(file), "A1,B1,12.5,NIGHT\r\n");
    EXPECT_TRUE(w.Prompts().empty());
}

TEST(FProrationTableMaint, OkTrimsDropsAndFillsInBeforeWriting) {
    ProrationWindow w;
    ASSERT_TRUE(w.Load(" A , B ,x,\r\n,B,1,R1\r\nC,  ,5,R2\r\n  ,,7,R3\r\nD,E,12.5,R4\r\nF,G\r\n"));
    w.window->show();
    w.Click("btnOk");
    EXPECT_EQ(w.Written(), "A,B,100,All\r\nD,E,12.5,R4\r\nF,G,100,All\r\n");
    // OK normalises the rows of the grid too, not just the text it writes.
    EXPECT_EQ(w.grid->DataRows(),
              (Rows{{"A", "B", "100", "All"}, {"D", "E", "12.5", "R4"}, {"F", "G", "100", "All"}}));

    // A normalised file is written back as it was.
    const std::string normalised = "A,B,100,All\r\nA,C,50,X1\r\n";
    ASSERT_TRUE(w.Load(normalised));
    w.Click("btnOk");
    EXPECT_EQ(w.Written(), normalised);
}

TEST(FProrationTableMaint, RowCommandsInsertBeforeAndRemoveTheCurrentRow) {
    ProrationWindow w;
    ASSERT_TRUE(w.Load("A,B,1,R1\r\nC,D,2,R2\r\n"));
    w.window->show();
    // Row 2 is C,D, so the inserted row takes number 2 and C,D moves down to 3.
    w.grid->SetCurrentCell(2, 1);
    w.Click("btnInsertEntry");
    EXPECT_EQ(w.grid->DataRows(),
              (Rows{{"A", "B", "1", "R1"}, {"", "", "100", "All"}, {"C", "D", "2", "R2"}}));
    w.grid->SetCurrentCell(1, 0);
    w.Click("btnRemoveEntry");
    EXPECT_EQ(w.grid->DataRows(), (Rows{{"", "", "100", "All"}, {"C", "D", "2", "R2"}}));
    w.Click("btnCancel");
    EXPECT_FALSE(w.window->isVisible());
    // Cancel drops both the insertion and the removal: the file still holds the loaded bytes.
    EXPECT_EQ(w.Written(), "A,B,1,R1\r\nC,D,2,R2\r\n");
}

TEST(FProrationTableMaint, ACommaIsRefusedAndTheEditStaysOpen) {
    ProrationWindow w;
    ASSERT_TRUE(w.Load("A,B,1,R1\r\n"));
    w.window->show();
    w.Type(1, 0, "X,Y");
    EXPECT_EQ(w.Prompts(), std::vector<std::string>{
                               "A value cannot contain a comma, a double quote or the character ','."});
    EXPECT_TRUE(w.grid->IsEditing());
    // The refused text lives in the open editor only; the cell keeps its old value.
    EXPECT_EQ(w.grid->TextMatrix(1, 0).toStdString(), "A");
    // OK with the refused edit open keeps the window and the file.
    w.Click("btnOk");
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.Written(), "A,B,1,R1\r\n");
}

TEST(FProrationTableMaint, LoadAndSaveFailuresAreShown) {
    ProrationWindow w;
    ASSERT_TRUE(w.Load("A,B,1,R1\r\n"));
    // One line with five fields fails the whole load, and the message gives its line number.
    EXPECT_FALSE(w.Load("A,B,1,R1\r\nA,B,1,R1,extra\r\n"));
    EXPECT_EQ(w.Prompts(),
              std::vector<std::string>{"Unable to load Proration table: line 2 has 5 fields"});
    EXPECT_EQ(Find<QLabel>(w.window, "lblProrationTable")->text().toStdString(), w.File());

    // Loading takes a missing folder for an empty table, like a missing file. The failure comes
    // only when OK tries to write there.
    const std::string missingFolder = (w.dir / "gone" / "table.txt").string();
    ASSERT_TRUE(w.wrapper.LoadTable(missingFolder));
    w.window->show();
    w.Click("btnAddEntry");
    w.Type(1, 0, "A");
    w.Type(1, 1, "B");
    w.Click("btnOk");
    // The load failure above is still in the list, so the save failure is the second prompt. The
    // size is asserted first because the next line indexes it.
    ASSERT_EQ(w.Prompts().size(), 2u);
    // rfind from position 0 is a starts-with test, which leaves the reason at the end of the
    // message open.
    EXPECT_EQ(w.Prompts()[1].rfind("Unable to save Proration table: ", 0), 0u) << w.Prompts()[1];
    EXPECT_TRUE(w.window->isVisible());
}

TEST(FAcctTableMaint, BlankLinesAreNoEntriesAndOkWritesTheRest) {
    AcctWindow w;
    // A line of separators alone, ",,", counts as blank just like an empty line.
    ASSERT_TRUE(w.Load("1,5,A@0\r\n\r\n,,\r\n6,9,B@3\r\n\r\n"));
    EXPECT_EQ(w.window->windowTitle().toStdString(), "Account Code Conversion Table Maintenance");
    EXPECT_EQ(Find<QLabel>(w.window, "lblAccountTable")->text().toStdString(), w.File());
    EXPECT_EQ(static_cast<CFormWindow*>(w.window)->HelpTopic(), "tavo_admin");
    EXPECT_EQ(w.grid->DataRows(), (Rows{{"1", "5", "A@0"}, {"6", "9", "B@3"}}));
    w.window->show();
    test::SaveScreenshot({w.window}, "FAcctTableMaint");
    w.Click("btnOk");
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(w.Written(), "1,5,A@0\r\n6,9,B@3\r\n");

    // A missing file: an empty grid, and OK creates an empty file.
    const std::string file = (w.dir / "new.txt").string();
    ASSERT_TRUE(w.wrapper.LoadTable(file));
    EXPECT_EQ(w.grid->Rows(), 1);
    w.Click("btnOk");
    EXPECT_EQ(test::ReadFile(file), "");
}

TEST(FAcctTableMaint, ToolsRenumberTheValuesOnlyAndCancelKeepsTheFile) {
    AcctWindow w;
    const std::string stored = "@1,5,A@0\r\n6,9,B@3\r\n";
    ASSERT_TRUE(w.Load(stored));
    w.window->show();
    auto* one = w.window->findChild<QAction*>("mnuToolsAcctCodeOneRelative");
    auto* zero = w.window->findChild<QAction*>("mnuToolsAcctCodeZeroRelative");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->text().toStdString(), "Re-number Fields:  Zero-Relative");

    // The answer is queued before the trigger, because the action shows its box while trigger() is
    // still running.
    w.host.msgBox->Answer(host::vbYes);
    one->trigger();
    // Only the number after the @ in the third column moves, 0 to 1 and 3 to 4. The "@1" in the
    // first column stays.
    EXPECT_EQ(w.grid->DataRows(), (Rows{{"@1", "5", "A@1"}, {"6", "9", "B@4"}}));
    w.host.msgBox->Answer(host::vbYes);
    zero->trigger();
    EXPECT_EQ(w.grid->DataRows(), (Rows{{"@1", "5", "A@0"}, {"6", "9", "B@3"}}));
    EXPECT_EQ(w.Prompts().back(), "Re-numbering complete.");

    // Two rows holding "@0": asked twice, No at the second leaves the grid.
    w.grid->SetDataRows({{"1", "2", "@0"}, {"3", "4", "@0@2"}});
    // Clearing the earlier boxes lets the count below cover this run alone.
    w.host.msgBox->shown.clear();
    w.host.msgBox->Answer(host::vbYes);
    w.host.msgBox->Answer(host::vbYes);
    // Yes starts the run, Yes accepts the first row and No refuses the second. The first row stays
    // unchanged as well, although it was accepted: the run changes all rows or none.
    w.host.msgBox->Answer(host::vbNo);
    zero->trigger();
    EXPECT_EQ(w.Prompts().size(), 3u);
    EXPECT_EQ(w.grid->DataRows(), (Rows{{"1", "2", "@0"}, {"3", "4", "@0@2"}}));

    w.host.msgBox->Answer(host::vbYes);
    one->trigger();
    w.Click("btnCancel");
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(w.Written(), stored);

    // One-relative on an empty grid asks nothing.
    ASSERT_TRUE(w.wrapper.LoadTable((w.dir / "none.txt").string()));
    w.host.msgBox->shown.clear();
    one->trigger();
    EXPECT_EQ(w.Prompts(), std::vector<std::string>{"There are no rows to modify."});
}

TEST(FAcctTableMaint, RemoveMakesTheNextRowOrTheOneAboveCurrent) {
    AcctWindow w;
    ASSERT_TRUE(w.Load("1,1,A\r\n2,2,B\r\n3,3,C\r\n"));
    w.window->show();
    w.Click("btnInsertEntry");  // no current row yet: nothing
    EXPECT_EQ(w.grid->Rows(), 4);
    w.grid->SetCurrentCell(3, 2);
    w.Click("btnRemoveEntry");
    // Row 3 was the last, so the current row moves up to 2.
    EXPECT_EQ(w.grid->Row(), 2);
    w.grid->SetCurrentCell(1, 0);
    w.Click("btnRemoveEntry");
    // Removing row 1 moves the next row into its place, so the current number stays 1.
    EXPECT_EQ(w.grid->Row(), 1);
    EXPECT_EQ(w.grid->DataRows(), (Rows{{"2", "2", "B"}}));
    w.Click("btnInsertEntry");
    EXPECT_EQ(w.grid->DataRows(), (Rows{{"", "", ""}, {"2", "2", "B"}}));
    w.Click("btnAddEntry");
    // The grid holds the blank row and "2,2,B", so the added row is number 3.
    EXPECT_EQ(w.grid->Row(), 3);
    EXPECT_EQ(w.grid->Col(), 0);
    w.Type(3, 2, "Q\"");
    // The message ends with the typed double quote, where the proration test gets the comma it
    // typed.
    EXPECT_EQ(w.Prompts().back(),
              "A value cannot contain a comma, a double quote or the character '\"'.");
}

TEST(FAcctTableMaint, ALineWithTooManyFieldsIsNotLoaded) {
    AcctWindow w;
    EXPECT_FALSE(w.Load("1,2,3,4\r\n"));
    // This message quotes the path of the file, which the proration one leaves out.
    EXPECT_EQ(w.Prompts(), std::vector<std::string>{"Unable to load conversion table '" +
                                                    w.File() + "': line 1 has 4 fields"});
}

}  // namespace
}  // namespace tavo
