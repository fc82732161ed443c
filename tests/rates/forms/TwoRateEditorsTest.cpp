// Two administrators, each with a connection of their own, edit one rate code
// or its shifts at the same time.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "rates/RateFixture.h"
#include "rates/forms/CFRateCodeMaint.h"
#include "rates/forms/CFRateShiftMaint.h"
#include "rates/forms/MRateCodeRules.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OpenEditor.h"
#include "utilities/forms/CEditGrid.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

// setText replaces the whole content in one step; QLineEdit then emits textChanged but not
// textEdited.
void Type(QWidget& w, const char* box, const char* text) {
    Find<QLineEdit>(&w, box)->setText(text);
}

/// Edits a cell of the shift grid by keyboard: Enter, the text, Enter.
void TypeCell(QWidget& w, int row, int col, const char* text) {
    auto* grid = Find<CEditGrid>(&w, "grdMain");
    grid->SetCurrentCell(row, col);
    QTest::keyClick(grid, Qt::Key_Return);
    // A failed ASSERT returns from this helper only; the test that called it carries on and still
    // clicks OK.
    ASSERT_NE(grid->Editor(), nullptr);
    // Emptied through the Qt property, which needs no knowledge of the editor's class, so that the
    // keys typed next make up the whole text whatever the cell held before.
    grid->Editor()->setProperty("text", QString());
    QTest::keyClicks(grid->Editor(), text);
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
}

/// Picks the top-level group of that title in the rate code editor.
void ChooseGroup(QWidget& w, const std::string& title, long group) {
    auto* combo = Find<QComboBox>(&w, "cmbRateGroups");
    // The entry text is built by the same rule function from title and number. findText gives -1
    // when no entry matches, which would clear the selection; the check below catches that.
    combo->setCurrentIndex(
        combo->findText(QString::fromStdString(MRateCodeRules::GroupEntry(title, group))));
    ASSERT_GE(combo->currentIndex(), 0);
}

// Administrator A works on the base fixture's `conn` and `settings`, B on `otherConn` and
// `otherSettings`. Both tests walk through the same cases, and each case relies on the rows stored
// by SetUp, so a test has to put them back after every case.
class TwoRateEditors : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be checked again
        // here before the database is used.
        if (IsSkipped()) return;
        ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "DAY")) << rates.LastErrorMessage();
        RateCodeValues values;
        // The stored values are read first so that the update below changes three fields and hands
        // the others back as they were read.
        ASSERT_TRUE(rates.GetRateCode("STANDARD", "DAY", values));
        values.Description = "Day";
        values.Comments = "first";
        values.RateValue = 2;
        ASSERT_TRUE(rates.UpdateRateCode("STANDARD", "DAY", values));
        ASSERT_TRUE(rates.AddRateGroup(0, "Processing", "Processing", processing, 0));
        // No case edits the comment 'keep', so finding it in the result shows that a save leaves
        // untouched columns alone.
        conn->Execute(
            "INSERT INTO TAVORateShift (RateTable, RateCode, ShiftCode, RateValue, "
            "Description, Comments) VALUES ('STANDARD', 'DAY', '2', 1.5, 'Evening', "
            "'keep')");
        otherConn = db->Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(db->ConnectionString());
    }

    // One editor with two edits that touch different fields. `stored` is the query run after both
    // saves and `bothEdits` its expected rows; `goneText` is the whole prompt expected when B
    // saves after the rate code was removed.
    struct Case {
        std::string name;
        std::function<std::unique_ptr<test::OpenEditor>(std::shared_ptr<ado::Connection>,
                                              std::shared_ptr<CConfigSettings>)>
            open;
        // The fixture is passed in because Cases() is static, while the number of the group
        // "Processing" is known only to the running test.
        std::function<void(QWidget&, TwoRateEditors&)> editA, editB;
        std::string stored;
        Rows bothEdits;
        std::string goneText;
    };

    // In the expected rows each column ends with '|': "Daytime|second|2|1|" is A's description,
    // B's comment, the untouched rate value 2 and group 1. In the shift case grid row 1 is shift
    // 2, column 1 its rate value and column 2 its description.
    static std::vector<Case> Cases() {
        using Conn = std::shared_ptr<ado::Connection>;
        using Settings = std::shared_ptr<CConfigSettings>;
        const auto code = [](Conn c, Settings s) {
            return test::Open<CFRateCodeMaint>(
                c, s, [](CFRateCodeMaint& w) { return w.RefreshRateCode("STANDARD", "DAY"); });
        };
        const auto shifts = [](Conn c, Settings s) {
            return test::Open<CFRateShiftMaint>(
                c, s, [](CFRateShiftMaint& w) { return w.RefreshShiftList("STANDARD", "DAY"); });
        };
        return {
            {"rate code fields",
             code,
             [](QWidget& w, TwoRateEditors&) { Type(w, "txtRateDescription", "Daytime"); },
             [](QWidget& w, TwoRateEditors&) { Type(w, "txtComments", "second"); },
             "SELECT R.Description, R.Comments, R.RateValue, G.RateGroup FROM TAVORate R, "
             "TAVORateToRateGroup G WHERE G.RateCode = R.RateCode",
             {"Daytime|second|2|1|"},
             "Unable to update Rate table: The rate code 'DAY' of rate table 'STANDARD' no "
             "longer exists."},
            {"rate code group",
             code,
             [](QWidget& w, TwoRateEditors& t) { ChooseGroup(w, "Processing", t.processing); },
             [](QWidget& w, TwoRateEditors&) { Type(w, "txtRateValue", "3"); },
             "SELECT R.Description, R.Comments, R.RateValue, G.RateGroup FROM TAVORate R, "
             "TAVORateToRateGroup G WHERE G.RateCode = R.RateCode",
             {"Day|first|3|2|"},
             "Unable to update Rate table: The rate code 'DAY' of rate table 'STANDARD' no "
             "longer exists."},
            {"rate shift",
             shifts,
             [](QWidget& w, TwoRateEditors&) { TypeCell(w, 1, 1, "4.5"); },
             [](QWidget& w, TwoRateEditors&) { TypeCell(w, 1, 2, "Late"); },
             "SELECT RateValue, Description, Comments FROM TAVORateShift WHERE ShiftCode = '2'",
             {"4.5|Late|keep|"},
             "Unable to update rate shift table: The rate code 'DAY' of rate table 'STANDARD' "
             "no longer exists."},
        };
    }

    // Filled in by AddRateGroup during SetUp; the expected row "Day|first|3|2|" depends on it
    // being 2.
    long processing = 0;
    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
};

