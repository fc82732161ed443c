#include "ConnectedMainWindow.h"
#include "reports/forms/CFReportGroupMaint.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TreeLines.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "reports/CTableReport.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

/// The fixture's store: start 1 -> Sales (1) holding East (2) and West (3);
/// East holds the reports R5 and R6 (R6 twice), then Deep (4) and West (3)
/// again; Deep holds East (a cycle); start 12 -> Other (7), empty.
class ReportGroupTree : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings,
                           {EAdminTable_Report, EAdminTable_ReportGroup,
                            EAdminTable_ReportToReportGroup, EAdminTable_ReportStart});
        for (auto [id, name] :
             {std::pair{1, "Sales"}, {2, "East"}, {3, "West"}, {4, "Deep"}, {7, "Other"}})
            conn->Execute(
                "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, "
                "ReportGroupDesc) VALUES (" +
                std::to_string(id) + ", '" + name + "', '" +
                (id == 2 ? "" : std::string("About ") + name) + "')");
        for (auto [id, name] : {std::pair{5, "R5"}, {6, "R6"}, {8, "R8"}})
            conn->Execute(
                "INSERT INTO TAVOReport (ReportID, ReportName, ReportDescription) "
                "VALUES (" +
                std::to_string(id) + ", '" + name + "', '" +
                (id == 5 ? "" : std::string("About ") + name) + "')");
        conn->Execute(
            "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
        conn->Execute(
            "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (12, 7)");
        for (auto [member, type, group, sequence] : {std::tuple{2, "G", 1, 1},
                                                     {3, "G", 1, 2},
                                                     {5, "R", 2, 1},
                                                     {6, "R", 2, 2},
                                                     {6, "R", 2, 3},
                                                     {4, "G", 2, 1},
                                                     {3, "G", 2, 2},
                                                     {2, "G", 4, 1}})
            conn->Execute(
                "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, "
                "ReportGroupID, Sequence) VALUES (" +
                std::to_string(member) + ", '" + type + "', " + std::to_string(group) + ", " +
                std::to_string(sequence) + ")");
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = dynamic_cast<FReportGroupMaint*>(wrapper.Widget());
        tree = Find<QTreeWidget>(window, "tvwMain");
    }

    void Load() { static_cast<CFormWindow*>(window)->Load(); }

    /// The tree as indented lines (two blanks per level); bold nodes end in "*".
    std::vector<std::string> Lines() { return test::TreeLines(tree); }
    QTreeWidgetItem* Node(const std::string& text) {
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if ((*it)->text(0).toStdString() == text) return *it;
        ADD_FAILURE() << "no node '" << text << "'";
        return nullptr;
    }
    void Select(const std::string& text) { window->SelectNode(Node(text)); }
    std::string Label(const char* name) { return Find<QLabel>(window, name)->text().toStdString(); }
    /// The entries of the "Group" menu shown now, by object name.
    std::vector<std::string> ShownGroupEntries() {
        std::vector<std::string> shown;
        for (QAction* action : window->GroupMenu()->actions())
            if (action->isVisible()) shown.push_back(action->objectName().toStdString());
        return shown;
    }
    /// A point on the node in the tree's own coordinates.
    QPoint At(const std::string& text) {
        const QRect rect = tree->visualItemRect(Node(text));
        return tree->viewport()->mapTo(tree, rect.center());
    }
    std::vector<std::string> Rows(const std::string& sql) { return test::Rows(conn, sql); }
    std::vector<std::string> Prompts() {
        std::vector<std::string> prompts = host.msgBox->Prompts();
        host.msgBox->shown.clear();
        return prompts;
    }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CFReportGroupMaint wrapper;
    FReportGroupMaint* window = nullptr;
    QTreeWidget* tree = nullptr;
};

TEST_P(ReportGroupTree, BuildsOnceEachNodeWithOneWarningAndFollowsTheSelection) {
    Load();
    EXPECT_EQ(window->windowTitle().toStdString(), "Report Group Maintenance");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Report Groups", "  1 - Sales", "    East", "      R5",
                                        "      R6", "      Deep", "      West", "  12 - Other"}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "These entries of the report groups are stored more than once and "
                             "are shown once:\nReport 'R6' in 'East'\nGroup 'East' in "
                             "'Deep'\nGroup 'West' in '1 - Sales'"});
    EXPECT_EQ(FReportGroupMaint::KeyOf(Node("12 - Other")), "S000000012G000000007");
    EXPECT_EQ(FReportGroupMaint::KeyOf(Node("R5")), "U000000005G000000002");
    EXPECT_EQ(Node("R5")->foreground(0).color(), QColor(0, 0, 255));

    // The root: only "Add Start Group"; "Report" disabled.
    EXPECT_EQ(FReportGroupMaint::KeyOf(window->Selected()), "S000000000");
    EXPECT_EQ(ShownGroupEntries(), std::vector<std::string>{"mnuGroupAddStart"});
    EXPECT_EQ(Label("lblDescription"), "Start Group Description: Root");
    EXPECT_EQ(Label("lblDefault"), "");
    EXPECT_FALSE(window->ReportMenu()->isEnabled());

    Select("12 - Other");
    EXPECT_EQ(ShownGroupEntries().size(), 9u);
    EXPECT_EQ(Label("lblDescription"), "Start Group Description: About Other");
    Select("East");
    EXPECT_EQ(ShownGroupEntries().size(), 13u);
    EXPECT_EQ(Label("lblDescription"), "Group Description: <none>");
    Select("R5");
    EXPECT_FALSE(window->GroupMenu()->isEnabled());
    EXPECT_TRUE(window->ReportMenu()->isEnabled());
    EXPECT_EQ(ShownGroupEntries().size(), 13u);  // kept from the last group
    EXPECT_EQ(Label("lblDescription"), "Report Description: <none>");

    // A refresh keeps a node that is still there, and falls back to the root.
    Select("Deep");
    window->RefreshTree();
    Prompts();
    EXPECT_EQ(window->Selected()->text(0).toStdString(), "Deep");
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    conn->Execute("DELETE FROM TAVOReportToReportGroup WHERE MemberID = 4");
    window->RefreshTree();
    Prompts();
    EXPECT_EQ(FReportGroupMaint::KeyOf(window->Selected()), "S000000000");
    window->show();
    Select("East");
    test::SaveScreenshot({window}, "FReportGroupMaint");
}

// A description without blanks is cut in its label: the window keeps its
// designed width and stays within the screen.
TEST_P(ReportGroupTree, ALongDescriptionKeepsTheDesignedWidth) {
    const std::string description(250, 'x');
    conn->Execute("UPDATE TAVOReportGroup SET ReportGroupDesc='" + description +
                  "' WHERE ReportGroupID=7");
    Load();
    Prompts();
    window->show();
    QApplication::processEvents();
    const int designed = window->width();
    Select("12 - Other");
    QApplication::processEvents();
    EXPECT_EQ(Label("lblDescription"), "Start Group Description: " + description);
    EXPECT_EQ(window->width(), designed);
    EXPECT_LE(window->minimumSizeHint().width(), designed);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    test::SaveScreenshot({window}, "FReportGroupMaint-long-description");
}

