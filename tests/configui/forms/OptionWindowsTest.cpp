/*
 * Tests the windows that list and edit configuration options for one user, for one group and for
 * the whole system, by running them against a real database. The fixture creates the tables and a
 * scripted host that records message boxes and help calls and supplies the answers. A typical test
 * inserts rows with plain SQL, lends the connection and settings to a form wrapper, refreshes it,
 * then finds widgets by object name and clicks them. Results are checked in three places: the list
 * on screen, the recorded prompts and the stored rows. Answers and window reactions have to be
 * registered before the click that needs them, because the dialogs run inside that click.
 */
#include <string>
#include <vector>

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "configui/forms/CFConfigOptionLstMaint.h"
#include "configui/forms/CFConfigOptionMaint.h"
#include "configui/forms/CFGroupConfigOptLstMaint.h"
#include "configui/forms/CFGroupConfigOptMaint.h"
#include "configui/forms/CFUserConfigOptionLstMaint.h"
#include "configui/forms/CFUserConfigOptionMaint.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CTableConfigOptions.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using test::QueryText;

/// The configuration tables with options of user "u1" and group "g1".
class OptionWindows : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it uses conn.
        if (IsSkipped()) return;
        test::CreateConfigTables(*conn);
        // The user and the group whose options the windows show.
        conn->Execute("CREATE TABLE TAVOUser (UserID VARCHAR(8))");
        conn->Execute("INSERT INTO TAVOUser (UserID) VALUES ('u1')");
        conn->Execute("CREATE TABLE TAVOUserGroup (GroupID VARCHAR(8))");
        conn->Execute("INSERT INTO TAVOUserGroup (GroupID) VALUES ('g1')");
        settings = std::make_shared<CConfigSettings>();
        // The settings object finds the database by connection string while the tests' own SQL
        // goes through conn, so both must name the same database or the windows would not see the
        // inserted rows.
        settings->SetConnectionString(db->ConnectionString());
    }

    // The values are positional, so the order id, name, value, description, type, sequence must
    // match the table's columns. An empty id leaves that column out, as the global table has none:
    // Insert("TAVOConfigOptions", "", "Mine", "x", "My option") ends in VALUES ('Mine', 'x', 'My
    // option', 1, 0).
    void Insert(const std::string& table, const std::string& id, const std::string& name,
                const std::string& value, const std::string& description, int type = 1,
                int sequence = 0) {
        const std::string idPart = id.empty() ? "" : "'" + id + "', ";
        conn->Execute("INSERT INTO " + table + " VALUES (" + idPart + "'" + name + "', '" +
                      value + "', '" + description + "', " + std::to_string(type) + ", " +
                      std::to_string(sequence) + ")");
    }
    void UserOption(const std::string& name, const std::string& value,
                    const std::string& description) {
        Insert("TAVOUserConfigOptions", "u1", name, value, description);
    }
    // Each row comes back as one string with a bar after every column, so an option "New one" with
    // an empty value reads "New one||". The expectations name the rows in name order, not in the
    // order of insertion.
    std::vector<std::string> UserOptions() {
        return test::Rows(conn, "SELECT PropertyName, PropertyValue FROM TAVOUserConfigOptions "
                                "WHERE UserID = 'u1'");
    }
    /// Lends the connection and the configuration object to a wrapper.
    template <class Wrapper>
    Wrapper& Lend(Wrapper& wrapper) {
        // Both references have to be set before the wrapper's first refresh, which reads the
        // options through them.
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        return wrapper;
    }
    std::vector<std::string> Prompts() const { return host.msgBox->Prompts(); }
    // Reads the keys from the top row down, so comparing the result checks the sort order as well
    // as the content.
    static std::vector<std::string> Keys(CKeyedList& list) {
        std::vector<std::string> keys;
        for (int row = 0; row < list.Count(); ++row) keys.push_back(list.Key(row).toStdString());
        return keys;
    }
    // Replaces the selection with exactly these rows. The Select flag adds to what is already
    // selected, hence the clearing first, and the Rows flag widens the index in column 0 to the
    // whole row, which selectedRows() needs to count it.
    static void SelectRows(CKeyedList& list, std::initializer_list<int> rows) {
        list.clearSelection();
        for (int row : rows)
            list.selectionModel()->select(
                list.model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Members are destroyed in reverse order of declaration: the fixture's settings reference goes
    // first, then the admin folder, the host and last the hives. Keep this order when adding
    // members.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    // The defaults file names one property, Defaulted. The list test stores an option of the same
    // name and expects the global list to leave it out.
    test::AdminFolder admin{"Name,Value,Description\nDefaulted,1,from the defaults file\n"};
    std::shared_ptr<CConfigSettings> settings;
};

TEST_P(OptionWindows, TheThreeListsShowTheirScopeAndTheirRows) {
    UserOption("Beta", "b", "Second letter");
    UserOption("Alpha", "", "First letter");
    // A row of another user proves that the list filters by user id: without the filter the count
    // below would be 3 instead of 2.
    Insert("TAVOUserConfigOptions", "u2", "Other", "o", "Of u2");
    Insert("TAVOUserGroupConfigOptions", "g1", "Gamma", "3", "Of the group", 2);
    Insert("TAVOConfigOptions", "", "Mine", "x", "My option");
    Insert("TAVOConfigOptions", "", "Defaulted", "2", "Named in the defaults file");

    CFUserConfigOptionLstMaint user;
    Lend(user);
    ASSERT_TRUE(user.RefreshList("u1"));
    QWidget* window = user.Widget();
    EXPECT_EQ(window->objectName().toStdString(), "FUserConfigOptionLstMaint");
    EXPECT_EQ(window->windowTitle().toStdString(), "User Configuration Options List Maintenance");
    EXPECT_EQ(Find<QLabel>(window, "lblUserID")->text().toStdString(), "u1");
    EXPECT_EQ(Find<QLabel>(window, "lblScope")->text().toStdString(), "User:");
    CKeyedList* list = Find<CKeyedList>(window, "lvwMain");
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString().toStdString(), "Value");
    // Alpha was inserted after Beta but is expected in row 0, so a freshly filled list is ordered
    // by name before any header click. Its empty value leaves the joined text ending in a bar.
    EXPECT_EQ(list->Text(0, 0).toStdString() + "|" + list->Text(0, 1).toStdString() + "|" +
                  list->Text(0, 2).toStdString(),
              "Alpha|First letter|");
    // A row's key is "O#" followed by the property name, which keeps the name recoverable whatever
    // the columns show.
    EXPECT_EQ(list->Key(1).toStdString(), "O#Beta");
    window->show();
    test::SaveScreenshot({window}, "FUserConfigOptionLstMaint");

    CFGroupConfigOptLstMaint group;
    Lend(group);
    ASSERT_TRUE(group.RefreshList("g1"));
    EXPECT_EQ(group.Widget()->windowTitle().toStdString(),
              "Group Configuration Options List Maintenance");
    EXPECT_EQ(Find<QLabel>(group.Widget(), "lblGroupID")->text().toStdString(), "g1");
    EXPECT_EQ(Keys(*Find<CKeyedList>(group.Widget(), "lvwMain")),
              std::vector<std::string>{"O#Gamma"});

    // The global list shows neither the fixed properties nor a defaulted name.
    CFConfigOptionLstMaint global;
    Lend(global);
    ASSERT_TRUE(global.RefreshList());
    EXPECT_EQ(global.Widget()->objectName().toStdString(), "FConfigOptionLstMaint");
    // isVisibleTo tells whether the label would appear if its window were shown, so the check
    // works although the window is still closed.
    EXPECT_FALSE(Find<QLabel>(global.Widget(), "lblScope")->isVisibleTo(global.Widget()));
    EXPECT_EQ(Keys(*Find<CKeyedList>(global.Widget(), "lvwMain")),
              std::vector<std::string>{"O#Mine"});

    // F1 names each window's topic.
    global.Widget()->show();
    // The order of this list fixes the order of the recorded help calls checked below. The key
    // release is handed straight to each window, so the test depends neither on keyboard focus nor
    // on the event loop.
    for (QWidget* w : {window, group.Widget(), global.Widget()}) {
        w->show();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
        static_cast<CFormWindow*>(w)->PreviewKeyRelease(release);
    }
    // The count is asserted because the next lines index into the calls; with fewer than three
    // they would read past the end.
    ASSERT_EQ(host.help->calls.size(), 3u);
    EXPECT_EQ(host.help->calls[0].topic, "user_config_options");
    EXPECT_EQ(host.help->calls[1].topic, "group_config_options");
    EXPECT_EQ(host.help->calls[2].topic, "config_option_settings");

    // A list that cannot be read says so and the wrapper returns False.
    conn->Execute("DROP TABLE TAVOUserConfigOptions");
    EXPECT_FALSE(user.RefreshList("u1"));
    ASSERT_FALSE(Prompts().empty());
    // rfind with position 0 is a test for the beginning of the string. The rest of the prompt is
    // the database's own error text, which differs between the database kinds.
    EXPECT_EQ(Prompts().back().rfind("Unable to load options list for user 'u1': ", 0), 0u);
    EXPECT_EQ(host.msgBox->shown.back().style, host::vbCritical);
}

