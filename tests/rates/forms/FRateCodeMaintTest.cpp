/*
 * Tests the rate code editor on one seeded code, STANDARD/DAY: how stored values are shown, what
 * OK makes of the boxes, and which input keeps the window open. Open loads the code and shows the
 * window without blocking; a test then changes boxes, clicks a button and reads the row back
 * through the data class or SQL. An OK that succeeds hides the window, so a further edit starts
 * with another Open, which also replaces leftover text with the stored values. The group tree and
 * the shift window open on top of the editor and are scripted before the click.
 */
#include "rates/forms/CFRateCodeMaint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "rates/RateFixture.h"
#include "rates/forms/MRateCodeRules.h"
#include "testsupport/FormsHarness.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using test::Find;

class RateCodeEditor : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        if (IsSkipped()) return;
        // Every test starts from this one row. If it cannot be added, the fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "DAY")) << rates.LastErrorMessage();
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
    }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    QLineEdit* Box(const char* name) { return Find<QLineEdit>(window, name); }
    QComboBox* Combo(const char* name) { return Find<QComboBox>(window, name); }
    QCheckBox* Check(const char* name) { return Find<QCheckBox>(window, name); }
    void Set(const char* box, const std::string& text) {
        Box(box)->setText(QString::fromStdString(text));
    }
    std::string Text(const char* box) { return Box(box)->text().toStdString(); }
    void Choose(const char* combo, const char* entry) {
        QComboBox* c = Combo(combo);
        c->setCurrentIndex(c->findText(entry));
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // sent by hand to let the window react. An unknown entry would give index -1 and leave the
        // combo without a choice.
        emit c->activated(c->currentIndex());
    }
    // The result is text, so numbers are compared as strings. The filter names only the code,
    // which is enough while a single table holds DAY.
    std::string Column(const std::string& column) {
        return Scalar("SELECT " + column + " FROM TAVORate WHERE RateCode = 'DAY'");
    }
    /// Opens the editor on STANDARD/DAY and shows it (modeless, so a test can
    /// click its buttons).
    void Open() {
        ASSERT_TRUE(wrapper.RefreshRateCode("STANDARD", "DAY"));
        window->show();
    }
    long Group() { return rates.GetRateGroupForRateCode("DAY"); }

    CFRateCodeMaint wrapper;
    QWidget* window = nullptr;
};

