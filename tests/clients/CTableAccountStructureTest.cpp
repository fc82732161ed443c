/*
 * Exercises the account structure table class against a real database: defining, reading, listing,
 * renaming, removing and saving edited levels. The fixture stores two structures through the class
 * itself, and the tests then compare what the class reads back with the raw rows of the level
 * table and the group link table. Failure tests make the database refuse one kind of statement and
 * check that neither table changed. The concurrency test follows a fixed order: read, let a second
 * connection change the rows, then save with both the levels as read and the levels as edited.
 */
#include "clients/CTableAccountStructure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "ado/Connection.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"

namespace tavo {
namespace {

using Rows = std::vector<std::string>;

// Builds the level list the class takes: a two-dimensional array with bounds from 1, where the
// first index picks length (1) or description (2) and the second the level. {{4L, "Top"}} gives
// At(1, 1) = 4 and At(2, 1) = "Top". An empty input makes the upper bound 0, so callers pass it
// with a count of 0.
vb::Variant Levels(const std::vector<std::pair<vb::Variant, std::string>>& rows) {
    vb::VariantArray list({{1, 2}, {1, static_cast<long>(rows.size())}});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        list.At(1, static_cast<long>(i + 1)) = rows[i].first;
        list.At(2, static_cast<long>(i + 1)) = rows[i].second;
    }
    return vb::Variant(std::move(list));
}

// Starts each test with "Dept's" (offset 3, two levels) and "STANDARD" (offset 1, one level). The
// apostrophes in the name and in a description make every statement that handles them depend on
// correct quoting.
class AccountStructures : public test::ClientTest {
  protected:
    void SetUp() override {
        test::ClientTest::SetUp();
        // Without this return a skipped base set-up would go on to use a connection that may not
        // exist.
        if (IsSkipped()) return;
        structures.SetAdoConnectionRef(conn);
        structures.SetConfigSettingsRef(settings.get());
        // One length is passed as a number and the other as the text "5"; both must be accepted,
        // since a length only has to be numeric.
        ASSERT_TRUE(structures.DefineAccountStructure(
            "Dept's", 3, Levels({{2L, "Division"}, {std::string("5"), "Dept 'x'"}}), 2))
            << structures.LastErrorMessage();
        ASSERT_TRUE(structures.DefineAccountStructure("STANDARD", 1, Levels({{4L, "Top"}}), 1));
    }
    // Inserts a link row directly, without asking whether the structure exists, which lets tests
    // link to names such as "Other" that were never defined. The group goes into the statement
    // unquoted, so it must not contain an apostrophe.
    void Link(const std::string& group, const std::string& structure) {
        conn->Execute(
            "INSERT INTO TAVOUserGroupAccountStructure (GroupID, AccountStructureName, "
            "GroupDefault) VALUES ('" +
            group + "', '" + MAdoHelper::QuoteSqlString(structure) + "', 1)");
    }
    // Reads the table past the class under test, so a mistake shared by its writing and reading
    // code still shows. A row comes back as its fields, each followed by a bar.
    Rows LevelRows() {
        return Query(
            "SELECT AccountStructureName, StartPosition, AccountLevel, AccountLength, "
            "AccountDescription FROM TAVOConfigAccountLevel");
    }
    Rows LinkRows() {
        return Query("SELECT GroupID, AccountStructureName FROM TAVOUserGroupAccountStructure");
    }
    // Flattens one structure to "offset:length=description;", so offset 3 with two levels reads
    // "3:2=Division;5=Dept 'x';". The level numbers are not part of the text. EXPECT is used
    // because a fatal ASSERT cannot stand in a function that returns a value.
    std::string Read(const std::string& name) {
        long offset = -1, count = -1;
        vb::Variant list;
        EXPECT_TRUE(structures.GetAccountStructure(name, offset, list, count))
            << structures.LastErrorMessage();
        std::string out = std::to_string(offset) + ":";
        for (long n = 1; n <= count; ++n)
            out += vb::CStr(list.Array().At(1, n)) + "=" + vb::CStr(list.Array().At(2, n)) + ";";
        return out;
    }

