// The user and group editors and the group tree, opened through the main
// window, while another administrator changes the same user or group on a
// connection of his own.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../AccessTables.h"
#include "AccessMainWindowTest.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "reports/CTableReport.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "users/CTableUserGroup.h"
#include "users/forms/FGroupListMaint.h"
#include "users/forms/MGroupTreeKeys.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

/// Runs `action` when the first message box is shown, before the scripted
/// box answers it: what another administrator does while a question is open.
class WhileAsked : public host::IMessageBox {
  public:
    WhileAsked(std::shared_ptr<host::ScriptedMessageBox> answers, std::function<void()> action)
        : answers_(std::move(answers)), action_(std::move(action)) {}
    host::MsgBoxResult Show(const std::string& prompt, int style,
                            const std::string& title) override {
        if (action_) std::exchange(action_, nullptr)();
        return answers_->Show(prompt, style, title);
    }

  private:
    std::shared_ptr<host::ScriptedMessageBox> answers_;
    std::function<void()> action_;
};

class TwoAdministratorsEditors : public test::AccessMainWindowTest {
  protected:
    void SetUp() override {
        AccessMainWindowTest::SetUp();
        if (IsSkipped()) return;
        conn->Execute(
            "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
            "AccountLevel, AccountLength, AccountDescription) VALUES ('STANDARD', 1, 1, 4, 'L1')");
        ASSERT_TRUE(
            store.AddGroup("ADMIN", "Administrators", EGroupType_Administrator, "9", "9", "9", ""));
        ASSERT_TRUE(store.AddGroup("SALES", "Sales Group", EGroupType_Normal, "0", "0", "0", ""));
        ASSERT_TRUE(store.AddUser("jdoe", "", "John Doe", false, false, 2, "jd@example.com"));
        ASSERT_TRUE(store.AddUserToGroup("jdoe", "ADMIN"));
        // The other administrator's connection and store.
        otherConn = main->env.Database().Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(main->env.DatabaseConnectionString());
        other.SetAdoConnectionRef(otherConn);
        other.SetConfigSettingsRef(otherSettings.get());
        host.msgBox->shown.clear();
    }