TEST_P(OptionWindows, AddChecksTheNameCreatesTheOptionAndOpensItsEditor) {
    UserOption("Taken", "t", "Already there");
    CFUserConfigOptionLstMaint user;
    Lend(user);
    ASSERT_TRUE(user.RefreshList("u1"));
    QWidget* window = user.Widget();
    window->show();
    CKeyedList* list = Find<CKeyedList>(window, "lvwMain");

    test::WindowScript script;
    // An existing name: the information box, nothing changes.
    script.When("FInputBox", [](QWidget& box) {
        // This reaction runs while the btnAdd click below is still in progress, so the prompt is
        // already recorded when click() returns.
        EXPECT_EQ(box.windowTitle().toStdString(), "Add New User Configuration Option");
        EXPECT_EQ(Find<QLineEdit>(&box, "txtValue")->maxLength(), 80);
        Find<QLineEdit>(&box, "txtValue")->setText("Taken");
        Find<QPushButton>(&box, "btnOk")->click();
    });
    Find<QPushButton>(window, "btnAdd")->click();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"Configuration option 'Taken' already exists for user 'u1'"});
    EXPECT_EQ(host.msgBox->shown.back().style, host::vbInformation);

    // A name of blanks is refused by the option table.
    script.AnswerInputBox("   ");
    Find<QPushButton>(window, "btnAdd")->click();
    ASSERT_EQ(Prompts().size(), 2u);
    // The message box keeps its prompts for the whole test, so this second refusal stands at index
    // 1, behind the one for 'Taken'.
    const std::string failure = Prompts()[1];
    // The message quotes the name as typed, with its three blanks, so it is not trimmed before it
    // is reported.
    EXPECT_EQ(failure.rfind("Unable to add user configuration option '   ' for user 'u1': ", 0),
              0u);
    EXPECT_NE(failure.find("PropertyName cannot be blank."), std::string::npos) << failure;
    EXPECT_EQ(UserOptions(), std::vector<std::string>{"Taken|t|"});

    // A new name opens its editor; Cancel there leaves the option, selected.
    script.AnswerInputBox("New one");
    script.When("FUserConfigOptionMaint", [](QWidget& editor) {
        EXPECT_EQ(Find<QGroupBox>(&editor, "fraMain")->title().toStdString(), "New one");
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtPropertyValue")->text().toStdString(), "");
        // A new option starts with its own name as description, an empty value and the type
        // String. The editor already reads it as a stored option here, which is why Cancel cannot
        // take the addition back.
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtPropertyDescription")->text().toStdString(),
                  "New one");
        EXPECT_EQ(Find<QComboBox>(&editor, "cmbPropertyDataType")->currentText().toStdString(),
                  "String");
        EXPECT_EQ(Find<QLabel>(&editor, "lblUserID")->text().toStdString(), "u1");
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    Find<QPushButton>(window, "btnAdd")->click();
    EXPECT_EQ(UserOptions(), (std::vector<std::string>{"New one||", "Taken|t|"}));
    EXPECT_EQ(list->SelectedKey().toStdString(), "O#New one");
    // SelectedKey names one row; counting the selected rows as well shows that the refill left no
    // other row selected.
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);

    // A cancelled input box adds nothing.
    script.CancelInputBox();
    Find<QPushButton>(window, "btnAdd")->click();
    // Still the two rows from before: a cancelled box ends the add without a prompt or a row.
    EXPECT_EQ(UserOptions().size(), 2u);
}

