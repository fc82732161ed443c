// "Rate Groups" and "CPU Normalization" opened through the main window while
// another administrator, on a connection of his own, changes the same rows.

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RateGroupsFromTheMainWindow.h"
#include "ado/Connection.h"
#include "rates/CTableRate.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

class TwoRateGroupTrees : public test::RateGroupsFromTheMainWindow {
  protected:
    void SetUp() override {
        RateGroupsFromTheMainWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        otherConn = main->env.Database().Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(main->env.DatabaseConnectionString());
        other.SetAdoConnectionRef(otherConn);
        other.SetConfigSettingsRef(otherSettings.get());
    }

    /// Opens "CPU Normalization" through the main window and runs `inList`
    /// on the list, which is closed afterwards.
    void InCpuList(const std::function<void(QWidget&, test::WindowScript&)>& inList) {
        test::WindowScript script;
        script.When("FCpuNormLstMaint", [&](QWidget& list) {
            inList(list, script);
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_PROCESS_CPUNORM");
    }
    static Rows Systems(QWidget& window) {
        const auto* list = Find<CKeyedList>(&window, "lvwMain");
        Rows shown;
        for (int r = 0; r < list->Count(); ++r)
            shown.push_back(list->Text(r, 0).toStdString() + "/" + list->Text(r, 1).toStdString());
        return shown;
    }

    /// The title and description labels of the selected group.
    static std::string Labels(QWidget& window) {
        return Find<QLabel>(&window, "lblRateGroupTitle")->text().toStdString() + "|" +
               Find<QLabel>(&window, "lblRateGroupDescription")->text().toStdString();
    }
    Rows Query(const std::string& sql) { return test::Rows(conn, sql); }
    Rows Prompts() const { return host.msgBox->Prompts(); }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
    CTableRate other;
};

// Disk is empty in A's tree while B puts DISK1 into it: A's Remove is refused
// on the stored rows, and the tree shows DISK1 under Disk again.
TEST_P(TwoRateGroupTrees, AGroupTheOtherFilledMeanwhileIsNotRemoved) {
    bool shown = false;
    InTree([&](QWidget& window, QTreeWidget& tree, test::WindowScript&) {
        Select(tree, "Disk rates");
        EXPECT_TRUE(other.AddRateCodeToRateGroup("DISK1", disk));
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&window, "btnRemoveRateGroup")->click();
        tree.expandAll();
        QTreeWidgetItem* group = Node(tree, "Disk rates");
        shown = group != nullptr && group->childCount() == 1 &&
                group->child(0)->text(0).toStdString().find("DISK1") != std::string::npos;
        test::SaveScreenshot({&window}, "FRateGroupMaint-group-filled-by-another");
    });
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[1],
              "Unable to remove rate group: All rate codes and rate groups underneath of this "
              "rate group must first be removed.");
    EXPECT_TRUE(shown);
    EXPECT_EQ(Query("SELECT GroupTitle FROM TAVORateGroup ORDER BY GroupTitle"),
              (Rows{"All Unassigned|", "CPU|", "Disk|"}));
}

// A renames CPU while B has described it anew: both stand. A removes CPU1
// from CPU after B moved it to Disk: it stays in Disk.
TEST_P(TwoRateGroupTrees, ARenameAndARemovalKeepWhatTheOtherChanged) {
    InTree([&](QWidget& window, QTreeWidget& tree, test::WindowScript& script) {
        Select(tree, "CPU rates");
        otherConn->Execute(
            "UPDATE TAVORateGroup SET GroupTitleLong = 'Processor usage' WHERE "
            "GroupTitle = 'CPU'");
        script.AnswerInputBox("Processor");
        Find<QPushButton>(&window, "btnChangeRateGroupTitle")->click();

        QTreeWidgetItem* code = Node(tree, "CPU1");
        if (code == nullptr)
            for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it)
                if ((*it)->text(0).startsWith("CPU1")) code = *it;
        ASSERT_NE(code, nullptr);
        tree.setCurrentItem(code);
        emit tree.itemClicked(code, 0);
        EXPECT_TRUE(other.ChangeRateCodeGroup("CPU1", disk));
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&window, "btnRemoveRateCode")->click();
    });
    EXPECT_EQ(Query("SELECT GroupTitle, GroupTitleLong FROM TAVORateGroup WHERE RateGroup = " +
                    std::to_string(cpu)),
              Rows{"Processor|Processor usage|"});
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[1],
              "Unable to remove rate code: Rate code 'CPU1' is no longer in rate "
              "group " +
                  std::to_string(cpu) + ".");
    EXPECT_EQ(Query("SELECT RateGroup FROM TAVORateToRateGroup WHERE RateCode = 'CPU1'"),
              Rows{std::to_string(disk) + "|"});
}

