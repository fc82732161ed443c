/*
 * Works the grid window for the shift rates of one rate table and code, and compares its cells
 * with the rows of TAVORateShift. RefreshShiftList fills the grid, edits go in by keyboard or
 * SetTextMatrix, and the OK click either writes the eight shifts as a unit or asks about removing
 * them when their values are all zero. Grid row r holds shift r + 1, so row 1 is shift 2 and row 8
 * is shift 9. The window is shown without a modal loop, so each click returns straight to the
 * test.
 */
#include "rates/forms/CFRateShiftMaint.h"

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "rates/RateFixture.h"
#include "rates/forms/MRateShiftRules.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CEditGrid.h"

namespace tavo {
namespace {

using test::Find;

class RateShiftWindow : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "DAY")) << rates.LastErrorMessage();
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        grid = Find<CEditGrid>(window, "grdMain");
    }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    /// Edits a cell by keyboard: Enter, the text, Enter.
    void Type(int row, int col, const QString& text) {
        // The first Enter opens the editor and the second ends it if the text is accepted. What is
        // typed replaces the old content: a cell showing 0 reads 2,5 after 2,5 is typed. A failed
        // ASSERT leaves this helper but not the calling test.
        grid->SetCurrentCell(row, col);
        QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_NE(grid->Editor(), nullptr);
        QTest::keyClicks(grid->Editor(), text);
        QTest::keyClick(grid->Editor(), Qt::Key_Return);
    }
    // One line per stored shift with a bar after each column; an empty column leaves nothing
    // between its bars, as in "4|||||".
    std::string Stored(const std::string& columns) {
        std::string rows;
        for (const std::string& row : Query("SELECT " + columns +
                                            " FROM TAVORateShift WHERE RateTable = 'STANDARD' "
                                            "AND RateCode = 'DAY' ORDER BY ShiftCode"))
            rows += row + "\n";
        return rows;
    }
    // Sets columns the grid does not show, such as RateValue1, the dates and Comments, so that a
    // save can be caught losing them. Shift 3 appears in grid row 2.
    void StoreShift3() {
        conn->Execute(
            "INSERT INTO TAVORateShift (RateTable, RateCode, ShiftCode, RateValue, Description, "
            "RateValue1, RateValue7, EffDate, TermDate, Comments) VALUES ('STANDARD', 'DAY', '3', "
            "7.25, 'Night', 'F', '$', '2020-01-01 00:00:00', '2025-12-31 00:00:00', 'keep me')");
    }

    CFRateShiftMaint wrapper;
    QWidget* window = nullptr;
    CEditGrid* grid = nullptr;
};

TEST_P(RateShiftWindow, ShowsEightShiftsOfTheCode) {
    StoreShift3();
    ASSERT_TRUE(wrapper.RefreshShiftList("STANDARD", "DAY"));
    EXPECT_EQ(window->windowTitle().toStdString(), "Rate Shift Maintenance");
    EXPECT_EQ(Find<QLabel>(window, "lblRateTableAndCode")->text().toStdString(),
              "[ STANDARD / DAY ]");
    EXPECT_EQ(Find<QLabel>(window, "lblUsageMessage")->text().toStdString(),
              "Keyboard Usage: Press the Enter key to edit a cell.  Use the arrow keys to "
              "navigate between cells.");
    // One heading row and eight shifts, 2 to 9; shift 1 has no row here.
    ASSERT_EQ(grid->Rows(), 9);
    ASSERT_EQ(grid->Cols(), 3);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->TextMatrix(0, 1), "Rate Value");
    EXPECT_EQ(grid->TextMatrix(0, 2), "Description");
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(grid->TextMatrix(row, 0), "Shift #" + QString::number(row + 1));
        EXPECT_EQ(grid->CellBackColor(row, 0), window->palette().color(QPalette::Button));
        if (row == 2) continue;
        EXPECT_EQ(grid->TextMatrix(row, 1), "0");
        EXPECT_EQ(grid->TextMatrix(row, 2), "");
    }
    EXPECT_EQ(grid->TextMatrix(2, 1), "7.25");
    EXPECT_EQ(grid->TextMatrix(2, 2), "Night");
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_FALSE(grid->CanEdit(1, 0));
    window->show();
    test::SaveScreenshot({window}, "FRateShiftMaint");
}

TEST_P(RateShiftWindow, OkWritesAllEightShiftsKeepingTheirOtherColumns) {
    StoreShift3();
    ASSERT_TRUE(wrapper.RefreshShiftList("STANDARD", "DAY"));
    window->show();
    QApplication::setActiveWindow(window);
    grid->setFocus();
    Type(1, 1, "12.5");
    Type(1, 2, "Day rate");
    // A rate value is never edited into text that is not a number.
    Type(4, 1, "abc");
    // The closing Enter was not accepted for abc, so the editor is still open and has to be
    // cancelled before another cell is used.
    EXPECT_TRUE(grid->IsEditing());
    grid->CancelEdit();
    EXPECT_EQ(grid->TextMatrix(4, 1), "0");
    // Delete clears a rate value (stored as 0), never a row label.
    grid->SetCurrentCell(2, 1);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->TextMatrix(2, 1), "");
    grid->SetCurrentCell(2, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->TextMatrix(2, 0), "Shift #3");

    Click("btnOk");
    EXPECT_TRUE(host.msgBox->shown.empty());  // one value is not zero: no question
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(wrapper.UserCancel());
    // Eight rows are stored although one existed and one more was filled in. Shift 3 keeps F, $
    // and its comment, which have no column in the grid.
    EXPECT_EQ(Stored("ShiftCode, Description, RateValue1, RateValue7, Comments"),
              "2|Day rate||||\n3|Night|F|$|keep me|\n4|||||\n5|||||\n6|||||\n7|||||\n"
              "8|||||\n9|||||\n");
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE ShiftCode = '2' AND RateValue = 12.5"),
        "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE ShiftCode = '3' AND RateValue = 0"),
              "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE ShiftCode = '3' AND "
                     "EffDate = '2020-01-01 00:00:00' AND TermDate = '2025-12-31 00:00:00'"),
              "1");
}