// OrgName is a column of TAVOConfig and not a row of the option table, so looking for a stored
// option would not find the clash. The odd letter case checks that fixed names are compared
// without regard to case.
TEST_P(OptionWindows, GlobalAddNeverTouchesAFixedProperty) {
    // A known value is stored first, so that an add which overwrote the property with an empty
    // text would show up below.
    conn->Execute("UPDATE TAVOConfig SET OrgName = 'Kept Ltd'");
    CFConfigOptionLstMaint global;
    Lend(global);
    ASSERT_TRUE(global.RefreshList());
    test::WindowScript script;
    script.AnswerInputBox("orgNAME");
    Find<QPushButton>(global.Widget(), "btnAdd")->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Configuration option 'orgNAME' already exists."});
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Kept Ltd");
    // The refusal must also leave no option row of the same name beside the fixed column.
    EXPECT_EQ(test::QueryCount(*conn, "SELECT COUNT(*) FROM TAVOConfigOptions"), 0);
}

// The identity the load archives carry is the system's: the global list does
// not show it, and Add refuses its name in any case, whether the option is
// there or gone, so the option windows never change or make it.
TEST_P(OptionWindows, TheArchiveIdentityIsNeitherListedNorAdded) {
    Insert("TAVOConfigOptions", "", "ArchiveDatabaseIdentity", "00c0ffee",
           "ArchiveDatabaseIdentity");
    // An ordinary option beside the hidden one shows that the list was really filled; an empty
    // list would otherwise pass for a correct filter.
    Insert("TAVOConfigOptions", "", "Mine", "x", "My option");
    CFConfigOptionLstMaint global;
    Lend(global);
    ASSERT_TRUE(global.RefreshList());
    EXPECT_EQ(Keys(*Find<CKeyedList>(global.Widget(), "lvwMain")),
              std::vector<std::string>{"O#Mine"});
    global.Widget()->show();
    test::SaveScreenshot({global.Widget()}, "FConfigOptionLstMaint_WithoutArchiveIdentity");
    // Compares the names in upper case, so a row created under the spelling typed into the input
    // box would be found too.
    const auto identityRows = [&] {
        return test::Rows(conn,
                          "SELECT PropertyName, PropertyValue FROM TAVOConfigOptions WHERE "
                          "UPPER(PropertyName) = 'ARCHIVEDATABASEIDENTITY'");
    };
    // The first pass runs with the row stored, the second after deleting it. The refusal has to
    // rest on the name itself, because in the second pass there is no row to collide with.
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "gone" : "there");
        if (gone)
            conn->Execute(
                "DELETE FROM TAVOConfigOptions WHERE PropertyName = 'ArchiveDatabaseIdentity'");
        // Read again in each pass and after the deletion, so the second pass compares an empty
        // result with an empty result.
        const auto before = identityRows();
        host.msgBox->shown.clear();
        // A new script for each pass makes Shown() list the windows of that pass alone.
        test::WindowScript script;
        script.AnswerInputBox("archiveDatabaseIdentity");
        Find<QPushButton>(global.Widget(), "btnAdd")->click();
        EXPECT_EQ(Prompts(), std::vector<std::string>{
                                 "Configuration option 'archiveDatabaseIdentity' is kept by the "
                                 "system; it cannot be added, changed or removed here."});
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FInputBox"}) << "no editor opened";
        EXPECT_EQ(identityRows(), before);
    }
}

