// "Groups" and the windows it opens, through the main window, while what
// they show cannot be read: another program's exclusive lock on SQLite, the
// session the server ended on PostgreSQL, or one table renamed away. A
// window says why in its box and shows no list as if it were the stored one;
// an editor that cannot read its row does not open, and nothing is moved or
// written from what could not be read.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "../AccessTables.h"
#include "AccessMainWindowTest.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OtherProcessLock.h"
#include "users/CTableUserGroup.h"
#include "users/forms/FGroupListMaint.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using test::OtherProcessLock;

/// A message box that runs an action when it is first shown, then answers
/// as the scripted one does: another program that lets go of its lock just
/// after a read failed.
class ActOnFirstBox : public host::ScriptedMessageBox {
  public:
    host::MsgBoxResult Show(const std::string& prompt, int style,
                            const std::string& title) override {
        if (act) std::exchange(act, nullptr)();
        return ScriptedMessageBox::Show(prompt, style, title);
    }
    std::function<void()> act;
};

/// A table renamed away for the life of the object, as another program's
/// change of the schema leaves it.
class RenamedAway {
  public:
    RenamedAway(std::shared_ptr<ado::Connection> conn, std::string table)
        : conn_(std::move(conn)), table_(std::move(table)) {
        conn_->Execute("ALTER TABLE " + table_ + " RENAME TO " + table_ + "_away");
    }
    ~RenamedAway() { conn_->Execute("ALTER TABLE " + table_ + "_away RENAME TO " + table_); }
    RenamedAway(const RenamedAway&) = delete;
    RenamedAway& operator=(const RenamedAway&) = delete;

  private:
    std::shared_ptr<ado::Connection> conn_;
    std::string table_;
};

struct SaveCase;

/// The main window over a database whose SQLite data source waits a short
/// time for a lock, with the user windows registered, two groups with
/// their users, a report and a client prefix allowed to one of them, and
/// two account code structures.
class UnreadableUserWindows : public test::AccessMainWindowTest {
  protected:
    std::string ConnectionExtra() const override { return sqlite ? ";Timeout=300" : ""; }

    void SetUp() override {
        sqlite = GetParam() == test::DbKind::SQLite;
        AccessMainWindowTest::SetUp();
        if (IsSkipped()) return;
        for (const char* structure : {"STANDARD", "OTHER"})
            conn->Execute(
                "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
                "AccountLevel, AccountLength, AccountDescription) VALUES ('" +
                std::string(structure) + "', 1, 1, 4, 'L1')");
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (1, 'Invoice', "
            "'inv.rdl')");
        ASSERT_TRUE(store.AddGroup("SALES", "Sales Group", EGroupType_Normal, "0", "0", "0", ""));
        ASSERT_TRUE(
            store.AddGroup("MARKET", "Marketing Group", EGroupType_Normal, "0", "0", "0", ""));
        ASSERT_TRUE(store.AddUser("amy", "", "Amy Adams", false, false, 1, ""));
        ASSERT_TRUE(store.AddUser("bob", "", "Bob Brown", false, false, 1, ""));
        ASSERT_TRUE(store.AddUserToGroup("amy", "MARKET"));
        ASSERT_TRUE(store.AddUserToGroup("bob", "SALES"));
        ASSERT_TRUE(store.AddReportToGroup(1, "SALES"));
        ASSERT_TRUE(store.AddClientToGroup("ABC", "SALES")) << store.LastErrorMessage();
        stored = Stored();
        host.msgBox->shown.clear();
    }

