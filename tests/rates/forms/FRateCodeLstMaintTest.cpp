/*
 * Works the rate code list window: filling it, narrowing it to one rate table through the combo,
 * adding, duplicating and removing tables and codes, and opening the rate and shift editors. Tests
 * seed rows through the data class or plain SQL, call RefreshList and then click, comparing the
 * list, the combo and the stored rows. Input box replies, window scripts and message box answers
 * must be set up before the click that uses them, because the click returns only when the whole
 * exchange is over. The last test reaches the same list through the main window instead of the
 * fixture.
 */
#include "rates/forms/CFRateCodeLstMaint.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "RateWindowOpening.h"
#include "rates/RateFixture.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CEditGrid.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using test::Find;

class RateCodeList : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        if (IsSkipped()) return;
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        list = Find<CKeyedList>(window, "lvwRateCodes");
        combo = Find<QComboBox>(window, "cmbRateTable");
    }

    // An index of 0 keeps whatever index AddRateCode gave the row; any other value is written over
    // it with SQL. A failing ASSERT returns from this helper only, so the test itself would go on.
    void Add(const std::string& table, const std::string& code, long index = 0) {
        ASSERT_TRUE(rates.AddRateCode(0, table, code)) << rates.LastErrorMessage();
        if (index != 0) {
            conn->Execute("UPDATE TAVORate SET RateIndex = " + std::to_string(index) +
                          " WHERE RateTable = '" + table + "' AND RateCode = '" + code + "'");
        }
    }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    bool Enabled(const char* button) { return Find<QPushButton>(window, button)->isEnabled(); }
    // The entry "All" is part of the result, ahead of the table names.
    std::vector<std::string> Tables() {
        std::vector<std::string> tables;
        for (int i = 0; i < combo->count(); ++i) tables.push_back(combo->itemText(i).toStdString());
        return tables;
    }
    /// "table|code" of every row in list order (blanks that a CHAR column
    /// pads with left off).
    std::vector<std::string> Rows() {
        // Value gives the data behind a cell, while Text gives what is shown, such as "0007" for
        // the index 7.
        std::vector<std::string> rows;
        for (int r = 0; r < list->Count(); ++r)
            rows.push_back(vb::RTrim(list->Value(r, 0)) + "|" + vb::RTrim(list->Value(r, 1)));
        return rows;
    }
    std::string Count() { return Find<QLabel>(window, "lblRateCodeCount")->text().toStdString(); }
    // Query ends every column with a bar, so a row reads "STD|CPU|" here but "STD|CPU" from Rows.
    // The sort order is spelled out so that the comparison does not hang on the order of storage.
    std::vector<std::string> Stored() {
        return Query("SELECT RateTable, RateCode FROM TAVORate ORDER BY RateTable, RateCode");
    }
    void SelectRows(std::initializer_list<int> rows) {
        // The Select flag below adds to what is already selected, so an earlier selection has to
        // go first. The Rows flag widens each index in column 0 to its whole row.
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->Model().index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    CFRateCodeLstMaint wrapper;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
    QComboBox* combo = nullptr;
};