// The counters that keep removed ids from coming again are the system's as
// well: not listed, and not added, changed or removed through the windows.
TEST_P(OptionWindows, TheIdCountersAreNeitherListedNorAdded) {
    Insert("TAVOConfigOptions", "", "LastReportGroupID", "12", "Last report group id");
    Insert("TAVOConfigOptions", "", "Mine", "x", "My option");
    CFConfigOptionLstMaint global;
    Lend(global);
    ASSERT_TRUE(global.RefreshList());
    EXPECT_EQ(Keys(*Find<CKeyedList>(global.Widget(), "lvwMain")),
              std::vector<std::string>{"O#Mine"});
    test::WindowScript script;
    // This is a different counter from the stored one and in another letter case, so the refusal
    // cannot come from finding an existing row.
    script.AnswerInputBox("lastRequestID");
    Find<QPushButton>(global.Widget(), "btnAdd")->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "Configuration option 'lastRequestID' is kept by the system; it "
                             "cannot be added, changed or removed here."});
    // The removal goes to the table class directly, because the list never shows the counter and
    // so offers no row to select. The class gets a plain pointer to the settings, which the
    // fixture keeps alive beyond this local object.
    CTableConfigOptions options;
    options.SetAdoConnectionRef(conn);
    options.SetConfigSettingsRef(settings.get());
    EXPECT_FALSE(options.RemoveConfigOption("LastReportGroupID"));
    EXPECT_EQ(test::Rows(conn,
                         "SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                         "PropertyName = 'LastReportGroupID'"),
              std::vector<std::string>{"12|"});
}

