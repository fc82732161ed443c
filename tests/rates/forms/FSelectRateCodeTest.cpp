/*
 * Checks the dialog in which a user picks one or more rate codes, from filling it to reading the
 * result. Exclusions and the multi-select switch are set first, RefreshList then fills the table
 * combo and the code list, and after the modal ShowForm the pick is read through RateTable,
 * RateCode and GetSelectList. OK hands over the selected rows, while Cancel or closing the window
 * empties the pick and sets UserCancelFlag. The picker remembers its exclusions and the selection
 * from one fill to the next, and a failed read leaves what is on screen as it was.
 */
#include "rates/forms/CFSelectRateCode.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "rates/RateFixture.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using test::Find;

class RatePicker : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        if (IsSkipped()) return;
        picker.AdoConnectionRef(conn);
        picker.ConfigSettingsRef(settings);
        window = picker.Widget();
        list = Find<CKeyedList>(window, "lvwRateCodes");
        combo = Find<QComboBox>(window, "cmbRateTable");
    }

    void Add(const std::string& table, const std::string& code) {
        ASSERT_TRUE(rates.AddRateCode(0, table, code)) << rates.LastErrorMessage();
    }
    /// "table|code" of every row in list order (CHAR padding left off).
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int r = 0; r < list->Count(); ++r)
            rows.push_back(vb::RTrim(list->Value(r, 0)) + "|" + vb::RTrim(list->Value(r, 1)));
        return rows;
    }
    // Codes without their tables, so NIGHT/CPU and STD/CPU both read CPU; SelectedRows tells them
    // apart.
    std::vector<std::string> Selected() {
        std::vector<std::string> rows;
        for (int r : list->SelectedRows()) rows.push_back(vb::RTrim(list->Value(r, 1)));
        return rows;
    }
    /// The rows of GetSelectList as "table|code|description".
    std::vector<std::string> Picked() {
        vb::Variant rows;
        long count = -1;
        picker.GetSelectList(rows, count);
        std::vector<std::string> picked;
        // Both array indexes start at 1: the first is the column (table, code, description) and
        // the second the picked row. With a count of 0 there is no array to read, and the loop is
        // not entered.
        for (long r = 1; r <= count; ++r)
            picked.push_back(vb::RTrim(vb::CStr(rows.Array().At(1, r))) + "|" +
                             vb::RTrim(vb::CStr(rows.Array().At(2, r))) + "|" +
                             vb::CStr(rows.Array().At(3, r)));
        if (count == 0) {
            EXPECT_TRUE(rows.IsEmpty());
        }
        return picked;
    }
    std::string CountText() {
        return Find<QLabel>(window, "lblRateCodeCount")->text().toStdString();
    }
    void Choose(const QString& table) {
        const int index = combo->findText(table);
        ASSERT_GE(index, 0) << table.toStdString();
        // setCurrentIndex alone does not send activated, which Qt keeps for choices by the user,
        // so the signal is emitted here to act like one.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    /// Shows the picker modally and runs `action` on it while it is shown.
    void ShowAnd(std::function<void(QWidget&)> action) {
        test::WindowScript script;
        // Registered first, because ShowForm(1) returns only once the window is closed and the
        // action is what closes it.
        script.When("FSelectRateCode", std::move(action));
        picker.ShowForm(1);
    }

    CFSelectRateCode picker;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
    QComboBox* combo = nullptr;
};

TEST_P(RatePicker, TheOnlyTableIsListedAndOkHandsTheExactPickOver) {
    Add("STD", "CPU");
    Add("STD", "DISK");
    EXPECT_EQ(CountText(), "No rate codes available.");
    EXPECT_FALSE(picker.UserCancelFlag());
    // No NIGHT table is stored, so the fill settles on STD, the one there is. The combo counts 2
    // because All is an entry as well.
    ASSERT_TRUE(picker.RefreshList("NIGHT"));
    EXPECT_EQ(window->windowTitle().toStdString(), "Select Rate Code");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText().toStdString(), "STD");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"STD|CPU", "STD|DISK"}));
    // The key is R# followed by table and code, each padded to 8 characters: STD plus five blanks,
    // then CPU plus five blanks.
    EXPECT_EQ(list->Key(0).toStdString(), "R#STD     CPU     ");
    EXPECT_EQ(list->Text(0, 3).toStdString(), "0001");
    EXPECT_EQ(CountText(), "2 rate codes available.");
    EXPECT_EQ(Selected(), std::vector<std::string>{"CPU"});
    EXPECT_TRUE(Find<QPushButton>(window, "btnOK")->isDefault());
    EXPECT_TRUE(host.msgBox->shown.empty());

    ShowAnd([&](QWidget& shown) {
        list->SelectRow(1);
        test::SaveScreenshot({&shown}, "FSelectRateCode");
        Find<QPushButton>(&shown, "btnOK")->click();
    });
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(picker.UserCancelFlag());
    EXPECT_EQ(picker.RateTable(), "STD");
    // The code as stored, not cut or padded from the key (CHAR columns pad).
    EXPECT_EQ(vb::RTrim(picker.RateCode()), "DISK");
    EXPECT_EQ(picker.RateCode(), list->Value(1, 1));
    EXPECT_EQ(Picked(), std::vector<std::string>{"STD|DISK|"});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate WHERE RateCode = '" + picker.RateCode() + "'"),
              "1");
}