    CTableAccountStructure structures;
};

TEST_P(AccountStructures, DefineReadAndListRoundTrip) {
    EXPECT_EQ(Read("Dept's"), "3:2=Division;5=Dept 'x';");
    // The level number comes from the position in the list, and the start offset is repeated on
    // each level row.
    EXPECT_EQ(LevelRows(),
              (Rows{"Dept's|3|1|2|Division|", "Dept's|3|2|5|Dept 'x'|", "STANDARD|1|1|4|Top|"}));
    // The name list has one dimension and, like the level list, counts from 1.
    vb::Variant names;
    long count = -1;
    ASSERT_TRUE(structures.GetAccountStructureList(names, count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(vb::CStr(names.Array().At(1)) + "," + vb::CStr(names.Array().At(2)),
              "Dept's,STANDARD");
    // An unknown name is no error: the read succeeds with offset 0 and count 0, so callers tell a
    // missing structure by its count.
    EXPECT_EQ(Read("None"), "0:") << "a name without rows";

    // Redefining replaces every level; lengths are not judged, a total above 128 included.
    ASSERT_TRUE(structures.DefineAccountStructure("Dept's", 128, Levels({{200L, " wide "}}), 1));
    // The blanks around " wide " are gone when it is read back, while the offset 128, the highest
    // allowed, is kept.
    EXPECT_EQ(Read("Dept's"), "128:200=wide;");
    // No levels: the structure is gone, links to it stay.
    Link("G1", "Dept's");
    ASSERT_TRUE(structures.DefineAccountStructure("Dept's", 1, Levels({}), 0));
    EXPECT_EQ(Read("Dept's"), "0:");
    EXPECT_EQ(LinkRows(), Rows{"G1|Dept's|"});
}

// Covers the refusals made for bad arguments or missing references, with the exact message for
// each one.
TEST_P(AccountStructures, ArgumentsAreChecked) {
    const vb::Variant one = Levels({{1L, "L"}});
    vb::Variant list;
    long offset = 0, count = 0;
    // Each call is wrapped in a lambda so that it runs inside the loop, directly before its
    // message is compared; the next call would replace that message.
    std::vector<std::pair<std::function<bool()>, std::string>> cases{
        {[&] { return structures.DefineAccountStructure(" ", 1, one, 1); },
         "Account Structure Name cannot be blank."},
        {[&] { return structures.DefineAccountStructure("S", 0, one, 1); },
         "Start Offset must be between 1 and 128."},
        {[&] { return structures.DefineAccountStructure("S", 129, one, 1); },
         "Start Offset must be between 1 and 128."},
        {[&] {
             // The first level is valid and the second is not. The target is an existing
             // structure, so the read after the loop would reveal a definition that had begun to
             // write before it checked the second length.
             return structures.DefineAccountStructure(
                 "STANDARD", 1, Levels({{1L, "a"}, {std::string("2; DROP TABLE x"), "b"}}), 2);
         },
         "Level length must be numeric."},
        {[&] { return structures.GetAccountStructure("", offset, list, count); },
         "Account Structure Name cannot be blank."},
        {[&] { return structures.RemoveAccountStructure("  "); },
         "Account Structure Name cannot be blank."},
        {[&] { return structures.RenameAccountStructure(" ", "X"); },
         "Old Account Structure Name cannot be blank."},
        {[&] { return structures.RenameAccountStructure("X", ""); },
         "New Account Structure Name cannot be blank."},
    };
    for (const auto& [call, text] : cases) {
        EXPECT_FALSE(call()) << text;
        EXPECT_EQ(structures.LastErrorMessage(), text);
    }
    EXPECT_EQ(Read("STANDARD"), "1:4=Top;") << "a refused definition writes nothing";

    // An object without references reports the missing connection first. Once that is set,
    // removing still needs the settings, while reading works without them.
    CTableAccountStructure bare;
    EXPECT_FALSE(bare.GetAccountStructureList(list, count));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.RemoveAccountStructure("STANDARD"));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
    EXPECT_TRUE(bare.GetAccountStructure("STANDARD", offset, list, count))
        << "reading needs no configuration";
}

// Removal asks only when groups are linked to the structure. Refusing leaves the levels as they
// were, and agreeing deletes both the levels and the links.
TEST_P(AccountStructures, RemovingAStructureInUseAsksFirst) {
    ASSERT_TRUE(structures.RemoveAccountStructure("STANDARD")) << structures.LastErrorMessage();
    EXPECT_TRUE(host.msgBox->shown.empty()) << "no group uses it";
    Link("G1", "Dept's");
    Link("G2", "Dept's");
    // A link of the same group to another structure. It must survive the removal, which shows that
    // links are deleted by structure name and not by group.
    Link("G2", "Other");
    // No answer has been queued, so the box returns its default button, which the style checked
    // below makes the second one, No.
    EXPECT_FALSE(structures.RemoveAccountStructure("Dept's")) << "No is the default";
    EXPECT_EQ(structures.LastErrorMessage(), "User cancelled account code structure deletion.");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "The GroupID(s):  G1 G2 are still using this structure.  Deleting this structure "
              "will remove the structure from those Group IDs.\r\n\r\nAre you sure you want to "
              "continue?");
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    EXPECT_EQ(Read("Dept's"), "3:2=Division;5=Dept 'x';");
    // Queues the answer before the call that opens the box, because the removal waits for it.
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(structures.RemoveAccountStructure("Dept's")) << structures.LastErrorMessage();
    EXPECT_EQ(LevelRows(), Rows{});
    EXPECT_EQ(LinkRows(), Rows{"G2|Other|"});
}

// A rename carries the level rows and the group links to the new name together, and leaves
// everything in place when another structure holds that name.
TEST_P(AccountStructures, RenamingMovesBothTablesAndRefusesATakenName) {
    Link("G1", "Dept's");
    ASSERT_TRUE(structures.RenameAccountStructure("Dept's", "Cost 'Centres'"))
        << structures.LastErrorMessage();
    EXPECT_EQ(Read("Cost 'Centres'"), "3:2=Division;5=Dept 'x';");
    EXPECT_EQ(LinkRows(), Rows{"G1|Cost 'Centres'|"});
    // " standard " collides with "STANDARD", so blanks at the ends and letter case do not make a
    // name free. The message still quotes the name as it was passed.
    EXPECT_FALSE(structures.RenameAccountStructure("Cost 'Centres'", " standard "));
    EXPECT_EQ(structures.LastErrorMessage(), "Account Code Structure ' standard ' already exists.");
    EXPECT_EQ(Read("STANDARD"), "1:4=Top;");
    EXPECT_EQ(Read("Cost 'Centres'"), "3:2=Division;5=Dept 'x';");
    // The check for a taken name must not count the structure being renamed, or a change of case
    // alone would be impossible.
    ASSERT_TRUE(structures.RenameAccountStructure("STANDARD", "Standard"))
        << "its own name in another case";
    EXPECT_EQ(Read("Standard"), "1:4=Top;");
}

// Each part refuses one kind of statement on one table, so that an operation touching several rows
// or tables fails partway and has to be undone as a whole.
TEST_P(AccountStructures, AFailureMidwayLeavesBothTablesAsTheyWere) {
    Link("G1", "Dept's");
    // Taken before anything is refused; each later comparison goes back to this state.
    const Rows levels = LevelRows();
    // Redefining deletes the old levels and then inserts the new ones. Refusing the insert fails
    // it at the point where the old levels are already gone inside the transaction.
    test::RefuseStatements(GetParam(), *conn, "TAVOConfigAccountLevel", "INSERT");
    EXPECT_FALSE(structures.DefineAccountStructure("Dept's", 1, Levels({{9L, "new"}}), 1));
    EXPECT_NE(structures.LastErrorMessage().find("refused by the test"), std::string::npos)
        << structures.LastErrorMessage();
    EXPECT_EQ(LevelRows(), levels) << "the delete of the old levels was rolled back";

    // Here the link table refuses, so a rename already made in the level table must not remain.
    test::RefuseStatements(GetParam(), *conn, "TAVOUserGroupAccountStructure", "UPDATE");
    EXPECT_FALSE(structures.RenameAccountStructure("Dept's", "Renamed"));
    EXPECT_EQ(LevelRows(), levels);

    test::RefuseStatements(GetParam(), *conn, "TAVOConfigAccountLevel", "DELETE");
    // "Dept's" is linked to G1, so the removal would stop at the question and never reach the
    // refused delete without this Yes.
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(structures.RemoveAccountStructure("Dept's"));
    EXPECT_EQ(LinkRows(), Rows{"G1|Dept's|"}) << "the links' delete was rolled back";
    EXPECT_EQ(LevelRows(), levels);
}

// One administrator reads DEPT in the editor while another, on a connection of
// their own, changes it; then the first saves what the editor holds. The
// levels are one whole (each full length counts the levels before it): a
// save over levels that are no longer those read writes nothing.
TEST_P(AccountStructures, ASaveOverLevelsAnotherAdministratorChangedIsRefusedWhole) {
    // The second administrator gets a connection, settings and table object of their own, so
    // nothing held in memory by the first object can reveal the change; it has to be found in the
    // database.
    auto otherConn = db->Open();
    auto otherSettings = std::make_shared<CConfigSettings>();
    otherSettings->SetConnectionString(db->ConnectionString());
    CTableAccountStructure other;
    other.SetAdoConnectionRef(otherConn);
    other.SetConfigSettingsRef(otherSettings.get());
    using Level = std::pair<vb::Variant, std::string>;
    using LevelList = std::vector<Level>;
    // Returns the change instead of making it, so that the loop can run it between the read and
    // the save. Offset and levels are captured by value because the arguments are gone by then. A
    // failing ASSERT leaves only the lambda, not the test.
    const auto define = [&](long offset, const LevelList& levels) {
        return [&other, offset, levels] {
            ASSERT_TRUE(other.DefineAccountStructure("DEPT", offset, Levels(levels),
                                                     static_cast<long>(levels.size())))
                << other.LastErrorMessage();
        };
    };
    const std::string changed =
        "Account code structure 'DEPT' was changed by another administrator; reopen it.";
    // One run of read, change by another, and save. "read" holds the levels stored beforehand,
    // with an empty list meaning that the structure does not exist yet; "offset" and "edited" are
    // what the first administrator then saves.
    struct Case {
        const char* name;
        LevelList read;
        std::function<void()> meanwhile;
        long offset;
        LevelList edited;
        std::string failure;  // empty: the save succeeds
        Rows stored;          // StartPosition|AccountLevel|AccountLength|AccountDescription
    };
    // After a refusal the expected rows are those of the other administrator, never a mixture. In
    // the case that removes a middle level, the lengths are running totals: Division ends at 4 and
    // Section, 12 long, ended at 20 after Department. Without Department it ends at 4 + 12 = 16,
    // and Team, 8 long, at 24.
    const std::vector<Case> cases{
        {"a level another removed, renamed here",
         {{4L, "Division"}, {8L, "Department"}, {124L, "Account"}},
         define(1, {{4L, "Division"}, {124L, "Account"}}),
         1,
         {{4L, "Division"}, {8L, "Dept by B"}, {124L, "Account"}},
         changed,
         {"1|1|4|Division|", "1|2|124|Account|"}},
        {"a level another removed, a level added here",
         {{4L, "Division"}, {8L, "Department"}, {20L, "Section"}},
         define(1, {{4L, "Division"}, {8L, "Department"}}),
         1,
         {{4L, "Division"}, {8L, "Department"}, {20L, "Section"}, {28L, "New by A"}},
         changed,
         {"1|1|4|Division|", "1|2|8|Department|"}},
        {"a level another added, a level removed here",
         {{4L, "Division"}, {8L, "Department"}, {20L, "Section"}},
         define(1, {{4L, "Division"}, {8L, "Department"}, {20L, "Section"}, {30L, "Team"}}),
         1,
         {{4L, "Division"}, {8L, "Department"}},
         changed,
         {"1|1|4|Division|", "1|2|8|Department|", "1|3|20|Section|", "1|4|30|Team|"}},
        {"another's new start offset, a description changed here",
         {{4L, "Division"}, {8L, "Department"}},
         define(3, {{4L, "Division"}, {8L, "Department"}}),
         1,
         {{4L, "Div"}, {8L, "Department"}},
         changed,
         {"3|1|4|Division|", "3|2|8|Department|"}},
        {"the whole structure another removed",
         {{4L, "Division"}, {8L, "Department"}},
         [&] { ASSERT_TRUE(other.RemoveAccountStructure("DEPT")); },
         1,
         {{4L, "Div"}, {8L, "Department"}},
         "The account code structure 'DEPT' no longer exists.",
         {}},
        {"a structure another added under the name this editor adds",
         {},
         define(1, {{6L, "Region"}}),
         1,
         {{4L, "Division"}},
         "Account Code Structure 'DEPT' already exists.",
         {"1|1|6|Region|"}},
        {"a save without a change of its own writes nothing",
         {{4L, "Division"}, {8L, "Department"}},
         define(1, {{4L, "Division"}, {8L, "Dept"}}),
         1,
         {{4L, "Division"}, {8L, "Department"}},
         "",
         {"1|1|4|Division|", "1|2|8|Dept|"}},
        {"levels as read: a middle level removed, the rest numbered on",
         {{4L, "Division"}, {8L, "Department"}, {20L, "Section"}},
         [] {},
         2,
         {{4L, "Division"}, {16L, "Section"}, {24L, "Team"}},
         "",
         {"2|1|4|Division|", "2|2|16|Section|", "2|3|24|Team|"}},
        {"levels as read: every level removed", {{4L, "Division"}}, [] {}, 1, {}, "", {}},
    };
    const char* const kStored =
        "SELECT StartPosition, AccountLevel, AccountLength, AccountDescription FROM "
        "TAVOConfigAccountLevel WHERE AccountStructureName='DEPT'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the name DEPT, so the rows left by the previous case have to go first.
        conn->Execute("DELETE FROM TAVOConfigAccountLevel WHERE AccountStructureName='DEPT'");
        // With nothing to read the structure is not created, and the read below returns offset 0
        // and count 0, which is how an editor adding a new structure starts.
        if (!c.read.empty()) {
            ASSERT_TRUE(structures.DefineAccountStructure("DEPT", 1, Levels(c.read),
                                                          static_cast<long>(c.read.size())));
        }
        long readOffset = 0, readCount = 0;
        vb::Variant read;
        ASSERT_TRUE(structures.GetAccountStructure("DEPT", readOffset, read, readCount));
        // Must stay between the read and the save; anywhere else the save would find the levels it
        // expects.
        c.meanwhile();
        // The levels as read travel with the edited ones, so the save can compare them with the
        // rows now stored and also see whether the editor changed anything.
        const bool saved = structures.UpdateAccountStructureChanges(
            "DEPT", readOffset, read, readCount, c.offset, Levels(c.edited),
            static_cast<long>(c.edited.size()));
        EXPECT_EQ(saved, c.failure.empty()) << structures.LastErrorMessage();
        // For a successful save the expected text is empty, so this also checks that no message
        // remains from the case before.
        EXPECT_EQ(structures.LastErrorMessage(), c.failure);
        EXPECT_EQ(Query(kStored), c.stored);
    }
}