TEST_P(OptionWindows, RemoveWalksTheSelectedRowsWithItsQuestions) {
    for (const char* name : {"A", "B", "C", "D"}) UserOption(name, "v", name);
    CFUserConfigOptionLstMaint user;
    Lend(user);
    ASSERT_TRUE(user.RefreshList("u1"));
    QWidget* window = user.Widget();
    CKeyedList* list = Find<CKeyedList>(window, "lvwMain");
    auto* remove = Find<QPushButton>(window, "btnRemove");

    // Two rows and No: both go without further questions.
    SelectRows(*list, {0, 1});
    // Answers are queued before the click and used up in order, one for each message box. No means
    // "do not ask about each one" here, not "do not delete".
    host.msgBox->Answer(host::vbNo);
    remove->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Would you like to confirm deleting each configuration option for user 'u1'?");
    // The third button of Yes, No and Cancel is the default, so pressing Enter by mistake cancels
    // the whole removal.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton3);
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove User Configuration Option");
    EXPECT_EQ(UserOptions(), (std::vector<std::string>{"C|v|", "D|v|"}));
    EXPECT_EQ(Keys(*list), (std::vector<std::string>{"O#C", "O#D"}));

    // Yes, then Cancel at the second: the first only.
    host.msgBox->shown.clear();
    // The list was refilled after the first removal, so rows 0 and 1 are now C and D.
    SelectRows(*list, {0, 1});
    // The first Yes asks for single confirmations, the second Yes removes C, and Cancel comes at
    // D. What was removed before the Cancel stays removed.
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbCancel);
    remove->click();
    EXPECT_EQ(Prompts(),
              (std::vector<std::string>{
                  "Would you like to confirm deleting each configuration option for user 'u1'?",
                  "Do you want to remove configuration option 'C' for user 'u1'?",
                  "Do you want to remove configuration option 'D' for user 'u1'?"}));
    // The question about a single option defaults to its second button, No, so Enter keeps that
    // option.
    EXPECT_EQ(host.msgBox->shown[1].style,
              host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(UserOptions(), std::vector<std::string>{"D|v|"});
    EXPECT_EQ(Keys(*list), std::vector<std::string>{"O#D"});

    // Cancel at the first question removes nothing; nothing selected does nothing.
    host.msgBox->shown.clear();
    list->clearSelection();
    remove->click();
    // With no row selected, not even the first question appears.
    EXPECT_TRUE(host.msgBox->shown.empty());
    SelectRows(*list, {0});
    // With one row selected, No keeps that row, whereas with two rows No to the first question
    // removed both. What No means therefore depends on how many rows are selected.
    host.msgBox->Answer(host::vbNo);
    remove->click();
    EXPECT_EQ(UserOptions(), std::vector<std::string>{"D|v|"});
}

