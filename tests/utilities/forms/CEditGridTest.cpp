/*
 * Checks CEditGrid from the outside, in a shown dialog whose default button counts its clicks. The
 * editing tests set column rules or callbacks, open an editor by key, by EditCell or by moving the
 * current cell, and send it real key events. Results are read back through TextMatrix, the model
 * and the cellEdited signal. The grid's own methods count the header as row 0 while the model
 * holds only data cells, so the two row numbers differ by one.
 */
#include "utilities/forms/CEditGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "testsupport/FormsHarness.h"

namespace tavo::test {
namespace {

/// A shown dialog holding a grid of a header row and three data rows of three
/// columns, above a default OK button.
class EditGrid : public ::testing::Test {
  protected:
    // The dialog is shown and activated before the grid takes the focus, since Qt gives keyboard
    // focus only within the active window. The header row gets H0, H1 and H2; the data rows stay
    // empty until a test fills them.
    EditGrid() {
        auto* layout = new QVBoxLayout(&window);
        grid = new CEditGrid(&window);
        ok = new QPushButton("OK", &window);
        ok->setDefault(true);
        layout->addWidget(grid);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        grid->SetCols(3);
        grid->SetRows(4);
        for (int col = 0; col < 3; ++col) grid->SetTextMatrix(0, col, QString("H%1").arg(col));
        window.show();
        QApplication::setActiveWindow(&window);
        grid->setFocus();
    }
    // Looks its target up at each call: the open editor if there is one, else the grid. The same
    // Key(Qt::Key_Return) therefore opens an edit the first time and commits it the second.
    void Key(int key) { QTest::keyClick(grid->Editor() ? grid->Editor() : grid, Qt::Key(key)); }
    void Type(const QString& text) {
        ASSERT_NE(grid->Editor(), nullptr);
        QTest::keyClicks(grid->Editor(), text);
    }
    // Null when no editor is open or when the editor is a combo box. A null QString equals "", so
    // an empty answer does not prove that an editor is open.
    QString EditorText() const {
        auto* line = qobject_cast<QLineEdit*>(grid->Editor());
        return line ? line->text() : QString();
    }

    QDialog window;
    CEditGrid* grid;
    QPushButton* ok;
    int okClicks = 0;
};

TEST_F(EditGrid, CellsAreAddressedWithTheHeaderRowAsRowZero) {
    grid->SetTextMatrix(1, 0, "a");
    grid->SetTextMatrix(3, 2, "z");
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->Cols(), 3);
    EXPECT_EQ(grid->TextMatrix(0, 1), "H1");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "H1");
    EXPECT_EQ(grid->TextMatrix(1, 0), "a");
    // The model leaves the header row out, so grid row 3 is model row 2.
    EXPECT_EQ(grid->model()->index(2, 2).data().toString(), "z");
    EXPECT_EQ(grid->TextMatrix(9, 0), "");
    EXPECT_EQ(grid->TextMatrix(1, 3), "");
    grid->SetTextMatrix(9, 9, "ignored");
    EXPECT_EQ(grid->Rows(), 4);

    grid->SetFixedCols(1);  // column 0 becomes the row header; texts stay
    EXPECT_EQ(grid->TextMatrix(1, 0), "a");
    // The model loses the fixed column, yet the grid's own methods still count it: TextMatrix(3,
    // 2) stays the same cell.
    EXPECT_EQ(grid->model()->columnCount(), 2);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), "a");
    EXPECT_TRUE(grid->verticalHeader()->isVisible());
    EXPECT_EQ(grid->TextMatrix(3, 2), "z");
    EXPECT_FALSE(grid->CanEdit(1, 0));
    EXPECT_TRUE(grid->CanEdit(1, 1));
    EXPECT_FALSE(grid->CanEdit(0, 1));

    grid->SetCellBackColor(2, 1, Qt::red);
    EXPECT_EQ(grid->CellBackColor(2, 1), QColor(Qt::red));
    EXPECT_FALSE(grid->CellBackColor(1, 1).isValid());
    // Clears the header texts and cell colours along with the data, but keeps the number of rows.
    grid->ClearCells();
    EXPECT_EQ(grid->TextMatrix(0, 1), "");
    EXPECT_EQ(grid->TextMatrix(3, 2), "");
    EXPECT_FALSE(grid->CellBackColor(2, 1).isValid());
    EXPECT_EQ(grid->Rows(), 4);
}