    /// Every row of the access model, read on a connection of its own.
    std::vector<std::string> Stored() const {
        std::shared_ptr<ado::Connection> reader = main->env.Database().Open();
        std::vector<std::string> rows;
        for (const char* sql :
             {"SELECT GroupID, GroupFullName, GroupType, TransactionSecurity FROM TAVOUserGroup "
              "ORDER BY GroupID",
              "SELECT UserID, GroupID FROM TAVOUserToUserGroup ORDER BY UserID, GroupID",
              "SELECT GroupID, AccountStructureName, GroupDefault FROM "
              "TAVOUserGroupAccountStructure ORDER BY GroupID, AccountStructureName",
              "SELECT GroupID, ReportID FROM TAVOUserGroupReport ORDER BY GroupID",
              "SELECT GroupID, AccountCode FROM TAVOUserGroupAccountCode ORDER BY GroupID, "
              "AccountCode",
              "SELECT UserID, UserFullName, CrystalViewer FROM TAVOUser ORDER BY UserID"})
            for (std::string& row : test::Rows(reader, sql)) rows.push_back(std::move(row));
        reader->Close();
        return rows;
    }

    /// Keeps the database from being read: on SQLite another program's
    /// exclusive lock (returned: it is held while the object lives), on
    /// PostgreSQL the server ends the main window's session.
    std::unique_ptr<OtherProcessLock> MakeUnreadable() {
        if (sqlite)
            return std::make_unique<OtherProcessLock>(main->env.Database(),
                                                      std::vector<std::string>{"TAVOUserGroup"},
                                                      OtherProcessLock::Hold::Exclusive);
        test::EndConnection(main->env.Database(), *conn);
        return nullptr;
    }

    /// The box `i` begins with `text` and gives a reason after it; after a
    /// lost connection it says how to connect anew.
    void ExpectReason(const std::vector<host::ScriptedMessageBox::Shown>& shown, std::size_t i,
                      const std::string& text, bool lost) const {
        ASSERT_LT(i, shown.size()) << "no box '" << text << "'";
        const std::string& prompt = shown[i].prompt;
        EXPECT_EQ(prompt.rfind(text, 0), 0u) << prompt;
        EXPECT_GT(prompt.size(), text.size() + 3) << "no reason: " << prompt;
        EXPECT_NE(shown[i].style & host::vbCritical, 0) << prompt;
        if (lost) {
            EXPECT_NE(prompt.find(MAdoHelper::LostConnectionText()), std::string::npos) << prompt;
        }
    }

