// The option lists of a user and of a group, opened from "Groups" through
// the main window, when the option to edit cannot be read: another program's
// exclusive lock on SQLite, the session the server ended on PostgreSQL, the
// option table renamed away, or the option removed by another administrator.
// The list says why, opens no editor over an empty option, and nothing is
// written; a refresh that cannot read keeps the rows it showed.

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../users/AccessTables.h"
#include "UnreadMainWindowTest.h"
#include "WindowOpeners.h"
#include "testsupport/FormsHarness.h"
#include "users/CTableUserGroup.h"
#include "users/forms/FGroupListMaint.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

/// How the read of the option fails.
enum class Failure {
    Removed,     ///< another administrator removed the option
    Renamed,     ///< the scope's option table renamed away
    Unreadable,  ///< another program's exclusive lock (SQLite), the session ended (PostgreSQL)
};

/// The option list of one scope, as "Groups" opens it.
struct Scope {
    const char* name;
    const char* node;    ///< the tree node the options belong to
    const char* entry;   ///< the tree's menu entry that opens the list
    const char* window;  ///< the list window
    const char* editor;  ///< the edit window that must not open
    const char* table;   ///< the scope's option table
    const char* idColumn;
    const char* id;
};

const Scope kUser{"user",
                  "Amy Adams",
                  "mnuUserOpsConfigOptions",
                  "FUserConfigOptionLstMaint",
                  "FUserConfigOptionMaint",
                  "TAVOUserConfigOptions",
                  "UserID",
                  "amy"};
const Scope kGroup{"group",
                   "Sales Group",
                   "mnuGroupOpsConfigOptions",
                   "FGroupConfigOptLstMaint",
                   "FGroupConfigOptMaint",
                   "TAVOUserGroupConfigOptions",
                   "GroupID",
                   "SALES"};

