/*
 * Drives the report list window and the report editor through their widgets against a real
 * database, then checks rows, message boxes and stored records. ReportList seeds the tables and
 * hands the connection and settings to the list; its tests fill the list with RefreshList, queue
 * answers on the scripted host or window script, click a button and compare what was shown and
 * stored. Answers must be queued before the click that needs them, because the windows and boxes
 * open and close within it. ReportDeployment builds on the same fixture to save a definition file
 * with and without a registered reporting component.
 */
#include "reports/forms/CFReportLstMaint.h"

#include <cstdlib>
#include <filesystem>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "reports/MReportFormatter.h"
#include "reports/forms/CFReportMaint.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CKeyedList.h"
#include "win/Components.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Find;

/// The catalogue: Blank (3), Budget (10, in a report group), Notes (2),
/// Sales (7), Usage (9), in name order.
class ReportList : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this check keeps the lines
        // below from running for a skipped test.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(
            conn, settings,
            {EAdminTable_Report, EAdminTable_ReportToReportGroup, EAdminTable_ReportCustomFields,
             EAdminTable_ReportDistribution, EAdminTable_ReportDistributionParm});
        // The file names cover different endings, in mixed case, plus an empty one, so that the
        // report type column has several results to show. The insert order differs from the name
        // order on purpose of no test: rows are addressed by their place in the list, not by this
        // order.
        for (const char* row : {"7, 'Sales', 'Sales.rpt', 'Monthly sales', ''",
                                "9, 'Usage', 'Usage.Rdl', '', 'rtmpr001.rpt'",
                                "10, 'Budget', 'Budget.XML', 'Plan', 'MyTemplate.rpt'",
                                "2, 'Notes', 'notes.txt', '', ''", "3, 'Blank', '', '', ''"})
            conn->Execute(
                "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile, ReportDescription, "
                "ReportTemplateFile) VALUES (" +
                std::string(row) + ")");
        // Member 10 is Budget; this row is what makes its removal fail in the removal test.
        conn->Execute(
            "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, "
            "Sequence) VALUES (10, 'R', 1, 1)");
        // The list gets its connection and settings here but is not filled; a test that needs rows
        // calls RefreshList itself.
        list.AdoConnectionRef(conn);
        list.ConfigSettingsRef(settings);
    }

    QWidget* Window() { return list.Widget(); }
    CKeyedList* List() { return Find<CKeyedList>(Window(), "lvwMain"); }
    void Click(const char* name) { Find<QPushButton>(Window(), name)->click(); }
    /// The shown rows as "text|text|...".
    std::vector<std::string> Shown() {
        std::vector<std::string> rows;
        CKeyedList* lvw = List();
        for (int r = 0; r < lvw->Count(); ++r) {
            std::string row;
            // The bar after each cell keeps empty cells countable: Blank gives
            // "000000003|Blank||Unkown||", with nothing between the bars for description and file.
            for (int c = 0; c < lvw->ColumnCount(); ++c) row += lvw->Text(r, c).toStdString() + "|";
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> Names() {
        return test::Rows(conn, "SELECT ReportName FROM TAVOReport");
    }
    /// The message boxes shown since the last call, as prompt and style.
    std::vector<std::pair<std::string, int>> Boxes() {
        std::vector<std::pair<std::string, int>> boxes;
        for (const auto& shown : host.msgBox->shown) boxes.emplace_back(shown.prompt, shown.style);
        // Clearing the record lets the next check compare only newer boxes. A test that needs two
        // looks at the same boxes must keep the returned vector.
        host.msgBox->shown.clear();
        return boxes;
    }
    // Replaces the selection with the given zero-based rows. Clearing comes first because the
    // Select flag only adds to what is selected, and the Rows flag extends each index from column
    // 0 to the whole row.
    void SelectRows(std::initializer_list<int> rows) {
        CKeyedList* lvw = List();
        lvw->clearSelection();
        for (int row : rows)
            lvw->selectionModel()->select(lvw->model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Declared before the list, so the scripted host is constructed before the window and
    // destroyed after it.
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CFReportLstMaint list;
};

TEST_P(ReportList, ShowsTheCatalogueWithItsReportTypesAndSortsByTheIdDigits) {
    ASSERT_TRUE(list.RefreshList());
    QWidget* window = Window();
    EXPECT_EQ(window->windowTitle().toStdString(), "Report List Maintenance");
    EXPECT_EQ(static_cast<CFormWindow*>(window)->HelpTopic(), "reports");
    CKeyedList* lvw = List();
    std::vector<std::string> headers;
    for (int c = 0; c < lvw->ColumnCount(); ++c)
        headers.push_back(lvw->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"ID #", "Name", "Description", "Report Type",
                                                 "Report File"}));
    // The type follows the ending of the file name and mixed case is recognised: "Usage.Rdl" gives
    // Reporting Services and "Budget.XML" gives Advanced Spreadsheets. An empty name and
    // "notes.txt" share one fallback text, compared letter for letter.
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "000000003|Blank||Unkown||",
                           "000000010|Budget|Plan|Advanced Spreadsheets|Budget.XML|",
                           "000000002|Notes||Unkown|notes.txt|",
                           "000000007|Sales|Monthly sales|Crystal Reports|Sales.rpt|",
                           "000000009|Usage||Reporting Services|Usage.Rdl|",
                       }));
    // A row key is "ID#" plus the nine-digit id, so row 3, Sales with id 7, has "ID#000000007".
    EXPECT_EQ(lvw->Key(3).toStdString(), "ID#000000007");
    EXPECT_EQ(lvw->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(Find<QPushButton>(window, "btnOK")->isDefault());
    EXPECT_EQ(Find<QPushButton>(window, "btnOK")->text().toStdString(), "C&lose");

    // Each header click flips the order, whichever column: the id digits
    // sort 000000010 after 000000009.
    emit lvw->header()->sectionClicked(0);
    // The first click gives ascending ids 2, 3, 7, 9, 10, so the last two rows hold 9 and 10.
    // Without the leading zeros a text sort would put "10" before "2".
    EXPECT_EQ(lvw->Text(3, 0).toStdString(), "000000009");
    EXPECT_EQ(lvw->Text(4, 0).toStdString(), "000000010");
    emit lvw->header()->sectionClicked(1);
    // The second click is on another column and still flips the order, so names now run downwards
    // from Usage.
    EXPECT_EQ(lvw->Text(0, 1).toStdString(), "Usage");

    window->show();
    test::SaveScreenshot({window}, "FReportLstMaint");

    // View, Refresh (F5) reads the catalogue again.
    conn->Execute("UPDATE TAVOReport SET ReportName = 'Zeta' WHERE ReportID = 2");
    QAction* refresh = Find<QAction>(window, "mnuViewRefresh");
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    refresh->trigger();
    // Report 2 was Notes and is now Zeta. It lands in row 0 because the refill keeps the
    // descending name order from the last header click.
    EXPECT_EQ(lvw->Text(0, 1).toStdString(), "Zeta");
    EXPECT_TRUE(Boxes().empty());
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
}

