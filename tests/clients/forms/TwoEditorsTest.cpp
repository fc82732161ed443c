// Two administrators, each with a connection of their own, edit one row in
// the client editors at the same time.

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ClientFormsTest.h"
#include "ado/Connection.h"
#include "clients/CTableAccountStructure.h"
#include "clients/CTableIdent.h"
#include "clients/forms/CFAcctStructMaint.h"
#include "clients/forms/CFClientBudgetMaint.h"
#include "clients/forms/CFClientContactMaint.h"
#include "clients/forms/CFClientMaint.h"
#include "clients/forms/CFIdentMaint.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OpenEditor.h"
#include "utilities/forms/CEditGrid.h"

namespace tavo {
namespace {

using test::Find;
using test::TypeCell;
using Rows = std::vector<std::string>;

// Replaces the whole text of the named box. QLineEdit::setText emits textChanged but not
// textEdited, so an editor that listened for textEdited alone would not notice this change.
void Type(QWidget& w, const char* box, const char* text) {
    Find<QLineEdit>(&w, box)->setText(text);
}

// Administrator A works through the conn and settings of the base fixture, administrator B through
// otherConn and otherSettings. Both reach the same database, so what one saves can meet the
// other's editor through the stored rows.
class TwoEditors : public test::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to
        // look for it before it touches the database.
        if (IsSkipped()) return;
        test::CreateTables(
            conn, settings,
            {EAdminTable_Ident, EAdminTable_DetailIdent, EAdminTable_RateIdentifiers});
        // B gets a second connection and a settings object of its own, pointed at the same
        // database; sharing A's would leave nothing to test between two administrators.
        otherConn = db->Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(db->ConnectionString());
    }

    /// One editor of the table: how its row is made, how each administrator
    /// opens and edits it, what is stored after both saved, and how the row is
    /// removed and what the save into it then says.
    struct Case {
        std::string name;
        // The functions that use ASSERT macros return void, because a failing ASSERT leaves its
        // function with a plain return.
        std::function<void(TwoEditors&)> seed;
        std::function<std::unique_ptr<test::OpenEditor>(std::shared_ptr<ado::Connection>,
                                              std::shared_ptr<CConfigSettings>)>
            open;
        // Object name of the button that saves. It differs between editors: the budget editor's is
        // "btnOK", the others' "btnOk".
        const char* ok;
        // The two edits touch different fields, so both can stand where the editor saves field by
        // field.
        std::function<void(QWidget&)> editA, editB;
        /// The columns both administrators edited, as stored.
        std::function<Rows(TwoEditors&)> stored;
        // What is stored after both saves. For the account structure this is A's edit alone, since
        // B's save is refused there.
        Rows bothEdits;
        std::function<void(TwoEditors&)> remove;
        // The whole message, compared exactly, that B's save shows once the row is gone.
        std::string goneText;
        /// What B's save says when the editor's rows are one whole that A
        /// changed meanwhile (nothing of B's stored); empty: both edits stand.
        std::string changedText = {};
    };