TEST_P(RateCodeEditor, ShowsTheFlagsAsStoredAndWritesThemBack) {
    RateCodeValues values;
    // The values are read first so that fields not set below go back as they were.
    ASSERT_TRUE(rates.GetRateCode("STANDARD", "DAY", values));
    values.Description = "  Day shift  ";
    values.RateValue = 2.5;
    values.RateIndex = 7;
    // The flag at index i belongs to the widget numbered i + 1: "#" at index 2 is cmbRateValue3
    // and "Z" at index 9 is txtRateValue10. "x", the blank and the empty string stand for values
    // the editor does not show as set.
    values.Flags = {"F", "x", "#", "N", "3", "T", "$", " ", "Q", "Z", ""};
    values.Factor = 1.25;
    values.EffectiveDate = vb::DateSerial(2021, 3, 1);
    values.Comments = "comment";
    values.CurrencySymbol = "EUR";
    ASSERT_TRUE(rates.UpdateRateCode("STANDARD", "DAY", values)) << rates.LastErrorMessage();
    Open();
    EXPECT_EQ(window->windowTitle().toStdString(), "Rate Code Maintenance");
    EXPECT_EQ(Find<QGroupBox>(window, "fraRate")->title().toStdString(), "[ STANDARD / DAY ]");
    EXPECT_EQ(Text("txtRateDescription"), "Day shift");
    EXPECT_EQ(Text("txtRateValue"), "2.5");
    EXPECT_EQ(Text("txtRateIndex"), "7");
    EXPECT_TRUE(Check("chkRateValue1")->isChecked());
    EXPECT_FALSE(Check("chkRateValue2")->isChecked());  // "x" is not "M"
    EXPECT_EQ(Combo("cmbRateValue3")->currentText().toStdString(), "Multiply By Conversion Factor");
    // The factor box can be used only with the conversion stored as "#"; with "Divide By 60"
    // further down it is disabled.
    EXPECT_TRUE(Box("txtFactor")->isEnabled());
    EXPECT_EQ(Text("txtFactor"), "1.25");
    EXPECT_TRUE(Check("chkRateValue4")->isChecked());
    EXPECT_EQ(Combo("cmbRateValue5")->currentText().toStdString(), "3");
    EXPECT_EQ(Combo("cmbRateValue6")->currentText().toStdString(), "Subtotal");
    EXPECT_TRUE(Check("chkRateValue7")->isChecked());
    EXPECT_FALSE(Box("txtRateValue")->isVisible());  // flat fee: the value is hidden
    EXPECT_FALSE(Find<QLabel>(window, "lblValue")->isVisible());
    EXPECT_EQ(Text("txtRateValue8"), "");
    EXPECT_EQ(Text("txtRateValue10"), "Z");
    EXPECT_FALSE(Check("chkRateValue11")->isChecked());
    // A group entry is the name filled up or cut to 32 characters, followed by the group's number
    // in six digits. "All Unassigned" has 14 characters, so 18 blanks come before 000001.
    EXPECT_EQ(Combo("cmbRateGroups")->currentText().toStdString(),
              vb::Left("All Unassigned" + std::string(32, ' '), 32) + "000001");
    test::SaveScreenshot({window}, "FRateCodeMaint");

    // A factor with nine digits after the point is cut to eight (not rounded).
    Set("txtFactor", "1.123456789");
    Click("btnOk");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(wrapper.UserCancel());
    // The box itself holds the shortened text after OK, so the cut is made in the window and not
    // just in the stored value.
    EXPECT_EQ(Text("txtFactor"), "1.12345678");
    RateCodeValues stored;
    ASSERT_TRUE(rates.GetRateCode("STANDARD", "DAY", stored));
    EXPECT_DOUBLE_EQ(stored.Factor, 1.12345678);
    EXPECT_DOUBLE_EQ(stored.RateValue, 2.5);  // hidden, kept
    EXPECT_EQ(stored.Description, "Day shift");
    // Three flags come back changed: the unknown "x" and the blank are stored as empty, and the
    // empty last flag becomes "N". An unchecked box is thus written as "N" for flag 11 but as an
    // empty string for flag 2.
    EXPECT_EQ(stored.Flags, (RateFlags{"F", "", "#", "N", "3", "T", "$", "", "Q", "Z", "N"}));
    EXPECT_EQ(stored.EffectiveDate, vb::DateSerial(2021, 3, 1));
    EXPECT_EQ(stored.TerminationDate, vb::Date::NoDate());
    EXPECT_EQ(stored.Comments, "comment");
    EXPECT_EQ(stored.CurrencySymbol, "EUR");

    // Another conversion stores factor 0 whatever the box holds; "S" stays "S".
    conn->Execute("UPDATE TAVORate SET RateValue6 = 'S'");
    Open();
    EXPECT_EQ(Combo("cmbRateValue6")->currentText().toStdString(), "Rate Information");
    Choose("cmbRateValue3", "Divide By 60");
    EXPECT_FALSE(Box("txtFactor")->isEnabled());
    // setText also works on a disabled box, so the 9 really is there when OK runs and must be
    // ignored.
    Set("txtFactor", "9");
    // Clearing the flat fee brings the value box back and stores the seventh flag as empty.
    Check("chkRateValue7")->setChecked(false);
    EXPECT_TRUE(Box("txtRateValue")->isVisible());
    EXPECT_EQ(Box("txtRateValue8")->maxLength(), 1);
    Set("txtRateValue8", "a");
    Click("btnOk");
    ASSERT_TRUE(rates.GetRateCode("STANDARD", "DAY", stored));
    EXPECT_EQ(stored.Factor, 0.0);
    EXPECT_EQ(stored.Flags[2], "1");
    EXPECT_EQ(stored.Flags[5], "S");
    EXPECT_EQ(stored.Flags[6], "");
    EXPECT_EQ(stored.Flags[7], "a");
}