TEST_P(ReportGroupTree, DefaultGroupsAreAnnouncedOnlyAfterASave) {
    Load();
    Prompts();
    // The built-in defaults (7, 10): 7 is a start group, which is never marked.
    EXPECT_EQ(Lines().back(), "  12 - Other");
    Select("East");
    window->MakeDefaultGroup(true);  // the settings were never loaded: the save fails
    const std::vector<std::string> failed = Prompts();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("Unable to save configuration settings: ", 0), 0u) << failed[0];

    test::CreateTables(conn, settings, {EAdminTable_Config, EAdminTable_ConfigOptions});
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('OrgName', 'Org', 'OrgName', 1, 0)");
    settings->Load();
    ASSERT_EQ(settings->LastErrorMessage(), "");
    window->MakeDefaultGroup(false);
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "Group 'East' has been made the default group for Spreadsheets "
                             "created from the Web."});
    window->MakeDefaultGroup(true);
    Prompts();
    EXPECT_EQ(Node("East")->font(0).bold(), true);
    EXPECT_EQ(Label("lblDefault"), "*Spreadsheets & Reports Default");
    Select("Deep");
    window->MakeDefaultGroup(true);
    Prompts();
    Select("East");
    EXPECT_EQ(Label("lblDefault"), "*Spreadsheets Default");
    EXPECT_TRUE(Node("Deep")->font(0).bold());
    // On a start group the entry changes nothing.
    Select("1 - Sales");
    window->MakeDefaultGroup(true);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(settings->CustomReportGroupID(), 4);
}

TEST_P(ReportGroupTree, AddsChangesAndRemovesGroupsAndReports) {
    Load();
    Prompts();
    {
        test::WindowScript script;
        script.AnswerInputBox("North");  // Add Start Group
        window->AddStartGroup();
    }
    EXPECT_EQ(Lines().back(), "  13 - North");
    EXPECT_EQ(Prompts().size(), 1u);  // the rebuild's warning of the fixture's repeats
    EXPECT_EQ(
        Rows("SELECT ReportStartID, ReportGroupName, ReportGroupDesc FROM TAVOReportStart "
             "JOIN TAVOReportGroup ON ReportGroupID = ReportStartGroup WHERE ReportStartID = 13"),
        std::vector<std::string>{"13|North|North|"});
    {
        test::WindowScript script;
        script.AnswerInputBox("Sales");  // a name that is taken: nothing written
        window->AddStartGroup();
    }
    EXPECT_EQ(Prompts()[0].rfind("Unable to add new report group: ", 0), 0u);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TAVOReportStart"), std::vector<std::string>{"3|"});

    Select("13 - North");
    {
        test::WindowScript script;
        script.AnswerInputBox("N1").AnswerInputBox("South").AnswerInputBox("New words");
        window->AddGroup();
        EXPECT_EQ(window->Selected()->text(0).toStdString(), "N1");
        Select("1 - Sales");
        window->ChangeGroupName();
        window->ChangeGroupDescription();
    }
    EXPECT_EQ(Node("1 - South")->parent(), tree->topLevelItem(0));
    EXPECT_EQ(Label("lblDescription"), "Start Group Description: New words");
    EXPECT_EQ(Rows("SELECT ReportGroupName, ReportGroupDesc FROM TAVOReportGroup WHERE "
                   "ReportGroupID = 1"),
              std::vector<std::string>{"South|New words|"});
    {
        test::WindowScript script;
        script.CancelInputBox();
        window->ChangeGroupDescription();
    }
    EXPECT_EQ(Label("lblDescription"), "Start Group Description: New words");

    // Add Report: R5 is held already and is named; R8 is placed last.
    Select("East");
    {
        test::WindowScript script;
        script.When("FSelectReport", [](QWidget& picker) {
            auto* list = Find<CKeyedList>(&picker, "lvwMain");
            list->SelectRow(0);  // R5
            list->selectionModel()->select(list->model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            Find<QPushButton>(&picker, "btnOK")->click();
        });
        window->AddReport();
    }
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"The group 'East' already holds these reports:\nR5"});
    QTreeWidgetItem* east = Node("East");
    EXPECT_EQ(FReportGroupMaint::KeyOf(east->child(east->childCount() - 1)),
              "U000000008G000000002");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TAVOReportToReportGroup WHERE MemberID = 8 AND "
                   "MemberType = 'R' AND ReportGroupID = 2"),
              std::vector<std::string>{"1|"});

    // Remove Report from Group, after a Yes.
    Select("R8");
    host.msgBox->Answer(host::vbYes);
    window->RemoveReportFromGroup();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Okay to remove report 'R8' from group 'East'?"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TAVOReportToReportGroup WHERE MemberID = 8"),
              std::vector<std::string>{"0|"});

    // A group with children is refused; an empty one goes, both rows at once.
    Select("East");
    window->RemoveGroup();
    const auto refused = host.msgBox->shown;
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].prompt,
              "There are reports and/or folders within this group.\n\nRemove all reports and "
              "folders within the group first.");
    EXPECT_EQ(refused[0].title, "Remove Group");
    Prompts();
    Select("West");
    host.msgBox->Answer(host::vbYes);
    window->RemoveGroup();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Okay to remove group 'West'?"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TAVOReportGroup WHERE ReportGroupID = 3"),
              std::vector<std::string>{"0|"});

    // The group row cannot go: its membership stays too.
    test::RefuseStatements(GetParam(), *conn, "TAVOReportGroup", "DELETE");
    Select("Deep");
    host.msgBox->Answer(host::vbYes);
    window->RemoveGroup();
    const std::vector<std::string> failed = Prompts();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[1].rfind("Unable to remove group: ", 0), 0u) << failed[1];
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TAVOReportToReportGroup WHERE MemberID = 4 AND "
                   "MemberType = 'G'"),
              std::vector<std::string>{"1|"});
    EXPECT_NE(Node("Deep"), nullptr);
    EXPECT_EQ(conn->TransactionLevel(), 0);
}

TEST_P(ReportGroupTree, RemovesAStartGroupWithItsUnusedGroup) {
    Load();
    Prompts();
    Select("12 - Other");
    host.msgBox->Answer(host::vbNo);
    window->RemoveGroup();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Okay to remove start group '12 - Other'?"});
    EXPECT_NE(Node("12 - Other"), nullptr);
    host.msgBox->Answer(host::vbYes);
    window->RemoveGroup();
    Prompts();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TAVOReportStart WHERE ReportStartID = 12"),
              std::vector<std::string>{"0|"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TAVOReportGroup WHERE ReportGroupID = 7"),
              std::vector<std::string>{"0|"});
    EXPECT_EQ(Lines().back(), "      West");
    // The name is free again.
    {
        test::WindowScript script;
        script.AnswerInputBox("Other");
        window->AddStartGroup();
    }
    // The refresh warns of the fixture's repeats again; nothing failed.
    EXPECT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Lines().back(), "  2 - Other");

    // A start group with children is refused with its own title.
    Select("1 - Sales");
    window->RemoveGroup();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove Start Group");
}