// An earlier build could leave a structure's levels numbered with a gap (1, 2,
// 4): it reads as three levels and its next save numbers them 1 to 3.
TEST_P(AccountStructures, LevelsStoredWithAGapAreReadInOrderAndSavedWithout) {
    // Written straight into the table, since the class numbers levels by position and could not
    // produce the gap.
    for (const char* row : {"1, 4, 'Division'", "2, 8, 'Department'", "4, 20, 'Section'"})
        conn->Execute(
            "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
            "AccountLevel, AccountLength, AccountDescription) VALUES ('GAP', 1, " +
            std::string(row) + ")");
    EXPECT_EQ(Read("GAP"), "1:4=Division;8=Department;20=Section;");
    long readOffset = 0, readCount = 0;
    vb::Variant read;
    ASSERT_TRUE(structures.GetAccountStructure("GAP", readOffset, read, readCount));
    // The last description is changed on purpose. A save without a change of its own writes
    // nothing, so the gap would remain with identical levels.
    ASSERT_TRUE(structures.UpdateAccountStructureChanges(
        "GAP", readOffset, read, readCount, 1,
        Levels({{4L, "Division"}, {8L, "Department"}, {20L, "Sect"}}), 3))
        << structures.LastErrorMessage();
    EXPECT_EQ(Query("SELECT AccountLevel, AccountLength, AccountDescription FROM "
                    "TAVOConfigAccountLevel WHERE AccountStructureName='GAP'"),
              (Rows{"1|4|Division|", "2|8|Department|", "3|20|Sect|"}));
}

// Parameterized tests run only once they are instantiated; the parameter also reaches
// RefuseStatements through GetParam().
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(AccountStructures);

}  // namespace
}  // namespace tavo