TEST_P(RateCodeList, AnEmptyDatabaseGetsItsFirstRateInStandard) {
    ASSERT_TRUE(wrapper.RefreshList(""));
    EXPECT_EQ(window->windowTitle().toStdString(), "Rate Code List Maintenance");
    EXPECT_EQ(Tables(), std::vector<std::string>{"All"});
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(Count(), "Rate Code Entries: 0");
    // Without any rate table the three table buttons are off, and adding a rate code is the way to
    // get a first table.
    EXPECT_FALSE(Enabled("btnAddRateTable"));
    EXPECT_FALSE(Enabled("btnDuplicateRateTable"));
    EXPECT_FALSE(Enabled("btnRemoveRateTable"));
    EXPECT_TRUE(Find<QPushButton>(window, "btnOK")->isDefault());

    // The new code is opened in the editor; after Cancel it stays in the table.
    test::WindowScript script;
    // One reply is enough: it names the code, and no table is asked for because the first code
    // goes into STANDARD.
    script.AnswerInputBox("Default");
    std::string edited;
    script.When("FRateCodeMaint", [&](QWidget& editor) {
        edited = Find<QGroupBox>(&editor, "fraRate")->title().toStdString();
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    Click("btnAddRateCode");
    EXPECT_EQ(edited, "[ STANDARD / Default ]");
    // The row is written before the editor opens, so Cancel there drops only the edits and not the
    // code.
    EXPECT_EQ(Stored(), std::vector<std::string>{"STANDARD|Default|"});
    EXPECT_EQ(Tables(), (std::vector<std::string>{"All", "STANDARD"}));
    EXPECT_EQ(combo->currentText().toStdString(), "STANDARD");
    EXPECT_EQ(Rows(), std::vector<std::string>{"STANDARD|Default"});
    EXPECT_EQ(Count(), "Rate Code Entries: 1");
    EXPECT_TRUE(Enabled("btnRemoveRateTable"));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(RateCodeList, RowsKeepTheirExactValuesAndLongCodesGetUniqueKeys) {
    // Only SQLite stores a rate code longer than its 8 characters (from a feed).
    if (GetParam() != test::DbKind::SQLite) GTEST_SKIP() << "rate codes are CHAR(8) here";
    Add("STD", "LONGCODE_ONE", 7);
    // Both codes begin with the same eight characters, LONGCODE, which makes their list keys
    // collide. The indexes 7 and 12345 lie on either side of four digits for the format check
    // below.
    Add("STD", "LONGCODE_TWO", 12345);
    Add("OTHER", "CPU", 1);
    ASSERT_TRUE(wrapper.RefreshList(""));
    EXPECT_EQ(Tables(), (std::vector<std::string>{"All", "OTHER", "STD"}));
    EXPECT_EQ(combo->currentText().toStdString(), "All");
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"OTHER|CPU", "STD|LONGCODE_ONE", "STD|LONGCODE_TWO"}));
    // The key is "R#", the table filled up to eight characters and the first eight characters of
    // the code. The second code would get the same key, so "#2" is added to it.
    EXPECT_EQ(list->Key(1).toStdString(), "R#STD     LONGCODE");
    EXPECT_EQ(list->Key(2).toStdString(), "R#STD     LONGCODE#2");
    // The index is filled with zeros to four digits, and a longer one is shown whole.
    EXPECT_EQ(list->Text(1, 3).toStdString(), "0007");
    EXPECT_EQ(list->Text(2, 3).toStdString(), "12345");
    EXPECT_EQ(Count(), "Rate Code Entries: 3");
    // The first row is selected without an earlier selection.
    EXPECT_EQ(list->SelectedRow(), 0);

    // Removing the second long code removes exactly it (no padded or cut value).
    host.msgBox->Answer(host::vbYes);
    SelectRows({2});
    Click("btnRemoveRateCode");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Do you want to remove rate code 'LONGCODE_TWO' from rate table 'STD'?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove Rate Code");
    // The second of Yes, No and Cancel is No, so a hasty Enter removes nothing.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"OTHER|CPU|", "STD|LONGCODE_ONE|"}));
    // The combo leaves "All" for the table of the removed code. OTHER|CPU is therefore still
    // stored but no longer listed.
    EXPECT_EQ(combo->currentText().toStdString(), "STD");
    EXPECT_EQ(Rows(), std::vector<std::string>{"STD|LONGCODE_ONE"});
}

TEST_P(RateCodeList, SeveralRemovalsAskOnceOrForEachUntilCancel) {
    for (const char* code : {"A", "B", "C"}) Add("STD", code);
    Add("OTHER", "X");
    ASSERT_TRUE(wrapper.RefreshList("STD"));
    ASSERT_EQ(Rows(), (std::vector<std::string>{"STD|A", "STD|B", "STD|C"}));

    // Yes to the first question, Yes for A, Cancel at B: only A goes.
    SelectRows({0, 1, 2});
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbCancel);
    Click("btnRemoveRateCode");
    // Three boxes for three codes: the opening question, A and B. Cancel at B ends the run, so C
    // is not asked about, and A, already removed, does not come back.
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Would you like to confirm deleting each rate code?");
    // The default here is the third button, Cancel, because No does not mean "keep": it removes
    // all selected codes without further questions.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"STD|B", "STD|C"}));

    // No to the first question removes every selected code without asking more.
    host.msgBox->shown.clear();
    // B and C have moved up to rows 0 and 1 now that A is gone.
    SelectRows({0, 1});
    host.msgBox->Answer(host::vbNo);
    Click("btnRemoveRateCode");
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Stored(), std::vector<std::string>{"OTHER|X|"});
    // With one table left, it is selected.
    EXPECT_EQ(combo->currentText().toStdString(), "OTHER");
}

TEST_P(RateCodeList, RateShiftsOfTheSelectedCodesAreRemoved) {
    Add("STD", "CPU");
    RateShiftValues shift;
    shift.Description = "Night";
    ASSERT_TRUE(rates.AddRateShift("STD", "CPU", "2", shift)) << rates.LastErrorMessage();
    ASSERT_TRUE(wrapper.RefreshList(""));
    host.msgBox->Answer(host::vbYes);
    // Acts on the row the refresh selected. Only the shifts go; the rate code itself must stay, as
    // the last check shows.
    Click("btnRemoveRateShifts");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Do you want to remove rate shifts for rate code 'CPU' from rate table 'STD'?");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "0");
    EXPECT_EQ(Stored(), std::vector<std::string>{"STD|CPU|"});
}