TEST_F(EditGrid, RowsAreAddedInsertedRemovedAndReplaced) {
    grid->SetRows(1);
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->AddRow({"a", "b", "c"}), 1);
    EXPECT_EQ(grid->AddRow({"x"}), 2);
    // The new row's own index is returned, and x moves from row 2 to 3. The fourth text has no
    // column and is cut.
    EXPECT_EQ(grid->AddRow({"i", "j", "k", "extra"}, 2), 2);  // before row 2
    EXPECT_EQ(grid->DataRows(), (std::vector<QStringList>{{"a", "b", "c"}, {"i", "j", "k"}, {"x", "", ""}}));
    grid->RemoveRow(1);
    grid->RemoveRow(0);  // the header row is not a data row
    grid->RemoveRow(7);
    EXPECT_EQ(grid->DataRows(), (std::vector<QStringList>{{"i", "j", "k"}, {"x", "", ""}}));
    EXPECT_EQ(grid->TextMatrix(0, 2), "H2");

    grid->SetDataRows({{"1", "2"}, {"3", "4", "5", "6"}});
    EXPECT_EQ(grid->DataRows(), (std::vector<QStringList>{{"1", "2", ""}, {"3", "4", "5"}}));
    grid->SetRows(0);  // never below the header row
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_TRUE(grid->DataRows().empty());

    // UTF-8 rows moved in, cut or filled to the grid's width, and moved out.
    std::vector<std::vector<std::string>> utf8{{"a", "\u00e9t\u00e9"}, {"1", "2", "3", "4"}};
    grid->SetDataRowsUtf8(std::move(utf8));
    EXPECT_TRUE(utf8.empty());
    EXPECT_EQ(grid->DataRows(),
              (std::vector<QStringList>{{"a", QString::fromUtf8("\u00e9t\u00e9"), ""}, {"1", "2", "3"}}));
    grid->SetTextMatrix(1, 2, QString::fromUtf8("\u20ac"));
    grid->SetCellBackColor(2, 0, Qt::red);
    EXPECT_EQ(grid->TakeDataRowsUtf8(),
              (std::vector<std::vector<std::string>>{{"a", "\u00e9t\u00e9", "\u20ac"}, {"1", "2", "3"}}));
    EXPECT_EQ(grid->Rows(), 1);
    grid->SetDataRowsUtf8({{"x"}});
    EXPECT_FALSE(grid->CellBackColor(1, 0).isValid()) << "colours stay with the rows taken";
}

TEST_F(EditGrid, EnterEditsAndCommitsWithoutPressingTheDefaultButton) {
    // The spy is in place before SetTextMatrix, so the count of 1 further down also shows that
    // setting a cell from code emits nothing.
    QSignalSpy edited(grid, &CEditGrid::cellEdited);
    grid->SetTextMatrix(2, 1, "old");
    grid->SetCurrentCell(2, 1);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
    Key(Qt::Key_Return);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(EditorText(), "old");
    Type("new");  // the old text is selected, so typing replaces it
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(2, 1), "new");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 2);
    EXPECT_EQ(edited[0][1].toInt(), 1);
    EXPECT_EQ(okClicks, 0);

    Key(Qt::Key_Return);
    Type("dropped");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(2, 1), "new");
    EXPECT_EQ(edited.count(), 1);

    // The letter that starts the edit replaces the cell's text: the editor holds q, not newq.
    QTest::keyClick(grid, Qt::Key_Q);  // typing starts an edit too
    EXPECT_EQ(EditorText(), "q");
    Key(Qt::Key_Tab);  // commits and moves on, editing the next cell
    EXPECT_EQ(grid->TextMatrix(2, 1), "q");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(okClicks, 0);
}