/// The main window over the access tables with the user amy in the group
/// SALES, each with the options "Color" and "Size", and the user windows
/// registered.
class OptionEditorsUnread : public test::UnreadMainWindowTest {
  protected:
    void SetUp() override {
        UnreadMainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddUserWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings, test::AccessTables());
        CTableUserGroup store;
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(store.AddGroup("SALES", "Sales Group", EGroupType_Normal, "0", "0", "0", ""));
        ASSERT_TRUE(store.AddUser("amy", "", "Amy Adams", false, false, 1, ""));
        ASSERT_TRUE(store.AddUserToGroup("amy", "SALES"));
        for (const Scope* scope : {&kUser, &kGroup})
            for (const char* name : {"Color", "Size"})
                outside->Execute("INSERT INTO " + std::string(scope->table) + " (" +
                                 scope->idColumn +
                                 ", PropertyName, PropertyValue, PropertyDescription, "
                                 "PropertyType, Sequence) VALUES ('" +
                                 scope->id + "', '" + name + "', 'v', 'd', 1, 0)");
        host.msgBox->shown.clear();
    }

    /// Every option of the user and the group, read on the test's own connection.
    Rows Stored() {
        Rows rows;
        for (const Scope* scope : {&kUser, &kGroup})
            for (std::string& row :
                 test::Rows(outside, "SELECT " + std::string(scope->idColumn) +
                                         ", PropertyName, PropertyValue, PropertyDescription, "
                                         "PropertyType, Sequence FROM " +
                                         scope->table + " ORDER BY PropertyName"))
                rows.push_back(std::move(row));
        return rows;
    }

    void Break(Failure failure, const Scope& scope) {
        switch (failure) {
            case Failure::Removed:
                outside->Execute("DELETE FROM " + std::string(scope.table) +
                                 " WHERE PropertyName = 'Color'");
                break;
            case Failure::Renamed:
                outside->Execute("ALTER TABLE " + std::string(scope.table) +
                                 " RENAME TO ZZOptionsAway");
                break;
            case Failure::Unreadable:
                MakeUnreadable({scope.table});
                break;
        }
    }
    void Restore(Failure failure, const Scope& scope) {
        ReleaseLock();
        if (failure == Failure::Renamed)
            outside->Execute("ALTER TABLE ZZOptionsAway RENAME TO " + std::string(scope.table));
    }

    /// Opens "Groups", selects the scope's node and runs its options entry;
    /// `inList` runs in the option list, which is closed after it. (The
    /// script answers the windows in the order they are shown.)
    void InOptionList(test::WindowScript& script, const Scope& scope,
                      const std::function<void(QWidget& list)>& inList) {
        script.When("FGroupListMaint", [&](QWidget& window) {
            auto& tree = *Find<QTreeWidget>(&window, "tvwGroups");
            for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it)
                if ((*it)->text(0).toStdString() == scope.node) tree.setCurrentItem(*it);
            QApplication::processEvents();
            // A node not found opens nothing, and the script fails the test.
            if (tree.currentItem() != nullptr && tree.currentItem()->text(0) == scope.node)
                static_cast<FGroupListMaint&>(window).Entry(scope.entry)->trigger();
            Find<QPushButton>(&window, "btnOK")->click();
        });
        script.When(scope.window, [&](QWidget& list) {
            inList(list);
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_GROUPS");
    }

    static Rows Names(const CKeyedList& list) {
        Rows names;
        for (int row = 0; row < list.Count(); ++row) names.push_back(list.Value(row, 0));
        return names;
    }

    /// Edit on "Color" read as `failure` says, for each failure in turn (the
    /// session ended last: on PostgreSQL it stays ended): a box with the
    /// reason, or that the option is gone, and no editor.
    void EditThatCannotRead(const Scope& scope) {
        const std::string id = scope.id;
        const std::string scoped = std::string(" for ") + scope.name + " '";
        for (Failure failure : {Failure::Removed, Failure::Renamed, Failure::Unreadable}) {
            SCOPED_TRACE(static_cast<int>(failure));
            const Rows before = Stored();
            host.msgBox->shown.clear();
            Rows listed;
            test::WindowScript script;
            InOptionList(script, scope, [&](QWidget& list) {
                auto& options = *Find<CKeyedList>(&list, "lvwMain");
                EXPECT_EQ(Names(options), (Rows{"Color", "Size"}));
                options.clearSelection();
                options.SelectRow(0);
                Break(failure, scope);
                Find<QPushButton>(&list, "btnEdit")->click();
                Restore(failure, scope);
                test::SaveScreenshot({&list}, std::string(scope.window) + "-edit-unread-" +
                                                  (OnSqlite() ? "SQLite-" : "PostgreSQL-") +
                                                  std::to_string(static_cast<int>(failure)));
                listed = Names(options);
            });
            EXPECT_EQ(script.Shown(), (Rows{"FGroupListMaint", scope.window}));
            if (failure == Failure::Removed) {
                ASSERT_EQ(host.msgBox->shown.size(), 1u)
                    << ::testing::PrintToString(host.msgBox->Prompts());
                const std::string& prompt = host.msgBox->shown[0].prompt;
                EXPECT_EQ(
                    prompt.rfind("Configuration option 'Color' no longer exists" + scoped + id, 0),
                    0u)
                    << prompt;
                EXPECT_EQ(host.msgBox->shown[0].style & host::vbExclamation, host::vbExclamation);
                // The list shows the options as stored.
                EXPECT_EQ(listed, Rows{"Size"});
                EXPECT_EQ(Stored().size(), before.size() - 1);
                outside->Execute("INSERT INTO " + std::string(scope.table) + " (" + scope.idColumn +
                                 ", PropertyName, PropertyValue, PropertyDescription, "
                                 "PropertyType, Sequence) VALUES ('" +
                                 id + "', 'Color', 'v', 'd', 1, 0)");
            } else {
                ExpectOneFailureBox(std::string("Unable to edit ") + scope.name +
                                        " configuration option 'Color'" + scoped + id,
                                    !OnSqlite() && failure == Failure::Unreadable);
                EXPECT_EQ(listed, (Rows{"Color", "Size"}));
                EXPECT_EQ(Stored(), before);
            }
        }
    }
};

// Edit in a user's option list: the script's guard fails the test when the
// edit window opens.
TEST_P(OptionEditorsUnread, EditOfAUsersOptionThatCannotBeReadSaysSoAndOpensNoEditor) {
    EditThatCannotRead(kUser);
}

TEST_P(OptionEditorsUnread, EditOfAGroupsOptionThatCannotBeReadSaysSoAndOpensNoEditor) {
    EditThatCannotRead(kGroup);
}

// Refresh (F5) of an open list that cannot read says why and keeps the rows
// it showed, rather than an empty list as if the options had been removed.
TEST_P(OptionEditorsUnread, ARefreshThatCannotReadKeepsTheRowsShown) {
    const Rows before = Stored();
    Rows listed;
    test::WindowScript script;
    InOptionList(script, kUser, [&](QWidget& list) {
        Break(Failure::Unreadable, kUser);
        Find<QAction>(&list, "mnuViewRefresh")->trigger();
        Restore(Failure::Unreadable, kUser);
        listed = Names(*Find<CKeyedList>(&list, "lvwMain"));
    });
    EXPECT_EQ(script.Shown(), (Rows{"FGroupListMaint", kUser.window}));
    ExpectOneFailureBox("Unable to load options list for user 'amy", !OnSqlite());
    EXPECT_EQ(listed, (Rows{"Color", "Size"}));
    EXPECT_EQ(Stored(), before);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(OptionEditorsUnread);

}  // namespace
}  // namespace tavo