TEST_P(RateCodeList, TablesAreAddedDuplicatedAndRemovedAfterTwoQuestions) {
    Add("STD", "CPU", 3);
    ASSERT_TRUE(wrapper.RefreshList(""));
    EXPECT_TRUE(Enabled("btnAddRateTable"));

    test::WindowScript script;
    script.AnswerInputBox("NIGHT");
    Click("btnAddRateTable");
    EXPECT_EQ(combo->currentText().toStdString(), "NIGHT");
    // A new table is not left empty: it starts with a code named Default.
    EXPECT_EQ(Rows(), std::vector<std::string>{"NIGHT|Default"});

    // A name differing only in case is refused; another name copies the table.
    script.AnswerInputBox("night");
    // NIGHT is the current table at this point, so "night" would be a copy under its own name. The
    // refusal uses up the reply, and the next attempt needs a new one.
    Click("btnDuplicateRateTable");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Rate tables cannot be named the same.");
    // Changing the combo refills the list. It also makes STD the table to copy, so the copy must
    // hold CPU and not the Default of NIGHT.
    combo->setCurrentIndex(combo->findText("STD"));
    EXPECT_EQ(Rows(), std::vector<std::string>{"STD|CPU"});
    script.AnswerInputBox("COPY");
    Click("btnDuplicateRateTable");
    EXPECT_EQ(combo->currentText().toStdString(), "COPY");
    EXPECT_EQ(Rows(), std::vector<std::string>{"COPY|CPU"});
    // Qt returns null here only when no override cursor is left; one that was set and not restored
    // would cover the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // No to the first question, then Cancel at the warning, keep the table.
    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbNo);
    Click("btnRemoveRateTable");
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbCancel);
    Click("btnRemoveRateTable");
    // The first attempt ended at its question with one box, the second went on to the warning with
    // two. The warning is therefore at index 2.
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Okay to remove rate table 'COPY' and all of its rate codes?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove Rate Code Table");
    EXPECT_EQ(host.msgBox->shown[2].prompt,
              "Warning: Removing a rate table cannot be reversed.\r\n\r\nPress Cancel now to "
              "stop removal of rate table 'COPY'. Otherwise, press OK.");
    // With OK and Cancel the second button is Cancel, so Enter at the warning keeps the table.
    EXPECT_EQ(host.msgBox->shown[2].style,
              host::vbOKCancel | host::vbExclamation | host::vbDefaultButton2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate WHERE RateTable = 'COPY'"), "1");
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbOK);
    Click("btnRemoveRateTable");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate WHERE RateTable = 'COPY'"), "0");
    EXPECT_EQ(Tables(), (std::vector<std::string>{"All", "NIGHT", "STD"}));
    // Two tables are left, so the combo goes back to "All", where there is no single table to
    // remove. With just one table left it would select that one.
    EXPECT_EQ(combo->currentText().toStdString(), "All");
    EXPECT_FALSE(Enabled("btnRemoveRateTable"));

    // "Add Rate" under "All" asks for a table first.
    host.msgBox->shown.clear();
    Click("btnAddRateCode");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Please select a rate table first.");

    window->resize(700, 360);
    window->show();
    test::SaveScreenshot({window}, "FRateCodeLstMaint");
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
}