    /// Opens "Users", edits jdoe and runs `inEditor` on the user editor with
    /// the script, which answers the windows it opens.
    void EditUser(const std::function<void(QWidget&, test::WindowScript&)>& inEditor) {
        test::WindowScript script;
        script.When("FUserLstMaint", [&](QWidget& list) {
            Find<CKeyedList>(&list, "lvwUsers")->SelectKey("U#jdoe");
            Find<QPushButton>(&list, "btnEdit")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FUserMaint", [&](QWidget& editor) { inEditor(editor, script); });
        main->controller.NodeClick("KEY_MAINT_USERS");
    }

    /// Opens "Groups", edits the group captioned `caption` and runs
    /// `inEditor` on the group editor.
    void EditGroup(const std::string& caption, const std::function<void(QWidget&)>& inEditor) {
        test::WindowScript script;
        script.When("FGroupListMaint", [&](QWidget& shown) {
            auto& window = static_cast<FGroupListMaint&>(shown);
            auto* tree = Find<QTreeWidget>(&window, "tvwGroups");
            for (QTreeWidgetItemIterator it(tree); tree && *it; ++it)
                if ((*it)->text(0).toStdString() == caption) tree->setCurrentItem(*it);
            QApplication::processEvents();
            script.When("FGroupMaint", inEditor);
            window.Entry("mnuGroupOpsEditGroup")->trigger();
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_GROUPS");
    }

    /// Opens "Groups", selects the node `key` and runs `inTree` on the tree
    /// window; the window is then left with OK.
    void InTree(const std::string& key, const std::function<void(FGroupListMaint&)>& inTree) {
        test::WindowScript script;
        bool shown = false;
        script.When("FGroupListMaint", [&](QWidget& window) {
            shown = true;
            auto& tree = static_cast<FGroupListMaint&>(window);
            QTreeWidgetItem* item = tree.Item(key);
            EXPECT_NE(item, nullptr) << key;
            if (item) Find<QTreeWidget>(&tree, "tvwGroups")->setCurrentItem(item);
            inTree(tree);
            Find<QPushButton>(&tree, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_GROUPS");
        EXPECT_TRUE(shown);
    }

    /// The captions under SALES's "Reports Allowed" (SALES has no users).
    static Rows SalesReports(FGroupListMaint& tree) {
        Rows captions;
        QTreeWidgetItem* group = tree.Item(MGroupTreeKeys::MakeGroupKey("SALES", false));
        QTreeWidgetItem* folder = group ? group->child(0) : nullptr;
        for (int i = 0; folder && i < folder->childCount(); ++i)
            captions.push_back(folder->child(i)->text(0).toStdString());
        return captions;
    }

    Rows Query(const std::string& sql) { return test::Rows(conn, sql); }
    Rows Prompts() const { return host.msgBox->Prompts(); }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
    CTableUserGroup other;
};

// While A edits jdoe's full name, B moves him out of the administrators into
// SALES and changes his e-mail address: A's OK keeps both, so the user gets
// no administrator's right back.
TEST_P(TwoAdministratorsEditors, AUserEditKeepsTheGroupAndFieldsAnotherAdministratorChanged) {
    EditUser([&](QWidget& editor, test::WindowScript&) {
        EXPECT_EQ(Find<QComboBox>(&editor, "cmbGroup")->currentText().toStdString(), "ADMIN");
        EXPECT_TRUE(other.AddUserToGroup("jdoe", "SALES"));
        otherConn->Execute("UPDATE TAVOUser SET EmailToAddress = 'john@example.com'");
        Find<QLineEdit>(&editor, "txtUserFullName")->setText("John");
        test::SaveScreenshot({&editor}, "FUserMaint-another-administrator-moved-him");
        Find<QPushButton>(&editor, "btnOk")->click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(Prompts().empty()) << Prompts().at(0);
    EXPECT_EQ(Query("SELECT UserFullName, EmailToAddress FROM TAVOUser"),
              Rows{"John|john@example.com|"});
    EXPECT_EQ(Query("SELECT UserID, GroupID FROM TAVOUserToUserGroup"), Rows{"jdoe|SALES|"});
}

// A chooses SALES for jdoe while B removes that group: A's OK says the group
// is gone and stores nothing, jdoe stays where he was.
TEST_P(TwoAdministratorsEditors, AUserMovedIntoARemovedGroupStaysWhereHeWas) {
    bool stayedOpen = false;
    EditUser([&](QWidget& editor, test::WindowScript&) {
        auto* groups = Find<QComboBox>(&editor, "cmbGroup");
        groups->setCurrentIndex(groups->findText("SALES"));
        Find<QLineEdit>(&editor, "txtUserFullName")->setText("John");
        EXPECT_TRUE(other.RemoveGroup("SALES"));
        Find<QPushButton>(&editor, "btnOk")->click();
        stayedOpen = editor.isVisible();
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    EXPECT_EQ(Prompts(), Rows{"Unable to add user to group: Group 'SALES' does not exist."});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Query("SELECT UserID, GroupID FROM TAVOUserToUserGroup"), Rows{"jdoe|ADMIN|"});
    EXPECT_EQ(Query("SELECT UserFullName FROM TAVOUser"), Rows{"John Doe|"});
}

// While A edits the administrators' description, B takes their
// administrative access and transaction right away and adds a structure:
// A's OK writes the description only.
TEST_P(TwoAdministratorsEditors, AGroupEditGivesNoRightBackAndKeepsTheOthersStructures) {
    EditGroup("Administrators", [&](QWidget& editor) {
        EXPECT_TRUE(Find<QCheckBox>(&editor, "chkAdminMember")->isChecked());
        otherConn->Execute(
            "UPDATE TAVOUserGroup SET GroupType = 1, TransactionSecurity = '0' "
            "WHERE GroupID = 'ADMIN'");
        otherConn->Execute(
            "INSERT INTO TAVOUserGroupAccountStructure (GroupID, AccountStructureName, "
            "GroupDefault) VALUES ('ADMIN', 'DEPT', 0)");
        Find<QLineEdit>(&editor, "txtGroupDescription")->setText("Admins");
        test::SaveScreenshot({&editor}, "FGroupMaint-another-administrator-took-rights");
        Find<QPushButton>(&editor, "btnOk")->click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(Prompts().empty()) << Prompts().at(0);
    EXPECT_EQ(Query("SELECT GroupFullName, GroupType, TransactionSecurity FROM TAVOUserGroup "
                    "WHERE GroupID = 'ADMIN'"),
              Rows{"Admins|1|0|"});
    EXPECT_EQ(Query("SELECT AccountStructureName FROM TAVOUserGroupAccountStructure WHERE "
                    "GroupID = 'ADMIN' ORDER BY AccountStructureName"),
              (Rows{"DEPT|", "STANDARD|"}));
}

// The group is removed under the editor: OK says so, the editor stays open
// and nothing of the group is written back.
TEST_P(TwoAdministratorsEditors, AGroupRemovedUnderTheEditorIsNotWrittenBack) {
    bool stayedOpen = false;
    EditGroup("Sales Group", [&](QWidget& editor) {
        Find<QLineEdit>(&editor, "txtTransMaxAccountLevelListbox")->setText("4");
        EXPECT_TRUE(other.RemoveGroup("SALES"));
        Find<QPushButton>(&editor, "btnOk")->click();
        stayedOpen = editor.isVisible();
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    EXPECT_EQ(Prompts(), Rows{"Unable to update Group table: Group 'SALES' does not exist."});
    EXPECT_TRUE(stayedOpen);
    for (const char* table :
         {"TAVOUserGroup", "TAVOUserGroupConfigOptions", "TAVOUserGroupAccountStructure"})
        EXPECT_EQ(Query(std::string("SELECT COUNT(*) FROM ") + table + " WHERE GroupID = 'SALES'"),
                  Rows{"0|"})
            << table;
}

// jdoe's option list, opened from his editor: while A edits the value of an
// option, B changes its description; then B removes the option under A's
// edit window; then B removes jdoe while A adds an option to him.
TEST_P(TwoAdministratorsEditors, AUserOptionEditWritesOnlyItsChangeAndNothingOnceRemoved) {
    const std::string option =
        "SELECT PropertyValue, PropertyDescription FROM "
        "TAVOUserConfigOptions WHERE UserID = 'jdoe'";
    conn->Execute(
        "INSERT INTO TAVOUserConfigOptions (UserID, PropertyName, PropertyValue, "
        "PropertyDescription, PropertyType, Sequence) VALUES ('jdoe', 'Width', '5', 'Width', 2, "
        "0)");
    // Opens jdoe's options and runs `inList` on the list window.
    const auto inOptions = [&](const std::function<void(QWidget&, test::WindowScript&)>& inList) {
        EditUser([&](QWidget& editor, test::WindowScript& script) {
            script.When("FUserConfigOptionLstMaint", [&](QWidget& list) {
                inList(list, script);
                Find<QPushButton>(&list, "btnOK")->click();
            });
            Find<QPushButton>(&editor, "btnConfigOptions")->click();
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
    };
    const auto editWidth = [&](QWidget& list, test::WindowScript& script,
                               const std::function<void()>& meanwhile, bool& stayedOpen) {
        Find<CKeyedList>(&list, "lvwMain")->SelectKey("O#Width");
        script.When("FUserConfigOptionMaint", [&](QWidget& edit) {
            meanwhile();
            Find<QLineEdit>(&edit, "txtPropertyValue")->setText("7");
            Find<QPushButton>(&edit, "btnOk")->click();
            stayedOpen = edit.isVisible();
            if (stayedOpen) Find<QPushButton>(&edit, "btnCancel")->click();
        });
        Find<QPushButton>(&list, "btnEdit")->click();
    };
    bool stayedOpen = true;
    inOptions([&](QWidget& list, test::WindowScript& script) {
        editWidth(
            list, script,
            [&] {
                otherConn->Execute(
                    "UPDATE TAVOUserConfigOptions SET PropertyDescription = "
                    "'Width of the list' WHERE UserID = 'jdoe'");
            },
            stayedOpen);
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(Prompts().empty()) << Prompts().at(0);
    EXPECT_EQ(Query(option), Rows{"7|Width of the list|"});

    inOptions([&](QWidget& list, test::WindowScript& script) {
        editWidth(
            list, script, [&] { otherConn->Execute("DELETE FROM TAVOUserConfigOptions"); },
            stayedOpen);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Prompts(), Rows{"Unable to update UserConfigOptions table: The option 'Width' of "
                              "user 'jdoe' no longer exists."});
    EXPECT_EQ(Query(option), Rows{});

    host.msgBox->shown.clear();
    inOptions([&](QWidget& list, test::WindowScript& script) {
        EXPECT_TRUE(other.RemoveUser("jdoe"));
        script.AnswerInputBox("Height");
        Find<QPushButton>(&list, "btnAdd")->click();
        test::SaveScreenshot({&list}, "FUserConfigOptionLstMaint-user-removed");
    });
    EXPECT_EQ(Prompts(), Rows{"Unable to add user configuration option 'Height' for user 'jdoe': "
                              "User 'jdoe' does not exist."});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUserConfigOptions"), Rows{"0|"});
}

// A removes Invoice and is asked the plain question, since SALES still allows
// Usage; while it is open B removes Usage. A's Yes then removes nothing:
// Invoice has become the last report, so A is asked the last-report question,
// No the default. No keeps Invoice; Yes removes it and SALES runs every
// report.
TEST_P(TwoAdministratorsEditors, AReportThatBecameTheLastIsRemovedOnlyAfterTheLastQuestion) {
    const std::string question = "Okay to remove report 'Invoice' from group 'Sales Group'?";
    const std::string lastQuestion =
        question +
        "\r\n\r\nIt is the last report allowed to the group: once it is removed, the group may "
        "run every report.";
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (1, 'Invoice')");
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (2, 'Usage')");
    for (const bool removeTheLast : {false, true}) {
        SCOPED_TRACE(removeTheLast ? "Yes to the last-report question" : "No to it");
        conn->Execute("DELETE FROM TAVOUserGroupReport");
        ASSERT_TRUE(store.AddReportToGroup(1, "SALES"));
        ASSERT_TRUE(store.AddReportToGroup(2, "SALES"));
        host.msgBox->shown.clear();
        host.msgBox->Answer(host::vbYes);
        host.msgBox->Answer(removeTheLast ? host::vbYes : host::vbNo);
        host::SetMessageBox(std::make_shared<WhileAsked>(
            host.msgBox, [&] { EXPECT_TRUE(other.RemoveReportFromGroup(2, "SALES")); }));
        InTree(MGroupTreeKeys::MakeReportKey(1, "SALES"), [&](FGroupListMaint& tree) {
            EXPECT_EQ(SalesReports(tree), (Rows{"Invoice", "Usage"}));
            tree.Entry("mnuReportOpsRemove")->trigger();
            EXPECT_EQ(SalesReports(tree), removeTheLast ? Rows{"All Reports"} : Rows{"Invoice"});
            test::SaveScreenshot({&tree}, removeTheLast
                                              ? "FGroupListMaint_LastReportRemovedAfterAsking"
                                              : "FGroupListMaint_BecameTheLastReportKept");
        });
        host::SetMessageBox(host.msgBox);
        EXPECT_EQ(host.msgBox->Prompts(), (Rows{question, lastQuestion}));
        ASSERT_EQ(host.msgBox->shown.size(), 2u);
        EXPECT_EQ(host.msgBox->shown[0].style & host::vbDefaultButton2, 0);
        EXPECT_EQ(host.msgBox->shown[1].style & host::vbDefaultButton2, host::vbDefaultButton2);
        EXPECT_EQ(Query("SELECT ReportID FROM TAVOUserGroupReport WHERE GroupID = 'SALES'"),
                  removeTheLast ? Rows{} : Rows{"1|"});
    }
}

// B adds "Rpt Z"; A opens SALES's "Reports Allowed" > Add and the picker
// lists it; B removes it before A's OK. The addition says the report is gone
// and stores nothing, and the tree shows SALES with "All Reports" as stored;
// a report still in the catalogue is added beside it.
TEST_P(TwoAdministratorsEditors, AReportRemovedSinceThePickerListedItIsNotAllowed) {
    test::CreateTables(conn, settings,
                       {EAdminTable_ReportToReportGroup, EAdminTable_ReportCustomFields,
                        EAdminTable_ReportDistribution, EAdminTable_ReportDistributionParm});
    CTableReport others;
    others.SetAdoConnectionRef(otherConn);
    others.SetConfigSettingsRef(otherSettings.get());
    int32_t kept = 0, removed = 0;
    ASSERT_TRUE(others.AddReport("Kept", kept)) << others.LastErrorMessage();
    ASSERT_TRUE(others.AddReport("Rpt Z", removed)) << others.LastErrorMessage();
    for (const bool withAnother : {false, true}) {
        SCOPED_TRACE(withAnother ? "picked with a report still stored" : "picked alone");
        if (withAnother) {
            ASSERT_TRUE(others.AddReport("Rpt Z", removed)) << others.LastErrorMessage();
            host.msgBox->shown.clear();
        }
        const std::string sales = MGroupTreeKeys::MakeGroupKey("SALES", false);
        Rows listed, shown;
        InTree(sales, [&](FGroupListMaint& tree) {
            test::WindowScript script;
            // SALES has no users: its first folder is "Reports Allowed".
            QTreeWidgetItem* folder = tree.Item(sales)->child(0);
            ASSERT_EQ(folder->text(0).toStdString(), "Reports Allowed");
            Find<QTreeWidget>(&tree, "tvwGroups")->setCurrentItem(folder);
            script.When("FSelectReport", [&](QWidget& picker) {
                auto* list = Find<CKeyedList>(&picker, "lvwMain");
                for (int r = 0; r < list->Count(); ++r)
                    listed.push_back(list->Text(r, 1).toStdString());
                EXPECT_TRUE(others.RemoveReport(removed)) << others.LastErrorMessage();
                list->clearSelection();
                for (const int32_t id :
                     withAnother ? std::vector{kept, removed} : std::vector{removed})
                    for (int r = 0; r < list->Count(); ++r)
                        if (list->Value(r, 0) == std::to_string(id))
                            list->selectionModel()->select(
                                list->model()->index(r, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
                Find<QPushButton>(&picker, "btnOK")->click();
            });
            tree.Entry("mnuReportOpsAdd")->trigger();
            shown = SalesReports(tree);
            test::SaveScreenshot({&tree}, withAnother
                                              ? "FGroupListMaint-removed-report-beside-a-kept-one"
                                              : "FGroupListMaint-removed-report-not-allowed");
        });
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (Rows{"Kept", "Rpt Z"}));
        EXPECT_EQ(Prompts(), Rows{"Unable to add report to group: Report " +
                                  std::to_string(removed) + " does not exist."});
        EXPECT_EQ(shown, withAnother ? Rows{"Kept"} : Rows{"All Reports"});
        EXPECT_EQ(Query("SELECT ReportID FROM TAVOUserGroupReport WHERE GroupID = 'SALES'"),
                  withAnother ? Rows{std::to_string(kept) + "|"} : Rows{});
    }
}

// Edit, or a double click, on a user another administrator removed since the
// list was filled says so and lists the users as stored; a user removed while
// his editor was open leaves the list once the editor, which said so, is
// left.
TEST_P(TwoAdministratorsEditors, EditOfARemovedUserSaysSoAndListsTheStoredUsers) {
    struct Case {
        const char* name;
        bool doubleClick;
        bool whileInEditor;
        std::string prompt;
        const char* screenshot;
    };
    const std::vector<Case> cases{
        {"Edit", false, false, "User 'jdoe' does not exist.",
         "FUserLstMaint-edit-of-a-removed-user"},
        {"double click", true, false, "User 'jdoe' does not exist.", nullptr},
        {"removed while his editor was open", false, true,
         "Unable to update User table: User 'jdoe' does not exist.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute("DELETE FROM TAVOUser");
        ASSERT_TRUE(store.AddUser("amy", "", "Amy", false, false, 0, ""));
        ASSERT_TRUE(store.AddUser("jdoe", "", "John Doe", false, false, 0, ""));
        host.msgBox->shown.clear();
        Rows listed{"<not read>"};
        bool editorStayedOpen = false;
        test::WindowScript script;
        script.When("FUserLstMaint", [&](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, "lvwUsers");
            ASSERT_TRUE(list->SelectKey("U#jdoe"));
            const auto remove = [&] {
                otherConn->Execute("DELETE FROM TAVOUser WHERE UserID = 'jdoe'");
            };
            if (c.whileInEditor) {
                script.When("FUserMaint", [&](QWidget& editor) {
                    remove();
                    Find<QLineEdit>(&editor, "txtUserFullName")->setText("John");
                    Find<QPushButton>(&editor, "btnOk")->click();
                    editorStayedOpen = editor.isVisible();
                    if (editorStayedOpen) Find<QPushButton>(&editor, "btnCancel")->click();
                });
            } else {
                remove();
            }
            if (c.doubleClick)
                emit list->doubleClicked(list->model()->index(list->SelectedRow(), 0));
            else
                Find<QPushButton>(&window, "btnEdit")->click();
            listed.clear();
            for (int r = 0; r < list->Count(); ++r)
                listed.push_back(list->Text(r, 0).toStdString());
            if (c.screenshot) test::SaveScreenshot({&window}, c.screenshot);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_USERS");
        EXPECT_EQ(host.msgBox->Prompts(), Rows{c.prompt});
        EXPECT_EQ(listed, Rows{"amy"});
        EXPECT_EQ(editorStayedOpen, c.whileInEditor);
        EXPECT_EQ(test::Rows(conn, "SELECT UserID FROM TAVOUser"), Rows{"amy|"});
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoAdministratorsEditors);

}  // namespace
}  // namespace tavo