TEST_P(OptionWindows, AFailedRemovalStopsTheWalkAndKeepsTheList) {
    for (const char* name : {"A", "B", "C"}) UserOption(name, "v", name);
    // Both branches install a trigger that refuses to delete B and no other row, so the walk
    // succeeds at A and fails at B. The syntax differs: SQLite raises the error inside the
    // trigger, while PostgreSQL needs a separate trigger function.
    if (GetParam() == test::DbKind::SQLite) {
        conn->Execute(
            "CREATE TRIGGER keep_b BEFORE DELETE ON TAVOUserConfigOptions "
            "WHEN OLD.PropertyName = 'B' BEGIN SELECT RAISE(ABORT, 'B is kept'); END");
    } else {
        conn->Execute(
            "CREATE FUNCTION keep_b() RETURNS trigger AS $$ BEGIN "
            "RAISE EXCEPTION 'B is kept'; END $$ LANGUAGE plpgsql");
        conn->Execute(
            "CREATE TRIGGER keep_b BEFORE DELETE ON TAVOUserConfigOptions FOR EACH ROW "
            "WHEN (OLD.PropertyName = 'B') EXECUTE FUNCTION keep_b()");
    }
    CFUserConfigOptionLstMaint user;
    Lend(user);
    ASSERT_TRUE(user.RefreshList("u1"));
    CKeyedList* list = Find<CKeyedList>(user.Widget(), "lvwMain");
    SelectRows(*list, {0, 1, 2});
    host.msgBox->Answer(host::vbNo);
    Find<QPushButton>(user.Widget(), "btnRemove")->click();
    // Two prompts in all: the opening question, answered No, and the failure at B. A third would
    // mean that the walk had gone on to C.
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[1].rfind("Unable to remove configuration option 'B': ", 0), 0u);
    EXPECT_NE(Prompts()[1].find("B is kept"), std::string::npos) << Prompts()[1];
    // A is gone although B failed, so each deletion stands on its own and nothing is rolled back.
    // C was never reached.
    EXPECT_EQ(UserOptions(), (std::vector<std::string>{"B|v|", "C|v|"}));
    // The list is not refilled: it still shows the three rows.
    EXPECT_EQ(Keys(*list), (std::vector<std::string>{"O#A", "O#B", "O#C"}));
}

TEST_P(OptionWindows, HeaderClicksTurnTheOrderOverAndTheSortHoldsForRefills) {
    UserOption("b", "2", "Middle");
    UserOption("C", "1", "Last");
    UserOption("a", "3", "First");
    CFUserConfigOptionLstMaint user;
    Lend(user);
    ASSERT_TRUE(user.RefreshList("u1"));
    CKeyedList* list = Find<CKeyedList>(user.Widget(), "lvwMain");
    QHeaderView* header = list->header();
    // Emitting the header's signal stands in for a mouse click. The first click sorts ascending
    // without regard to case: a, b, C, where plain character order would put C first.
    emit header->sectionClicked(0);
    EXPECT_EQ(Keys(*list), (std::vector<std::string>{"O#a", "O#b", "O#C"}));
    emit header->sectionClicked(0);
    EXPECT_EQ(Keys(*list), (std::vector<std::string>{"O#C", "O#b", "O#a"}));
    // Another column turns the order over again: ascending by value.
    emit header->sectionClicked(2);
    // The same row order as before, but for another reason: the values ascend 1, 2, 3 for C, b, a.
    // The direction alternates with every click, whichever column is clicked, and does not start
    // afresh on a new one.
    EXPECT_EQ(Keys(*list), (std::vector<std::string>{"O#C", "O#b", "O#a"}));
    // Descending by description, kept by a refill.
    emit header->sectionClicked(1);
    // The fourth click is descending again: Middle, Last, First belong to b, C, a.
    EXPECT_EQ(Keys(*list), (std::vector<std::string>{"O#b", "O#C", "O#a"}));
    UserOption("z", "0", "Zulu");
    ASSERT_TRUE(user.RefreshList("u1"));
    // Zulu comes first in descending order of description, so the refill used the chosen column
    // and direction and did not fall back to sorting by name.
    EXPECT_EQ(Keys(*list), (std::vector<std::string>{"O#z", "O#b", "O#C", "O#a"}));
}