TEST_P(RateCodeList, EditRateOpensTheEditorAndOkShowsTheCodesTable) {
    Add("NIGHT", "CPU", 3);
    Add("STANDARD", "DAY", 1);
    ASSERT_TRUE(wrapper.RefreshList(""));
    EXPECT_EQ(combo->currentText().toStdString(), "All");
    // Rows come in table order, NIGHT before STANDARD, so row 1 is the code whose editor is
    // scripted below.
    list->SelectRow(1);
    ASSERT_EQ(Rows()[1], "STANDARD|DAY");
    test::WindowScript script;
    script.When("FRateCodeMaint", [](QWidget& editor) {
        // Without the blanks a fixed-width column pads the codes with.
        EXPECT_EQ(Find<QGroupBox>(&editor, "fraRate")->title().toStdString(), "[ STANDARD / DAY ]");
        test::SaveScreenshot({&editor}, "FRateCodeMaint-FromTheList");
        Find<QLineEdit>(&editor, "txtRateDescription")->setText("Day rate");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Click("btnEditRateCode");
    // The list stood at "All" before the edit; OK moves it to the table of the saved code, which
    // leaves one row.
    EXPECT_EQ(combo->currentText().toStdString(), "STANDARD");
    EXPECT_EQ(Rows(), std::vector<std::string>{"STANDARD|DAY"});
    EXPECT_EQ(list->Text(0, 5).toStdString(), "Day rate");

    // Cancel refills nothing; a double click edits too.
    combo->setCurrentIndex(0);
    // Entry 0 is "All", and choosing it brings the codes of both tables back.
    ASSERT_EQ(list->Count(), 2);
    list->SelectRow(0);
    script.When("FRateCodeMaint", [](QWidget& editor) {
        // simplified() squeezes runs of blanks into one, so this title is compared without regard
        // to padding.
        EXPECT_EQ(Find<QGroupBox>(&editor, "fraRate")->title().simplified().toStdString(),
                  "[ NIGHT / CPU ]");
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    // The signal is emitted directly, with no mouse event behind it, and names the row that is
    // already selected.
    emit list->doubleClicked(list->Model().index(0, 0));
    EXPECT_EQ(combo->currentText().toStdString(), "All");

    // Several rows: one only.
    SelectRows({0, 1});
    Click("btnEditRateCode");
    Click("btnRateShifts");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Please select only one rate to be edited.");
    EXPECT_EQ(host.msgBox->shown[1].prompt, "Please select only one rate to be edited.");
    // The two windows are the edit closed with OK and the one cancelled. The clicks with two rows
    // selected opened none.
    EXPECT_EQ(script.Shown().size(), 2u);
}

TEST_P(RateCodeList, EditRateShiftsOpensTheShiftWindowOnlyOnAReadableList) {
    Add("STANDARD", "DAY", 1);
    ASSERT_TRUE(wrapper.RefreshList(""));
    test::WindowScript script;
    script.When("FRateShiftMaint", [](QWidget& shifts) {
        auto* grid = Find<CEditGrid>(&shifts, "grdMain");
        // Cell (1, 1) holds the value of shift '2', as the query after the click shows: it finds
        // one row with that shift code and the value 4.5.
        grid->SetTextMatrix(1, 1, "4.5");
        Find<QPushButton>(&shifts, "btnOk")->click();
    });
    Click("btnRateShifts");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FRateShiftMaint"});
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE ShiftCode = '2' AND RateValue = 4.5"),
        "1");

    conn->Execute("DROP TABLE TAVORateShift");
    Click("btnRateShifts");  // the failure is shown, the window is not
    // The count still stands at the one window from the first click, so the failed read opened
    // nothing.
    EXPECT_EQ(script.Shown().size(), 1u);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load rate shift table: ", 0), 0u);
}

TEST_P(RateCodeList, AnExistingCodeIsRefusedAndAFailedReadIsShown) {
    Add("STD", "CPU");
    ASSERT_TRUE(wrapper.RefreshList(""));
    test::WindowScript script;
    script.AnswerInputBox("CPU");
    // STD is the only table and thus already selected, so the single reply is taken as the code
    // and no table has to be chosen.
    Click("btnAddRateCode");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Rate code 'CPU' already exists in rate table 'STD'");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);

    // A list that cannot be read says why and keeps the table and the codes
    // it showed.
    host.msgBox->shown.clear();
    conn->Execute("DROP TABLE TAVORate");
    // The refresh must report the failure in its result as well as on screen, and it must not
    // empty the list before it knows that the read works.
    EXPECT_FALSE(wrapper.RefreshList(""));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load rate table list: Err#", 0), 0u)
        << host.msgBox->shown[0].prompt;
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    EXPECT_EQ(Rows(), std::vector<std::string>{"STD|CPU"});
    EXPECT_EQ(Tables(), (std::vector<std::string>{"All", "STD"}));
    EXPECT_EQ(combo->currentText().toStdString(), "STD");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateCodeList);

// The main window's test database has no rate table, so the rate codes
// cannot be read: the list is not shown as if no code were stored. (Opened
// over a database it reads: RateWindowsUnreadTest.)
TEST(RateCodeListFromTheMainWindow, RateCodesThatCannotBeReadAreNotShown) {
    // This test has no fixture, so it sets up its own scripted host, and does so before the main
    // window exists so that boxes shown while connecting are caught too.
    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    // The rate windows have to be registered with the controller before the node click can open
    // one of them.
    AddRateWindows(main.controller.RegisteredWindows());
    // Drops any box shown during start-up, so that the count below belongs to the node click
    // alone.
    host.msgBox->shown.clear();
    test::WindowScript script;  // fails the test for any window shown
    main.controller.NodeClick("KEY_MAINT_RATE");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load rate table list: Err#", 0), 0u)
        << host.msgBox->shown[0].prompt;
}

}  // namespace
}  // namespace tavo