TEST_P(RatePicker, ExclusionsLeaveOutTablesAndCodesAndSeveralRowsArePicked) {
    for (const char* code : {"CPU", "DISK", "TAPE"}) Add("STD", code);
    for (const char* code : {"CPU", "DISK", "PRINT"}) Add("NIGHT", code);
    Add("OLD", "CPU");
    // With one argument empty the other decides alone: this call leaves out the whole OLD table
    // and the next one DISK in each table. The third drops the single pair STD/TAPE, and the last,
    // with both empty, excludes nothing. Of the seven codes, OLD/CPU, two DISK and STD/TAPE go,
    // and three remain.
    picker.ExcludeListAdd("OLD", "");
    picker.ExcludeListAdd("", "DISK");
    picker.ExcludeListAdd("STD", "TAPE");
    picker.ExcludeListAdd("", "");
    picker.ShowRateTables(false);
    picker.AllowMultiSelect(true);
    EXPECT_TRUE(picker.AllowMultiSelect());
    ASSERT_TRUE(picker.RefreshList(""));
    EXPECT_FALSE(combo->isVisibleTo(window));
    EXPECT_FALSE(Find<QLabel>(window, "lblRateTable")->isVisibleTo(window));
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_TRUE(list->isColumnHidden(1));
    EXPECT_FALSE(list->isColumnHidden(2));
    EXPECT_EQ(combo->currentText().toStdString(), "All");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"NIGHT|CPU", "NIGHT|PRINT", "STD|CPU"}));
    EXPECT_EQ(CountText(), "3 rate codes available.");

    // With several rows allowed, the first row and the one selected before a
    // refill are both selected afterwards.
    list->SelectRow(2);
    ASSERT_TRUE(picker.RefreshList(""));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"CPU", "CPU"}));
    EXPECT_EQ(list->SelectedRows(), (QList<int>{0, 2}));

    list->selectAll();
    ShowAnd([&](QWidget& shown) { Find<QPushButton>(&shown, "btnOK")->click(); });
    EXPECT_FALSE(picker.UserCancelFlag());
    // The fill was asked for "" and that is what comes back, though the combo reads All; choosing
    // All in the combo gives "All" instead.
    EXPECT_EQ(picker.RateTable(), "");
    EXPECT_EQ(Picked(), (std::vector<std::string>{"NIGHT|CPU|", "NIGHT|PRINT|", "STD|CPU|"}));

    // The exclusions stay until cleared.
    picker.ExcludeListClear();
    ASSERT_TRUE(picker.RefreshList(""));
    EXPECT_EQ(list->Count(), 7);
}

TEST_P(RatePicker, ChoosingATableRefillsAndAllListsEveryTable) {
    Add("STD", "CPU");
    Add("NIGHT", "DISK");
    ASSERT_TRUE(picker.RefreshList("STD"));
    EXPECT_EQ(Rows(), std::vector<std::string>{"STD|CPU"});
    EXPECT_FALSE(list->isColumnHidden(0));
    Choose("NIGHT");
    EXPECT_EQ(picker.RateTable(), "NIGHT");
    EXPECT_EQ(Rows(), std::vector<std::string>{"NIGHT|DISK"});
    Choose("All");
    EXPECT_EQ(picker.RateTable(), "All");
    EXPECT_EQ(combo->currentText().toStdString(), "All");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"NIGHT|DISK", "STD|CPU"}));

    // Single selection: the row selected before a refill takes over.
    list->SelectRow(1);
    // Row 0 would be selected by the fill itself; with one row allowed, the remembered row 1
    // replaces it and is not added to it.
    ASSERT_TRUE(picker.RefreshList("All"));
    EXPECT_EQ(list->SelectedRows(), QList<int>{1});

    // OK without a selected row gives no code but the chosen table.
    Choose("STD");
    list->clearSelection();
    ShowAnd([&](QWidget& shown) { Find<QPushButton>(&shown, "btnOK")->click(); });
    EXPECT_FALSE(picker.UserCancelFlag());
    EXPECT_EQ(picker.RateTable(), "STD");
    EXPECT_EQ(picker.RateCode(), "");
    EXPECT_EQ(picker.RateDescription(), "");
    EXPECT_TRUE(Picked().empty());
}