TEST_P(OptionWindows, EditReselectsTheRowAfterOkAndLeavesTheListAfterCancel) {
    UserOption("A", "1", "first");
    UserOption("B", "2", "second");
    CFUserConfigOptionLstMaint user;
    Lend(user);
    ASSERT_TRUE(user.RefreshList("u1"));
    CKeyedList* list = Find<CKeyedList>(user.Widget(), "lvwMain");
    list->SelectRow(0);
    test::WindowScript script;
    script.When("FUserConfigOptionMaint", [](QWidget& editor) {
        Find<QLineEdit>(&editor, "txtPropertyValue")->setText("edited");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Find<QPushButton>(user.Widget(), "btnEdit")->click();
    EXPECT_EQ(UserOptions(), (std::vector<std::string>{"A|edited|", "B|2|"}));
    // The new text in the list shows that it was refilled after OK, and the key below that the
    // refill selected the edited row again.
    EXPECT_EQ(list->Text(0, 2).toStdString(), "edited");
    EXPECT_EQ(list->SelectedKey().toStdString(), "O#A");

    // Cancel: nothing is written and the list keeps its text.
    list->SelectRow(1);
    script.When("FUserConfigOptionMaint", [](QWidget& editor) {
        Find<QLineEdit>(&editor, "txtPropertyValue")->setText("dropped");
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    // This marker exists in the list but not in the table. A refill would replace it with the
    // stored "2", so finding it afterwards proves that Cancel refills nothing.
    list->SetText(1, 2, "not refilled");
    Find<QPushButton>(user.Widget(), "btnEdit")->click();
    EXPECT_EQ(list->Text(1, 2).toStdString(), "not refilled");
    EXPECT_EQ(UserOptions(), (std::vector<std::string>{"A|edited|", "B|2|"}));

    // An option gone meanwhile: the editor is not shown, the list says so
    // and shows the options as stored.
    conn->Execute("DELETE FROM TAVOUserConfigOptions WHERE PropertyName = 'B'");
    // Row B is still selected in the list although its record has just been deleted behind the
    // window's back. No reaction is scripted for an editor, since none should open.
    Find<QPushButton>(user.Widget(), "btnEdit")->click();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"Configuration option 'B' no longer exists for user 'u1'."});
    EXPECT_EQ(Keys(*list), std::vector<std::string>{"O#A"});
}

TEST_P(OptionWindows, TheEditorKeepsSequenceAndTypesAndStaysOpenOnARefusedSave) {
    // Type 7 lies outside the four types the combo box offers, and sequence 12 differs from the
    // default 0, so losing either one on a save would be noticed.
    Insert("TAVOConfigOptions", "", "Odd", "text", "Odd type", 7, 12);
    CFConfigOptionMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshConfigOption("Odd"));
    QWidget* window = editor.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Configuration Option Maintenance");
    EXPECT_FALSE(Find<QLabel>(window, "lblSequence")->isVisibleTo(window));
    // The label is hidden from the user but carries the sequence, which has to come back as 12
    // after the save below.
    EXPECT_EQ(Find<QLabel>(window, "lblSequence")->text().toStdString(), "12");
    auto* type = Find<QComboBox>(window, "cmbPropertyDataType");
    EXPECT_EQ(type->count(), 4);
    EXPECT_EQ(type->itemText(2).toStdString(), "Floating Point");
    EXPECT_EQ(type->currentIndex(), -1);
    window->show();
    test::SaveScreenshot({window}, "FConfigOptionMaint");
    Find<QPushButton>(window, "btnOk")->click();
    // UserCancel() tells how the editor was left: false after OK, true after the Cancel further
    // down.
    EXPECT_FALSE(editor.UserCancel());
    // Nothing changed: a type the list cannot show stays as stored.
    EXPECT_EQ(test::Rows(conn, "SELECT PropertyValue, PropertyType, Sequence FROM "
                               "TAVOConfigOptions"),
              std::vector<std::string>{"text|7|12|"});

    // Integer and floating point texts that are no numbers are refused and
    // nothing is written; an empty one gets the table's replacement.
    ASSERT_TRUE(editor.RefreshConfigOption("Odd"));
    window->show();
    // These are positions in the combo box, not stored type numbers: 1 is the integer entry, 2 the
    // floating point one.
    for (int kind : {1, 2}) {
        // One text has no digits at all, while the other two begin with a valid number, 12 and
        // 1.2. A parser that stopped at the first odd character would accept those, so the whole
        // text has to be a number.
        for (const char* slip : {"many", "12x.5", "1.2.3"}) {
            SCOPED_TRACE(slip);
            host.msgBox->shown.clear();
            Find<QLineEdit>(window, "txtPropertyValue")->setText(slip);
            type->setCurrentIndex(kind);
            Find<QPushButton>(window, "btnOk")->click();
            EXPECT_EQ(Prompts(), std::vector<std::string>{"Value must be a number."});
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(QueryText(*conn, "SELECT PropertyValue FROM TAVOConfigOptions"), "text");
        }
    }
    host.msgBox->shown.clear();
    // The combo box still stands at Floating Point from the last round of the loop, which is why
    // the empty value is stored as "0.00".
    Find<QLineEdit>(window, "txtPropertyValue")->clear();
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QueryText(*conn, "SELECT PropertyValue FROM TAVOConfigOptions"), "0.00");

    // A refused save keeps the window open with the entries; Cancel then writes nothing.
    ASSERT_TRUE(editor.RefreshConfigOption("Odd"));
    window->show();
    Find<QLineEdit>(window, "txtPropertyDescription")->setText("Changed");
    // Both kinds of statement are refused, so the save fails whether the table class updates the
    // row or inserts it.
    test::RefuseStatements(GetParam(), *conn, "TAVOConfigOptions", "UPDATE");
    test::RefuseStatements(GetParam(), *conn, "TAVOConfigOptions", "INSERT");
    Find<QPushButton>(window, "btnOk")->click();
    // The prompts were cleared before the empty value was saved, so a count of one also shows that
    // that save raised no message.
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].rfind("Unable to update ConfigOptions table: ", 0), 0u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Find<QLineEdit>(window, "txtPropertyDescription")->text().toStdString(), "Changed");
    Find<QPushButton>(window, "btnCancel")->click();
    EXPECT_TRUE(editor.UserCancel());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QueryText(*conn, "SELECT PropertyDescription FROM TAVOConfigOptions"), "Odd type");

    // No such option: False with the fields emptied.
    EXPECT_FALSE(editor.RefreshConfigOption("Missing"));
    EXPECT_EQ(Find<QGroupBox>(window, "fraMain")->title().toStdString(), "");
    EXPECT_EQ(type->currentIndex(), -1);
}