TEST_F(EditGrid, BeforeEditRefusesCellsAndDeleteClearsOnlyEditableOnes) {
    // Returning false refuses the cell for Return, EditCell and Delete alike.
    grid->SetBeforeEdit([](int, int col) { return col != 0; });
    grid->SetTextMatrix(1, 0, "label");
    grid->SetTextMatrix(1, 1, "value");
    QSignalSpy edited(grid, &CEditGrid::cellEdited);

    grid->SetCurrentCell(1, 0);
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_FALSE(grid->EditCell());
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid->TextMatrix(1, 0), "label");

    grid->SetCurrentCell(1, 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid->TextMatrix(1, 1), "");
    // One signal in all: the refused Delete in column 0 emitted none, and the accepted one counts
    // as an edit though no editor opened.
    EXPECT_EQ(edited.count(), 1);
    EXPECT_FALSE(grid->IsEditing());
}

TEST_F(EditGrid, ValidateEditRefusesKeepingTheEditorOpenOrReplacesTheText) {
    // The text comes by reference, so the callback can refuse it by returning false, or rewrite it
    // and return true. Column 1 takes only ok; in column 2 a blank text becomes All.
    grid->SetValidateEdit([](int, int col, QString& text) {
        if (col == 1) return text == "ok";
        if (col == 2 && text.trimmed().isEmpty()) text = "All";
        return true;
    });
    grid->SetCurrentCell(1, 1);
    ASSERT_TRUE(grid->EditCell());
    Type("bad");
    Key(Qt::Key_Return);
    EXPECT_TRUE(grid->IsEditing());  // refused: still editing, nothing written
    EXPECT_EQ(EditorText(), "bad");
    EXPECT_EQ(grid->TextMatrix(1, 1), "");
    EXPECT_FALSE(grid->CommitEdit());
    EXPECT_TRUE(grid->IsEditing());
    // Tab moves on only when the commit succeeds, so refused text holds the current cell in column
    // 1.
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 1);

    QLineEdit* line = qobject_cast<QLineEdit*>(grid->Editor());
    ASSERT_NE(line, nullptr);
    line->setText("ok");
    EXPECT_TRUE(grid->CommitEdit());
    EXPECT_EQ(grid->TextMatrix(1, 1), "ok");

    grid->SetCurrentCell(1, 2);
    ASSERT_TRUE(grid->EditCell());
    Type("   ");
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(1, 2), "All");

    // An editor that loses the focus with refused text drops the edit.
    grid->SetCurrentCell(2, 1);
    ASSERT_TRUE(grid->EditCell());
    Type("bad");
    ok->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(2, 1), "");
}

// One column set-up and its effect on typed keys: `kept` is what stays in the editor and is then
// written to the cell. A maxLength of 0 sets no limit, nor does an empty mask.
struct MaskCase {
    const char* name;
    const char* mask;
    int maxLength;
    const char* typed;
    const char* kept;
};
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

// EditGrid already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EditGridMask : public EditGrid, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(EditGridMask, TheEditorTakesOnlyWhatTheColumnAllows) {
    const MaskCase& c = GetParam();
    grid->SetColumnEditMask(1, c.mask);
    grid->SetColumnMaxLength(1, c.maxLength);
    grid->SetCurrentCell(1, 1);
    ASSERT_TRUE(grid->EditCell());
    Type(c.typed);
    EXPECT_EQ(EditorText(), c.kept);
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(1, 1), c.kept);
}