TEST_P(RatePicker, CancelAndTheCloseBoxEmptyThePick) {
    Add("STD", "CPU");
    ASSERT_TRUE(picker.RefreshList(""));
    // No row is chosen here: OK takes the first row, which the fill selected.
    ShowAnd([&](QWidget& shown) { Find<QPushButton>(&shown, "btnOK")->click(); });
    EXPECT_EQ(vb::RTrim(picker.RateCode()), "CPU");

    ShowAnd([&](QWidget& shown) { Find<QPushButton>(&shown, "btnCancel")->click(); });
    EXPECT_TRUE(picker.UserCancelFlag());
    EXPECT_EQ(picker.RateTable(), "");
    EXPECT_EQ(picker.RateCode(), "");
    EXPECT_EQ(picker.RateDescription(), "");

    // Sets the flag back to false, so the check after closing the window cannot pass on the value
    // the Cancel click left.
    ShowAnd([&](QWidget& shown) { Find<QPushButton>(&shown, "btnOK")->click(); });
    EXPECT_FALSE(picker.UserCancelFlag());
    ShowAnd([&](QWidget& shown) { shown.close(); });
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(picker.UserCancelFlag());
    EXPECT_EQ(picker.RateCode(), "");
}

// A failed read says why and makes the fill False, so the callers do not
// show the picker; what it showed stays, and no empty list passes for the
// stored codes.
TEST_P(RatePicker, AFailedReadIsShownAndTheFillKeepsWhatItShowed) {
    Add("STD", "CPU");
    ASSERT_TRUE(picker.RefreshList(""));
    conn->Execute("DROP TABLE TAVORate");
    EXPECT_FALSE(picker.RefreshList(""));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load rate table list: Err#", 0), 0u)
        << host.msgBox->shown[0].prompt;
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(CountText(), "1 rate codes available.");
    EXPECT_TRUE(list->isVisibleTo(window));
}

// A table chosen while the codes cannot be read: the combo and the list stay
// on the codes shown.
TEST_P(RatePicker, ATableChosenThatCannotBeReadKeepsTheCodesShown) {
    Add("STD", "CPU");
    Add("NIGHT", "DISK");
    ASSERT_TRUE(picker.RefreshList(""));
    ASSERT_EQ(combo->currentText().toStdString(), "All");
    // Renaming keeps the rows, so the table can be put back and the same choice tried again; a
    // drop would not allow that.
    conn->Execute("ALTER TABLE TAVORate RENAME TO ZZRates");
    // Choose has already moved the combo to STD when the read fails, so the picker must set it
    // back to All.
    Choose("STD");
    conn->Execute("ALTER TABLE ZZRates RENAME TO TAVORate");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load rate table list: ", 0), 0u);
    EXPECT_EQ(combo->currentText().toStdString(), "All");
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(picker.RateTable(), "");
    // Read again, the choice lists its codes.
    Choose("STD");
    EXPECT_EQ(list->Count(), 1);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RatePicker);

// Uses no database: the picker is never given a connection. After UnloadForm the getters answer
// with empty values and RefreshList returns false, so a caller holding an unloaded picker is told
// that nothing was picked.
TEST(RatePickerWrapper, AfterUnloadFormItGivesEmptyValues) {
    CFSelectRateCode picker;
    picker.RateTable("STD");
    EXPECT_EQ(picker.RateTable(), "STD");
    picker.UnloadForm();
    EXPECT_EQ(picker.RateTable(), "");
    EXPECT_TRUE(picker.UserCancelFlag());
    EXPECT_FALSE(picker.RefreshList(""));
    vb::Variant rows;
    // Starts at 5 so that the 0 below shows GetSelectList has written it.
    long count = 5;
    picker.GetSelectList(rows, count);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace tavo