TEST_P(ReportList, AnAddedReportIsListedWhateverItsEditorAnswers) {
    ASSERT_TRUE(list.RefreshList());
    test::WindowScript script;
    // The first click meets a cancelled input box, the second a name of spaces only.
    script.CancelInputBox();
    Click("btnAddReport");
    script.AnswerInputBox("   ");
    Click("btnAddReport");
    // Two clicks produce a single message: cancelling is silent, while spaces alone count as a
    // blank name.
    EXPECT_EQ(
        Boxes(),
        (std::vector<std::pair<std::string, int>>{
            {"Unable to add the report: The Report Name field cannot be blank.", host::vbOKOnly}}));
    EXPECT_EQ(Names().size(), 5u);

    // Both handlers are registered up front because one click on Add leads through the name box
    // and then straight into the editor.
    script.When("FInputBox", [](QWidget& box) {
        EXPECT_EQ(box.windowTitle().toStdString(), "Add New Report");
        EXPECT_EQ(static_cast<CFormWindow&>(box).HelpTopic(), "reports_add");
        EXPECT_EQ(Find<QLineEdit>(&box, "txtValue")->maxLength(), 128);
        Find<QLineEdit>(&box, "txtValue")->setText("Forecast");
        Find<QPushButton>(&box, "btnOk")->click();
    });
    script.When("FReportMaint", [](QWidget& editor) {
        // The highest seeded id is 10, so the new report gets 11. The editor already shows it with
        // the name typed in the previous window.
        EXPECT_EQ(Find<QLabel>(&editor, "lblReportID")->text().toStdString(), "11");
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtReportName")->text().toStdString(), "Forecast");
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    Click("btnAddReport");
    // Left with Cancel, the new report is in the catalogue and in the list.
    EXPECT_EQ(List()->Key(2).toStdString(), "ID#000000011");
    // Forecast sorts after Blank and Budget, which puts it in row 2.
    EXPECT_EQ(List()->Text(2, 1).toStdString(), "Forecast");
    EXPECT_TRUE(Boxes().empty());
}

TEST_P(ReportList, TheEditorShowsTheReportAndSavesItOnOk) {
    ASSERT_TRUE(list.RefreshList());
    CKeyedList* lvw = List();
    test::WindowScript script;
    // The handler presses OK twice in one editor: first with a blank file name, which is refused,
    // then with valid values, which closes it. It captures the fixture to read the message boxes
    // while the editor is still open.
    script.When("FReportMaint", [this](QWidget& editor) {
        EXPECT_EQ(editor.windowTitle().toStdString(), "Report Maintenance");
        EXPECT_EQ(static_cast<CFormWindow&>(editor).HelpTopic(), "reports_edit");
        EXPECT_EQ(Find<QLabel>(&editor, "lblReportID")->text().toStdString(), "9");
        auto* name = Find<QLineEdit>(&editor, "txtReportName");
        auto* file = Find<QLineEdit>(&editor, "txtReportFileName");
        auto* description = Find<QLineEdit>(&editor, "txtReportDescription");
        auto* templates = Find<QComboBox>(&editor, "cmbReportTemplateFileName");
        EXPECT_EQ(name->maxLength(), 128);
        EXPECT_EQ(file->maxLength(), 255);
        EXPECT_EQ(description->maxLength(), 255);
        EXPECT_EQ(templates->count(), 3);
        // The stored "rtmpr001.rpt" chooses its entry.
        EXPECT_EQ(templates->currentIndex(), 1);
        // The entry is in capitals while the stored value is in small letters, so the match
        // ignores case.
        EXPECT_EQ(templates->currentText().toStdString(), "RTMPR001.RPT");
        test::SaveScreenshot({&editor}, "FReportMaint");

        file->setText("  ");
        Find<QPushButton>(&editor, "btnOk")->click();
        EXPECT_EQ(Boxes(), (std::vector<std::pair<std::string, int>>{
                               {"Unable to update report : The Report File Name field cannot be "
                                "blank.",
                                host::vbCritical}}));
        // After a refusal the editor stays open and keeps the text as typed, spaces included, so
        // the user can correct it.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(file->text().toStdString(), "  ");

        // The outer spaces must be gone from the stored values, and the apostrophe in "It's" must
        // survive the trip into the SQL statement.
        name->setText("  Usage 2  ");
        file->setText(" usage.rpt ");
        description->setText(" It's monthly ");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    lvw->SelectRow(4);
    Click("btnEditReport");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(test::Rows(conn,
                         "SELECT ReportName, ReportFile, ReportDescription, ReportTemplateFile "
                         "FROM TAVOReport WHERE ReportID = 9"),
              // The template left alone stays as stored.
              std::vector<std::string>{"Usage 2|usage.rpt|It's monthly|rtmpr001.rpt|"});
    // The file changed from "Usage.Rdl" to "usage.rpt", so the new type proves that OK refilled
    // the list. The selection is checked by key, which does not depend on the row's position.
    EXPECT_EQ(lvw->Text(4, 3).toStdString(), "Crystal Reports");
    EXPECT_EQ(lvw->SelectedKey().toStdString(), "ID#000000009");

    // A stored template without an entry shows as typed text; Cancel leaves
    // the list as it was.
    conn->Execute("UPDATE TAVOReport SET ReportName = 'Budget 2' WHERE ReportID = 10");
    script.When("FReportMaint", [](QWidget& editor) {
        auto* templates = Find<QComboBox>(&editor, "cmbReportTemplateFileName");
        // Index -1 means that no entry is chosen, yet the stored name is still shown as the combo
        // box's text.
        EXPECT_EQ(templates->currentIndex(), -1);
        EXPECT_EQ(templates->currentText().toStdString(), "MyTemplate.rpt");
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    lvw->SelectRow(1);
    emit lvw->doubleClicked(lvw->model()->index(1, 1));
    // The table already says "Budget 2", so the old name proves that Cancel did not read the
    // catalogue again.
    EXPECT_EQ(lvw->Text(1, 1).toStdString(), "Budget");
    // Two editors in all: one from the Edit button, one from the double click.
    EXPECT_EQ(script.Shown(), (std::vector<std::string>{"FReportMaint", "FReportMaint"}));
}

TEST_P(ReportList, BrowseOpensInTheCustomFolderAndKeepsTheFileNameOnly) {
    settings->SetReportCustomPath("/srv/Reports/Custom/");
    settings->SetReportStandardPath("/srv/Reports/Standard/");
    test::ScopedCommonDialogs dialogs;
    // The editor is used here without the list, so it needs its own connection and settings before
    // RefreshReport can load a report.
    CFReportMaint editor;
    editor.AdoConnectionRef(conn);
    editor.ConfigSettingsRef(settings);
    ASSERT_TRUE(editor.RefreshReport(7));
    // An unknown id returns false and leaves the fields of report 7 in place, as the next check
    // shows.
    EXPECT_FALSE(editor.RefreshReport(99));
    auto* file = Find<QLineEdit>(editor.Widget(), "txtReportFileName");
    EXPECT_EQ(file->text().toStdString(), "Sales.rpt");

    // The answers are used in order: the first Browse click is cancelled and keeps "Sales.rpt",
    // the second takes the chosen path and keeps only "Usage.rdl".
    dialogs.dialogs->CancelFile();
    dialogs.dialogs->ChooseFile("/srv/Reports/Custom/Usage.rdl");
    Find<QPushButton>(editor.Widget(), "btnBrowseFileName")->click();
    EXPECT_EQ(file->text().toStdString(), "Sales.rpt");
    Find<QPushButton>(editor.Widget(), "btnBrowseFileName")->click();
    EXPECT_EQ(file->text().toStdString(), "Usage.rdl");
    ASSERT_EQ(dialogs.dialogs->fileRequests.size(), 2u);
    const FileDialogRequest& request = dialogs.dialogs->fileRequests[1];
    EXPECT_EQ(request.initDir, "/srv/Reports/Custom/");
    EXPECT_EQ(request.title, "Select a Report Definition File:");
    // The field still held "Sales.rpt" when this dialog opened, so the current name is not offered
    // as a preset.
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.owner, editor.Widget());
    // Masking checks that the bits of 6156 are all set while allowing further flags.
    EXPECT_EQ(request.flags & 6156, 6156);
    ASSERT_EQ(request.filters.size(), 4u);
    EXPECT_EQ(request.filters[2].pattern, " *.rdl");
}

TEST_P(ReportList, TheRemovalWalkAsksStopsAtAFailureAndRefills) {
    ASSERT_TRUE(list.RefreshList());
    CKeyedList* lvw = List();
    // One row: only the per-report question, No by default.
    SelectRows({2});
    host.msgBox->Answer(host::vbNo);
    Click("btnRemoveReport");
    EXPECT_EQ(Boxes(), (std::vector<std::pair<std::string, int>>{
                           {"Do you want to remove report 'Notes'",
                            host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2}}));
    EXPECT_EQ(Names().size(), 5u);

    // Blank, Budget, Sales without confirming each: Blank goes, Budget is in
    // a group and stops the walk, Sales stays selected; Blank leaves the list
    // without a refill.
    SelectRows({0, 1, 3});
    // No answers a different question here than above: it declines confirming each report, so
    // removal goes ahead without asking, whereas No to the per-report question keeps the report.
    host.msgBox->Answer(host::vbNo);
    Click("btnRemoveReport");
    EXPECT_EQ(Boxes(), (std::vector<std::pair<std::string, int>>{
                           {"Would you like to confirm deleting each report?",
                            host::vbYesNoCancel | host::vbQuestion},
                           {"Unable to remove report 'Budget': Report exists in at least one "
                            "report group. Remove the report from all report groups first.",
                            host::vbCritical}}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Budget|", "Notes|", "Sales|", "Usage|"}));
    EXPECT_EQ(lvw->Count(), 4);
    EXPECT_EQ(lvw->Text(0, 1).toStdString(), "Budget");
    // Sales is the only row still selected, so its key is the one returned.
    EXPECT_EQ(lvw->SelectedKey().toStdString(), "ID#000000007");

    // Sales and Usage confirming each: Yes, Yes, Cancel.
    SelectRows({2, 3});
    // After Blank has gone, rows 2 and 3 are Sales and Usage. The first Yes asks for confirmation
    // of each report, the second removes Sales, and Cancel ends the walk at Usage.
    for (auto answer : {host::vbYes, host::vbYes, host::vbCancel}) host.msgBox->Answer(answer);
    Click("btnRemoveReport");
    // Box 0 is the general question and box 1 asks about Sales, so index 2 is the one about Usage.
    EXPECT_EQ(Boxes().at(2).first, "Do you want to remove report 'Usage'");
    // Cancel does not undo earlier removals: Sales stays deleted.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Budget|", "Notes|", "Usage|"}));
    EXPECT_EQ(lvw->Count(), 3);

    // Cancel at the first question removes nothing.
    SelectRows({0, 1});
    host.msgBox->Answer(host::vbCancel);
    Click("btnRemoveReport");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Names().size(), 3u);
}

TEST_P(ReportList, AListThatCannotBeReadSaysSo) {
    conn->Execute("DROP TABLE TAVOReport");
    EXPECT_FALSE(list.RefreshList());
    // Kept in a variable because a second call to Boxes would return an empty vector.
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A result of 0 from rfind with position 0 means that the prompt starts with this text. What
    // follows is left open and is printed if the check fails.
    EXPECT_EQ(boxes[0].first.rfind("Unable to load report list: ", 0), 0u) << boxes[0].first;
    EXPECT_EQ(boxes[0].second, host::vbCritical);
    // The window was not shown in this test, so isVisible would be false; isVisibleTo asks whether
    // the list would appear along with its window.
    EXPECT_TRUE(List()->isVisibleTo(Window()));
}

/// Saving a definition whose name ends in "RDL" deploys it: with a machine
/// hive of its own, so that a test can register the reporting component.
class ReportDeployment : public ReportList {
  protected:
    void SetUp() override {
        ReportList::SetUp();
        if (IsSkipped()) return;
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        // getenv returns null for an unset variable, which a std::string must not be given.
        oldMachineDir_ = old ? old : "";
        // setenv copies the value, so the temporary path may end with the statement. This has to
        // happen before a component is registered.
        setenv("TAVO_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
        fs::create_directories(dir_ / "Custom");
        fs::create_directories(dir_ / "Standard");
        dir_.Write("Custom/report.rdl", "<Report/>");
        settings->SetReportCustomPath((dir_ / "Custom").string() + "/");
        settings->SetReportStandardPath((dir_ / "Standard").string() + "/");
    }
    void TearDown() override {
        setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1);
        ReportList::TearDown();
    }
    /// Registers a reporting component program that loads every definition
    /// with `load` and answers every server call with "4: done".
    void RegisterProgram(const std::string& load) {
        win::Component c;
        c.progId = MReportFormatter::ProgID;
        c.classId = "{00000000-0000-0000-0000-000000000078}";
        c.kind = win::ComponentKind::Program;
        c.file = dir_.Write("formatter.sh",
                            "#!/bin/sh\nwhile IFS= read -r line; do\n"
                            "  case \"$line\" in\n"
                            "    call*Load*) printf 'ok\\t%s\\n' '" +
                                load +
                                "' ;;\n"
                                "    call*) printf 'ok\\t4: done\\n' ;;\n"
                                "    *) printf 'ok\\t\\n' ;;\n"
                                "  esac\ndone\n");
        // The script is started as a program, so its owner needs execute permission.
        fs::permissions(c.file, fs::perms::owner_all);
        ASSERT_EQ(win::Components::Register(c), 0);
    }
    /// Edits Sales (7) to the file report.rdl and clicks OK; the boxes shown.
    std::vector<host::ScriptedMessageBox::Shown> SaveAsRdl() {
        CFReportMaint editor;
        editor.AdoConnectionRef(conn);
        editor.ConfigSettingsRef(settings);
        EXPECT_TRUE(editor.RefreshReport(7));
        editor.Widget()->show();
        Find<QLineEdit>(editor.Widget(), "txtReportFileName")->setText("report.rdl");
        Find<QPushButton>(editor.Widget(), "btnOk")->click();
        // These checks hold for all three callers: the window closes and the new file name is
        // stored whether the deployment succeeds, is refused or raises an error.
        EXPECT_FALSE(editor.Widget()->isVisible());
        EXPECT_FALSE(editor.UserCancel());
        EXPECT_EQ(test::Rows(conn, "SELECT ReportFile FROM TAVOReport WHERE ReportID = 7"),
                  std::vector<std::string>{"report.rdl|"});
        conn->Execute("UPDATE TAVOReport SET ReportFile = 'Sales.rpt' WHERE ReportID = 7");
        // Copied before the record is cleared, so the caller still gets the boxes.
        auto shown = host.msgBox->shown;
        host.msgBox->shown.clear();
        return shown;
    }

    test::TempDir dir_;

  private:
    std::string oldMachineDir_;
};

TEST_P(ReportDeployment, WithoutAReportServerTheSaveStaysAndTheReasonIsShown) {
    const auto shown = SaveAsRdl();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt,
              "System was not able to create folder structure due to the following condition:  "
              "No report server is available for the deployment.");
    // A missing server is reported as information, not as a critical error, since the save itself
    // went through.
    EXPECT_EQ(shown[0].style, host::vbInformation);
}

TEST_P(ReportDeployment, ARegisteredComponentDeploysTheDefinition) {
    RegisterProgram("True");
    auto shown = SaveAsRdl();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Reporting Services report successfully deployed.");
    EXPECT_EQ(shown[0].style, host::vbInformation);
}

TEST_P(ReportDeployment, AnErrorRaisedByTheDeploymentIsShownAndTheWindowCloses) {
    // An answer of the wrong kind is a run-time error of the deployment.
    RegisterProgram("perhaps");
    auto shown = SaveAsRdl();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error deploying report");
    EXPECT_EQ(shown[0].style, host::vbCritical);
    // The prompt must quote the offending answer; its other wording is left open.
    EXPECT_NE(shown[0].prompt.find("perhaps"), std::string::npos) << shown[0].prompt;
}

// A TEST_P suite runs only once it is instantiated, and the derived fixture does not inherit the
// base fixture's tests, so each class has its own line.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportList);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportDeployment);

}  // namespace
}  // namespace tavo