TEST_P(TwoRateEditors, EditsOfDifferentFieldsByTwoAdministratorsBothStand) {
    ASSERT_EQ(processing, 2);  // "All Unassigned" is group 1
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto a = c.open(conn, settings);
        // B's editor is loaded before A saves, so it still holds the old values: in the first case
        // it shows "Day" when A has already stored "Daytime", and B's save must not write "Day"
        // back.
        auto b = c.open(otherConn, otherSettings);
        c.editA(*a->Widget(), *this);
        Find<QPushButton>(a->Widget(), "btnOk")->click();
        EXPECT_FALSE(a->Widget()->isVisible());
        c.editB(*b->Widget(), *this);
        Find<QPushButton>(b->Widget(), "btnOk")->click();
        EXPECT_FALSE(b->Widget()->isVisible());
        // The streamed text is evaluated only when the check fails, that is when there is a first
        // prompt to read.
        EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->shown.at(0).prompt;
        EXPECT_EQ(Query(c.stored), c.bothEdits);
        // The next case starts from the same row.
        conn->Execute("UPDATE TAVORate SET Description = 'Day', Comments = 'first', RateValue = 2");
        // The group case moved DAY to group 2. No WHERE is needed, as DAY is the only rate code
        // stored.
        conn->Execute("UPDATE TAVORateToRateGroup SET RateGroup = 1");
        conn->Execute("UPDATE TAVORateShift SET RateValue = 1.5, Description = 'Evening'");
    }
}

TEST_P(TwoRateEditors, ASaveIntoARemovedRateCodeSaysSoAndTheEditorStaysOpen) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Prompts accumulate over the cases, and the check below compares the complete list with a
        // single text.
        host.msgBox->shown.clear();
        auto b = c.open(otherConn, otherSettings);
        // Removed only once B's editor has loaded the code, so the save itself has to notice that
        // the row is gone.
        ASSERT_TRUE(rates.RemoveRateCode("STANDARD", "DAY"));
        c.editB(*b->Widget(), *this);
        Find<QPushButton>(b->Widget(), "btnOk")->click();
        ASSERT_EQ(host.msgBox->Prompts(), Rows{c.goneText});
        EXPECT_TRUE(b->Widget()->isVisible());
        // The refused save must not create anything anew: the rate, its shifts and its group
        // assignment all stay removed.
        EXPECT_EQ(Query("SELECT RateCode FROM TAVORate"), Rows{});
        EXPECT_EQ(Query("SELECT ShiftCode FROM TAVORateShift"), Rows{});
        EXPECT_EQ(Query("SELECT RateCode FROM TAVORateToRateGroup"), Rows{});
        // The next case starts from the same rows.
        ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "DAY"));
        conn->Execute("UPDATE TAVORate SET Description = 'Day', Comments = 'first', RateValue = 2");
        // The shift was removed together with the rate code, and adding the code again does not
        // bring it back.
        conn->Execute(
            "INSERT INTO TAVORateShift (RateTable, RateCode, ShiftCode, RateValue, "
            "Description, Comments) VALUES ('STANDARD', 'DAY', '2', 1.5, 'Evening', "
            "'keep')");
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoRateEditors);

}  // namespace
}  // namespace tavo