// One typed index with the number the row must hold after OK; the name only labels a failure.
struct IndexCase {
    const char* name;
    const char* typed;
    long stored;
};
// Adds nothing to the editor fixture. It gives the index test a suite name of its own, which is
// why the end needs a second instantiation line.
class RateCodeEditorIndex : public RateCodeEditor {};

TEST_P(RateCodeEditorIndex, TheRateIndexBoxBecomesAWholeNumber) {
    // An empty box and a negative number both store 1, while a typed 0 is kept. A fraction is
    // rounded, so 6.6 becomes 7.
    const IndexCase cases[] = {{"Negative", "-5", 1},
                               {"Empty", "", 1},
                               {"Zero", "0", 0},
                               {"Rounded", "6.6", 7},
                               {"Plain", "12", 12}};
    for (const IndexCase& c : cases) {
        Open();
        Set("txtRateIndex", c.typed);
        Click("btnOk");
        EXPECT_EQ(Column("RateIndex"), std::to_string(c.stored)) << c.name;
    }
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// One box, a text it must refuse and the exact message; the message uses a readable name rather
// than that of the box.
struct SlipCase {
    const char* box;
    const char* text;
    const char* message;
};

TEST_P(RateCodeEditor, ATypedNumberThatIsNoNumberIsRefusedAndNothingIsWritten) {
    // The fields get values that are easy to tell from an overwrite. The flag "#" is needed as
    // well, since the factor box counts only with that conversion.
    RateCodeValues values;
    ASSERT_TRUE(rates.GetRateCode("STANDARD", "DAY", values));
    values.RateValue = 4.5;
    values.RateIndex = 3;
    values.Flags[2] = "#";
    values.Factor = 2;
    values.Discount = 7;
    ASSERT_TRUE(rates.UpdateRateCode("STANDARD", "DAY", values)) << rates.LastErrorMessage();
    RateCodeValues before;
    ASSERT_TRUE(rates.GetRateCode("STANDARD", "DAY", before));
    const SlipCase cases[] = {
        {"txtRateValue", "12x.5", "Rate Value must be a number."},
        {"txtRateValue", "1.2.3", "Rate Value must be a number."},
        {"txtRateIndex", "abc", "Rate Index must be a number."},
        {"txtFactor", "1,2x", "Conversion Factor must be a number."},
        {"txtResourceValue", "-", "Resource Value must be a number."},
        {"txtDiscountDollars", "5-", "Discount Dollars must be a number."},
        {"txtDiscount", "12a", "Discount must be a number."},
        {"txtDiscountIndex", "1,2", "Discount Index must be a number."},
    };
    for (const SlipCase& c : cases) {
        // Reloading drops the bad text of the previous round, so each round has exactly one slip
        // and one message.
        Open();
        host.msgBox->shown.clear();
        // This change is valid by itself. It must stay unwritten too, which shows that OK checks
        // the numbers before it stores anything.
        Set("txtRateDescription", "changed");
        // setText goes past the filter that stops typed letters, so it is OK that has to refuse
        // the text.
        Set(c.box, c.text);
        Click("btnOk");
        EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{c.message}) << c.box;
        EXPECT_TRUE(window->isVisible()) << c.box;
        RateCodeValues stored;
        ASSERT_TRUE(rates.GetRateCode("STANDARD", "DAY", stored));
        EXPECT_EQ(stored.Description, before.Description) << c.box;
        EXPECT_EQ(stored.RateValue, 4.5) << c.box;
        EXPECT_EQ(stored.Discount, 7) << c.box;
        EXPECT_EQ(stored.Factor, 2) << c.box;
    }
    // Typed, the letters never reach the box; an emptied value stores 0.
    Open();
    // keyClicks adds to what the box holds, so it is emptied first. Of the keys "12x.5" only the x
    // is dropped, which leaves 12.5.
    Box("txtRateValue")->clear();
    QTest::keyClicks(Box("txtRateValue"), "12x.5");
    EXPECT_EQ(Text("txtRateValue"), "12.5");
    Box("txtDiscount")->clear();
    Click("btnOk");
    EXPECT_FALSE(window->isVisible());
    RateCodeValues stored;
    ASSERT_TRUE(rates.GetRateCode("STANDARD", "DAY", stored));
    EXPECT_EQ(stored.RateValue, 12.5);
    // An emptied discount stores 0, unlike an emptied rate index, which becomes 1.
    EXPECT_EQ(stored.Discount, 0);
}