TEST_P(OptionWindows, TheEditorReadsAndWritesValuesInTheUsersRegionalFormat) {
    vb::RegionalSettings comma;
    // The separators are swapped against the stored form, so a value passed through without
    // conversion would show up as wrong text or a wrong number.
    comma.decimalSeparator = ',';
    comma.groupSeparator = '.';
    comma.shortDateFormat = "dd.MM.yyyy";
    comma.timeFormat = "HH:mm:ss";
    host::SetLocale(std::make_shared<host::FixedLocale>(comma));
    // The locale is shared by the whole process. A destructor resets it even when a failed ASSERT
    // leaves the test early, and the editor, declared later, is destroyed while the locale is
    // still in place.
    struct LocaleBack {
        ~LocaleBack() { host::SetLocale(nullptr); }
    } back;
    // Stored values keep one neutral form whatever the user's region: a point for decimals, and
    // year, month, day and time for dates.
    Insert("TAVOUserGroupConfigOptions", "g1", "Rate", "1.5", "A rate", 3);
    Insert("TAVOUserGroupConfigOptions", "g1", "When", "2026-03-04 00:00:00", "A day", 4);

    CFGroupConfigOptMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshGroupConfigOption("g1", "Rate"));
    QWidget* window = editor.Widget();
    EXPECT_EQ(Find<QLabel>(window, "lblGroupID")->text().toStdString(), "g1");
    // The pointer stays in use after the second refresh, because the same wrapper keeps its window
    // and fields for both options.
    auto* value = Find<QLineEdit>(window, "txtPropertyValue");
    EXPECT_EQ(value->text().toStdString(), "1,5");
    // Typed as "2,25" and stored as "2.25": the value is converted on the way out as well as on
    // the way in.
    value->setText("2,25");
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_EQ(QueryText(*conn, "SELECT PropertyValue FROM TAVOUserGroupConfigOptions "
                               "WHERE PropertyName = 'Rate'"),
              "2.25");

    ASSERT_TRUE(editor.RefreshGroupConfigOption("g1", "When"));
    // A time of midnight is left out of the display, and the date typed without a time is stored
    // with 00:00:00 again.
    EXPECT_EQ(value->text().toStdString(), "04.03.2026");
    value->setText("05.04.2026");
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_EQ(QueryText(*conn, "SELECT PropertyValue FROM TAVOUserGroupConfigOptions "
                               "WHERE PropertyName = 'When'"),
              "2026-04-05 00:00:00");
}

// Runs the tests above on both database kinds; GetParam() tells a test which one it has, as the
// trigger test needs.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(OptionWindows);

}  // namespace
}  // namespace tavo