// B removes Disk while A's tree shows it: the code A picks for it is refused
// and stays unassigned; the tree shows the stored groups again.
TEST_P(TwoRateGroupTrees, NoCodeIsPutIntoAGroupTheOtherRemoved) {
    const long unassigned = rates.GetUnassignedRateGroup();
    InTree([&](QWidget& window, QTreeWidget& tree, test::WindowScript& script) {
        Select(tree, "Disk rates");
        EXPECT_TRUE(other.RemoveRateGroup(disk));
        script.When("FSelectRateCode", [](QWidget& picker) {
            auto* list = Find<CKeyedList>(&picker, "lvwRateCodes");
            for (int r = 0; r < list->Count(); ++r)
                if (list->Value(r, 1).find("DISK1") != std::string::npos)
                    list->selectionModel()->select(
                        list->Model().index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
            Find<QPushButton>(&picker, "btnOK")->click();
        });
        Find<QPushButton>(&window, "btnAddRateCode")->click();
        EXPECT_EQ(Node(tree, "Disk rates"), nullptr) << "the tree shows the stored groups";
    });
    EXPECT_EQ(Prompts(), Rows{"Unable to add rate code 'DISK1': Rate group " +
                              std::to_string(disk) + " no longer exists."});
    EXPECT_EQ(Query("SELECT RateGroup FROM TAVORateToRateGroup WHERE RateCode = 'DISK1'"),
              Rows{std::to_string(unassigned) + "|"});
}

// The CPU normalisation editor on a pair B removes: OK says so, stays open
// and makes nothing again. A factor A left alone is not written over B's.
TEST_P(TwoRateGroupTrees, ACpuFactorRemovedOrChangedMeanwhileIsLeftAsTheOtherLeftIt) {
    conn->Execute(
        "INSERT INTO TAVOCPUNormalization (SystemID, WorkID, Factor) VALUES ('SYS1', "
        "'A', 1.5)");
    bool stayedOpen = false;
    const auto edit = [&](const std::function<void(QWidget&)>& inEditor) {
        InCpuList([&](QWidget& list, test::WindowScript& script) {
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            script.When("FCPUNormMaint", [&](QWidget& editor) {
                inEditor(editor);
                Find<QPushButton>(&editor, "btnOk")->click();
                stayedOpen = editor.isVisible();
                if (stayedOpen) Find<QPushButton>(&editor, "btnCancel")->click();
            });
            Find<QPushButton>(&list, "btnEdit")->click();
        });
    };
    edit([&](QWidget&) { otherConn->Execute("UPDATE TAVOCPUNormalization SET Factor = 2"); });
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOCPUNormalization WHERE Factor = 2"), Rows{"1|"});

    edit([&](QWidget& editor) {
        otherConn->Execute("DELETE FROM TAVOCPUNormalization");
        Find<QLineEdit>(&editor, "txtFactor")->setText("3");
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Prompts(), Rows{"Unable to update CPU Normalization table: The CPU normalization "
                              "factor of system 'SYS1' and work 'A' no longer exists."});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOCPUNormalization"), Rows{"0|"});
}

// Edit, or a double click, on a pair another administrator removed since the
// list was filled says so and lists the pairs as stored; a pair removed while
// its editor was open leaves the list once the editor, which said so, is
// left.
TEST_P(TwoRateGroupTrees, EditOfARemovedCpuFactorSaysSoAndListsTheStoredFactors) {
    struct Case {
        const char* name;
        bool doubleClick;
        bool whileInEditor;
        std::string prompt;
        const char* screenshot;
    };
    const std::string gone =
        "The CPU normalization factor of system 'SYS1' and work 'B' no longer exists.";
    const std::vector<Case> cases{
        {"Edit", false, false, gone, "FCpuNormLstMaint-edit-of-a-removed-factor"},
        {"double click", true, false, gone, nullptr},
        {"removed while its editor was open", false, true,
         "Unable to update CPU Normalization table: " + gone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute("DELETE FROM TAVOCPUNormalization");
        for (const char* work : {"A", "B"})
            conn->Execute(std::string("INSERT INTO TAVOCPUNormalization (SystemID, WorkID, Factor) "
                                      "VALUES ('SYS1', '") +
                          work + "', 1.5)");
        host.msgBox->shown.clear();
        Rows listed{"<not read>"};
        bool editorStayedOpen = false;
        InCpuList([&](QWidget& window, test::WindowScript& script) {
            auto* list = Find<CKeyedList>(&window, "lvwMain");
            list->SelectRow(1);
            const auto remove = [&] {
                otherConn->Execute("DELETE FROM TAVOCPUNormalization WHERE WorkID = 'B'");
            };
            if (c.whileInEditor) {
                script.When("FCPUNormMaint", [&](QWidget& editor) {
                    remove();
                    Find<QLineEdit>(&editor, "txtFactor")->setText("3");
                    Find<QPushButton>(&editor, "btnOk")->click();
                    editorStayedOpen = editor.isVisible();
                    if (editorStayedOpen) Find<QPushButton>(&editor, "btnCancel")->click();
                });
            } else {
                remove();
            }
            if (c.doubleClick)
                emit list->doubleClicked(list->model()->index(1, 0));
            else
                Find<QPushButton>(&window, "btnEdit")->click();
            listed = Systems(window);
            if (c.screenshot) test::SaveScreenshot({&window}, c.screenshot);
        });
        EXPECT_EQ(Prompts(), Rows{c.prompt});
        EXPECT_EQ(listed, Rows{"SYS1/A"});
        EXPECT_EQ(editorStayedOpen, c.whileInEditor);
        EXPECT_EQ(Query("SELECT WorkID FROM TAVOCPUNormalization"), Rows{"A|"});
    }
}

// Another administrator changed the title of CPU since A's tree was built:
// A's title box offers the stored title, and after A's description change
// the tree shows the stored title with it. A failed description change says
// that the description could not be changed.
TEST_P(TwoRateGroupTrees, TheGroupShowsTheTitleAnotherAdministratorGaveIt) {
    std::string offered, shownAfter;
    const std::string whereCpu = " WHERE RateGroup = " + std::to_string(cpu);
    InTree([&](QWidget& window, QTreeWidget& tree, test::WindowScript& script) {
        Select(tree, "CPU rates");
        otherConn->Execute("UPDATE TAVORateGroup SET GroupTitle = 'Processor'" + whereCpu);
        script.When("FInputBox", [&](QWidget& box) {
            offered = Find<QLineEdit>(&box, "txtValue")->text().toStdString();
            Find<QPushButton>(&box, "btnCancel")->click();
        });
        Find<QPushButton>(&window, "btnChangeRateGroupTitle")->click();
        otherConn->Execute("UPDATE TAVORateGroup SET GroupTitle = 'Processors'" + whereCpu);
        script.AnswerInputBox("Processor usage");
        Find<QPushButton>(&window, "btnChangeRateGroupDescription")->click();
        shownAfter = Labels(window);
        test::SaveScreenshot({&window}, "FRateGroupMaint-title-another-administrator-gave");
    });
    EXPECT_EQ(offered, "Processor");
    EXPECT_EQ(shownAfter, "Processors|Processor usage");
    EXPECT_TRUE(Prompts().empty()) << Prompts().at(0);
    EXPECT_EQ(Query("SELECT GroupTitle, GroupTitleLong FROM TAVORateGroup" + whereCpu),
              Rows{"Processors|Processor usage|"});

    // B removes the group while A types its description: A's change says so
    // and the tree shows the stored groups.
    bool stillShown = true;
    InTree([&](QWidget& window, QTreeWidget& tree, test::WindowScript& script) {
        Select(tree, "Processor usage");
        script.When("FInputBox", [&](QWidget& box) {
            otherConn->Execute("DELETE FROM TAVORateGroup" + whereCpu);
            Find<QLineEdit>(&box, "txtValue")->setText("Processor time");
            Find<QPushButton>(&box, "btnOk")->click();
        });
        Find<QPushButton>(&window, "btnChangeRateGroupDescription")->click();
        stillShown = Node(tree, "Processor usage") != nullptr;
    });
    EXPECT_EQ(Prompts(), Rows{"Unable to change rate group description: Rate group " +
                              std::to_string(cpu) + " no longer exists."});
    EXPECT_FALSE(stillShown);
}

// B leaves text in the counter of rate group numbers: A's Add Rate Group
// adds the group all the same, numbered after the stored groups, and the
// counter holds that number again. Once B makes the options table refuse
// changes, Add Rate Group says what to check and adds nothing.
TEST_P(TwoRateGroupTrees, AddRateGroupGoesOnOverADamagedCounterAndSaysWhyItCannotStoreIt) {
    test::CreateTables(conn, settings, {EAdminTable_Config, EAdminTable_ConfigOptions});
    otherConn->Execute(
        "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, PropertyDescription, "
        "PropertyType, Sequence) VALUES ('LastRateGroup', 'abc', 'damaged', 1, 0)");
    const std::string next =
        std::to_string(std::stol(Query("SELECT MAX(RateGroup) FROM TAVORateGroup").at(0)) + 1);
    // Adds a group of that title under the root; whether the tree shows it then.
    const auto add = [&](const std::string& title, const std::string& shot) {
        bool shown = false;
        InTree([&](QWidget& window, QTreeWidget& tree, test::WindowScript& script) {
            Select(tree, "Rate Groups");
            script.AnswerInputBox(title);
            Find<QPushButton>(&window, "btnAddRateGroup")->click();
            shown = Node(tree, title) != nullptr;
            QApplication::processEvents();
            test::SaveScreenshot({&window}, shot);
        });
        return shown;
    };
    EXPECT_TRUE(add("Network", "FRateGroupMaint-added-over-a-damaged-counter"));
    EXPECT_TRUE(Prompts().empty()) << Prompts().at(0);
    EXPECT_EQ(Query("SELECT RateGroup FROM TAVORateGroup WHERE GroupTitle = 'Network'"),
              Rows{next + "|"});
    EXPECT_EQ(Query("SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                    "PropertyName = 'LastRateGroup'"),
              Rows{next + "|"});

    test::RefuseStatements(GetParam(), *otherConn, "TAVOConfigOptions", "UPDATE");
    EXPECT_FALSE(add("Storage", "FRateGroupMaint-counter-refused"));
    EXPECT_EQ(Prompts(),
              Rows{"Unable to add rate group: The id counter LastRateGroup cannot be stored in the "
                   "table TAVOConfigOptions, so no new id was taken: check that the table exists "
                   "and that the data source's user may change its rows, and that the database "
                   "is not read-only. The database's own message is in the event log."});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVORateGroup WHERE GroupTitle = 'Storage'"), Rows{"0|"});
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoRateGroupTrees);

}  // namespace
}  // namespace tavo