TEST_P(RateCodeEditor, NumbersBeyondTheirRangeAreRefusedNamingTheBox) {
    Open();
    // The text is a proper number, so it passes the check for that and fails on range: it fits a
    // double but not a whole-number index.
    Set("txtRateIndex", "1E+300");
    Set("txtRateDescription", "changed");
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "The number in 'Rate Index' is out of range: 1E+300");
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(Column("Description"), "changed");

    // The index is put right first so that the next refusal can only be about the value. 1E+400 is
    // beyond even a double, whose limit is about 1.8E+308.
    Set("txtRateIndex", "3");
    Set("txtRateValue", "1E+400");
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, "The number in 'Value' is out of range: 1E+400");
    EXPECT_TRUE(window->isVisible());

    // A refusal of the data class keeps the window open too.
    ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "NIGHT"));
    // NIGHT now has index 3, the number still standing in the index box for DAY. The window has
    // nothing against it, so the refusal comes from the update itself.
    conn->Execute("UPDATE TAVORate SET RateIndex = 3 WHERE RateCode = 'NIGHT'");
    Set("txtRateValue", "1");
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[2].prompt.rfind("Unable to update Rate table: Rate index '3'", 0),
              0u);
    EXPECT_TRUE(window->isVisible());
}

TEST_P(RateCodeEditor, ACodeBelowTheTopLevelKeepsItsGroup) {
    long parent = 0, child = 0;
    // Each call returns the new group's number through its fourth argument, and the first argument
    // places Child under Parent.
    ASSERT_TRUE(rates.AddRateGroup(0, "Parent", "Parent", parent, 0));
    ASSERT_TRUE(rates.AddRateGroup(parent, "Child", "Child", child, 0));
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("DAY", child));
    Open();
    // The number is cut from the right of a zero-filled text: 12 gives "0000012", whose last six
    // characters are 000012.
    EXPECT_EQ(Combo("cmbRateGroups")->currentText().toStdString(),
              vb::Left("Child" + std::string(32, ' '), 32) +
                  vb::Right("00000" + std::to_string(child), 6));
    Click("btnOk");
    // OK is clicked without touching the combo, so a group below the top level must not be
    // replaced by a top-level one.
    EXPECT_EQ(Group(), child);
}

TEST_P(RateCodeEditor, ACodeWithoutGroupIsShownAndLinkedUnderAllUnassigned) {
    // Removes the link but not the group, so the code belongs to no group at all when the editor
    // opens.
    conn->Execute("DELETE FROM TAVORateToRateGroup");
    Open();
    EXPECT_EQ(vb::Left(Combo("cmbRateGroups")->currentText().toStdString(), 14), "All Unassigned");
    Click("btnOk");
    // Showing the entry alone links nothing; the row that ties the code to the group is written by
    // OK.
    EXPECT_EQ(Group(), rates.GetUnassignedRateGroup());
}

TEST_P(RateCodeEditor, AnAddedGroupIsChosenAndLinkedByOk) {
    Open();
    test::WindowScript script;
    script.AnswerInputBox("Batch");
    Click("btnAddRateGroup");
    // The new group is in the database at the top level, under parent 0, as soon as the button is
    // done, while the code's link still waits for OK.
    const long batch = rates.GetRateGroupUID(0, "Batch");
    ASSERT_GT(batch, 0);
    EXPECT_EQ(vb::Left(Combo("cmbRateGroups")->currentText().toStdString(), 5), "Batch");
    EXPECT_NE(Group(), batch);  // only OK links it
    Click("btnOk");
    EXPECT_EQ(Group(), batch);
}