TEST_P(ReportGroupTree, DragsGroupsAndScrollsNearTheEdges) {
    Load();
    Prompts();
    window->resize(400, 500);
    window->show();
    tree->expandAll();

    // Onto its own parent: nothing asked, nothing written.
    window->NodePressed(Node("Deep"));
    ASSERT_TRUE(window->BeginDrag(Node("Deep")));
    window->DragOverTree(At("East"));
    EXPECT_EQ(window->DropHighlight(), Node("East"));
    window->DragOverTree(At("R5"));  // a report keeps the highlight
    EXPECT_EQ(window->DropHighlight(), Node("East"));
    window->DropOnTree();
    EXPECT_TRUE(Prompts().empty());
    EXPECT_FALSE(window->Dragging());

    // Into its own subtree: asked (No by default), then nothing even on Yes.
    window->NodePressed(Node("East"));
    ASSERT_TRUE(window->BeginDrag(Node("East")));
    window->DragOverTree(At("Deep"));
    host.msgBox->Answer(host::vbYes);
    window->DropOnTree();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Do you want to move group 'East' and it subgroups to 'Report Groups\\1 - "
              "Sales\\East\\Deep'?");
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    Prompts();
    EXPECT_EQ(Node("East")->parent(), Node("1 - Sales"));

    // Onto a start group: the membership's parent becomes that group.
    window->NodePressed(Node("Deep"));
    ASSERT_TRUE(window->BeginDrag(Node("Deep")));
    window->DragOverTree(At("12 - Other"));
    host.msgBox->Answer(host::vbYes);
    window->DropOnTree();
    Prompts();
    EXPECT_EQ(Node("Deep")->parent(), Node("12 - Other"));
    EXPECT_EQ(Rows("SELECT ReportGroupID FROM TAVOReportToReportGroup WHERE MemberID = 4"),
              std::vector<std::string>{"7|"});

    // Reports and start groups cannot be dragged.
    window->NodePressed(Node("R5"));
    EXPECT_FALSE(window->BeginDrag(Node("R5")));
    window->NodePressed(Node("1 - Sales"));
    EXPECT_FALSE(window->BeginDrag(Node("1 - Sales")));

    // Scroll zones: 100 twips at the top, 200 at the bottom (15 twips a pixel).
    window->NodePressed(Node("East"));
    ASSERT_TRUE(window->BeginDrag(Node("East")));
    const int height = tree->height();
    const struct {
        int y;
        bool scrolls;
        int direction;
    } zones[] = {{3, true, -1},
                 {7, false, 0},
                 {height - 12, true, 1},
                 {height - 14, false, 0},
                 {height / 2, false, 0}};
    for (const auto& zone : zones) {
        window->DragOverTree(QPoint(10, zone.y));
        EXPECT_EQ(window->ScrollTimerActive(), zone.scrolls) << zone.y;
        if (zone.scrolls) {
            EXPECT_EQ(window->ScrollDirection(), zone.direction) << zone.y;
        }
    }
    window->DragOverTree(QPoint(10, 3));
    window->ButtonReleased(Qt::LeftButton, QPoint());
    EXPECT_FALSE(window->ScrollTimerActive());
    window->DropOnTree();

    // A drag that ends elsewhere leaves no drag, highlight or scrolling behind.
    ASSERT_TRUE(window->BeginDrag(Node("East")));
    window->DragOverTree(At("Deep"));
    window->DragOverTree(QPoint(10, 3));
    EXPECT_TRUE(window->ScrollTimerActive());
    window->DragEnded();
    EXPECT_FALSE(window->Dragging());
    EXPECT_EQ(window->DropHighlight(), nullptr);
    EXPECT_FALSE(window->ScrollTimerActive());
}