// A refused key uses up no place in the mask: 1a2b34 against three digits skips a and b, keeps 1,
// 2 and 3, and then has no room for 4. With eight & and a maxLength of 3 the shorter limit wins,
// so abcdef stops at abc.
INSTANTIATE_TEST_SUITE_P(
    Masks, EditGridMask,
    ::testing::Values(MaskCase{"DigitsOnly", "999; ", 0, "1a2b34", "123"},
                      MaskCase{"LettersAndDigits", "aaaaaaaa", 0, "Ab-1 c_d9xyz", "Ab1cd9xy"},
                      MaskCase{"AnyCharacter", "&&&&", 0, "a,b\"c", "a,b\""},
                      MaskCase{"LengthOnly", "", 5, "abcdefgh", "abcde"},
                      MaskCase{"ShorterOfMaskAndLength", "&&&&&&&&", 3, "abcdef", "abc"},
                      MaskCase{"NoLimit", "", 0, "free text, any length", "free text, any length"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditGrid, StartEditRunsBeforeTheEditorOpensSoItCanSetTheMask) {
    int started = 0;
    grid->SetStartEdit([&](int row, int col) {
        ++started;
        grid->SetColumnEditMask(col, row == 1 ? "99" : "??");
    });
    grid->SetCurrentCell(1, 1);
    ASSERT_TRUE(grid->EditCell());
    Type("a12");
    EXPECT_EQ(EditorText(), "12");
    Key(Qt::Key_Escape);
    grid->SetCurrentCell(2, 1);
    ASSERT_TRUE(grid->EditCell());
    Type("a12b");
    EXPECT_EQ(EditorText(), "ab");
    EXPECT_EQ(started, 2);
}

TEST_F(EditGrid, AListedColumnIsEditedByChoosingAnEntry) {
    grid->SetColumnComboList(0, {"INCLUDE", "EXCLUDE"});
    grid->SetTextMatrix(1, 0, "EXCLUDE");
    grid->SetCurrentCell(1, 0);
    ASSERT_TRUE(grid->EditCell());
    // A column with a list opens a QComboBox in place of a line edit, with the cell's present text
    // already chosen.
    auto* combo = qobject_cast<QComboBox*>(grid->Editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "EXCLUDE");
    combo->setCurrentIndex(0);
    EXPECT_TRUE(grid->CommitEdit());
    EXPECT_EQ(grid->TextMatrix(1, 0), "INCLUDE");
}

TEST_F(EditGrid, EditOnFocusOpensTheEditorWheneverTheCurrentCellMoves) {
    grid->EditOnFocus(true);
    grid->SetCurrentCell(2, 0);
    // Lets pending events run before looking, as the editor need not open inside the
    // SetCurrentCell call.
    QApplication::processEvents();
    ASSERT_TRUE(grid->IsEditing());
    Type("x");
    Key(Qt::Key_Return);  // committed; the editor opens again on the same cell
    QApplication::processEvents();
    EXPECT_EQ(grid->TextMatrix(2, 0), "x");
    EXPECT_TRUE(grid->IsEditing());
    grid->CancelEdit();
    grid->SetCurrentCell(3, 2);
    QApplication::processEvents();
    EXPECT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->Row(), 3);

    grid->CancelEdit();
    grid->SetRows(1);  // no data rows: nothing to edit
    // Moves the focus away and back so that the grid gains it anew; setFocus on a widget that
    // already has it sends no focus event.
    ok->setFocus();
    grid->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(grid->IsEditing());
}

TEST_F(EditGrid, ColumnsAlignAndFitTheirContents) {
    grid->SetColumnAlignment(1, Qt::AlignRight);
    grid->SetTextMatrix(1, 1, "12");
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    grid->SetColWidth(2, 60);
    EXPECT_EQ(grid->ColWidth(2), 60);
    grid->SetTextMatrix(1, 2, "a rather long description of a shift");
    grid->AutoSizeColumns(0, 2);
    // Compared with the text's width in the grid's own font, as a fixed number of pixels would
    // hold for one font only.
    EXPECT_GT(grid->ColWidth(2), grid->fontMetrics().horizontalAdvance("a rather long description"));
    SaveScreenshot({&window}, "CEditGrid");
}

}  // namespace
}  // namespace tavo::test