    // Builds the table of editors afresh for each test that walks it. Being static, it has no
    // fixture of its own, so the functions that seed, read and remove rows take the fixture as a
    // parameter. The initialisers are positional and must follow the order of the fields in Case;
    // changedText comes last and has a default, so the editors whose edits both stand leave it
    // out.
    static std::vector<Case> Cases() {
        using Conn = std::shared_ptr<ado::Connection>;
        using Settings = std::shared_ptr<CConfigSettings>;
        return {
            {"client",
             [](TwoEditors& t) {
                 ASSERT_TRUE(t.clients.AddClient(0, "FIN.AR", "STANDARD", "Receivables", 0, "AR"));
             },
             [](Conn c, Settings s) {
                 return test::Open<CFClientMaint>(
                     c, s, [](CFClientMaint& w) { return w.RefreshClient("FIN.AR"); });
             },
             "btnOk",
             [](QWidget& w) { Type(w, "txtAccountName", "Accounts Receivable"); },
             [](QWidget& w) { Type(w, "txtAltAccountCode", "AR-2"); },
             [](TwoEditors& t) {
                 // Query gives one string per row with a bar after each column, so two columns
                 // read "Accounts Receivable|AR-2|".
                 return t.Query(
                     "SELECT AccountName, AltAcctCode FROM TAVOClient WHERE AccountCode = "
                     "'FIN.AR'");
             },
             {"Accounts Receivable|AR-2|"},
             [](TwoEditors& t) { ASSERT_TRUE(t.clients.RemoveClient("FIN.AR")); },
             "Unable to update Client table: The client 'FIN.AR' no longer exists."},
            {"contact",
             [](TwoEditors& t) {
                 ASSERT_TRUE(t.clients.AddClient(0, "FIN.GL", "STANDARD"));
                 // The first contact of a client gets index 1, which the opening and the removal
                 // below name directly.
                 long idx = 0;
                 CTableClient::Contact ann = test::Named("Ann");
                 ann.Office = "North";
                 ASSERT_TRUE(t.clients.AddClientContact(0, "FIN.GL", idx, ann));
                 ASSERT_TRUE(t.clients.UpdateClientContactNumber("FIN.GL", idx, "VOICE1", "100"));
             },
             [](Conn c, Settings s) {
                 return test::Open<CFClientContactMaint>(
                     c, s, [](CFClientContactMaint& w) { return w.RefreshClient("FIN.GL", 1); });
             },
             "btnOk",
             // Not the name: a contact whose name changed since the editor
             // read it may be another one that took its index, so that save
             // is refused (FClientLstMaintTest).
             [](QWidget& w) {
                 Type(w, "txtOffice", "South");
                 Type(w, "txtVoice1", "101");
             },
             [](QWidget& w) { Type(w, "txtDepartment", "Sales"); },
             [](TwoEditors& t) {
                 // The join is on the client alone. That is enough while FIN.GL has one contact
                 // with one VOICE1 number; a second of either would multiply the rows. With the
                 // contact removed no row is left, as the removal test expects.
                 return t.Query(
                     "SELECT ContactName, Department, Office, NumberValue FROM TAVOClientContact "
                     "C, "
                     "TAVOClientContactNumber N WHERE C.AccountCode = 'FIN.GL' AND N.AccountCode = "
                     "C.AccountCode AND N.NumberDescription = 'VOICE1'");
             },
             {"Ann|Sales|South|101|"},
             [](TwoEditors& t) { ASSERT_TRUE(t.clients.RemoveClientContact("FIN.GL", 1)); },
             "Unable to update Client table: Contact 1 of client 'FIN.GL' no longer exists."},
            {"budget",
             [](TwoEditors& t) {
                 ASSERT_TRUE(t.clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"));
                 // Thirteen rows: periods 1 to 12 hold 1 each, and period 0 holds 12, their sum.
                 for (long p = 0; p <= 12; ++p)
                     ASSERT_TRUE(test::AddBudgetRow(t.clients, "", 2026, p, p == 0 ? 12 : 1,
                                                    p == 0 ? 12 : 1));
             },
             [](Conn c, Settings s) {
                 return test::Open<CFClientBudgetMaint>(c, s, [](CFClientBudgetMaint& w) {
                     return w.RefreshBudget("ACME", "Acme Corp");
                 });
             },
             "btnOK",
             [](QWidget& w) {
                 // A changes amounts and B changes units. Both touch period 1, so that row shows
                 // whether two edits of one row are merged.
                 Type(w, "txtBudgetAmt(1)", "2");
                 Type(w, "txtBudgetAmt(2)", "0");
             },
             [](QWidget& w) {
                 Type(w, "txtBudgetUnits(1)", "3");
                 // A negative entry: the expected "3:1/0" shows that it ends up stored as 0.
                 Type(w, "txtBudgetUnits(3)", "-1");
             },
             [](TwoEditors& t) {
                 // Skips the row of period 0 and keeps periods 1 to 3, each as
                 // period:amount/units. Period 1 becomes "1:2/3", with 2 from A and 3 from B.
                 // After the removal there are no rows, and stepping to begin() + 4 would leave
                 // the vector, hence the test for empty.
                 Rows rows = test::StoredBudget(t.conn, "*TOTAL*", 2026);
                 return rows.empty() ? rows : Rows(rows.begin() + 1, rows.begin() + 4);
             },
             {"1:2/3", "2:0/1", "3:1/0"},
             [](TwoEditors& t) { ASSERT_TRUE(t.clients.RemoveClient("ACME")); },
             "Unable to update Client table: The client 'ACME' no longer exists."},
            {"identifier",
             [](TwoEditors& t) {
                 CTableIdent idents;
                 idents.SetAdoConnectionRef(t.conn);
                 idents.SetConfigSettingsRef(t.settings.get());
                 int32_t number = 0;
                 ASSERT_TRUE(idents.AddIdent("HOST", "Host name", number, "", vb::Variant("Y")));
                 // The opening and the removal below ask for identifier 1, so the number given out
                 // is checked here first.
                 ASSERT_EQ(number, 1);
             },
             [](Conn c, Settings s) {
                 return test::Open<CFIdentMaint>(c, s,
                                           [](CFIdentMaint& w) { return w.RefreshIdentifier(1); });
             },
             "btnOk",
             [](QWidget& w) { Type(w, "txtIdentName", "HOSTNAME"); },
             [](QWidget& w) { Type(w, "txtIdentDescription", "Machine"); },
             [](TwoEditors& t) {
                 // The report flag is read too although neither administrator edits it: it has to
                 // keep the seeded "Y" through both saves.
                 return t.Query(
                     "SELECT IdentName, IdentDescription, IdentReportFlag FROM TAVOIdent");
             },
             {"HOSTNAME|Machine|Y|"},
             [](TwoEditors& t) { t.conn->Execute("DELETE FROM TAVOIdent WHERE IdentNumber = 1"); },
             "Unable to update identifier : The identifier 1 no longer exists."},
            {"account structure",
             [](TwoEditors& t) {
                 CTableAccountStructure structures;
                 structures.SetAdoConnectionRef(t.conn);
                 structures.SetConfigSettingsRef(t.settings.get());
                 // The first index picks the field (1 the length, 2 the description), the second
                 // the level. Both count from 1.
                 vb::VariantArray levels({{1, 2}, {1, 2}});
                 levels.At(1, 1) = int32_t{2};
                 levels.At(2, 1) = std::string("Division");
                 levels.At(1, 2) = int32_t{5};
                 levels.At(2, 2) = std::string("Department");
                 ASSERT_TRUE(structures.DefineAccountStructure("DEPT", 1,
                                                               vb::Variant(std::move(levels)), 2));
             },
             [](Conn c, Settings s) {
                 return test::Open<CFAcctStructMaint>(
                     c, s, [](CFAcctStructMaint& w) { return w.RefreshAcctCodeStruct("DEPT"); });
             },
             "btnOk",
             [](QWidget& w) { TypeCell(w, 1, 1, "Div"); },
             [](QWidget& w) { TypeCell(w, 2, 2, "4"); },
             [](TwoEditors& t) {
                 // B's new length for level 2 must not show up here: the row keeps the seeded 5,
                 // while A's "Div" stands in level 1.
                 return t.Query(
                     "SELECT AccountLevel, AccountLength, AccountDescription FROM "
                     "TAVOConfigAccountLevel ORDER BY AccountLevel");
             },
             {"1|2|Div|", "2|5|Department|"},
             [](TwoEditors& t) { t.conn->Execute("DELETE FROM TAVOConfigAccountLevel"); },
             "Unable to update account structure: The account code structure 'DEPT' no "
             "longer exists.",
             "Unable to update account structure: Account code structure 'DEPT' was changed by "
             "another administrator; reopen it."},
        };
    }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
};

// Edits of different fields by two administrators both stand; where the rows
// are one whole (the levels of an account code structure), the later save is
// refused and the earlier stands.
TEST_P(TwoEditors, EditsOfDifferentFieldsByTwoAdministrators) {
    // Both editors are opened before either saves, so B's still holds the values from before A's
    // change. If B's save wrote back the fields it merely shows, A's edit would be lost; the
    // stored rows at the end would reveal that.
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The message list lives as long as the fixture. Without clearing it, a message from an
        // earlier case would count against this one.
        host.msgBox->shown.clear();
        c.seed(*this);
        auto a = c.open(conn, settings);
        auto b = c.open(otherConn, otherSettings);
        c.editA(*a->Widget());
        Find<QPushButton>(a->Widget(), c.ok)->click();
        // An editor hides itself once its save has gone through, so visibility tells success from
        // refusal here.
        EXPECT_FALSE(a->Widget()->isVisible());
        c.editB(*b->Widget());
        Find<QPushButton>(b->Widget(), c.ok)->click();
        // B's editor stays open exactly in the case that has a changedText; there the message must
        // match it, and otherwise no message may appear.
        EXPECT_EQ(b->Widget()->isVisible(), !c.changedText.empty());
        EXPECT_EQ(host.msgBox->Prompts(), c.changedText.empty() ? Rows{} : Rows{c.changedText});
        EXPECT_EQ(c.stored(*this), c.bothEdits);
    }
}