TEST_P(ReportGroupTree, OpensTheReportListAndTheEditorOfAReport) {
    Load();
    Prompts();
    test::WindowScript script;
    script.When("FReportLstMaint", [](QWidget& list) {
        EXPECT_EQ(Find<CKeyedList>(&list, "lvwMain")->Count(), 3);
        Find<QPushButton>(&list, "btnOK")->click();
    });
    auto* reportList = Find<QPushButton>(window, "btnReportList");
    EXPECT_TRUE(reportList->isEnabled());
    reportList->click();

    // "Edit Report" and a double click open the editor of the report; the
    // tree keeps its texts until the next refresh.
    Select("R5");
    QAction* edit = Find<QAction>(window, "mnuReportEdit");
    EXPECT_TRUE(edit->isEnabled());
    script.When("FReportMaint", [](QWidget& editor) {
        EXPECT_EQ(Find<QLabel>(&editor, "lblReportID")->text().toStdString(), "5");
        Find<QLineEdit>(&editor, "txtReportName")->setText("R5 renamed");
        Find<QLineEdit>(&editor, "txtReportFileName")->setText("r5.rpt");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    edit->trigger();
    EXPECT_EQ(Rows("SELECT ReportName FROM TAVOReport WHERE ReportID = 5"),
              std::vector<std::string>{"R5 renamed|"});
    EXPECT_NE(Node("R5"), nullptr);
    Select("R6");
    script.When("FReportMaint", [](QWidget& editor) {
        EXPECT_EQ(Find<QLabel>(&editor, "lblReportID")->text().toStdString(), "6");
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    emit tree->itemDoubleClicked(Node("R6"), 0);
    // A double click on a group opens nothing.
    Select("East");
    emit tree->itemDoubleClicked(Node("East"), 0);
    EXPECT_EQ(script.Shown(),
              (std::vector<std::string>{"FReportLstMaint", "FReportMaint", "FReportMaint"}));
    EXPECT_TRUE(Prompts().empty());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportGroupTree);

/// The main window's controller over the memory environment, with the
/// report catalogue windows registered.
class CatalogueFromTheMainWindow : public testing::Test {
  protected:
    void SetUp() override {
        AddReportCatalogueWindows(controller.RegisteredWindows());
        host.msgBox->shown.clear();
    }

    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
};

TEST_F(CatalogueFromTheMainWindow, AReportListThatCannotBeReadIsNotShown) {
    // The memory environment's database holds no report catalogue: the list
    // cannot be read, and no window is shown (the window script fails on one).
    test::WindowScript script;
    controller.NodeClick("KEY_MAINT_REPORTLIST");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load report list: ", 0), 0u);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(CatalogueFromTheMainWindow, ReportsOpensTheListOverTheCatalogue) {
    const std::shared_ptr<ado::Connection> conn = controller.AdoConnection();
    ASSERT_NE(conn, nullptr);
    conn->Execute(
        "CREATE TABLE TAVOReport (ReportID INTEGER NOT NULL PRIMARY KEY, ReportName "
        "VARCHAR(128), ReportFile VARCHAR(255), ReportDescription VARCHAR(255), "
        "ReportTemplateFile VARCHAR(255))");
    conn->Execute("INSERT INTO TAVOReport VALUES (4, 'Usage', 'usage.rdl', 'Monthly', '')");
    test::WindowScript script;
    std::vector<std::string> row;
    script.When("FReportLstMaint", [&](QWidget& window) {
        auto* list = Find<CKeyedList>(&window, "lvwMain");
        for (int c = 0; list != nullptr && c < list->ColumnCount(); ++c)
            row.push_back(list->Text(0, c).toStdString());
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick("KEY_MAINT_REPORTLIST");
    EXPECT_EQ(row, (std::vector<std::string>{"000000004", "Usage", "Monthly", "Reporting Services",
                                             "usage.rdl"}));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(CatalogueFromTheMainWindow, ReportGroupsOpensTheTree) {
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(main.env.DatabaseConnectionString());
    test::CreateTables(controller.AdoConnection(), settings,
                       {EAdminTable_Report, EAdminTable_ReportGroup,
                        EAdminTable_ReportToReportGroup, EAdminTable_ReportStart});
    test::WindowScript script;
    std::string title;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        title = window.windowTitle().toStdString();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_EQ(title, "Report Group Maintenance");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FReportGroupMaint"});
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(CatalogueFromTheMainWindow, ReportGroupsThatCannotBeReadAreNotShown) {
    // The memory environment's database holds no report group tables.
    test::WindowScript script;
    controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
    EXPECT_FALSE(host.msgBox->shown[0].prompt.empty());
    EXPECT_TRUE(script.Shown().empty());
}

/// The main window connected to a database with the report group tables, on
/// SQLite and on PostgreSQL, with the report catalogue windows registered.
class ReportGroupsFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddReportCatalogueWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings,
                           {EAdminTable_Report, EAdminTable_ReportGroup,
                            EAdminTable_ReportToReportGroup, EAdminTable_ReportStart});
        host.msgBox->shown.clear();
    }

    /// The groups 1 "Invoices" and 2 "Usage".
    void AddInvoicesAndUsage() {
        for (const char* row : {"1, 'Invoices', 'Bills'", "2, 'Usage', 'Use'"})
            conn->Execute(
                "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) "
                "VALUES (" +
                std::string(row) + ")");
    }

    /// Start group 1 "Invoices" (group 1) holding the groups 2 "East", 3
    /// "West" and 4 "North"; East holds the reports 5 "Alpha", 6 "Beta" and
    /// 7 "Gamma".
    void AddInvoicesWithThreeRegions() {
        conn->Execute(
            "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) "
            "VALUES (1, 'Invoices', 'Bills'), (2, 'East', 'E'), (3, 'West', 'W'), "
            "(4, 'North', 'N')");
        conn->Execute(
            "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile, ReportDescription) VALUES "
            "(5, 'Alpha', 'a.rpt', 'A'), (6, 'Beta', 'b.rpt', 'B'), (7, 'Gamma', 'g.rpt', 'G')");
        conn->Execute(
            "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
            "VALUES (2, 'G', 1, 1), (3, 'G', 1, 2), (4, 'G', 1, 3), (5, 'R', 2, 1), "
            "(6, 'R', 2, 2), (7, 'R', 2, 3)");
    }

    /// The store of another administrator: a connection and a configuration
    /// object of his own on the same database.
    CTableReport& OtherAdministrator() {
        if (!other) {
            otherSettings = std::make_shared<CConfigSettings>();
            otherSettings->SetConnectionString(main->env.DatabaseConnectionString());
            other = std::make_unique<CTableReport>();
            other->SetAdoConnectionRef(main->env.Database().Open());
            other->SetConfigSettingsRef(otherSettings.get());
        }
        return *other;
    }

    static QTreeWidgetItem* NodeCaptioned(QWidget& window, const std::string& text) {
        auto* tree = Find<QTreeWidget>(&window, "tvwMain");
        for (QTreeWidgetItemIterator it(tree); tree != nullptr && *it != nullptr; ++it)
            if ((*it)->text(0).toStdString() == text) return *it;
        ADD_FAILURE() << "no node '" << text << "'";
        return nullptr;
    }

    /// Runs a menu entry of the tree on the node with that text.
    static void Run(FReportGroupMaint& window, const std::string& node, const char* entry) {
        QTreeWidgetItem* item = NodeCaptioned(window, node);
        if (item == nullptr) return;
        window.SelectNode(item);
        window.findChild<QAction*>(entry)->trigger();
    }

    /// Opens "Report Groups" through the main window and runs `inTree` on the
    /// tree window, which is closed afterwards.
    void InTree(const std::function<void(FReportGroupMaint&, test::WindowScript&)>& inTree) {
        test::WindowScript script;
        script.When("FReportGroupMaint", [&](QWidget& window) {
            Find<QTreeWidget>(&window, "tvwMain")->expandAll();
            inTree(static_cast<FReportGroupMaint&>(window), script);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    }

    /// The display order window's rows as "id|sequence".
    static std::vector<std::string> Members(QWidget& window) {
        auto* list = Find<QTreeWidget>(&window, "lvwMain");
        std::vector<std::string> rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            rows.push_back(list->topLevelItem(r)->text(0).toStdString() + "|" +
                           list->topLevelItem(r)->text(3).toStdString());
        return rows;
    }

    std::vector<std::string> Groups() {
        return test::Rows(conn,
                          "SELECT ReportGroupID, ReportGroupName, ReportGroupDesc FROM "
                          "TAVOReportGroup ORDER BY ReportGroupID");
    }

    std::shared_ptr<CConfigSettings> otherSettings;
    std::unique_ptr<CTableReport> other;
};

// Another administrator renames a group and describes another while this
// tree shows them as they were: a new description here keeps his name, and a
// new name here keeps his description.
TEST_P(ReportGroupsFromTheMainWindow,
       ChangingOneColumnKeepsWhatAnotherAdministratorWroteInTheOther) {
    AddInvoicesAndUsage();
    conn->Execute(
        "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1), "
        "(2, 2)");
    std::vector<std::string> shown;
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        auto& tree = static_cast<FReportGroupMaint&>(window);
        ASSERT_TRUE(OtherAdministrator().UpdateReportGroup(2, "Consumption", "Use"));
        ASSERT_TRUE(OtherAdministrator().UpdateReportGroup(1, "Invoices", "Monthly bills"));
        script.AnswerInputBox("Use by month");
        Run(tree, "2 - Usage", "mnuGroupChangeDescription");
        script.AnswerInputBox("Receivables");
        Run(tree, "1 - Invoices", "mnuGroupChangeName");
        NodeCaptioned(window, "1 - Receivables");
        test::SaveScreenshot({&window}, "FReportGroupMaint-one-column-changed");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().front();
    EXPECT_EQ(Groups(), (std::vector<std::string>{"1|Receivables|Monthly bills|",
                                                  "2|Consumption|Use by month|"}));
}

// A name of 200 characters is offered whole by Change Group Name, whose box
// holds as many characters as Add Start Group's and the table's column (255);
// OK on a name or description left as shown writes nothing, so what another
// administrator wrote meanwhile stays.
TEST_P(ReportGroupsFromTheMainWindow, ANameLeftAsShownIsNeitherCutNorWritten) {
    std::string longName;
    while (longName.size() < 200) longName += "Quarterly usage ";
    longName = longName.substr(0, 199) + "Z";
    conn->Execute(
        "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) VALUES "
        "(1, '" +
        longName + "', 'Bills')");
    conn->Execute("INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
    struct Box {
        std::string title;
        int maxLength = 0;
        std::string text;
    };
    std::vector<Box> boxes;
    const auto okAsShown = [&](QWidget& box) {
        auto* text = Find<QLineEdit>(&box, "txtValue");
        boxes.push_back(
            {box.windowTitle().toStdString(), text->maxLength(), text->text().toStdString()});
        Find<QPushButton>(&box, "btnOk")->click();
    };
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        auto& tree = static_cast<FReportGroupMaint&>(window);
        ASSERT_TRUE(OtherAdministrator().UpdateReportGroup(1, longName, "Bills of the quarter"));
        script.When("FInputBox", okAsShown);
        Run(tree, "1 - " + longName, "mnuGroupChangeName");
        script.When("FInputBox", okAsShown);
        Run(tree, "1 - " + longName, "mnuGroupChangeDescription");
        // Add Group offers the same length.
        script.When("FInputBox", [&](QWidget& box) {
            boxes.push_back({box.windowTitle().toStdString(),
                             Find<QLineEdit>(&box, "txtValue")->maxLength(), ""});
            Find<QPushButton>(&box, "btnCancel")->click();
        });
        Run(tree, "1 - " + longName, "mnuGroupAdd");
        NodeCaptioned(window, "1 - " + longName);
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().front();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "Change Group Name");
    EXPECT_EQ(boxes[0].maxLength, 255);
    EXPECT_EQ(boxes[0].text, longName);
    EXPECT_EQ(boxes[1].title, "Change Group Description");
    // The box offers the description as stored.
    EXPECT_EQ(boxes[1].text, "Bills of the quarter");
    EXPECT_EQ(boxes[2].title, "Add Group");
    EXPECT_EQ(boxes[2].maxLength, 255);
    EXPECT_EQ(Groups(), std::vector<std::string>{"1|" + longName + "|Bills of the quarter|"});
}

// Group names are stored without the blanks around them, as ids are: the
// duplicate check does not see those blanks either.
TEST_P(ReportGroupsFromTheMainWindow, GroupNamesAreStoredWithoutTheBlanksAroundThem) {
    // A group inside another is there already: the new one becomes no default.
    AddInvoicesAndUsage();
    conn->Execute("INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (2, 'G', 1, 1)");
    std::vector<std::string> lines;
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        auto& tree = static_cast<FReportGroupMaint&>(window);
        script.AnswerInputBox("  Usage Reports  ");
        Run(tree, "Report Groups", "mnuGroupAddStart");
        script.AnswerInputBox(" East ");
        Run(tree, "2 - Usage Reports", "mnuGroupAdd");
        script.AnswerInputBox("  West  ");
        Run(tree, "East", "mnuGroupChangeName");
        for (QTreeWidgetItemIterator it(Find<QTreeWidget>(&window, "tvwMain")); *it; ++it)
            lines.push_back((*it)->text(0).toStdString());
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().front();
    EXPECT_EQ(lines, (std::vector<std::string>{"Report Groups", "1 - Invoices", "Usage",
                                               "2 - Usage Reports", "West"}));
    EXPECT_EQ(Groups(), (std::vector<std::string>{"1|Invoices|Bills|", "2|Usage|Use|",
                                                  "3|Usage Reports|Usage Reports|",
                                                  "4|West|East|"}));
}

// Two groups of one name cannot be told apart in the tree: Change Group Name
// refuses the name of another group in any letter case, says why, and leaves
// the node and the store as they were.
TEST_P(ReportGroupsFromTheMainWindow, ChangeGroupNameRefusesTheNameOfAnotherGroup) {
    AddInvoicesAndUsage();
    conn->Execute(
        "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1), "
        "(2, 2)");
    const std::string groups = "SELECT ReportGroupID, ReportGroupName FROM TAVOReportGroup";
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& shown) {
        auto& window = static_cast<FReportGroupMaint&>(shown);
        auto* tree = Find<QTreeWidget>(&window, "tvwMain");
        QTreeWidgetItem* usage = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if ((*it)->text(0) == "2 - Usage") usage = *it;
        ASSERT_NE(usage, nullptr);
        window.SelectNode(usage);
        auto* rename = window.findChild<QAction*>("mnuGroupChangeName");
        ASSERT_NE(rename, nullptr);
        script.AnswerInputBox("INVOICES");
        rename->trigger();
        EXPECT_EQ(usage->text(0).toStdString(), "2 - Usage");
        test::SaveScreenshot({&window}, "FReportGroupMaint-name-taken");
        script.AnswerInputBox("Usage by month");
        rename->trigger();
        EXPECT_EQ(usage->text(0).toStdString(), "2 - Usage by month");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Unable to change group name: The Report Group name 'INVOICES' already exists: "
              "report group 1 is named 'Invoices'.");
    EXPECT_EQ(test::Rows(conn, groups),
              (std::vector<std::string>{"1|Invoices|", "2|Usage by month|"}));
}

// A new group, a start group or one inside another, cannot take the name of
// a group there is in any letter case or with blanks around it: the tree
// says why and nothing is added.
TEST_P(ReportGroupsFromTheMainWindow, AddingAGroupRefusesTheNameOfAnotherGroup) {
    AddInvoicesAndUsage();
    conn->Execute("INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (2, 'G', 1, 1)");
    const std::vector<std::string> tables{
        "SELECT ReportGroupID, ReportGroupName, ReportGroupDesc FROM TAVOReportGroup",
        "SELECT ReportStartID, ReportStartGroup FROM TAVOReportStart",
        "SELECT MemberID, MemberType, ReportGroupID FROM TAVOReportToReportGroup"};
    std::vector<std::vector<std::string>> before;
    for (const std::string& sql : tables) before.push_back(test::Rows(conn, sql));
    std::vector<std::string> shownBefore, shownAfter;
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& shown) {
        auto& window = static_cast<FReportGroupMaint&>(shown);
        auto* tree = Find<QTreeWidget>(&window, "tvwMain");
        auto lines = [tree] {
            std::vector<std::string> lines;
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
                lines.push_back((*it)->text(0).toStdString());
            return lines;
        };
        shownBefore = lines();
        window.SelectNode(tree->topLevelItem(0));
        script.AnswerInputBox(" invoices ");
        window.findChild<QAction*>("mnuGroupAddStart")->trigger();
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if ((*it)->text(0) == "1 - Invoices") window.SelectNode(*it);
        script.AnswerInputBox("USAGE");
        window.findChild<QAction*>("mnuGroupAdd")->trigger();
        shownAfter = lines();
        test::SaveScreenshot({&window}, "FReportGroupMaint-new-name-taken");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_EQ(host.msgBox->Prompts(),
              (std::vector<std::string>{
                  "Unable to add new report group: The Report Group name 'invoices' already "
                  "exists: report group 1 is named 'Invoices'.",
                  "Unable to add group: The Report Group name 'USAGE' already exists: report "
                  "group 2 is named 'Usage'."}));
    EXPECT_EQ(shownAfter, shownBefore);
    for (std::size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(test::Rows(conn, tables[i]), before[i]) << tables[i];
}

// The texts of the tree's nodes, top down, each indented by its depth.
std::vector<std::string> TreeLines(QWidget& window) {
    std::vector<std::string> lines;
    for (QTreeWidgetItemIterator it(Find<QTreeWidget>(&window, "tvwMain")); *it != nullptr; ++it) {
        std::string indent;
        for (const QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent())
            indent += "  ";
        lines.push_back(indent + (*it)->text(0).toStdString());
    }
    return lines;
}

// Another administrator places a report in one group, takes the report out
// of another, removes a group and takes a report out while this tree shows
// them as they were: each removal is decided on the stored rows, one that
// meets a row removed meanwhile fails with a text naming it, and the tree
// shows the stored rows again.
TEST_P(ReportGroupsFromTheMainWindow, RemovalsAreDecidedOnTheStoredRows) {
    AddInvoicesAndUsage();
    conn->Execute(
        "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) VALUES "
        "(3, 'East', ''), (4, 'West', ''), (5, 'North', '')");
    conn->Execute("INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1), "
                  "(2, 2)");
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (1, 'Bills')");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (3, 'G', 1, 1), (4, 'G', 1, 2), (5, 'G', 2, 1), (1, 'R', 3, 1)");
    std::vector<std::vector<std::string>> shown;
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        auto& tree = static_cast<FReportGroupMaint&>(window);
        shown.push_back(TreeLines(window));
        CTableReport& other = OtherAdministrator();
        ASSERT_TRUE(other.AddReportToGroup(4, 1, -1)) << other.LastErrorMessage();
        ASSERT_TRUE(other.RemoveReportFromGroup(3, 1)) << other.LastErrorMessage();
        // East shows the report he took out: it is empty and goes.
        Run(tree, "East", "mnuGroupRemove");
        // West shows none of the report he placed: it stays, and shows it.
        Run(tree, "West", "mnuGroupRemove");
        shown.push_back(TreeLines(window));
        // North is gone: the removal fails and the tree shows the rest.
        ASSERT_TRUE(other.RemoveReportGroupFromGroup(2, 5)) << other.LastErrorMessage();
        ASSERT_TRUE(other.RemoveReportGroup(5)) << other.LastErrorMessage();
        Run(tree, "North", "mnuGroupRemove");
        shown.push_back(TreeLines(window));
        ASSERT_TRUE(other.RemoveReportFromGroup(4, 1)) << other.LastErrorMessage();
        Run(tree, "Bills", "mnuReportRemove");
        shown.push_back(TreeLines(window));
        test::SaveScreenshot({&window}, "FReportGroupMaint-removed-elsewhere");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_EQ(host.msgBox->Prompts(),
              (std::vector<std::string>{
                  "Okay to remove group 'East'?",
                  "There are reports and/or folders within this group.\n\nRemove all reports "
                  "and folders within the group first.",
                  "Okay to remove group 'North'?",
                  "Unable to remove group: Report group 5 is not in report group 2.",
                  "Okay to remove report 'Bills' from group 'West'?",
                  "Unable to remove report from group: Report 1 is not in report group 4."}));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"Report Groups", "  1 - Invoices", "    East",
                                                  "      Bills", "    West", "  2 - Usage",
                                                  "    North"}));
    EXPECT_EQ(shown[1], (std::vector<std::string>{"Report Groups", "  1 - Invoices", "    West",
                                                  "      Bills", "  2 - Usage", "    North"}));
    EXPECT_EQ(shown[2], (std::vector<std::string>{"Report Groups", "  1 - Invoices", "    West",
                                                  "      Bills", "  2 - Usage"}));
    EXPECT_EQ(shown[3], (std::vector<std::string>{"Report Groups", "  1 - Invoices", "    West",
                                                  "  2 - Usage"}));
    EXPECT_EQ(Groups(), (std::vector<std::string>{"1|Invoices|Bills|", "2|Usage|Use|",
                                                  "4|West||"}));
    EXPECT_EQ(test::Rows(conn,
                         "SELECT MemberID, MemberType, ReportGroupID FROM "
                         "TAVOReportToReportGroup ORDER BY MemberType, MemberID"),
              std::vector<std::string>{"4|G|1|"});
}

// A change of a group's name or description shows on its node the group as
// it is stored, with what another administrator wrote in the other column;
// a change of a group he removed, and a group added under one he removed,
// fail, add nothing, and the tree shows the stored groups.
TEST_P(ReportGroupsFromTheMainWindow, ChangedGroupsShowAsStored) {
    AddInvoicesAndUsage();
    conn->Execute(
        "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) VALUES "
        "(3, 'East', ''), (4, 'West', '')");
    conn->Execute("INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1), "
                  "(2, 2)");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (3, 'G', 1, 1), (4, 'G', 1, 2)");
    std::vector<std::string> invoices, usage, after;
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        auto& tree = static_cast<FReportGroupMaint&>(window);
        CTableReport& other = OtherAdministrator();
        ASSERT_TRUE(other.UpdateReportGroupName(1, "Receivables")) << other.LastErrorMessage();
        ASSERT_TRUE(other.UpdateReportGroupDesc(2, "Use by month")) << other.LastErrorMessage();
        const auto removeElsewhere = [&](int32_t group) {
            ASSERT_TRUE(other.RemoveReportGroupFromGroup(1, group)) << other.LastErrorMessage();
            ASSERT_TRUE(other.RemoveReportGroup(group)) << other.LastErrorMessage();
        };
        script.AnswerInputBox("Monthly bills");
        Run(tree, "1 - Invoices", "mnuGroupChangeDescription");
        script.AnswerInputBox("Consumption");
        Run(tree, "2 - Usage", "mnuGroupChangeName");
        for (auto [text, data] : {std::pair{"1 - Receivables", &invoices},
                                  std::pair{"2 - Consumption", &usage}}) {
            QTreeWidgetItem* node = NodeCaptioned(window, text);
            if (node == nullptr) continue;
            tree.SelectNode(node);
            *data = {FReportGroupMaint::DataOf(node).Description,
                     Find<QLabel>(&window, "lblDescription")->text().toStdString()};
        }
        // A group removed meanwhile is said to be gone before a name is asked.
        removeElsewhere(3);
        Run(tree, "East", "mnuGroupChangeName");
        removeElsewhere(4);
        script.AnswerInputBox("Deep");
        Run(tree, "West", "mnuGroupAdd");
        after = TreeLines(window);
        test::SaveScreenshot({&window}, "FReportGroupMaint-changed-elsewhere");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_EQ(host.msgBox->Prompts(),
              (std::vector<std::string>{
                  "Unable to change group name: Report group 3 does not exist.",
                  "Unable to add group: Report group 4 does not exist."}));
    EXPECT_EQ(invoices, (std::vector<std::string>{"Monthly bills",
                                                  "Start Group Description: Monthly bills"}));
    EXPECT_EQ(usage, (std::vector<std::string>{"Use by month",
                                               "Start Group Description: Use by month"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Report Groups", "  1 - Receivables",
                                               "  2 - Consumption"}));
    EXPECT_EQ(Groups(), (std::vector<std::string>{"1|Receivables|Monthly bills|",
                                                  "2|Consumption|Use by month|"}));
    EXPECT_EQ(test::Rows(conn, "SELECT COUNT(*) FROM TAVOReportToReportGroup"),
              std::vector<std::string>{"0|"});
}

// Add Report tells the reports a group holds by the stored rows: one that
// another administrator placed since the tree was built is not placed twice
// and shows; a group he removed takes none, says so once, and leaves the tree.
TEST_P(ReportGroupsFromTheMainWindow, AddReportGoesByTheStoredRows) {
    AddInvoicesAndUsage();
    conn->Execute(
        "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) VALUES "
        "(3, 'East', '')");
    conn->Execute("INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (1, 'Bills'), (2, 'Use')");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (3, 'G', 1, 1)");
    const auto pickBoth = [](QWidget& picker) {
        auto* list = Find<CKeyedList>(&picker, "lvwMain");
        list->selectAll();
        Find<QPushButton>(&picker, "btnOK")->click();
    };
    std::vector<std::string> placed, left;
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        auto& tree = static_cast<FReportGroupMaint&>(window);
        CTableReport& other = OtherAdministrator();
        ASSERT_TRUE(other.AddReportToGroup(3, 1, -1)) << other.LastErrorMessage();
        script.When("FSelectReport", pickBoth);
        Run(tree, "East", "mnuGroupAddReport");
        placed = TreeLines(window);
        ASSERT_TRUE(other.RemoveReportFromGroup(3, 1)) << other.LastErrorMessage();
        ASSERT_TRUE(other.RemoveReportFromGroup(3, 2)) << other.LastErrorMessage();
        ASSERT_TRUE(other.RemoveReportGroupFromGroup(1, 3)) << other.LastErrorMessage();
        ASSERT_TRUE(other.RemoveReportGroup(3)) << other.LastErrorMessage();
        script.When("FSelectReport", pickBoth);
        Run(tree, "East", "mnuGroupAddReport");
        left = TreeLines(window);
        test::SaveScreenshot({&window}, "FReportGroupMaint-add-report-elsewhere");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_EQ(host.msgBox->Prompts(),
              (std::vector<std::string>{"The group 'East' already holds these reports:\nBills",
                                        "Unable to add report to group: Report group 3 does not "
                                        "exist."}));
    EXPECT_EQ(placed, (std::vector<std::string>{"Report Groups", "  1 - Invoices", "    East",
                                                "      Bills", "      Use"}));
    EXPECT_EQ(left, (std::vector<std::string>{"Report Groups", "  1 - Invoices"}));
    EXPECT_EQ(test::Rows(conn, "SELECT COUNT(*) FROM TAVOReportToReportGroup"),
              std::vector<std::string>{"0|"});
}

// Another administrator removes the group with the highest id while this
// tree shows it; a group added under it here is refused before anything is
// stored (it took the freed id and was stored as a member of itself), and the
// tree shows the stored groups.
TEST_P(ReportGroupsFromTheMainWindow, AGroupIsNotAddedUnderAGroupRemovedMeanwhile) {
    test::CreateTables(conn, settings, {EAdminTable_ConfigOptions});
    AddInvoicesAndUsage();
    conn->Execute("INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (2, 'G', 1, 1)");
    std::vector<std::string> before, after;
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        auto& tree = static_cast<FReportGroupMaint&>(window);
        before = TreeLines(window);
        CTableReport& other = OtherAdministrator();
        ASSERT_TRUE(other.RemoveReportGroupFromGroup(1, 2)) << other.LastErrorMessage();
        ASSERT_TRUE(other.RemoveReportGroup(2)) << other.LastErrorMessage();
        script.AnswerInputBox("Child of gone");
        Run(tree, "Usage", "mnuGroupAdd");
        after = TreeLines(window);
        test::SaveScreenshot({&window}, "FReportGroupMaint-add-under-removed");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{"Unable to add group: Report group 2 does not exist."});
    EXPECT_EQ(before, (std::vector<std::string>{"Report Groups", "  1 - Invoices", "    Usage"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Report Groups", "  1 - Invoices"}));
    EXPECT_EQ(Groups(), std::vector<std::string>{"1|Invoices|Bills|"});
    EXPECT_EQ(test::Rows(conn, "SELECT COUNT(*) FROM TAVOReportToReportGroup"),
              std::vector<std::string>{"0|"});
    // The name was not taken by a group that shows nowhere.
    int32_t id = 0;
    ASSERT_TRUE(OtherAdministrator().AddReportGroup("Child of gone", "", id))
        << OtherAdministrator().LastErrorMessage();
    EXPECT_EQ(id, 3) << "the removed group's id stays taken";
}

// Another administrator removes a group this tree shows and adds a group of
// his own: the new group never takes the removed one's id, so a report added
// here to the removed group is refused and lands in no group of his, and the
// tree shows his group.
TEST_P(ReportGroupsFromTheMainWindow, AGroupMadeMeanwhileNeverTakesARemovedGroupsId) {
    test::CreateTables(conn, settings, {EAdminTable_ConfigOptions});
    AddInvoicesAndUsage();
    conn->Execute(
        "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) VALUES "
        "(3, 'East', '')");
    conn->Execute(
        "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1), "
        "(2, 2)");
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (1, 'Bills')");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (3, 'G', 1, 1)");
    int32_t made = 0;
    std::vector<std::string> after;
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        auto& tree = static_cast<FReportGroupMaint&>(window);
        CTableReport& other = OtherAdministrator();
        ASSERT_TRUE(other.RemoveReportGroupFromGroup(1, 3)) << other.LastErrorMessage();
        ASSERT_TRUE(other.RemoveReportGroup(3)) << other.LastErrorMessage();
        ASSERT_TRUE(other.AddReportGroup("B-new", "B-new", made)) << other.LastErrorMessage();
        ASSERT_TRUE(other.AddReportGroupToGroup(2, made)) << other.LastErrorMessage();
        script.When("FSelectReport", [](QWidget& picker) {
            Find<CKeyedList>(&picker, "lvwMain")->selectAll();
            Find<QPushButton>(&picker, "btnOK")->click();
        });
        Run(tree, "East", "mnuGroupAddReport");
        after = TreeLines(window);
        test::SaveScreenshot({&window}, "FReportGroupMaint-removed-id-not-reused");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_EQ(made, 4);
    EXPECT_EQ(
        host.msgBox->Prompts(),
        std::vector<std::string>{"Unable to add report to group: Report group 3 does not exist."});
    EXPECT_EQ(after, (std::vector<std::string>{"Report Groups", "  1 - Invoices", "  2 - Usage",
                                               "    B-new"}));
    EXPECT_EQ(test::Rows(conn,
                         "SELECT MemberID, MemberType, ReportGroupID FROM "
                         "TAVOReportToReportGroup ORDER BY MemberType, MemberID"),
              std::vector<std::string>{"4|G|2|"});
}

// Another administrator removed a member of the group while its display
// order window was open: OK says so, writes nothing and shows the members as
// stored, whose order the next OK saves.
TEST_P(ReportGroupsFromTheMainWindow, TheDisplayOrderShowsTheStoredMembersAfterARemovedOne) {
    struct Case {
        const char* name;
        const char* node;
        const char* entry;
        const char* window;
        std::function<bool(CTableReport&)> remove;
        std::string prompt;
        Rows refilled;
        std::string stored;  ///< the query of the members' sequences
        Rows saved;
        const char* screenshot;
    };
    const std::vector<Case> cases{
        {"reports",
         "East",
         "mnuGroupChangeReportSequence",
         "FReportSequence",
         [](CTableReport& t) { return t.RemoveReportFromGroup(2, 6); },
         "Unable to save report sequence order: Report 6 is not in report group 2.",
         {"000000005|1", "000000007|2"},
         "SELECT MemberID, Sequence FROM TAVOReportToReportGroup WHERE ReportGroupID = 2 "
         "ORDER BY MemberID",
         {"5|1|", "7|2|"},
         "FReportSequence-member-removed-by-another"},
        {"groups",
         "1 - Invoices",
         "mnuGroupChangeGroupSequence",
         "FReportGroupSequence",
         [](CTableReport& t) { return t.RemoveReportGroupFromGroup(1, 3); },
         "Unable to save report sequence order: Report group 3 is not in report group 1.",
         {"000000002|1", "000000004|2"},
         "SELECT MemberID, Sequence FROM TAVOReportToReportGroup WHERE ReportGroupID = 1 "
         "ORDER BY MemberID",
         {"2|1|", "4|2|"},
         nullptr},
    };
    AddInvoicesWithThreeRegions();
    CTableReport& other = OtherAdministrator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        Rows refilled{"<not read>"};
        bool closedBySecondOk = false;
        InTree([&](FReportGroupMaint& tree, test::WindowScript& script) {
            script.When(c.window, [&](QWidget& order) {
                ASSERT_TRUE(c.remove(other)) << other.LastErrorMessage();
                auto* list = Find<QTreeWidget>(&order, "lvwMain");
                list->setCurrentItem(list->topLevelItem(0));
                Find<QPushButton>(&order, "btnMoveReportDown")->click();
                Find<QPushButton>(&order, "btnOK")->click();
                refilled = Members(order);
                if (c.screenshot) test::SaveScreenshot({&order}, c.screenshot);
                Find<QPushButton>(&order, "btnOK")->click();
                closedBySecondOk = !order.isVisible();
                if (!closedBySecondOk) Find<QPushButton>(&order, "btnCancel")->click();
            });
            Run(tree, c.node, c.entry);
        });
        EXPECT_EQ(host.msgBox->Prompts(), Rows{c.prompt});
        EXPECT_EQ(refilled, c.refilled);
        EXPECT_TRUE(closedBySecondOk);
        EXPECT_EQ(test::Rows(conn, c.stored), c.saved);
    }
}

// Another administrator renamed and described a group since the tree was
// built: Change Group Name and Change Group Description offer the stored
// values, and a value typed back to what the node showed is written, not
// dropped as unchanged.
TEST_P(ReportGroupsFromTheMainWindow, ChangesAreComparedWithTheStoredGroup) {
    AddInvoicesWithThreeRegions();
    CTableReport& other = OtherAdministrator();
    std::vector<std::string> offered;
    std::string shownAfter;
    InTree([&](FReportGroupMaint& tree, test::WindowScript& script) {
        ASSERT_TRUE(other.UpdateReportGroup(2, "Orient", "Eastern offices"));
        const auto answer = [&](const char* value) {
            script.When("FInputBox", [&, value](QWidget& box) {
                auto* text = Find<QLineEdit>(&box, "txtValue");
                offered.push_back(text->text().toStdString());
                text->setText(value);
                Find<QPushButton>(&box, "btnOk")->click();
            });
        };
        answer("East");
        Run(tree, "East", "mnuGroupChangeName");
        answer("E");
        Run(tree, "East", "mnuGroupChangeDescription");
        if (QTreeWidgetItem* node = NodeCaptioned(tree, "East"))
            shownAfter = FReportGroupMaint::DataOf(node).Description;
        test::SaveScreenshot({&tree}, "FReportGroupMaint-changed-back-to-the-shown-name");
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(offered, (Rows{"Orient", "Eastern offices"}));
    EXPECT_EQ(shownAfter, "E");
    EXPECT_EQ(test::Rows(conn,
                         "SELECT ReportGroupName, ReportGroupDesc FROM TAVOReportGroup WHERE "
                         "ReportGroupID = 2"),
              Rows{"East|E|"});

    // A group removed meanwhile is said to be gone before anything is asked,
    // and the tree shows what is left.
    Rows after;
    InTree([&](FReportGroupMaint& tree, test::WindowScript&) {
        ASSERT_TRUE(other.RemoveReportGroupFromGroup(1, 4)) << other.LastErrorMessage();
        ASSERT_TRUE(other.RemoveReportGroup(4)) << other.LastErrorMessage();
        Run(tree, "North", "mnuGroupChangeDescription");
        after = TreeLines(tree);
    });
    EXPECT_EQ(host.msgBox->Prompts(),
              Rows{"Unable to change group description: Report group 4 does not exist."});
    EXPECT_EQ(after, (Rows{"Report Groups", "  1 - Invoices", "    East", "      Alpha",
                           "      Beta", "      Gamma", "    West"}));
}

// The user presses a node and moves the mouse with the button held over
// other nodes: the pressed node stays selected, and only a pressed group is
// dragged. A press on a report, a start group, the root or empty space (with
// a group selected before) drags nothing the pointer passes: nothing is asked
// and nothing stored. A pressed group is dragged: the question names it and
// Yes stores its move.
TEST_P(ReportGroupsFromTheMainWindow, ADragMovesOnlyTheGroupPressed) {
    conn->Execute(
        "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) VALUES "
        "(1, 'Billing', ''), (2, 'Invoices', ''), (3, 'Usage Reports', ''), "
        "(4, 'Rate Reports', ''), (5, 'Custom Reports', '')");
    conn->Execute("INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (6, 'Invoice')");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (2, 'G', 1, 1), (3, 'G', 1, 2), (4, 'G', 1, 3), (5, 'G', 1, 4), "
        "(6, 'R', 2, 1)");
    const std::string members =
        "SELECT MemberID, MemberType, ReportGroupID, Sequence FROM TAVOReportToReportGroup "
        "ORDER BY MemberType, MemberID";
    const Rows stored = test::Rows(conn, members);
    const QString format = "application/x-tavo-report-group";  // what the tree's drag carries
    const test::NodeGesture undraggable[] = {
        {"Rate Reports", "Invoice", {"Usage Reports", "Rate Reports", "Custom Reports"}},
        {"Rate Reports",
         "1 - Billing",
         {"Invoices", "Usage Reports", "Rate Reports", "Custom Reports"}},
        {"Rate Reports",
         "Report Groups",
         {"1 - Billing", "Invoices", "Usage Reports", "Rate Reports", "Custom Reports"}},
        {"Usage Reports", "", {"Rate Reports", "Invoices"}},  // empty space pressed
    };
    InTree([&](FReportGroupMaint& window, test::WindowScript&) {
        auto* tree = Find<QTreeWidget>(&window, "tvwMain");
        for (const test::NodeGesture& gesture : undraggable) {
            SCOPED_TRACE(gesture.pressed.empty() ? "empty space" : gesture.pressed);
            host.msgBox->Answer(host::vbYes);
            test::PressMoveRelease(*tree, gesture, format);
            host.msgBox->answers.clear();
            EXPECT_EQ(test::SelectedCaption(*tree),
                      gesture.pressed.empty() ? gesture.selected : gesture.pressed);
            EXPECT_EQ(host.msgBox->Prompts(), Rows{});
            host.msgBox->shown.clear();
            EXPECT_EQ(test::Rows(conn, members), stored);
        }
        // Pressed on a group, over a report to another group.
        host.msgBox->Answer(host::vbYes);
        test::PressMoveRelease(
            *tree, {"Rate Reports", "Usage Reports", {"Invoice", "Rate Reports"}}, format);
        test::SaveScreenshot({&window}, "FReportGroupMaint-dragged-the-pressed-group");
    });
    EXPECT_EQ(host.msgBox->Prompts(),
              Rows{"Do you want to move group 'Usage Reports' and it subgroups to 'Report "
                   "Groups\\1 - Billing\\Rate Reports'?"});
    EXPECT_EQ(test::Rows(conn, members),
              (Rows{"2|G|1|1|", "3|G|4|2|", "4|G|1|3|", "5|G|1|4|", "6|R|2|1|"}));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportGroupsFromTheMainWindow);

}  // namespace
}  // namespace tavo