    /// Opens "Groups" and runs `action` on the tree window; the tree is
    /// closed after it.
    void InGroupTree(test::WindowScript& script,
                     const std::function<void(FGroupListMaint&)>& action) {
        script.When("FGroupListMaint", [action](QWidget& window) {
            action(static_cast<FGroupListMaint&>(window));
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_GROUPS");
    }

    static QTreeWidgetItem* ItemCaptioned(FGroupListMaint& window, const std::string& caption) {
        auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
        for (QTreeWidgetItemIterator it(tree); tree && *it; ++it)
            if ((*it)->text(0).toStdString() == caption) return *it;
        return nullptr;
    }

    /// Every caption of the tree, in order.
    static std::vector<std::string> Captions(FGroupListMaint& window) {
        std::vector<std::string> captions;
        auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
        for (QTreeWidgetItemIterator it(tree); tree && *it; ++it)
            captions.push_back((*it)->text(0).toStdString());
        return captions;
    }

    /// Selects the node captioned `caption` and runs the menu entry `entry` on it.
    static void Run(FGroupListMaint& window, const std::string& caption, const char* entry) {
        QTreeWidgetItem* item = ItemCaptioned(window, caption);
        ASSERT_NE(item, nullptr) << "no node '" << caption << "'";
        Find<QTreeWidget>(&window, "tvwGroups")->setCurrentItem(item);
        QApplication::processEvents();
        window.Entry(entry)->trigger();
    }

    /// OK of the editor of `c`, see below.
    void OkUnderLock(const SaveCase& c);

    std::vector<std::string> stored;
    bool sqlite = true;
};

// The tree is built from the groups and every group's users, reports and
// client prefixes: when any of them cannot be read the tree says why and
// shows no group, rather than groups that look deleted or that seem to run
// every report and see no client.
TEST_P(UnreadableUserWindows, GroupsSaysWhyTheTreeCannotBeBuilt) {
    const auto open = [&](const std::string& screenshot) {
        std::vector<std::string> captions;
        test::WindowScript script;
        InGroupTree(script, [&](FGroupListMaint& window) {
            captions = Captions(window);
            test::SaveScreenshot({&window}, screenshot);
        });
        return captions;
    };
    {
        SCOPED_TRACE("the report grants renamed away");
        RenamedAway away(conn, "TAVOUserGroupReport");
        EXPECT_EQ(open("FGroupListMaint-grants-unreadable"), std::vector<std::string>{"Groups"});
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        ExpectReason(host.msgBox->shown, 0, "Unable to load group list: ", false);
    }
    host.msgBox->shown.clear();
    {
        SCOPED_TRACE("the database unreadable");
        const std::unique_ptr<OtherProcessLock> lock = MakeUnreadable();
        EXPECT_EQ(open("FGroupListMaint-unreadable"), std::vector<std::string>{"Groups"});
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        ExpectReason(host.msgBox->shown, 0, "Unable to load group list: ", !sqlite);
    }
    if (sqlite) {
        // Once the other program has let go, Refresh shows the stored groups.
        host.msgBox->shown.clear();
        std::vector<std::string> captions;
        test::WindowScript script;
        InGroupTree(script, [&](FGroupListMaint& window) { captions = Captions(window); });
        EXPECT_EQ(captions,
                  (std::vector<std::string>{"Groups", "Marketing Group", "Amy Adams",
                                            "Reports Allowed", "All Reports", "Clients Allowed",
                                            "None", "Sales Group", "Bob Brown", "Reports Allowed",
                                            "Invoice", "Clients Allowed", "ABC"}));
        EXPECT_TRUE(host.msgBox->shown.empty());
    }
    EXPECT_EQ(Stored(), stored);
}

/// A command of the tree that opens a window filled from the database.
struct OpeningCase {
    const char* name;
    const char* node;    ///< the caption of the node it runs on
    const char* entry;   ///< its menu entry
    const char* window;  ///< the window it opens
    const char* table;   ///< a table the window reads that the tree can do without
    const char* box;     ///< the beginning of the box that says why it did not open
};

const OpeningCase kOpeningCases[] = {
    {"GroupEditor", "Sales Group", "mnuGroupOpsEditGroup", "FGroupMaint",
     "TAVOUserGroupAccountStructure", "Unable to edit group 'Sales Group': "},
    {"UserEditor", "Bob Brown", "mnuUserOpsEdit", "FUserMaint", "TAVOUserToUserGroup",
     "Unable to edit user 'bob': "},
    {"UserPicker", "Sales Group", "mnuGroupOpsAddUser", "FSelectUser", "TAVOUser",
     "Unable to load user list: "},
};

// The group editor, the user editor and the user picker, opened from the
// tree when one of the lists they show cannot be read, or the whole
// database: the box says why and the window does not open, so nothing can
// be chosen or saved from lists that only look empty.
TEST_P(UnreadableUserWindows, EditorsAndThePickerDoNotOpenOnWhatCannotBeRead) {
    for (const OpeningCase& c : kOpeningCases) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        test::WindowScript script;
        std::vector<std::string> shown;
        InGroupTree(script, [&](FGroupListMaint& window) {
            RenamedAway away(conn, c.table);
            Run(window, c.node, c.entry);
            test::SaveScreenshot({&window},
                                 std::string("FGroupListMaint-") + c.name + "-unreadable");
        });
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FGroupListMaint"});
        ExpectReason(host.msgBox->shown, 0, c.box, false);
        EXPECT_EQ(Stored(), stored);
    }
    // The whole database, last: on PostgreSQL the session stays ended.
    for (const OpeningCase& c : kOpeningCases) {
        SCOPED_TRACE(std::string(c.name) + ", the database unreadable");
        host.msgBox->shown.clear();
        test::WindowScript script;
        InGroupTree(script, [&](FGroupListMaint& window) {
            const std::unique_ptr<OtherProcessLock> lock = MakeUnreadable();
            Run(window, c.node, c.entry);
        });
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FGroupListMaint"});
        ExpectReason(host.msgBox->shown, 0, c.box, !sqlite);
        if (!sqlite) break;
    }
    EXPECT_EQ(Stored(), stored);
}

// An editor whose row another administrator removed since the tree was
// built says so, does not open, and the tree shows the rows as stored.
TEST_P(UnreadableUserWindows, EditorsOfRemovedRowsSaySoAndTheTreeShowsTheStoredRows) {
    struct Removed {
        const char* node;
        const char* entry;
        const char* sql;
        const char* box;
    };
    for (const Removed& c :
         {Removed{"Bob Brown", "mnuUserOpsEdit", "DELETE FROM TAVOUser WHERE UserID = 'bob'",
                  "Unable to edit user 'bob': The user 'bob' no longer exists."},
          Removed{"Sales Group", "mnuGroupOpsEditGroup",
                  "DELETE FROM TAVOUserGroup WHERE GroupID = 'SALES'",
                  "Unable to edit group 'Sales Group': The group 'SALES' no longer exists."}}) {
        SCOPED_TRACE(c.node);
        host.msgBox->shown.clear();
        test::WindowScript script;
        bool gone = false;
        InGroupTree(script, [&](FGroupListMaint& window) {
            std::shared_ptr<ado::Connection> other = main->env.Database().Open();
            other->Execute(c.sql);
            other->Close();
            Run(window, c.node, c.entry);
            gone = ItemCaptioned(window, c.node) == nullptr;
        });
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FGroupListMaint"});
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_EQ(host.msgBox->shown[0].prompt, c.box);
        EXPECT_TRUE(gone) << "the tree still shows " << c.node;
    }
}

// "Add User" decides whether a user leaves another group on the stored
// groups: when the picked user's groups cannot be read (the tree says whose
// and why) he is neither asked about nor moved, even when the other program lets go
// before the move would be written.
TEST_P(UnreadableUserWindows, AddUserMovesNoOneWhoseGroupCannotBeRead) {
    auto box = std::make_shared<ActOnFirstBox>();
    host::SetMessageBox(box);
    std::unique_ptr<OtherProcessLock> lock;
    box->act = [&] {
        if (lock) lock->Release();
    };
    test::WindowScript script;
    InGroupTree(script, [&](FGroupListMaint& window) {
        script.When("FSelectUser", [&](QWidget& picker) {
            auto* list = Find<CKeyedList>(&picker, "lvwMain");
            ASSERT_EQ(list->Count(), 2);
            list->clearSelection();
            list->SelectRow(0);  // amy, of the marketing group
            lock = MakeUnreadable();
            Find<QPushButton>(&picker, "btnOK")->click();
        });
        Run(window, "Sales Group", "mnuGroupOpsAddUser");
        test::SaveScreenshot({&window}, "FGroupListMaint-add-user-unreadable");
    });
    host::SetMessageBox(host.msgBox);
    // One box, which says whose groups could not be read before why (on
    // PostgreSQL the tree's rebuild then says that it cannot read the groups).
    ASSERT_FALSE(box->shown.empty());
    ExpectReason(box->shown, 0, "Unable to read the groups of user 'amy': ", !sqlite);
    if (sqlite) {
        EXPECT_EQ(box->shown.size(), 1u) << ::testing::PrintToString(box->Prompts());
    } else {
        ASSERT_EQ(box->shown.size(), 2u) << ::testing::PrintToString(box->Prompts());
        ExpectReason(box->shown, 1, "Unable to load group list: ", true);
    }
    for (const auto& shown : box->shown) {
        EXPECT_EQ(shown.prompt.find("Okay to move user"), std::string::npos) << shown.prompt;
        EXPECT_EQ(shown.prompt.rfind("Unable to add user to group", 0), std::string::npos)
            << shown.prompt;
    }
    EXPECT_EQ(Stored(), stored);
}

/// An editor's OK while the database cannot be read or written: the change
/// made in the editor, and the box that begins OK's failure.
struct SaveCase {
    const char* name;
    const char* node;    ///< the caption of the node the editor opens on
    const char* entry;   ///< its menu entry
    const char* window;  ///< the editor
    std::function<void(QWidget&)> change;
    const char* box;  ///< the sentence of what failed, before the reason
};

const SaveCase kSaveCases[] = {
    {"UserEditor", "Bob Brown", "mnuUserOpsEdit", "FUserMaint",
     [](QWidget& editor) { Find<QLineEdit>(&editor, "txtUserFullName")->setText("Robert"); },
     "Unable to update User table: "},
    {"UserEditorLeavingHisGroup", "Bob Brown", "mnuUserOpsEdit", "FUserMaint",
     [](QWidget& editor) { Find<QComboBox>(&editor, "cmbGroup")->setCurrentIndex(0); },
     "Unable to read the groups of user 'bob': "},
    {"GroupEditor", "Sales Group", "mnuGroupOpsEditGroup", "FGroupMaint",
     [](QWidget& editor) { Find<QLineEdit>(&editor, "txtGroupDescription")->setText("Sellers"); },
     "Unable to update Group table: "},
};

// OK of the user and the group editor while another program locks the
// database (on PostgreSQL the server ended the session, so each case has a
// test of its own): one box that says what could not be done, then why; the
// editor stays open with what was typed, and nothing is stored.
TEST_P(UnreadableUserWindows, UserEditorOkSaysWhatFailed) {
    OkUnderLock(kSaveCases[0]);
}
TEST_P(UnreadableUserWindows, UserEditorOkLeavingHisGroupSaysWhatFailed) {
    OkUnderLock(kSaveCases[1]);
}
TEST_P(UnreadableUserWindows, GroupEditorOkSaysWhatFailed) {
    OkUnderLock(kSaveCases[2]);
}

void UnreadableUserWindows::OkUnderLock(const SaveCase& c) {
    bool stayedOpen = false;
    test::WindowScript script;
    InGroupTree(script, [&](FGroupListMaint& window) {
        script.When(c.window, [&](QWidget& editor) {
            c.change(editor);
            {
                const std::unique_ptr<OtherProcessLock> lock = MakeUnreadable();
                Find<QPushButton>(&editor, "btnOk")->click();
            }
            stayedOpen = editor.isVisible();
            test::SaveScreenshot({&editor}, std::string(c.window) + "-ok-" + c.name +
                                                (sqlite ? "-locked" : "-ended"));
            if (stayedOpen) Find<QPushButton>(&editor, "btnCancel")->click();
        });
        Run(window, c.node, c.entry);
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(host.msgBox->shown.size(), 1u) << ::testing::PrintToString(host.msgBox->Prompts());
    ExpectReason(host.msgBox->shown, 0, c.box, !sqlite);
    EXPECT_EQ(Stored(), stored);
}

// "Users" opens the user editor too: when the user's group cannot be read
// the editor does not open on "(none)" as if he were in no group, and the
// list says why; the whole database unreadable, the same.
TEST_P(UnreadableUserWindows, TheUserListDoesNotOpenTheEditorOnWhatCannotBeRead) {
    const auto editBob = [&](const std::function<void()>& unreadable) {
        host.msgBox->shown.clear();
        test::WindowScript script;
        script.When("FUserLstMaint", [&](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, "lvwUsers");
            ASSERT_TRUE(list->SelectKey("U#bob"));
            unreadable();
            Find<QPushButton>(&window, "btnEdit")->click();
            test::SaveScreenshot({&window}, "FUserLstMaint-edit-unreadable");
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_USERS");
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FUserLstMaint"});
    };
    {
        SCOPED_TRACE("the memberships renamed away");
        std::unique_ptr<RenamedAway> away;
        editBob([&] { away = std::make_unique<RenamedAway>(conn, "TAVOUserToUserGroup"); });
        ExpectReason(host.msgBox->shown, 0, "Unable to edit User ID 'bob': ", false);
    }
    {
        SCOPED_TRACE("the database unreadable");
        std::unique_ptr<OtherProcessLock> lock;
        editBob([&] { lock = MakeUnreadable(); });
        ExpectReason(host.msgBox->shown, 0, "Unable to edit User ID 'bob': ", !sqlite);
    }
    EXPECT_EQ(Stored(), stored);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UnreadableUserWindows);

}  // namespace
}  // namespace tavo