TEST_P(TwoEditors, TheSameFieldChangedByBothKeepsTheLaterSave) {
    ASSERT_TRUE(clients.AddClient(0, "FIN.AR", "STANDARD", "Receivables"));
    const auto open = [](std::shared_ptr<ado::Connection> c, std::shared_ptr<CConfigSettings> s) {
        return test::Open<CFClientMaint>(c, s,
                                   [](CFClientMaint& w) { return w.RefreshClient("FIN.AR"); });
    };
    // Both editors read "Receivables" before the first save. B's later save therefore replaces
    // "First", a value B's editor did not show.
    auto a = open(conn, settings);
    auto b = open(otherConn, otherSettings);
    Type(*a->Widget(), "txtAccountName", "First");
    Find<QPushButton>(a->Widget(), "btnOk")->click();
    Type(*b->Widget(), "txtAccountName", "Second");
    Find<QPushButton>(b->Widget(), "btnOk")->click();
    EXPECT_EQ(Query("SELECT AccountName FROM TAVOClient"), Rows{"Second|"});
}

TEST_P(TwoEditors, ASaveIntoARemovedRowSaysSoAndTheEditorStaysOpen) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        c.seed(*this);
        // B opens the editor while the row still exists; the removal then goes through the other
        // connection, behind the open editor's back.
        auto b = c.open(otherConn, otherSettings);
        c.remove(*this);
        c.editB(*b->Widget());
        Find<QPushButton>(b->Widget(), c.ok)->click();
        // For the account structure this is the "no longer exists" text and not the "was changed"
        // one: a structure with no levels left counts as removed.
        ASSERT_EQ(host.msgBox->Prompts(), Rows{c.goneText});
        EXPECT_TRUE(b->Widget()->isVisible());
        // Nothing of the edit is stored, nor anything made in place of the row.
        EXPECT_EQ(c.stored(*this), Rows{});
    }
}

