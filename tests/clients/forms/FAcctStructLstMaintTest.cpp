/*
 * Drives the account structure list window and the level editor it opens, with scripted answers in
 * place of a user, and checks the messages, the list and the stored rows. The fixture stores
 * structures straight through a table object on the window's own connection, so a test defines its
 * data first and calls RefreshList before it looks at the list. Answers and window scripts are
 * queued ahead of the click that needs them, because the click runs the whole dialog before it
 * returns.
 */
#include "clients/forms/CFAcctStructLstMaint.h"
#include "clients/forms/CFAcctStructMaint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ClientFixture.h"
#include "ClientFormsTest.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CEditGrid.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class AcctStructWindows : public test::ClientTest {
  protected:
    // A skip in the base SetUp returns only from that function, so it is asked about again here;
    // window and list then stay null.
    void SetUp() override {
        ClientTest::SetUp();
        if (IsSkipped()) return;
        structures.SetAdoConnectionRef(conn);
        structures.SetConfigSettingsRef(settings.get());
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        list = Find<CKeyedList>(window, "lvwMain");
    }
    // Stores a structure without using the window. The array is 1-based: first index 1 takes the
    // length, 2 the description, and the second index is the level, so {{2, "Division"}, {5,
    // "Department"}} puts 5 at (1, 2). A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void Define(const std::string& name, const std::vector<std::pair<long, std::string>>& levels) {
        vb::VariantArray rows({{1, 2}, {1, static_cast<long>(levels.size())}});
        for (long n = 1; n <= static_cast<long>(levels.size()); ++n) {
            rows.At(1, n) = static_cast<int32_t>(levels[n - 1].first);
            rows.At(2, n) = levels[n - 1].second;
        }
        ASSERT_TRUE(structures.DefineAccountStructure(name, 1, vb::Variant(std::move(rows)),
                                                      static_cast<long>(levels.size())))
            << structures.LastErrorMessage();
    }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    // Reads column 0 from top to bottom, so a comparison checks the order of the list as well as
    // its content.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int r = 0; r < list->Count(); ++r) names.push_back(list->Text(r, 0).toStdString());
        return names;
    }
    std::string Prompt(std::size_t i) { return host.msgBox->shown.at(i).prompt; }

    CTableAccountStructure structures;
    CFAcctStructLstMaint wrapper;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_P(AcctStructWindows, StructuresAreAddedRenamedAndRemoved) {
    Define("DEPT", {{2, "Division"}, {5, "Department"}});
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(window->windowTitle().toStdString(), "Account Code Structure List Maintenance");

    // A name another structure has, in any case, is refused.
    test::WindowScript script;
    script.AnswerInputBox("dept");
    Click("btnAdd");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // The message quotes the name as typed, not as stored.
    EXPECT_EQ(Prompt(0), "Account Code Structure 'dept' already exists.");

    // Add: the editor's levels with their running totals; red above 128, and
    // refused by OK until no full length is above 128.
    bool refusedOpen = false;
    // The name box and the editor open one after the other within a single click on Add, so both
    // are queued before it.
    script.AnswerInputBox("COST").When("FAcctStructMaint", [&](QWidget& editor) {
        EXPECT_EQ(Find<QLabel>(&editor, "lblAcctCodeStruct")->text().toStdString(),
                  "Account Code Structure: COST");
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtStartOffset")->text().toStdString(), "1");
        auto* grid = Find<CEditGrid>(&editor, "grdMain");
        EXPECT_EQ(grid->TextMatrix(0, 3).toStdString(), "Full Length");
        // The middle level gets a description but no length. The running totals are 100 at level 1
        // and 100 + 40 = 140 at level 3.
        for (const char* length : {"100", "", "40"}) {
            Find<QPushButton>(&editor, "btnAddEntry")->click();
            // Row 0 holds the headings, so Rows() - 1 is the entry just added: 1, 2 and 3 in turn.
            const int row = grid->Rows() - 1;
            grid->SetTextMatrix(row, 1, "Level");
            grid->SetCurrentCell(row, 2);
            // Lengths go through the cell editor, as typing would; the level without a length
            // opens no editor.
            if (*length != '\0') {
                ASSERT_TRUE(grid->EditCell());
                qobject_cast<QLineEdit*>(grid->Editor())->setText(length);
                ASSERT_TRUE(grid->CommitEdit());
            }
        }
        EXPECT_EQ(grid->TextMatrix(1, 0).toStdString(), "1");
        EXPECT_EQ(grid->TextMatrix(3, 0).toStdString(), "3");
        EXPECT_EQ(grid->TextMatrix(3, 3).toStdString(), "140");
        EXPECT_EQ(grid->CellBackColor(3, 3), QColor(255, 0, 0));
        EXPECT_NE(grid->CellBackColor(1, 3), QColor(255, 0, 0));
        editor.show();
        test::SaveScreenshot({&editor}, "FAcctStructMaint");
        Find<QPushButton>(&editor, "btnOk")->click();
        // Kept in a local for the check after the click. It starts as false, so that check also
        // fails if this script does not run.
        refusedOpen = editor.isVisible();
        // A length of 28 brings the total to 100 + 28 = 128, the highest one accepted. The stored
        // AccountLength of the second level is this running total, not 28.
        grid->SetCurrentCell(3, 2);
        ASSERT_TRUE(grid->EditCell());
        qobject_cast<QLineEdit*>(grid->Editor())->setText("28");
        ASSERT_TRUE(grid->CommitEdit());
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Click("btnAdd");
    EXPECT_TRUE(refusedOpen);
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    // Grid row 3 is called level 2 because the row without a length does not count when the levels
    // are numbered.
    EXPECT_EQ(Prompt(1),
              "Unable to update account structure: The full length of level 2 is 140; it cannot "
              "be above 128.");
    // The level without a length is not stored; the others are 1..n.
    EXPECT_EQ(Query("SELECT AccountLevel, AccountLength FROM TAVOConfigAccountLevel WHERE "
                    "AccountStructureName = 'COST'"),
              (std::vector<std::string>{"1|100|", "2|128|"}));
    // COST was added last but is listed first.
    EXPECT_EQ(Names(), (std::vector<std::string>{"COST", "DEPT"}));

    // Rename to another structure's name: the duplicate text; a new name renames.
    list->SelectRow(0);
    host.msgBox->shown.clear();
    // Two answers for two clicks. The first differs from DEPT by case and a leading space and
    // still counts as the same name. The refusal leaves the row selected, so the second click
    // needs no new selection.
    script.AnswerInputBox(" Dept").AnswerInputBox("COSTS");
    Click("btnRename");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Account Code Structure ' Dept' already exists.");
    Click("btnRename");
    EXPECT_EQ(Names(), (std::vector<std::string>{"COSTS", "DEPT"}));

    window->show();
    test::SaveScreenshot({window}, "FAcctStructLstMaint");

    // Remove two with No to "confirm each".
    test::SelectRows(*list, {0, 1});
    // No declines being asked about each structure, not the removal itself, so both go.
    host.msgBox->Answer(host::vbNo);
    Click("btnRemove");
    EXPECT_EQ(list->Count(), 0);
}

// A failed removal ends the walk: the structure removed before it leaves the
// list, the refused one stays.
TEST_P(AcctStructWindows, AFailedRemovalListsWhatIsLeft) {
    Define("A", {{2, "One"}});
    Define("B", {{3, "One"}});
    ASSERT_TRUE(wrapper.RefreshList());
    if (GetParam() == test::DbKind::SQLite) {
        conn->Execute("CREATE TRIGGER keep_b BEFORE DELETE ON TAVOConfigAccountLevel WHEN "
                      "old.AccountStructureName = 'B' BEGIN SELECT RAISE(ABORT, 'kept'); END");
    } else {
        // The function body is itself a quoted literal, hence the doubled quotes. RETURN old lets
        // the rows of A be deleted; a null result from a BEFORE row trigger would skip them
        // without an error.
        conn->Execute("CREATE FUNCTION keep_b() RETURNS trigger LANGUAGE plpgsql AS "
                      "'BEGIN IF old.AccountStructureName = ''B'' THEN RAISE EXCEPTION "
                      "''kept''; END IF; RETURN old; END'");
        conn->Execute("CREATE TRIGGER keep_b BEFORE DELETE ON TAVOConfigAccountLevel FOR EACH "
                      "ROW EXECUTE FUNCTION keep_b()");
    }
    test::SelectRows(*list, {0, 1});
    host.msgBox->Answer(host::vbNo);
    Click("btnRemove");
    // Message 0 is the question and message 1 the failure. Only the start of the failure is
    // compared, since the trigger's error differs between the databases.
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1).rfind("Unable to remove account code structure 'B': ", 0), 0u)
        << Prompt(1);
    EXPECT_EQ(Names(), std::vector<std::string>{"B"});

    // The editor shows the stored levels with their own lengths.
    CFAcctStructMaint editor;
    editor.AdoConnectionRef(conn);
    editor.ConfigSettingsRef(settings);
    ASSERT_TRUE(editor.RefreshAcctCodeStruct("B"));
    auto* grid = Find<CEditGrid>(editor.Widget(), "grdMain");
    // One heading row and one level.
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->TextMatrix(1, 2).toStdString(), "3");
    Find<QPushButton>(editor.Widget(), "btnCancel")->click();
    EXPECT_TRUE(editor.UserCancel());
}

// TEST_P bodies run only once instantiated; GetParam then tells a test which kind of database it
// is on.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(AcctStructWindows);

}  // namespace
}  // namespace tavo
