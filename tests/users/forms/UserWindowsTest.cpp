/*
 * Drives the user and group administration windows through their widgets and checks what they
 * show, what they ask and what they store. The fixture creates the tables and adds three users. A
 * test then hands a window the connection and settings, refreshes it, finds widgets by object name
 * and clicks. Message boxes are recorded by the scripted host, with answers queued before the
 * click that needs them, and windows opened by a click are handled by a WindowScript callback
 * registered beforehand. Results are read back with SQL or through the store, so a test checks the
 * rows as well as the screen. The group tests derive their fixture from the user one and add
 * account structures and one group.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "../AccessTables.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "users/CHash.h"
#include "users/CLocalUserDirectory.h"
#include "users/CTableUserGroup.h"
#include "users/forms/CFGroupMaint.h"
#include "users/forms/CFSelectUser.h"
#include "users/forms/CFUserBrowseForDomainInfo.h"
#include "users/forms/CFUserLstMaint.h"
#include "users/forms/CFUserMaint.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

/// A directory of two domains whose names begin alike, the first with two
/// accounts (one disabled), the second with one.
class TwoDomains : public IUserDirectory {
  public:
    // Hands the names over in their stored order. SALESWEST comes first, so a search for "SAL"
    // ends there, while "SALES" has to pass over it to reach its exact match.
    bool Domains(std::vector<std::string>& domains, std::string&) override {
        domains = names;
        return true;
    }
    // Has three outcomes: a known domain fills the list, an unknown one fails with a message, and
    // with the empty flag set any name succeeds with no accounts.
    bool Accounts(const std::string& domain, std::vector<DirectoryAccount>& accounts,
                  std::string& failure) override {
        // Cleared before the branches, so neither the failure nor the empty case leaves accounts
        // of an earlier call in the caller's vector.
        accounts.clear();
        if (domain == "SALESWEST" && !empty) {
            accounts = {{"amy", "Amy Adams", false}, {"bob", "Bob Brown", true}};
        } else if (domain == "SALES" && !empty) {
            accounts = {{"carl", "Carl", false}};
        } else if (!empty) {
            failure = "no such domain";
            return false;
        }
        return true;
    }
    std::vector<std::string> names{"SALESWEST", "SALES"};
    // May be switched in the middle of a test: the browser is given this same object, so the next
    // call to Accounts sees the change.
    bool empty = false;
};

/// Lends a directory to every browser made while it lives.
class LentDirectory {
  public:
    // DefaultDirectory installs the new maker and returns the one it replaces, which is kept for
    // the destructor. The lambda holds a shared_ptr copy and returns the same directory on each
    // call, so a test that keeps its own pointer can still change what later browsers see.
    explicit LentDirectory(std::shared_ptr<IUserDirectory> directory)
        : before_(FUserBrowseForDomainInfo::DefaultDirectory(
              [directory] { return directory; })) {}
    // Puts the former maker back, so a lent directory does not leak into the next test. Nested
    // lenders must end in reverse order, which local variables do by themselves.
    ~LentDirectory() { FUserBrowseForDomainInfo::DefaultDirectory(before_); }

  private:
    FUserBrowseForDomainInfo::DirectoryMaker before_;
};

// Base of the window tests. It gives each test fresh tables with the users jdoe, amy and bob and
// no group; groups are added only by the tests that need them.
class UserWindows : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp leaves only that function, so it has to be checked again here
        // before the database objects are used.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings, test::AccessTables());
        store.SetAdoConnectionRef(conn);
        // The store is given a plain pointer, so the settings must outlive its use. They are
        // declared before the store and are therefore destroyed after it.
        store.SetConfigSettingsRef(settings.get());
        // The three users differ in what later checks rely on. Only amy lacks a full name, so she
        // sorts first by name and is asked about by id alone. Her viewer code is 3 and her first
        // flag is on; jdoe has viewer code 0 and both flags off; bob has only the second flag on.
        ASSERT_TRUE(store.AddUser("jdoe", "", "John Doe", false, false, 0, ""));
        ASSERT_TRUE(store.AddUser("amy", "", "", true, false, 3, "amy@example.com"));
        ASSERT_TRUE(store.AddUser("bob", "", "Bob Brown", false, true, 2, ""));
    }

    // Called by the tests that need groups and not by SetUp, because other tests depend on the
    // group list being empty. The ids and full names sort in opposite orders, which shows which of
    // the two a list is sorted by. A failing ASSERT here ends this helper, not the test that
    // called it.
    void AddGroups() {
        // By full name: ZETA ("A Group") comes before SALES ("Sales Group").
        ASSERT_TRUE(store.AddGroup("SALES", "Sales Group", EGroupType_Normal, "0", "0", "0", ""));
        ASSERT_TRUE(store.AddGroup("ZETA", "A Group", EGroupType_Normal, "0", "0", "0", ""));
    }

    // Gives one string per row, with a bar after each column. Two columns read "jdoe|ZETA|" and a
    // single empty column reads "|".
    std::vector<std::string> Query(const std::string& sql) { return test::Rows(conn, sql); }
    // The index counts from the start of the test, because the recorded boxes pile up. An index
    // past the last box throws from at() and fails the test instead of reading beyond the vector.
    std::string Prompt(std::size_t i) const { return host.msgBox->shown.at(i).prompt; }
    // Works for any window wrapper that has these two setters. Tests call it before the first
    // refresh, which needs the connection to read its rows.
    template <class W>
    void Lend(W& wrapper) {
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
    }

    // Takes the place of real message boxes for the length of one test. It records prompt, title
    // and style, and gives back the queued answers, so a click that asks something does not wait
    // for a person.
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    // Lets a test prepare rows and read them back without going through the window under test.
    CTableUserGroup store;
};

// ---- User picker --------------------------------------------------------------

TEST_P(UserWindows, PickerChoosesSeveralOrOne) {
    CFSelectUser picker;
    Lend(picker);
    // Set before the refresh, since the list takes over its selection mode only then.
    picker.MultiSelect(true);
    ASSERT_TRUE(picker.RefreshList());
    QWidget* window = picker.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Select User");
    auto* list = Find<CKeyedList>(window, "lvwMain");
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Key(0).toStdString(), "U#amy");
    // The refresh selects the first row. The selection made below adds to it, which is why two
    // users are returned although only one more row is picked.
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Select without Clear keeps row 0 selected, so the result is rows 0 and 2: amy and jdoe.
    list->selectionModel()->select(list->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The window has to be visible first, otherwise the check that OK hides it would pass without
    // OK doing anything.
    window->show();
    test::SaveScreenshot({window}, "FSelectUser");
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(picker.UserCancelFlag());
    ASSERT_EQ(picker.ListCount(), 2);
    // Kept in a local variable because the array below is bound by reference and is used over
    // several statements.
    const vb::Variant result = picker.List();
    const vb::VariantArray& chosen = result.Array();
    // Indexes are (column, row), both counted from 1. Column 1 is the user id and column 2 the
    // full name, so At(2, 2) is the name of the second chosen user.
    EXPECT_EQ(vb::CStr(chosen.At(1, 1)), "amy");
    EXPECT_EQ(vb::CStr(chosen.At(2, 1)), "");
    EXPECT_EQ(vb::CStr(chosen.At(1, 2)), "jdoe");
    EXPECT_EQ(vb::CStr(chosen.At(2, 2)), "John Doe");

    // OK with nothing selected: count 0, not cancelled.
    list->clearSelection();
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_EQ(picker.ListCount(), 0);
    EXPECT_FALSE(picker.UserCancelFlag());
    // Cancel keeps the count.
    Find<QPushButton>(window, "btnCancel")->click();
    EXPECT_TRUE(picker.UserCancelFlag());
}

TEST_P(UserWindows, PickerMultiSelectTakesEffectAtTheNextRefresh) {
    CFSelectUser picker;
    Lend(picker);
    ASSERT_TRUE(picker.RefreshList());
    // Comes after the refresh on purpose: the list must stay in single selection until it is
    // refreshed again.
    picker.MultiSelect(true);
    auto* list = Find<CKeyedList>(picker.Widget(), "lvwMain");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // In single selection this replaces the first row, so exactly one user, bob, is returned.
    list->SelectRow(1);
    Find<QPushButton>(picker.Widget(), "btnOK")->click();
    ASSERT_EQ(picker.ListCount(), 1);
    EXPECT_EQ(vb::CStr(picker.List().Array().At(1, 1)), "bob");
    // A refresh keeps the selected user and now allows several.
    ASSERT_TRUE(picker.RefreshList());
    // The list widget is the same one as before the refresh, so the pointer found earlier is still
    // valid. The selection is matched by key, not by falling back to the first row.
    EXPECT_EQ(list->SelectedKey().toStdString(), "U#bob");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // A list that cannot be read is not offered as if no user existed: the
    // picker says why and its caller does not show it.
    conn->Execute("DROP TABLE TAVOUser");
    EXPECT_FALSE(picker.RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // rfind with position 0 returns 0 only if the prompt begins with this text. The rest is the
    // reason for the failure and is not compared word for word.
    EXPECT_EQ(Prompt(0).rfind("Unable to load user list: ", 0), 0u) << Prompt(0);
    // Makes sure that some reason follows the fixed beginning.
    EXPECT_GT(Prompt(0).size(), std::string("Unable to load user list: ").size());
}

// ---- User list ----------------------------------------------------------------

TEST_P(UserWindows, ListShowsSortsAndKeepsTheSelection) {
    CFUserLstMaint users;
    Lend(users);
    ASSERT_TRUE(users.RefreshList());
    QWidget* window = users.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "User List Maintenance");
    auto* list = Find<CKeyedList>(window, "lvwUsers");
    ASSERT_EQ(list->Count(), 3);
    // Rows start in order of user id: amy, bob, jdoe. Row 1 is therefore bob.
    EXPECT_EQ(list->Text(1, 0).toStdString(), "bob");
    EXPECT_EQ(list->Text(1, 1).toStdString(), "Bob Brown");
    EXPECT_EQ(list->Text(1, 2).toStdString(), "0");
    // Picks the last row, because a refresh that lost the selection and chose the first row would
    // otherwise go unnoticed.
    list->SelectKey("U#jdoe");
    ASSERT_TRUE(users.RefreshList());
    EXPECT_EQ(list->SelectedKey().toStdString(), "U#jdoe");

    // "Full Name" twice: ascending, then descending; "User ID" next: ascending.
    emit list->header()->sectionClicked(1);
    EXPECT_EQ(list->Key(0).toStdString(), "U#amy");  // the empty name first
    // The names are "", "Bob Brown" and "John Doe". Ascending order puts amy first; the second
    // click on the same header turns it round and brings jdoe to the top.
    emit list->header()->sectionClicked(1);
    EXPECT_EQ(list->Key(0).toStdString(), "U#jdoe");
    // A click on another column starts ascending again, even though the last sort was descending.
    emit list->header()->sectionClicked(0);
    EXPECT_EQ(list->Key(0).toStdString(), "U#amy");
    EXPECT_EQ(list->Key(2).toStdString(), "U#jdoe");
    window->show();
    test::SaveScreenshot({window}, "FUserLstMaint");
    window->hide();

    conn->Execute("DROP TABLE TAVOUser");
    EXPECT_FALSE(users.RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0).rfind("Unable to load user list: ", 0), 0u);
    // isVisibleTo asks whether the list would show if its window did. The window was hidden above,
    // so isVisible would be false here whatever the state of the list.
    EXPECT_TRUE(list->isVisibleTo(window));
}

TEST_P(UserWindows, ListRemovesAfterAskingWithOrWithoutTheFullName) {
    AddGroups();
    // Gives jdoe a membership row, so that the removal below can be seen to delete it along with
    // the user.
    ASSERT_TRUE(store.AddUserToGroup("jdoe", "SALES"));
    CFUserLstMaint users;
    Lend(users);
    ASSERT_TRUE(users.RefreshList());
    auto* list = Find<CKeyedList>(users.Widget(), "lvwUsers");
    list->SelectKey("U#jdoe");
    // The answer must be queued before the click, because the question is asked and answered while
    // click() is still running.
    host.msgBox->Answer(host::vbNo);
    Find<QPushButton>(users.Widget(), "btnRemove")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Do you want to remove User ID 'jdoe' - 'John Doe'?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove User");
    // The second button, No, is the default, so a careless Enter does not remove anybody.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    // After No the user is still in the list.
    EXPECT_EQ(list->Count(), 3);

    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(users.Widget(), "btnRemove")->click();
    EXPECT_EQ(list->Count(), 2);
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup").empty());
    EXPECT_EQ(list->SelectedKey().toStdString(), "U#amy");  // the removed one's place: the first

    host.msgBox->Answer(host::vbNo);
    Find<QPushButton>(users.Widget(), "btnRemove")->click();
    // amy has no full name, so the prompt ends after the id, without a dash and empty quotes. This
    // is the third box of the test, hence index 2.
    EXPECT_EQ(Prompt(2), "Do you want to remove User ID 'amy'?");
}

TEST_P(UserWindows, ListRemovalSaysHowManyDistributionRequestsGoWithTheUser) {
    // The tables for distribution requests and their parameters are added here so that the removal
    // has such rows to count and delete.
    test::CreateTables(conn, settings,
                       {EAdminTable_ReportDistribution, EAdminTable_ReportDistributionParm});
    // Each text supplies the report cycle and the request number. The loop gives jdoe the two
    // requests (1, 1, 4) and (2, 1, 4), each with one parameter row.
    for (const char* key : {"1, 1", "2, 1"}) {
        conn->Execute("INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, ReportID, "
                      "UserID) VALUES (" + std::string(key) + ", 4, 'jdoe')");
        conn->Execute("INSERT INTO TAVOReportDistributionParm (ReportCycleID, RequestID, "
                      "ReportID, ParmName) VALUES (" + std::string(key) + ", 4, 'P')");
    }
    // bob's request shares cycle 1 and report 4 with one of jdoe's and differs in the request
    // number. It must survive jdoe's removal, so a delete by cycle or report alone would show up.
    conn->Execute("INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, ReportID, "
                  "UserID) VALUES (1, 2, 4, 'bob')");
    CFUserLstMaint users;
    Lend(users);
    ASSERT_TRUE(users.RefreshList());
    auto* list = Find<CKeyedList>(users.Widget(), "lvwUsers");
    list->SelectKey("U#jdoe");
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(users.Widget(), "btnRemove")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0),
              "Do you want to remove User ID 'jdoe' - 'John Doe'?\r\n\r\nThe user has 2 e-mail "
              "distribution requests, which are removed with the user.");
    EXPECT_EQ(Query("SELECT UserID FROM TAVOReportDistribution"), std::vector<std::string>{"bob|"});
    // Both parameter rows belonged to jdoe's requests, so none may remain once those requests are
    // gone.
    EXPECT_TRUE(Query("SELECT * FROM TAVOReportDistributionParm").empty());

    // A single request checks the singular wording: "request, which is" instead of "requests,
    // which are".
    list->SelectKey("U#bob");
    host.msgBox->Answer(host::vbNo);
    Find<QPushButton>(users.Widget(), "btnRemove")->click();
    EXPECT_EQ(Prompt(1),
              "Do you want to remove User ID 'bob' - 'Bob Brown'?\r\n\r\nThe user has 1 e-mail "
              "distribution request, which is removed with the user.");
    // No leaves the request as well as the user in place.
    EXPECT_EQ(Query("SELECT UserID FROM TAVOReportDistribution"), std::vector<std::string>{"bob|"});
}

// An id stored with a leading blank before ids were trimmed: the list shows
// it trimmed and edits and removes that very user.
TEST_P(UserWindows, ListEditsAndRemovesAnIdStoredWithABlank) {
    conn->Execute("INSERT INTO TAVOUser (UserID, Password, UserFullName) VALUES (' carl', '-1', "
                  "'Carl')");
    CFUserLstMaint users;
    Lend(users);
    ASSERT_TRUE(users.RefreshList());
    auto* list = Find<CKeyedList>(users.Widget(), "lvwUsers");
    // The key holds the id exactly as stored, blank included, while the visible text is trimmed.
    // Edit and Remove can only reach this row if they use the key.
    ASSERT_TRUE(list->SelectKey("U# carl"));
    EXPECT_EQ(list->Text(list->SelectedRow(), 0).toStdString(), "carl");
    test::WindowScript script;
    // Registered before the click on Edit, since the editor opens and closes within that click.
    // The callback plays the user: it changes one field and presses OK.
    script.When("FUserMaint", [&](QWidget& editor) {
        Find<QLineEdit>(&editor, "txtEmailToAddress")->setText("carl@example.com");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Find<QPushButton>(users.Widget(), "btnEdit")->click();
    EXPECT_TRUE(host.msgBox->shown.empty());
    // The blank in the WHERE clause matters: it shows that the stored row itself was updated, not
    // a trimmed copy of it.
    EXPECT_EQ(Query("SELECT EmailToAddress FROM TAVOUser WHERE UserID=' carl'"),
              std::vector<std::string>{"carl@example.com|"});

    ASSERT_TRUE(list->SelectKey("U# carl"));
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(users.Widget(), "btnRemove")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // The question shows the trimmed id, although the row deleted is the one stored with the
    // blank.
    EXPECT_EQ(Prompt(0), "Do you want to remove User ID 'carl' - 'Carl'?");
    EXPECT_EQ(Query("SELECT UserID FROM TAVOUser ORDER BY UserID"),
              (std::vector<std::string>{"amy|", "bob|", "jdoe|"}));
}

TEST_P(UserWindows, ListAddsAndOpensTheEditorOrSaysWhyNot) {
    CFUserLstMaint users;
    Lend(users);
    ASSERT_TRUE(users.RefreshList());
    auto* list = Find<CKeyedList>(users.Widget(), "lvwUsers");
    test::WindowScript script;
    std::string boxTitle;
    script.When("FInputBox", [&](QWidget& box) {
        boxTitle = box.windowTitle().toStdString();
        // The input box limits a new user id to 8 characters.
        EXPECT_EQ(Find<QLineEdit>(&box, "txtValue")->maxLength(), 8);
        // Two blanks are typed to be refused. The message quotes them as entered, so the prompt
        // below holds both blanks between the quotes.
        Find<QLineEdit>(&box, "txtValue")->setText("  ");
        Find<QPushButton>(&box, "btnOk")->click();
    });
    Find<QPushButton>(users.Widget(), "btnAdd")->click();
    EXPECT_EQ(boxTitle, "Add New User");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Unable to add User ID '  ': UserID cannot be blank.");

    // Differs from the existing user bob only in letter case, and that is enough for the add to be
    // refused.
    script.AnswerInputBox("BOB");
    Find<QPushButton>(users.Widget(), "btnAdd")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1).rfind("Unable to add User ID 'BOB': ", 0), 0u);

    // A new id: the editor opens on it; cancelling it keeps the new user.
    std::string frame;
    script.AnswerInputBox("newbie");
    script.When("FUserMaint", [&](QWidget& editor) {
        // Copied out for a check after the click. If the editor never opened, the variable would
        // stay empty and that check would fail.
        frame = Find<QGroupBox>(&editor, "fraMain")->title().toStdString();
        EXPECT_EQ(Find<QComboBox>(&editor, "cmbCrystalViewer")->currentText().toStdString(),
                  "Default");
        // Cancel here gives up only the editing. The user was already added before the editor
        // opened, so the row and the list entry remain.
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    Find<QPushButton>(users.Widget(), "btnAdd")->click();
    EXPECT_EQ(frame, "newbie");
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->SelectedKey().toStdString(), "U#newbie");
    // Expected columns: an empty full name, both flags N, viewer 0, which the editor shows as
    // "Default", and the password value -1 that a user has until a password is set.
    EXPECT_EQ(Query("SELECT UserFullName, UserFlag1, UserFlag2, CrystalViewer, Password FROM "
                    "TAVOUser WHERE UserID = 'newbie'"),
              std::vector<std::string>{"|N|N|0|-1|"});
}

// ---- User editor and password confirmation ------------------------------------------

TEST_P(UserWindows, EditorChoosesAGroupAndSavesTheFields) {
    AddGroups();
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("jdoe"));
    QWidget* window = editor.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "User Maintenance");
    EXPECT_EQ(Find<QGroupBox>(window, "fraMain")->title().toStdString(), "jdoe");
    auto* group = Find<QComboBox>(window, "cmbGroup");
    // Three entries: "(none)" and the two groups.
    ASSERT_EQ(group->count(), 3);
    // No group yet: "(none)", then the groups by full name.
    EXPECT_EQ(group->currentText().toStdString(), "(none)");
    EXPECT_EQ(group->itemText(1).toStdString(), "ZETA");
    // Index 1 is ZETA, whose full name "A Group" sorts before "Sales Group".
    group->setCurrentIndex(1);
    auto* viewer = Find<QComboBox>(window, "cmbCrystalViewer");
    EXPECT_EQ(viewer->count(), 4);
    EXPECT_EQ(viewer->currentIndex(), 0);  // stored 0: "Default"
    EXPECT_EQ(Find<QLineEdit>(window, "txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Find<QLineEdit>(window, "txtPassword")->maxLength(), 16);
    // The blanks around the name are there to be trimmed: the row read below holds "Johnny Doe".
    Find<QLineEdit>(window, "txtUserFullName")->setText("  Johnny Doe ");
    // Domain and account are two fields on the screen but one column in the table, joined by a
    // backslash: CORP and jd are stored as CORP\jd.
    Find<QLineEdit>(window, "txtDomainName")->setText("CORP");
    Find<QLineEdit>(window, "txtDomainUserId")->setText("jd");
    // This box is stored in UserFlag1, which turns from N to Y in the row checked below.
    Find<QCheckBox>(window, "chkFullPathOnFavorites")->setChecked(true);
    window->show();
    test::SaveScreenshot({window}, "FUserMaint");
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(editor.UserCancel());
    EXPECT_EQ(Query("SELECT UserFullName, UserFlag1, UserFlag2, CrystalViewer, DomainUserName "
                    "FROM TAVOUser WHERE UserID = 'jdoe'"),
              // The viewer left alone stays as stored.
              std::vector<std::string>{"Johnny Doe|Y|N|0|CORP\\jd|"});
    EXPECT_EQ(Query("SELECT UserID, GroupID FROM TAVOUserToUserGroup"),
              std::vector<std::string>{"jdoe|ZETA|"});

    // Read again: the stored group is chosen, the account split again.
    ASSERT_TRUE(store.AddUserToGroup("jdoe", "SALES"));
    // Finds jdoe although the letters are in upper case. The same editor object is used again, so
    // the refresh has to replace what the earlier load and edit left in the fields.
    ASSERT_TRUE(editor.RefreshUser("JDOE"));
    EXPECT_EQ(group->currentText().toStdString(), "SALES");
    EXPECT_EQ(Find<QLineEdit>(window, "txtDomainName")->text().toStdString(), "CORP");
    EXPECT_EQ(Find<QLineEdit>(window, "txtDomainUserId")->text().toStdString(), "jd");
    // A domain name without an account saves no account.
    Find<QLineEdit>(window, "txtDomainUserId")->setText("  ");
    // The domain name field still holds CORP. The column nevertheless becomes empty, not "CORP\",
    // because the account field is blank after trimming.
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_EQ(Query("SELECT DomainUserName FROM TAVOUser WHERE UserID = 'jdoe'"),
              std::vector<std::string>{"|"});

    // Cancel writes nothing.
    ASSERT_TRUE(editor.RefreshUser("jdoe"));
    Find<QLineEdit>(window, "txtUserFullName")->setText("Other");
    Find<QPushButton>(window, "btnCancel")->click();
    // UserCancel was false after the OK above, so this also shows that Cancel sets it anew.
    EXPECT_TRUE(editor.UserCancel());
    EXPECT_EQ(Query("SELECT UserFullName FROM TAVOUser WHERE UserID = 'jdoe'"),
              std::vector<std::string>{"Johnny Doe|"});

    // A user that does not exist: False, every field emptied.
    EXPECT_FALSE(editor.RefreshUser("nobody"));
    EXPECT_EQ(Find<QGroupBox>(window, "fraMain")->title().toStdString(), "");
    // Even the "(none)" entry is gone, unlike for a user who exists but has no group.
    EXPECT_EQ(group->count(), 0);
    // No step of this test asked or reported anything. The failed refresh leaves it to the caller
    // to tell the user.
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// Pressing OK on a user in no group never makes him a member of the first
// group of the list (with the default data, the administrators).
TEST_P(UserWindows, EditorLeavesAUserWithoutAGroupOutOfEveryGroup) {
    ASSERT_TRUE(store.AddGroup("ADMINS", "Administrators", EGroupType_Administrator, "9", "9",
                               "9", ""));
    AddGroups();

    // Add, then OK at once.
    CFUserLstMaint users;
    Lend(users);
    ASSERT_TRUE(users.RefreshList());
    test::WindowScript script;
    script.AnswerInputBox("newbie");
    std::string shown;
    // The entry shown on opening is copied out before OK is pressed, because the checks run only
    // after the click on Add has returned.
    script.When("FUserMaint", [&](QWidget& editor) {
        shown = Find<QComboBox>(&editor, "cmbGroup")->currentText().toStdString();
        test::SaveScreenshot({&editor}, "FUserMaint-new");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Find<QPushButton>(users.Widget(), "btnAdd")->click();
    EXPECT_EQ(shown, "(none)");
    EXPECT_EQ(Query("SELECT UserID FROM TAVOUser WHERE UserID = 'newbie'"),
              std::vector<std::string>{"newbie|"});
    // OK was pressed with "(none)" still chosen, so no membership row may appear for the new user.
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup").empty());

    // A user whose group was removed: an e-mail edit leaves him in none.
    ASSERT_TRUE(store.AddUserToGroup("bob", "SALES"));
    // Removing the group leaves bob without one, so the editor below has to open on "(none)" and
    // not on some other group of the list.
    ASSERT_TRUE(store.RemoveGroup("SALES"));
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("bob"));
    QWidget* window = editor.Widget();
    auto* group = Find<QComboBox>(window, "cmbGroup");
    EXPECT_EQ(group->currentText().toStdString(), "(none)");
    Find<QLineEdit>(window, "txtEmailToAddress")->setText("bob@example.com");
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_EQ(Query("SELECT EmailToAddress FROM TAVOUser WHERE UserID = 'bob'"),
              std::vector<std::string>{"bob@example.com|"});
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup").empty());

    // Choosing a group still works, and "(none)" takes the user out again
    // once the question is answered Yes.
    ASSERT_TRUE(editor.RefreshUser("bob"));
    group->setCurrentIndex(group->findText("ZETA"));
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_EQ(Query("SELECT UserID, GroupID FROM TAVOUserToUserGroup"),
              std::vector<std::string>{"bob|ZETA|"});
    // Joining a group needs no confirmation. Only taking the user out of one asks, as the last
    // part of the test shows.
    EXPECT_TRUE(host.msgBox->shown.empty());
    ASSERT_TRUE(editor.RefreshUser("bob"));
    EXPECT_EQ(group->currentText().toStdString(), "ZETA");
    // Entry 0 is "(none)". Chosen for a user who has a group, it means leaving that group.
    group->setCurrentIndex(0);
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup").empty());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // The question names the group by its id and by its full name, as the combo box shows the id
    // alone.
    EXPECT_EQ(Prompt(0),
              "Okay to take user 'bob' out of group 'ZETA' (A Group)?\r\n\r\nThe user will then "
              "belong to no group.");
}

TEST_P(UserWindows, EditorWithoutGroupsWritesNoMembership) {
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("amy"));
    QWidget* window = editor.Widget();
    // With no groups defined the list still has its "(none)" entry.
    EXPECT_EQ(Find<QComboBox>(window, "cmbGroup")->count(), 1);
    EXPECT_EQ(Find<QComboBox>(window, "cmbGroup")->currentText().toStdString(), "(none)");
    // The position in the list is not the stored code: code 3 is shown at index 2. Anyone changing
    // the list must keep the two apart when reading and saving.
    EXPECT_EQ(Find<QComboBox>(window, "cmbCrystalViewer")->currentIndex(), 2);
    EXPECT_TRUE(Find<QCheckBox>(window, "chkFullPathOnFavorites")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(window, "txtEmailToAddress")->text().toStdString(),
              "amy@example.com");
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_FALSE(editor.UserCancel());
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup").empty());
    // Saving turns index 2 back into code 3, so the untouched viewer survives the round trip.
    EXPECT_EQ(Query("SELECT CrystalViewer FROM TAVOUser WHERE UserID = 'amy'"),
              std::vector<std::string>{"3|"});
}

TEST_P(UserWindows, EditorKeepsAViewerCodeTheListCannotShow) {
    // Code 7 has no entry in the viewer list.
    ASSERT_TRUE(store.UpdateUser("bob", "Bob Brown", false, true, 7, "", ""));
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("bob"));
    // An index of -1 means that no entry is selected. The editor does not fall back to "Default",
    // since a later OK would then overwrite the stored code.
    EXPECT_EQ(Find<QComboBox>(editor.Widget(), "cmbCrystalViewer")->currentIndex(), -1);
    Find<QPushButton>(editor.Widget(), "btnOk")->click();
    // With nothing selected, OK writes back the code that was read.
    EXPECT_EQ(Query("SELECT CrystalViewer FROM TAVOUser WHERE UserID = 'bob'"),
              std::vector<std::string>{"7|"});
}

TEST_P(UserWindows, EditorAsksAboutADomainAccountAnotherUserHas) {
    ASSERT_TRUE(store.UpdateUser("bob", "Bob Brown", false, true, 2, "CORP\\shared", ""));
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("jdoe"));
    QWidget* window = editor.Widget();
    // Typed in other letter case than bob's CORP\shared. It must still count as the same account,
    // while the prompt quotes it as typed.
    Find<QLineEdit>(window, "txtDomainName")->setText("corp");
    Find<QLineEdit>(window, "txtDomainUserId")->setText("SHARED");
    Find<QLineEdit>(window, "txtUserFullName")->setText("Changed");
    // No stops the whole save, not just the domain account. The full name changed above must stay
    // unwritten too.
    host.msgBox->Answer(host::vbNo);
    Find<QPushButton>(window, "btnOk")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0),
              "Domain user 'corp\\SHARED' already exists for user 'bob'\r\n\r\n"
              "Do you want to add the domain user anyway?");
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(Query("SELECT UserFullName FROM TAVOUser WHERE UserID = 'jdoe'"),
              std::vector<std::string>{"John Doe|"});

    // The window keeps its entries after the refusal, so pressing OK again with Yes saves the same
    // values.
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_FALSE(editor.UserCancel());
    // The account is stored in the letter case typed here, not in the case of bob's entry.
    EXPECT_EQ(Query("SELECT UserFullName, DomainUserName FROM TAVOUser WHERE UserID = 'jdoe'"),
              std::vector<std::string>{"Changed|corp\\SHARED|"});
    // The user's own account is no duplicate.
    ASSERT_TRUE(store.UpdateUser("bob", "Bob Brown", false, true, 2, "CORP\\bob", ""));
    ASSERT_TRUE(editor.RefreshUser("BOB"));
    Find<QPushButton>(editor.Widget(), "btnOk")->click();
    // Still the two boxes from before: saving bob's own account asked nothing, because the search
    // for duplicates leaves out the user being edited.
    EXPECT_EQ(host.msgBox->shown.size(), 2u);
}

TEST_P(UserWindows, PasswordIsConfirmedThenStoredAsItsHash) {
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("jdoe"));
    QWidget* window = editor.Widget();
    test::WindowScript script;
    bool stayedOpen = false;
    // The confirmation window opens during OK in the editor. The callback first enters a wrong
    // value and then a right one in the same window.
    script.When("FUserConfirmPassword", [&](QWidget& confirm) {
        EXPECT_EQ(confirm.windowTitle().toStdString(), "Confirm Password");
        auto* box = Find<QLineEdit>(&confirm, "txtConfirmPassword");
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box->maxLength(), 16);
        box->setText("Secret1");  // letter case counts
        Find<QPushButton>(&confirm, "btnOk")->click();
        // Read between the two tries: a mismatch must leave the window open for another one.
        stayedOpen = confirm.isVisible();
        // The editor holds " secret1" and this box "secret1  ". They match because blanks at the
        // ends are not counted, whereas letter case is.
        box->setText("secret1  ");
        test::SaveScreenshot({&confirm}, "FUserConfirmPassword");
        Find<QPushButton>(&confirm, "btnOk")->click();
    });
    Find<QLineEdit>(window, "txtPassword")->setText(" secret1");
    Find<QPushButton>(window, "btnOk")->click();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(0), "The new password and the confirmation password do not match.");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    EXPECT_EQ(Prompt(1), "Password has been changed.");
    const std::vector<std::string> stored =
        Query("SELECT Password FROM TAVOUser WHERE UserID = 'jdoe'");
    ASSERT_EQ(stored.size(), 1u);
    // Query ends each column with a bar, so the last character is cut off to get the stored hash.
    // It is checked against "secret1" without the blanks that were typed around it.
    EXPECT_TRUE(CHash::VerifyPassword("secret1", stored[0].substr(0, stored[0].size() - 1)));
    // Searching without the first letter covers both spellings typed in this test, "secret1" and
    // "Secret1". Neither may appear in a message.
    for (const auto& shown : host.msgBox->shown)
        EXPECT_EQ(shown.prompt.find("ecret1"), std::string::npos);
    // The password field is emptied after saving, so the clear text does not stay in the editor
    // window.
    EXPECT_TRUE(Find<QLineEdit>(window, "txtPassword")->text().isEmpty());
}

TEST_P(UserWindows, PasswordCancelledOrBlankIsNotStored) {
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("jdoe"));
    QWidget* window = editor.Widget();
    test::WindowScript script;
    // Cancelling the confirmation gives up the password only. The full name entered below is saved
    // all the same.
    script.When("FUserConfirmPassword", [&](QWidget& confirm) {
        Find<QPushButton>(&confirm, "btnCancel")->click();
    });
    Find<QLineEdit>(window, "txtPassword")->setText("secret1");
    Find<QLineEdit>(window, "txtUserFullName")->setText("Saved Anyway");
    Find<QPushButton>(window, "btnOk")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Password has NOT been changed.");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbInformation);
    // The new name is stored next to the password value -1, the one the user had before.
    EXPECT_EQ(Query("SELECT UserFullName, Password FROM TAVOUser WHERE UserID = 'jdoe'"),
              std::vector<std::string>{"Saved Anyway|-1|"});

    // Blanks only reach the confirmation, and the store refuses them.
    ASSERT_TRUE(editor.RefreshUser("jdoe"));
    script.When("FUserConfirmPassword", [&](QWidget& confirm) {
        // One blank against three in the editor: both are empty once trimmed, so the two match and
        // the refusal comes from storing, not from comparing.
        Find<QLineEdit>(&confirm, "txtConfirmPassword")->setText(" ");
        Find<QPushButton>(&confirm, "btnOk")->click();
    });
    Find<QLineEdit>(window, "txtPassword")->setText("   ");
    Find<QPushButton>(window, "btnOk")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1), "Unable to update user password: The password cannot be blank.");
    EXPECT_EQ(Query("SELECT Password FROM TAVOUser WHERE UserID = 'jdoe'"),
              std::vector<std::string>{"-1|"});
}

TEST_P(UserWindows, EditorOpensTheUsersOptions) {
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("jdoe"));
    test::WindowScript script;
    std::string title;
    script.When("FUserConfigOptionLstMaint", [&](QWidget& options) {
        title = options.windowTitle().toStdString();
        // The options window has to be closed by the callback, as it is opened within the click on
        // the editor's button.
        Find<QPushButton>(&options, "btnOK")->click();
    });
    Find<QPushButton>(editor.Widget(), "btnConfigOptions")->click();
    // A title that is still empty would mean that the options window never opened.
    EXPECT_FALSE(title.empty());
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// ---- Domain user browser ------------------------------------------------------

TEST_P(UserWindows, BrowseFillsTheDomainFieldsFromTheBrowser) {
    // Kept as a shared pointer because the test changes the directory later, after the browser has
    // already been using it.
    auto directory = std::make_shared<TwoDomains>();
    // Must be in place before Browse is pressed, so that the browser reads these two domains and
    // not the real ones.
    LentDirectory lent(directory);
    CFUserMaint editor;
    Lend(editor);
    ASSERT_TRUE(editor.RefreshUser("jdoe"));
    QWidget* window = editor.Widget();
    EXPECT_TRUE(Find<QPushButton>(window, "btnBrowse")->isEnabled());
    // The browser starts from the editor's fields: the whole name SALES, and "ca" as the beginning
    // of carl.
    Find<QLineEdit>(window, "txtDomainName")->setText("SALES");
    Find<QLineEdit>(window, "txtDomainUserId")->setText("ca");
    test::WindowScript script;
    script.When("FUserBrowseForDomainInfo", [&](QWidget& browser) {
        EXPECT_EQ(browser.windowTitle().toStdString(), "Select Domain Name and User ID");
        auto* domains = Find<CKeyedList>(&browser, "lvwDomainNames");
        auto* accounts = Find<CKeyedList>(&browser, "lvwDomainUsers");
        // The whole name SALES goes before SALESWEST, which begins with it.
        EXPECT_EQ(domains->SelectedKey().toStdString(), "SALES");
        EXPECT_EQ(accounts->SelectedKey().toStdString(), "carl");
        test::SaveScreenshot({&browser}, "FUserBrowseForDomainInfo");
        // A shorter beginning finds the first domain that begins with it.
        Find<QLineEdit>(&browser, "txtDomainName")->setText("SAL");
        Find<QPushButton>(&browser, "btnFindDomain")->click();
        EXPECT_EQ(domains->SelectedKey().toStdString(), "SALESWEST");
        EXPECT_EQ(Find<QLineEdit>(&browser, "txtDomainName")->text().toStdString(), "SALESWEST");
        // Finding a domain also reloads the account list. Moving from SALES to SALESWEST changes
        // it from one account to two.
        ASSERT_EQ(accounts->Count(), 2);
        // An account that is not disabled shows a single blank in this column, not an empty text.
        EXPECT_EQ(accounts->Text(0, 2).toStdString(), " ");
        EXPECT_EQ(accounts->Text(1, 2).toStdString(), "Disabled");
        EXPECT_EQ(accounts->Text(1, 1).toStdString(), "Bob Brown");
        // "b" skips amy in the first row and selects bob, which shows that the search moves the
        // selection.
        Find<QLineEdit>(&browser, "txtDomainUser")->setText("b");
        Find<QPushButton>(&browser, "btnFindUser")->click();
        EXPECT_EQ(accounts->SelectedKey().toStdString(), "bob");
        // OK returns the selected rows, not what the boxes hold.
        Find<QLineEdit>(&browser, "txtDomainUser")->setText("typed");
        Find<QPushButton>(&browser, "btnOk")->click();
    });
    Find<QPushButton>(window, "btnBrowse")->click();
    EXPECT_EQ(Find<QLineEdit>(window, "txtDomainName")->text().toStdString(), "SALESWEST");
    EXPECT_EQ(Find<QLineEdit>(window, "txtDomainUserId")->text().toStdString(), "bob");

    // Cancel gives back exactly the values handed in.
    Find<QLineEdit>(window, "txtDomainName")->setText("NOWHERE");
    Find<QLineEdit>(window, "txtDomainUserId")->setText("nobody");
    script.When("FUserBrowseForDomainInfo", [&](QWidget& browser) {
        // No domain matches: the first stays selected with its first account.
        EXPECT_EQ(Find<CKeyedList>(&browser, "lvwDomainNames")->SelectedKey().toStdString(),
                  "SALESWEST");
        EXPECT_EQ(Find<CKeyedList>(&browser, "lvwDomainUsers")->SelectedKey().toStdString(),
                  "amy");
        // Selects SALES before cancelling, so that a Cancel which handed back the selection would
        // be noticed.
        Find<CKeyedList>(&browser, "lvwDomainNames")->SelectRow(1);
        Find<QPushButton>(&browser, "btnCancel")->click();
    });
    Find<QPushButton>(window, "btnBrowse")->click();
    EXPECT_EQ(Find<QLineEdit>(window, "txtDomainName")->text().toStdString(), "NOWHERE");
    EXPECT_EQ(Find<QLineEdit>(window, "txtDomainUserId")->text().toStdString(), "nobody");

    // A directory whose domains list no account: the editor's message.
    directory->empty = true;
    // Now no domain lists an account, and the editor reports that in a message. No new callback is
    // registered for this click.
    Find<QPushButton>(window, "btnBrowse")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0),
              "TAVO Administrator was unable to query the network's Active Directory.  Make sure "
              "the user you are logged on has permisssions to Active Directory");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbInformation);
}

TEST_P(UserWindows, BrowserOnTheLocalDirectory) {
    test::TempDir dir;
    // Builds an account file in passwd format: root with id 0, and two users with ids 1000 and
    // 1001. Only the two users are to be listed. No login.defs is written at the path given, so
    // the range of ids has to work without that file.
    auto local = std::make_shared<CLocalUserDirectory>(
        dir.Write("passwd",
                  "root:x:0:0:root:/root:/bin/bash\n"
                  "zed:x:1000:1000:Zed Z,,,:/home/zed:/bin/bash\n"
                  "ann:x:1001:1001:Ann:/home/ann:/usr/sbin/nologin\n"),
        dir / "login.defs");
    LentDirectory lent(local);
    CFUserBrowseForDomainInfo browser;
    EXPECT_TRUE(browser.DomainsExist());
    browser.DomainName("");
    test::WindowScript script;
    script.When("FUserBrowseForDomainInfo", [&](QWidget& window) {
        auto* domains = Find<CKeyedList>(&window, "lvwDomainNames");
        ASSERT_EQ(domains->Count(), 1);
        // The local directory offers one domain, named after the machine. The expected value is
        // computed because it differs from one machine to another.
        EXPECT_EQ(domains->Text(0, 0).toStdString(), CLocalUserDirectory::ShortHostName());
        auto* accounts = Find<CKeyedList>(&window, "lvwDomainUsers");
        ASSERT_EQ(accounts->Count(), 2);
        // Accounts come in the order of the file, so zed precedes ann until a header is clicked.
        EXPECT_EQ(accounts->SelectedKey().toStdString(), "zed");
        // The name field reads "Zed Z,,,"; only the part before the first comma is shown.
        EXPECT_EQ(accounts->Text(0, 1).toStdString(), "Zed Z");
        // ann has nologin as her shell, and the list shows that as a disabled account.
        EXPECT_EQ(accounts->Text(1, 2).toStdString(), "Disabled");
        // Header clicks sort by the text and flip the order each time.
        emit accounts->header()->sectionClicked(0);
        EXPECT_EQ(accounts->Key(0).toStdString(), "ann");
        // The first click put ann on top; this one reverses the order and brings zed back.
        emit accounts->header()->sectionClicked(0);
        EXPECT_EQ(accounts->Key(0).toStdString(), "zed");
        Find<QPushButton>(&window, "btnOk")->click();
    });
    // Returns only when the window has been closed, so the chosen domain and account can be read
    // on the next lines.
    browser.ShowForm(1);
    EXPECT_EQ(browser.DomainName(), CLocalUserDirectory::ShortHostName());
    EXPECT_EQ(browser.DomainUser(), "zed");
}

// TEST_P bodies run only for an instantiated fixture, and this covers UserWindows alone. The
// derived GroupEditor needs its own line at the end.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UserWindows);

// ---- Group editor -------------------------------------------------------------

class GroupEditor : public UserWindows {
  protected:
    // Adds to the users of the base fixture three account structures and the group SALES, which is
    // linked to ALT and STANDARD. THIRD stays unlinked, so that both lists of the editor have
    // something to show.
    void SetUp() override {
        UserWindows::SetUp();
        // The base SetUp may have returned early because of a skip, so the test is asked once more
        // before the connection is used.
        if (IsSkipped()) return;
        // Each structure gets a single level, starting at position 1 with length 4, which is
        // enough for its name to be offered.
        for (const char* name : {"STANDARD", "ALT", "THIRD"})
            conn->Execute(
                "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
                "AccountLevel, AccountLength, AccountDescription) VALUES ('" +
                std::string(name) + "', 1, 1, 4, 'L1')");
        // The security values are, in order, transaction "9", rate "9" and client "0". In the
        // editor "9" appears as a ticked box and "0" as an empty one.
        ASSERT_TRUE(store.AddGroup("SALES", "Sales Group", EGroupType_Normal, "9", "9", "0", ""));
        // ALT first, STANDARD the default.
        conn->Execute("DELETE FROM TAVOUserGroupAccountStructure");
        conn->Execute("INSERT INTO TAVOUserGroupAccountStructure (GroupID, AccountStructureName, "
                      "GroupDefault) VALUES ('SALES', 'ALT', 0)");
        // The default is the second link and not the first, so a window that simply took the first
        // row as default would fail.
        conn->Execute("INSERT INTO TAVOUserGroupAccountStructure (GroupID, AccountStructureName, "
                      "GroupDefault) VALUES ('SALES', 'STANDARD', 1)");
        Lend(editor);
    }

    QTreeWidget* SelectedList() { return Find<QTreeWidget>(editor.Widget(), "lvwSelectedAcctStruct"); }
    QTreeWidget* AvailableList() { return Find<QTreeWidget>(editor.Widget(), "lvwAvailAcctStruct"); }
    // Gives the first column of the rows in the order shown, so comparisons check the order as
    // well as the contents.
    static std::vector<std::string> Texts(QTreeWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    void Click(const char* name) { Find<QPushButton>(editor.Widget(), name)->click(); }
    // Rows read as name and default flag: "ALT|1|" is the default, "STANDARD|0|" is not.
    std::vector<std::string> Structures() {
        return Query("SELECT AccountStructureName, GroupDefault FROM "
                     "TAVOUserGroupAccountStructure WHERE GroupID = 'SALES'");
    }

    // A member and not a local of each test, because the helpers above look up their widgets in
    // its window.
    CFGroupMaint editor;
};

TEST_P(GroupEditor, OpensWithTheDefaultBoldAndSavesTheSelectedRowAsDefault) {
    ASSERT_TRUE(editor.RefreshGroup("SALES"));
    QWidget* window = editor.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Group Maintenance");
    EXPECT_EQ(Find<QLabel>(window, "lblGroupID")->text().toStdString(), "SALES");
    EXPECT_EQ(Find<QLineEdit>(window, "txtGroupDescription")->text().toStdString(),
              "Sales Group");
    EXPECT_TRUE(Find<QCheckBox>(window, "chkTransactionSecurity")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(window, "chkAdminMember")->isChecked());
    // The rate box is filled although it is hidden. Its value has to be right all the same, since
    // saving keeps the stored "9", as the last query of this test shows.
    EXPECT_TRUE(Find<QCheckBox>(window, "chkRateSecurity")->isChecked());
    // Checked with isVisibleTo because the window has not been shown yet, when isVisible is false
    // for each of its widgets.
    EXPECT_FALSE(Find<QCheckBox>(window, "chkRateSecurity")->isVisibleTo(window));
    EXPECT_FALSE(Find<QCheckBox>(window, "chkClientSecurity")->isVisibleTo(window));
    EXPECT_TRUE(Find<QPushButton>(window, "btnRemove")->isDefault());
    ASSERT_EQ(Texts(SelectedList()), (std::vector<std::string>{"ALT", "STANDARD"}));
    EXPECT_FALSE(SelectedList()->topLevelItem(0)->font(0).bold());
    EXPECT_TRUE(SelectedList()->topLevelItem(1)->font(0).bold());
    // The default row is also the selected one on opening. Since OK stores the selected row as
    // default, pressing it at once changes nothing.
    EXPECT_TRUE(SelectedList()->topLevelItem(1)->isSelected());
    EXPECT_EQ(Texts(AvailableList()), (std::vector<std::string>{"THIRD"}));
    window->show();
    test::SaveScreenshot({window}, "FGroupMaint");

    // Selecting ALT (no Make Default) saves ALT as the default.
    SelectedList()->setCurrentItem(SelectedList()->topLevelItem(0));
    Find<QLineEdit>(window, "txtGroupDescription")->setText("Sales People");
    Click("btnOk");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(editor.UserCancel());
    // ALT has taken over the default from STANDARD, and both links still exist.
    EXPECT_EQ(Structures(), (std::vector<std::string>{"ALT|1|", "STANDARD|0|"}));
    EXPECT_EQ(Query("SELECT GroupFullName, GroupType, TransactionSecurity, RateSecurity, "
                    "ClientSecurity FROM TAVOUserGroup"),
              std::vector<std::string>{"Sales People|1|9|9|0|"});
}

TEST_P(GroupEditor, MovesThroughTheButtons) {
    ASSERT_TRUE(editor.RefreshGroup("SALES"));
    // Removing the default leaves ALT selected; Add All then moves the rest.
    Click("btnRemove");
    EXPECT_EQ(Texts(SelectedList()), (std::vector<std::string>{"ALT"}));
    // The removed structure goes to the end of the available list, behind THIRD, and is not sorted
    // in.
    EXPECT_EQ(Texts(AvailableList()), (std::vector<std::string>{"THIRD", "STANDARD"}));
    Click("btnAddAll");
    // Add All appends in the order of the available list, so THIRD comes before STANDARD here.
    EXPECT_EQ(Texts(SelectedList()), (std::vector<std::string>{"ALT", "THIRD", "STANDARD"}));
    // With nothing left to add, both buttons must be disabled.
    EXPECT_FALSE(Find<QPushButton>(editor.Widget(), "btnAdd")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(editor.Widget(), "btnAddAll")->isEnabled());
    // Row 2 is STANDARD, the structure that was removed and added again.
    SelectedList()->setCurrentItem(SelectedList()->topLevelItem(2));
    Click("btnMakeDefault");
    EXPECT_TRUE(SelectedList()->topLevelItem(2)->font(0).bold());
    Click("btnOk");
    // Exactly one link carries the default flag, and it is the structure made default above.
    EXPECT_EQ(Structures(),
              (std::vector<std::string>{"ALT|0|", "STANDARD|1|", "THIRD|0|"}));
}

TEST_P(GroupEditor, RefusesAnEmptyStructureListAndABadLevelCount) {
    // Drops the links from SetUp, so the group opens with an empty selected list and the three
    // structures on the available side.
    conn->Execute("DELETE FROM TAVOUserGroupAccountStructure");
    ASSERT_TRUE(editor.RefreshGroup("SALES"));
    EXPECT_TRUE(Texts(SelectedList()).empty());
    EXPECT_EQ(Texts(AvailableList()), (std::vector<std::string>{"ALT", "STANDARD", "THIRD"}));
    QWidget* window = editor.Widget();
    window->show();
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "You must select at least one Account Code Structure. ");
    EXPECT_TRUE(window->isVisible());
    // Still true because nothing has been saved: only a successful OK sets it to false.
    EXPECT_TRUE(editor.UserCancel());

    // One structure is now selected, so the first check passes and OK gets as far as the level
    // count.
    Click("btnAdd");
    // Beyond 32767, the largest value of the 16-bit integer in which the store returns this
    // number.
    Find<QLineEdit>(window, "txtTransMaxAccountLevelListbox")->setText("40000");
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(1),
              "Max levels of Account Code to display must be a whole number from 0 to 32767.");
    EXPECT_TRUE(window->isVisible());
    // The structure added on the screen has not reached the table, as both attempts were refused.
    EXPECT_TRUE(Structures().empty());

    // The close box saves nothing and leaves UserCancel as it was.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(editor.UserCancel());
}

TEST_P(GroupEditor, AFailedStructureUpdateSavesNothingAndStaysOpen) {
    ASSERT_TRUE(editor.RefreshGroup("SALES"));
    QWidget* window = editor.Widget();
    window->show();
    // Makes inserts into the link table fail from here on. It is set after the refresh and after
    // the fixture's own inserts, so only the save is hit.
    test::RefuseStatements(GetParam(), *conn, "TAVOUserGroupAccountStructure", "INSERT");
    Find<QLineEdit>(window, "txtGroupDescription")->setText("Changed");
    // The option is changed along with the description, so that the end of the test can tell
    // whether both were rolled back.
    Find<QCheckBox>(window, "chkTransSplitAccountCode")->setChecked(false);
    Click("btnAdd");  // THIRD, whose link the refused insert would add
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0).rfind("Unable to update Account Structure Group table: ", 0), 0u)
        << Prompt(0);
    EXPECT_TRUE(window->isVisible());
    // The text typed stays in the window, so the administrator can try again without entering it
    // anew.
    EXPECT_EQ(Find<QLineEdit>(window, "txtGroupDescription")->text().toStdString(), "Changed");
    // Rolled back: the group row, its options and its structures as they were.
    EXPECT_EQ(Query("SELECT GroupFullName FROM TAVOUserGroup"),
              std::vector<std::string>{"Sales Group|"});
    EXPECT_EQ(Structures(), (std::vector<std::string>{"ALT|0|", "STANDARD|1|"}));
    std::string name, trans, rate, client, structure, split;
    EGroupType type{};
    int16_t levels = 0;
    ASSERT_TRUE(store.GetGroup("SALES", name, type, trans, rate, client, structure, split, levels));
    // The box was unticked before the failed save, yet the stored value is still "Y".
    EXPECT_EQ(split, "Y");
}

TEST_P(GroupEditor, OptionsAreReadAndWrittenWithTheirCase) {
    // Stores values the editor would not write itself: "x" for rate security and a small "y" for
    // splitting, next to a level count of 3.
    ASSERT_TRUE(store.UpdateGroup("SALES", "Sales Group", EGroupType_Administrator, "0", "x", "9",
                                  "", "y", 3));
    ASSERT_TRUE(editor.RefreshGroup("SALES"));
    QWidget* window = editor.Widget();
    EXPECT_TRUE(Find<QCheckBox>(window, "chkAdminMember")->isChecked());
    // A small "y" is not taken as ticked: the letter case of the stored value counts.
    EXPECT_FALSE(Find<QCheckBox>(window, "chkTransSplitAccountCode")->isChecked());
    // The level count can be edited only while splitting is ticked. Its stored value, 3, is shown
    // even so.
    EXPECT_FALSE(Find<QLineEdit>(window, "txtTransMaxAccountLevelListbox")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(window, "txtTransMaxAccountLevelListbox")->text().toStdString(), "3");
    // Unticking the box turns the administrator group into a normal one, the single change in this
    // save.
    Find<QCheckBox>(window, "chkAdminMember")->setChecked(false);
    Click("btnOk");
    EXPECT_FALSE(editor.UserCancel());
    std::string name, trans, rate, client, structure, split;
    EGroupType type{};
    int16_t levels = 0;
    ASSERT_TRUE(store.GetGroup("SALES", name, type, trans, rate, client, structure, split, levels));
    EXPECT_EQ(type, EGroupType_Normal);
    // What the editor left alone stays as stored, whatever the boxes can show.
    EXPECT_EQ(split, "y");
    EXPECT_EQ(levels, 3);
    EXPECT_EQ(rate, "x");
    EXPECT_EQ(client, "9");
    // A box the administrator changes is written in its own form.
    ASSERT_TRUE(editor.RefreshGroup("SALES"));
    // Ticked and unticked again, the box ends as it was read. The comparison is with the state at
    // loading, so this is no change and the stored "y" stays.
    Find<QCheckBox>(window, "chkTransSplitAccountCode")->setChecked(true);
    Find<QCheckBox>(window, "chkTransSplitAccountCode")->setChecked(false);
    // The stored "x" was shown as unticked. Ticking the box is a real change and replaces "x" by
    // "9", the form for a ticked box.
    Find<QCheckBox>(window, "chkRateSecurity")->setChecked(true);
    Click("btnOk");
    ASSERT_TRUE(store.GetGroup("SALES", name, type, trans, rate, client, structure, split, levels));
    EXPECT_EQ(split, "y") << "unchecked as read: no change";
    EXPECT_EQ(rate, "9");
}

TEST_P(GroupEditor, AMissingGroupAndTheOptionsButton) {
    // A missing group still fills the window with defaults, as the next checks show: an empty id,
    // splitting ticked, level count 0 and the three structures available.
    EXPECT_FALSE(editor.RefreshGroup("NOPE"));
    QWidget* window = editor.Widget();
    EXPECT_EQ(Find<QLabel>(window, "lblGroupID")->text().toStdString(), "");
    EXPECT_TRUE(Find<QCheckBox>(window, "chkTransSplitAccountCode")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(window, "txtTransMaxAccountLevelListbox")->text().toStdString(), "0");
    EXPECT_EQ(Texts(AvailableList()).size(), 3u);
    // As with a missing user, the refresh reports the failure only through its return value and
    // shows no message.
    EXPECT_TRUE(host.msgBox->shown.empty());

    ASSERT_TRUE(editor.RefreshGroup("SALES"));
    test::WindowScript script;
    std::string shown;
    script.When("FGroupConfigOptLstMaint", [&](QWidget& options) {
        // Keeps the name of the window that opened for the check after the click. It would stay
        // empty if the button opened nothing.
        shown = options.objectName().toStdString();
        Find<QPushButton>(&options, "btnOK")->click();
    });
    Click("btnConfigOptions");
    EXPECT_EQ(shown, "FGroupConfigOptLstMaint");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// The tests inherited fixture code from UserWindows, not its instantiation, so they need this line
// to run at all.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(GroupEditor);

}  // namespace
}  // namespace tavo