TEST_P(RateCodeEditor, AfterTheGroupTreeTheComboShowsTheStoredGroup) {
    long batch = 0;
    ASSERT_TRUE(rates.AddRateGroup(0, "Batch", "Batch", batch, 0));
    Open();
    EXPECT_FALSE(Find<QPushButton>(window, "btnRateGroups")->isVisible());
    wrapper.ShowRateGroupsButton(true);
    EXPECT_TRUE(Find<QPushButton>(window, "btnRateGroups")->isVisible());
    QComboBox* groups = Combo("cmbRateGroups");
    const QString stored = groups->currentText();
    // Another group is chosen but not saved, so that a combo refilled from the database can be
    // told from one left alone.
    groups->setCurrentIndex(
        groups->findText(QString::fromStdString(MRateCodeRules::GroupEntry("Batch", batch))));
    ASSERT_NE(groups->currentText(), stored);
    test::WindowScript script;
    script.When("FRateGroupMaint",
                [](QWidget& tree) { Find<QPushButton>(&tree, "btnOK")->click(); });
    Click("btnRateGroups");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FRateGroupMaint"});
    // Closing the tree refills the combo from the stored link, and the unsaved choice of Batch is
    // lost.
    EXPECT_EQ(groups->currentText(), stored);
}

TEST_P(RateCodeEditor, ShiftsAreEditedAndRemovedFromTheEditor) {
    Open();
    test::WindowScript script;
    script.When("FRateShiftMaint", [](QWidget& shifts) {
        EXPECT_EQ(Find<QLabel>(&shifts, "lblRateTableAndCode")->text().toStdString(),
                  "[ STANDARD / DAY ]");
        Find<QPushButton>(&shifts, "btnCancel")->click();
    });
    Click("btnRateShifts");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FRateShiftMaint"});

    // The row is added behind the open editor, so the removal must work on the table and not on
    // something read earlier.
    conn->Execute(
        "INSERT INTO TAVORateShift (RateTable, RateCode, ShiftCode, RateValue) VALUES "
        "('STANDARD', 'DAY', '2', 1)");
    host.msgBox->Answer(host::vbNo);
    Click("btnRemoveRateShifts");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "1");
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveRateShifts");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "0");
    // Two questions and one closing report. Only the questions get a queued answer, and the No
    // brings no report.
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Do you want to remove all shifts for rate code 'DAY' in rate table 'STANDARD'?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove Rate Shifts");
    // The default button is No, so Enter keeps the shifts.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[2].prompt,
              "All rate shifts removed for rate code 'DAY' in rate table 'STANDARD'");
    EXPECT_TRUE(window->isVisible());
}

TEST_P(RateCodeEditor, AMissingCodeLeavesTheWindowEmptyAndOkWritesNothing) {
    // The refresh says the code is gone and that the window is not to be shown.
    EXPECT_FALSE(wrapper.RefreshRateCode("STANDARD", "NONE"));
    EXPECT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{"The rate code 'NONE' of rate table 'STANDARD' no "
                                       "longer exists."});
    host.msgBox->shown.clear();
    window->show();
    EXPECT_EQ(Find<QGroupBox>(window, "fraRate")->title().toStdString(), "");
    // The window shows its empty state, value 0 and the conversion "Default", rather than anything
    // from another code.
    EXPECT_EQ(Text("txtRateValue"), "0");
    EXPECT_EQ(Combo("cmbRateValue3")->currentText().toStdString(), "Default");
    EXPECT_FALSE(Box("txtFactor")->isEnabled());
    // Shown anyway, its OK stores nothing and does not pass for a save.
    Click("btnOk");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(wrapper.UserCancel());
    EXPECT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{"No rate code could be read: nothing was saved."});
    // The one row is the seeded DAY, so OK has not added NONE either.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate"), "1");

    // The same window recovers from the failed load: a code that exists can be opened right after
    // it.
    Open();
    Set("txtRateDescription", "not saved");
    Click("btnCancel");
    EXPECT_TRUE(wrapper.UserCancel());
    EXPECT_NE(Column("Description"), "not saved");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateCodeEditor);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateCodeEditorIndex);

}  // namespace
}  // namespace tavo