TEST_P(RateShiftWindow, RateValuesAreTypedAndShownInTheUsersLocale) {
    vb::RegionalSettings comma;
    comma.decimalSeparator = ',';
    comma.groupSeparator = '.';
    // The locale is shared by the whole program, so the results are first copied to locals and
    // checked after it is set back; a failed ASSERT in between would otherwise leave the comma for
    // later tests.
    host::SetLocale(std::make_shared<host::FixedLocale>(comma));
    StoreShift3();
    const bool refreshed = wrapper.RefreshShiftList("STANDARD", "DAY");
    const QString shown = grid->TextMatrix(2, 1);
    window->show();
    QApplication::setActiveWindow(window);
    grid->setFocus();
    Type(1, 1, "2,5");
    const QString typed = grid->TextMatrix(1, 1);
    Click("btnOk");
    host::SetLocale(nullptr);
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(shown, "7,25");
    EXPECT_EQ(typed, "2,5");
    // The comma is the decimal sign here and the point the group sign, so 2,5 has to reach the
    // database as 2.5 and not as 25.
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE ShiftCode = '2' AND RateValue = 2.5"),
        "1");
    // An untouched value goes through the same conversion: 7.25 is shown as 7,25 and read back as
    // 7.25.
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE ShiftCode = '3' AND RateValue = 7.25"),
        "1");
}

// A code without stored shifts fills the grid with zeros, which brings up the question on OK. Each
// answer is set before the click, since the box is asked for while click() runs.
TEST_P(RateShiftWindow, TheZeroValueQuestionIsAnsweredThreeWays) {
    ASSERT_TRUE(wrapper.RefreshShiftList("STANDARD", "DAY"));
    window->show();

    // Cancel: nothing stored, the window stays open.
    host.msgBox->Answer(host::vbCancel);
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, MRateShiftRules::ZeroValueQuestion());
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "All rate shifts have a zero value.\r\n\r\n Do you want to remove all shifts?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove Rate Shifts");
    // The second button, No, is the default, so a plain Enter does not remove the shifts.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "0");

    // No: eight zero rates are saved with the defaults of new shifts.
    host.msgBox->Answer(host::vbNo);
    Click("btnOk");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE RateValue = 0 AND "
                     "EffDate = '1980-01-01 00:00:00'"),
              "8");

    // Yes: every shift of the code is removed.
    ASSERT_TRUE(wrapper.RefreshShiftList("STANDARD", "DAY"));
    window->show();
    host.msgBox->Answer(host::vbYes);
    Click("btnOk");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(wrapper.UserCancel());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "0");
    // One box for each OK click: neither the save nor the removal showed another.
    EXPECT_EQ(host.msgBox->shown.size(), 3u);
}

TEST_P(RateShiftWindow, AFailingShiftLeavesTheStoredShiftsAsTheyWere) {
    StoreShift3();
    // Shift 5 is not stored yet, so saving it means an insert that either database refuses, while
    // shifts 2 to 4 would be accepted.
    if (GetParam() == test::DbKind::SQLite)
        conn->Execute(
            "CREATE TRIGGER RefuseShift5 BEFORE INSERT ON TAVORateShift WHEN "
            "NEW.ShiftCode = '5' BEGIN SELECT RAISE(ABORT, 'shift 5 refused'); END");
    else
        conn->Execute(
            "ALTER TABLE TAVORateShift ADD CONSTRAINT RefuseShift5 CHECK (ShiftCode <> '5')");
    ASSERT_TRUE(wrapper.RefreshShiftList("STANDARD", "DAY"));
    window->show();
    // Shift 2 would be new and shift 3 changed, so a partial save would show up in the final check
    // through either of them.
    grid->SetTextMatrix(1, 1, "3");
    grid->SetTextMatrix(2, 2, "changed");
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to update rate shift table: ", 0), 0u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Stored("ShiftCode, Description"), "3|Night|\n");
}

TEST_P(RateShiftWindow, AnUnreadableListKeepsTheWindowClosed) {
    conn->Execute("DROP TABLE TAVORateShift");
    // A failed read gives one message and returns false, which tells the caller not to show the
    // window.
    EXPECT_FALSE(wrapper.RefreshShiftList("STANDARD", "DAY"));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load rate shift table: ", 0), 0u);
    EXPECT_FALSE(window->isVisible());
}

TEST_P(RateShiftWindow, CancelWritesNothing) {
    ASSERT_TRUE(wrapper.RefreshShiftList("STANDARD", "DAY"));
    window->show();
    grid->SetTextMatrix(1, 1, "5");
    Click("btnCancel");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(wrapper.UserCancel());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "0");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateShiftWindow);

}  // namespace
}  // namespace tavo