// The levels of an account code structure are one whole: whatever A saved
// of DEPT while B had it open (a level removed, one added), B's save is
// refused, writes nothing and leaves B's editor open; reopened, the editor
// shows A's levels and saves them.
TEST_P(TwoEditors, AStructureAnotherAdministratorChangedIsRefusedWhole) {
    CTableAccountStructure structures;
    structures.SetAdoConnectionRef(conn);
    structures.SetConfigSettingsRef(settings.get());
    const auto open = [](std::shared_ptr<ado::Connection> c, std::shared_ptr<CConfigSettings> s) {
        return test::Open<CFAcctStructMaint>(
            c, s, [](CFAcctStructMaint& w) { return w.RefreshAcctCodeStruct("DEPT"); });
    };
    const auto stored = [&] {
        return Query(
            "SELECT AccountLevel, AccountLength, AccountDescription FROM TAVOConfigAccountLevel");
    };
    // Makes the row current first, because the remove button carries no row of its own. The column
    // plays no part in what is removed.
    const auto removeRow = [](QWidget& w, int row) {
        Find<CEditGrid>(&w, "grdMain")->SetCurrentCell(row, 1);
        Find<QPushButton>(&w, "btnRemoveEntry")->click();
    };
    // The new level is taken to be the last grid row once the add button was clicked. Column 1
    // takes the description and column 2 the level's own length.
    const auto addRow = [](QWidget& w, const char* description, const char* length) {
        Find<QPushButton>(&w, "btnAddEntry")->click();
        const int row = Find<CEditGrid>(&w, "grdMain")->Rows() - 1;
        TypeCell(w, row, 1, description);
        TypeCell(w, row, 2, length);
    };
    struct Case {
        const char* name;
        std::function<void(QWidget&)> editA, editB;
        // Expected after A's save and again after B's refused one.
        Rows storedByA;
    };
    // Stored lengths are running totals, while the editor works with each level's own. The seeded
    // 4, 8 and 20 stand for levels of 4, 4 and 12 characters: without the middle level, Section
    // ends at 4 + 12 = 16, and a Team of 10 added at the end finishes at 20 + 10 = 30.
    const std::vector<Case> cases{
        {"A removed a level, B renamed it",
         [&](QWidget& w) { removeRow(w, 2); },
         [](QWidget& w) { TypeCell(w, 2, 1, "Dept by B"); },
         {"1|4|Division|", "2|16|Section|"}},
        {"A removed a level, B added one",
         [&](QWidget& w) { removeRow(w, 3); },
         [&](QWidget& w) { addRow(w, "New by B", "8"); },
         {"1|4|Division|", "2|8|Department|"}},
        {"A added a level, B removed one",
         [&](QWidget& w) { addRow(w, "Team", "10"); },
         [&](QWidget& w) { removeRow(w, 3); },
         {"1|4|Division|", "2|8|Department|", "3|20|Section|", "4|30|Team|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        // The array is built anew in each pass because it is moved into the call below. Defining
        // DEPT again also puts back the three levels that the case before had changed.
        vb::VariantArray levels({{1, 2}, {1, 3}});
        levels.At(1, 1) = int32_t{4};
        levels.At(2, 1) = std::string("Division");
        levels.At(1, 2) = int32_t{8};
        levels.At(2, 2) = std::string("Department");
        levels.At(1, 3) = int32_t{20};
        levels.At(2, 3) = std::string("Section");
        ASSERT_TRUE(
            structures.DefineAccountStructure("DEPT", 1, vb::Variant(std::move(levels)), 3));
        auto a = open(conn, settings);
        auto b = open(otherConn, otherSettings);
        c.editA(*a->Widget());
        Find<QPushButton>(a->Widget(), "btnOk")->click();
        // These are ASSERTs because B's part means nothing unless A's save went through and stored
        // the expected rows.
        ASSERT_FALSE(a->Widget()->isVisible());
        ASSERT_EQ(stored(), c.storedByA);
        c.editB(*b->Widget());
        Find<QPushButton>(b->Widget(), "btnOk")->click();
        EXPECT_EQ(host.msgBox->Prompts(),
                  Rows{"Unable to update account structure: Account code structure 'DEPT' was "
                       "changed by another administrator; reopen it."});
        EXPECT_TRUE(b->Widget()->isVisible());
        // B's rejected change must leave no trace, not even in a level that A had left alone.
        EXPECT_EQ(stored(), c.storedByA);
        test::SaveScreenshot({b->Widget()}, "FAcctStructMaint_ChangedByAnother");

        // Reopened, B's editor holds A's levels, and B's next change saves.
        host.msgBox->shown.clear();
        // A second editor on B's connection reads the levels as A left them, so its save has
        // nothing to conflict with.
        auto again = open(otherConn, otherSettings);
        TypeCell(*again->Widget(), 2, 1, "Second");
        Find<QPushButton>(again->Widget(), "btnOk")->click();
        EXPECT_EQ(host.msgBox->Prompts(), Rows{});
        EXPECT_FALSE(again->Widget()->isVisible());
        Rows expected = c.storedByA;
        // Swaps the description of level 2 and keeps its length. In "2|16|Section|" the next bar
        // is at position 4, so substr takes 3 characters from position 2, "16|", and the result is
        // "2|16|Second|".
        expected[1] = "2|" + expected[1].substr(2, expected[1].find('|', 2) - 1) + "Second|";
        EXPECT_EQ(stored(), expected);
    }
}

// Supplies the parameters for the TEST_P bodies above; they have nothing to run with until it
// does.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoEditors);

}  // namespace
}  // namespace tavo
