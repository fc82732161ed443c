/*
 * Drives the process definition list window through its own widgets and checks what comes of it on
 * disk, in the message boxes, in the status bar and in the list. The early tests hold the window's
 * wrapper directly over a temporary folder whose subfolders are the definitions; the later ones
 * open the same window from the main window by NodeClick. The windows are modal, so a test queues
 * its answers and window scripts before the click that needs them. Whatever must happen in the
 * middle of a run is hung on the host's yield, which the run calls while it waits, and the
 * scripted yield is put back afterwards.
 */
#include "processing/forms/CFProcessDefLstMaint.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "DefinitionHolder.h"
#include "FakeEngines.h"
#include "HeldEngine.h"
#include "WindowOpeners.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "processing/CControlFileProcess.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
namespace Engines = MProcessingEngines;
using test::Find;

/// A definitions folder with "Weekly", "daily" and "Monthly", and the list
/// window over it (not shown).
struct ListWindow {
    // Members are built in this order and destroyed in reverse, so the scripted host is in place
    // before the wrapper exists and outlives it, as does the folder the wrapper works on.
    host::ScopedScriptedHost host;
    test::TempDir root;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    CFProcessDefLstMaint wrapper;
    // Both pointers are fetched from the wrapper in the constructor and are not deleted here; they
    // are of use only as long as the wrapper lives.
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;

    // Makes the folders and wires the window but does not read the list, so a test can still
    // change the folder first and then calls RefreshList itself. The mixed letter case of the
    // names is deliberate material for the sort checks.
    ListWindow() {
        for (const char* name : {"Weekly", "daily", "Monthly"}) fs::create_directory(root / name);
        settings->SetProcessDefinitionPath(root.path().string());
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        list = Find<CKeyedList>(window, "lvwMain");
    }
    // Reads column 0 in row order, so comparing the result checks the content and the sort order
    // of the list at once.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int row = 0; row < list->Count(); ++row) names.push_back(list->Value(row, 0));
        return names;
    }
    // A negative row means that no row is selected; the placeholder keeps a failed comparison
    // readable and avoids asking the list for row -1.
    std::string Selected() const {
        const int row = list->SelectedRow();
        return row < 0 ? "<none>" : list->Value(row, 0);
    }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(window, name); }
    std::string Status() const {
        return Find<QStatusBar>(window, "StatusBar1")->currentMessage().toStdString();
    }
    // The boxes pile up in the order shown and are not cleared between clicks, so an index counts
    // from the start of the test and not from the last click.
    const std::vector<host::ScriptedMessageBox::Shown>& Shown() const {
        return host.msgBox->shown;
    }
    /// Runs `action` with the window shown modally.
    void Show(const std::function<void(QWidget&)>& action) {
        // The script has to exist before ShowForm, because its callback is what operates the
        // window while ShowForm blocks.
        test::WindowScript script;
        script.When("FProcessDefLstMaint", [&](QWidget& w) {
            action(w);
            // An action may already have closed the window. If it has not, the click on the close
            // button ends the modal loop; without it ShowForm would not return.
            if (w.isVisible()) Button("btnOK")->click();
        });
        // Returns once the window has closed, so the callback's references to locals stay valid
        // and checks placed after Show see the final state.
        wrapper.ShowForm(1);
    }
};

TEST(FProcessDefLstMaint, ListsSortsAndKeepsTheSelectionOverARefresh) {
    ListWindow w;
    ASSERT_TRUE(w.wrapper.RefreshList());
    EXPECT_EQ(w.window->windowTitle().toStdString(), "Process Definitions List Maintenance");
    // The order ignores letter case: by character code "Monthly" and "Weekly" would come before
    // "daily", as capitals precede small letters.
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"daily", "Monthly", "Weekly"}));
    // A row's key is "PID#" followed by the definition's name, which is how the tests select a row
    // without knowing its position.
    EXPECT_EQ(w.list->Key(0).toStdString(), "PID#daily");
    EXPECT_EQ(w.Selected(), "daily") << "the first in sort order";
    EXPECT_EQ(Find<QLabel>(w.window, "lblDefinitionPath")->text().toStdString(),
              w.settings->ProcessDefinitionPath());
    EXPECT_TRUE(w.Button("btnOK")->isDefault());
    EXPECT_EQ(w.Button("btnOK")->text().toStdString(), "C&lose");

    // A definition made on disk shows after F5; the selection stays.
    w.list->SelectKey("PID#Weekly");
    // "Annual" sorts to the front and moves "Weekly" from row 2 to row 3, so the check below
    // proves that the selection follows the key and not the row number.
    fs::create_directory(w.root / "Annual");
    // A plain file beside the folders must not turn up in the list, since only folders count as
    // definitions.
    w.root.Write("notes.txt", "a file is no definition");
    auto* refresh = w.window->findChild<QAction*>("mnuViewRefresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    refresh->trigger();
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"Annual", "daily", "Monthly", "Weekly"}));
    EXPECT_EQ(w.Selected(), "Weekly");

    // Header clicks: descending, then ascending again.
    w.list->header()->sectionClicked(0);
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"Weekly", "Monthly", "daily", "Annual"}));
    w.list->header()->sectionClicked(0);
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"Annual", "daily", "Monthly", "Weekly"}));

    // The selected definition gone from disk: the first one is selected.
    fs::remove(w.root / "Weekly");
    refresh->trigger();
    EXPECT_EQ(w.Selected(), "Annual");
    // The window is shown without a modal loop, just long enough for the picture.
    w.window->show();
    test::SaveScreenshot({w.window}, "FProcessDefLstMaint");
    w.window->hide();
}

// The wrapper is never given settings. The failure must come back as false and also as exactly one
// critical box, made of the window's own prefix and the text of the error beneath it.
TEST(FProcessDefLstMaint, WithoutAConfigurationTheRefreshFailsWithTheStoresText) {
    host::ScopedScriptedHost host;
    CFProcessDefLstMaint wrapper;
    EXPECT_FALSE(wrapper.RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Unable to load process definition list: The ConfigSettings reference has not "
              "been set.");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
}

TEST(FProcessDefLstMaint, AddCreatesTheFolderAndOpensItRefusingAnExistingName) {
    ListWindow w;
    ASSERT_TRUE(w.wrapper.RefreshList());
    test::WindowScript script;
    std::string editorCaption;
    // The answers are used up in order, one for each click on Add below: a new name, a name
    // already taken, Cancel, and an empty text. The editor is scripted once because only the first
    // click gets that far.
    script.AnswerInputBox("Quarterly")
        .When("FProcessDefMaint",
              [&](QWidget& editor) {
                  editorCaption = editor.windowTitle().toStdString();
                  // Cancel leaves the editor but does not undo the Add: the folder and its control
                  // file are still expected below.
                  Find<QPushButton>(&editor, "btnCancel")->click();
              })
        .AnswerInputBox("daily")
        .CancelInputBox()
        .AnswerInputBox("");
    w.Button("btnAdd")->click();
    EXPECT_TRUE(fs::is_directory(w.root / "Quarterly"));
    // The new definition becomes the selected row, wherever the sort order puts it.
    EXPECT_EQ(w.Selected(), "Quarterly");
    // The editor is opened on the new definition, whose files it made.
    EXPECT_EQ(editorCaption, "Edit Process Definition 'Quarterly'");
    EXPECT_TRUE(fs::exists(w.root / "Quarterly" / "ProcessCntl.txt"));

    w.Button("btnAdd")->click();
    ASSERT_EQ(w.Shown().size(), 1u);
    EXPECT_EQ(w.Shown()[0].prompt,
              "Process Definition 'daily' could not be added: Definition already exists.");
    EXPECT_EQ(w.Shown()[0].style, host::vbOKOnly);
    // Cancel and an empty name do nothing.
    w.Button("btnAdd")->click();
    w.Button("btnAdd")->click();
    // Still the one box from the refused "daily": neither Cancel nor the empty name is reported as
    // an error.
    EXPECT_EQ(w.Shown().size(), 1u);
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"daily", "Monthly", "Quarterly", "Weekly"}));
}

TEST(FProcessDefLstMaint, RenameChangesTheItemAlsoForAChangeOfLetterCaseOnly) {
    ListWindow w;
    ASSERT_TRUE(w.wrapper.RefreshList());
    w.list->SelectKey("PID#Monthly");
    test::WindowScript script;
    // Three renames follow in turn: a change of letter case only, a new name, and a name that
    // another definition already has.
    script.AnswerInputBox("MONTHLY").AnswerInputBox("Yearly").AnswerInputBox("daily");
    // "MONTHLY" equals "Monthly" when case is ignored, so a check for existing names must not
    // mistake the definition for a clash with itself.
    w.Button("btnRename")->click();
    EXPECT_TRUE(fs::is_directory(w.root / "MONTHLY"));
    // This holds only on a file system that tells letter case apart; on another one the old
    // spelling would still find the renamed folder.
    EXPECT_FALSE(fs::exists(w.root / "Monthly"));
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"daily", "MONTHLY", "Weekly"}));
    EXPECT_EQ(w.Selected(), "MONTHLY");
    w.Button("btnRename")->click();
    EXPECT_TRUE(fs::is_directory(w.root / "Yearly"));
    EXPECT_FALSE(fs::exists(w.root / "MONTHLY"));
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"daily", "Weekly", "Yearly"}));
    // The row is found under the new key, so a rename renews the key along with the text. Sorted,
    // the names are daily 0, Weekly 1 and Yearly 2.
    EXPECT_EQ(w.list->Row("PID#Yearly"), 2);
    EXPECT_EQ(w.Selected(), "Yearly");
    EXPECT_TRUE(w.Shown().empty());
    // Onto a name that exists: refused, nothing changes.
    w.Button("btnRename")->click();
    ASSERT_EQ(w.Shown().size(), 1u);
    EXPECT_EQ(w.Shown()[0].prompt, "Unable to rename process definition: Definition already exists.");
    EXPECT_TRUE(fs::is_directory(w.root / "Yearly"));
}

TEST(FProcessDefLstMaint, RemoveAsksTwiceAndNoToEitherKeepsTheDefinition) {
    ListWindow w;
    ASSERT_TRUE(w.wrapper.RefreshList());
    // With a file inside, the folder is no longer empty, so the last removal has to delete its
    // contents too, and the file's survival shows that a refusal touched nothing.
    w.root.Write("Weekly/ProcessCntl.txt", "RUN TAVOACCT Yes\r\n");
    w.list->SelectKey("PID#Weekly");
    // Three answers serve two clicks: No to the first question ends the first click, while Yes and
    // then No takes the second click as far as the second question. That makes three boxes, with
    // the second question at index 2.
    w.host.msgBox->Answer(host::vbNo);
    w.host.msgBox->Answer(host::vbYes);
    w.host.msgBox->Answer(host::vbNo);
    w.Button("btnRemove")->click();
    w.Button("btnRemove")->click();
    EXPECT_TRUE(fs::exists(w.root / "Weekly" / "ProcessCntl.txt"));
    ASSERT_EQ(w.Shown().size(), 3u);
    EXPECT_EQ(w.Shown()[0].prompt, "Do you want to remove the process definition 'Weekly'?");
    // Default button 2 of a Yes/No box is No, so pressing Enter by habit does not remove anything.
    EXPECT_EQ(w.Shown()[0].style, host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(w.Shown()[0].title, "Remove Process Definition");
    EXPECT_EQ(w.Shown()[2].prompt,
              "You are about to remove the process definition 'Weekly' and all of its "
              "associated files.\r\n\r\nDo you want to continue?");
    EXPECT_EQ(w.Shown()[2].style, host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    // Only Yes to both questions, on a third click, deletes the folder and takes its row out of
    // the list.
    w.host.msgBox->Answer(host::vbYes);
    w.host.msgBox->Answer(host::vbYes);
    w.Button("btnRemove")->click();
    EXPECT_FALSE(fs::exists(w.root / "Weekly"));
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"daily", "Monthly"}));
}

TEST(FProcessDefLstMaint, ADefinitionThatARunHoldsIsNeitherRemovedNorRenamed) {
    ListWindow w;
    ASSERT_TRUE(w.wrapper.RefreshList());
    w.root.Write("Weekly/ProcessCntl.txt", "RunTAVOAcct Yes\r\n");
    // A run of "Weekly" at work in another program.
    test::DefinitionHolder run(w.root / "Weekly");
    test::WindowScript script;
    script
        .When("FProcessDefLstMaint",
              [&](QWidget& window) {
                  w.list->SelectKey("PID#Weekly");
                  // Both removal questions are answered Yes, so the refusal that follows can come
                  // only from the definition being held and not from an answer.
                  w.host.msgBox->Answer(host::vbYes);
                  w.host.msgBox->Answer(host::vbYes);
                  w.Button("btnRemove")->click();
                  w.Button("btnRename")->click();
                  test::SaveScreenshot({&window}, "FProcessDefLstMaint-Busy");
                  w.Button("btnOK")->click();
              })
        .AnswerInputBox("Yearly");
    w.wrapper.ShowForm(1);
    // Boxes 0 and 1 are the two removal questions, box 2 refuses the removal and box 3 refuses the
    // rename. The rename asks for its name in an input box, which is not counted here.
    ASSERT_EQ(w.Shown().size(), 4u);
    EXPECT_EQ(w.Shown()[2].prompt,
              "Unable to remove process definition: The process definition 'Weekly' is "
              "already being processed.");
    EXPECT_EQ(w.Shown()[3].prompt,
              "Unable to rename process definition: The process definition 'Weekly' is "
              "already being processed.");
    EXPECT_EQ(test::ReadFile(w.root / "Weekly" / "ProcessCntl.txt"), "RunTAVOAcct Yes\r\n");
    EXPECT_FALSE(fs::exists(w.root / "Yearly"));
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"daily", "Monthly", "Weekly"}));
    EXPECT_EQ(w.Selected(), "Weekly");
}

// The folders go before the first refresh, so the list is empty and has no selection. The buttons
// that act on a selected definition must then return quietly; Add is left out because it needs
// none.
TEST(FProcessDefLstMaint, NothingSelectedMeansNothingDone) {
    ListWindow w;
    fs::remove(w.root / "daily");
    fs::remove(w.root / "Monthly");
    fs::remove(w.root / "Weekly");
    ASSERT_TRUE(w.wrapper.RefreshList());
    for (const char* name : {"btnEdit", "btnRename", "btnRemove", "btnProcess"})
        w.Button(name)->click();
    EXPECT_TRUE(w.Shown().empty());
}

/// A list over one definition "Nightly" that runs only the account engine (a
/// fake program that reports through the run's yields), with no loads.
struct RunWindow : ListWindow {
    // Belongs to the derived part, so it is built after the whole ListWindow and destroyed before
    // it.
    test::FakeEngines engines;

    RunWindow() {
        fs::create_directory(root / "Nightly");
        CControlFileProcess process;
        process.DefinitionPath(root.path().string());
        process.DefinitionName("Nightly");
        // The folder is still empty at this point, and loading is expected to succeed all the
        // same; SaveFile below then writes the changed fields into it.
        EXPECT_TRUE(process.LoadFile());
        process.SetField_RunTAVOBill(false);
        process.SetField_AutoLoadSummaryFile(false);
        process.SetField_AutoLoadDetailFile(false);
        process.SetField_AutoLoadIdentFile(false);
        // The definition brings its own data source name instead of using the administrator's,
        // which is what leads to the question before a run.
        process.SetField_UseAdminDBConnectionInformation(false);
        process.SetField_DSN("nightlydsn");
        EXPECT_TRUE(process.SaveFile());
        root.Write("Nightly/CurrentXsr.txt", "input\r\n");
        engines.Register(Engines::AccountEngineProgID,
                         [](const std::string&, const std::map<std::string, std::string>& lets) {
                             const fs::path folder = lets.at("Path");
                             // Stands in for the engine's output, at the path and file name the
                             // run passes in. The stream is a temporary, so the file is closed and
                             // complete before the fake returns; a missing entry makes at() throw.
                             std::ofstream(folder / lets.at("DetailFile")) << "b\r\na\r\n";
                             return std::string("0");
                         });
        // The administrator's data source has no name here, so the run asks first.
        settings->SetConnectionString("DSN=admin");
        // Must come after "Nightly" has been created and saved, or there would be no such row to
        // select.
        EXPECT_TRUE(wrapper.RefreshList());
        list->SelectKey("PID#Nightly");
    }
};

TEST(FProcessDefLstMaint, ProcessAsksAboutAnotherDataSourceAndRunsTheDefinition) {
    RunWindow w;
    // No ends the attempt at once: no engine is started, and the event log question does not
    // follow.
    w.host.msgBox->Answer(host::vbNo);
    w.Button("btnProcess")->click();
    ASSERT_EQ(w.Shown().size(), 1u);
    EXPECT_EQ(w.Shown()[0].prompt,
              "The datasource name specified under the Process Options tab does not match the "
              "datasource name TAVO Administrator is currently connected to.\r\n\r\n"
              "Current Datasource: \r\nProcess Datasource: nightlydsn\r\n\r\n"
              "Do you want to continue processing?");
    EXPECT_EQ(w.engines.Starts(Engines::AccountEngineProgID), 0);

    w.host.msgBox->Answer(host::vbYes);
    bool runningSeen = false;
    w.Show([&](QWidget& window) {
        // The button's click does not return until the run is over, so the yield is the one place
        // where the test can look at the window in its running state.
        host::SetYield(std::make_shared<test::ActOnYield>([&] {
            // During a run the same button turns into the cancel button, while adding, closing,
            // the list and the refresh are locked so that the definition cannot change underneath
            // the run.
            runningSeen = w.Button("btnProcess")->text() == "&Cancel Processing" &&
                          !w.Button("btnAdd")->isEnabled() && !w.Button("btnOK")->isEnabled() &&
                          !w.list->isEnabled() &&
                          !window.findChild<QAction*>("mnuViewRefresh")->isEnabled();
            test::SaveScreenshot({&window}, "FProcessDefLstMaint-running");
        }));
        w.Button("btnProcess")->click();
        // Takes the callback out again before this lambda ends, because it holds references to the
        // lambda's parameter and would otherwise outlive it.
        host::SetYield(w.host.yield);
        EXPECT_EQ(w.Button("btnProcess")->text().toStdString(), "&Process");
        EXPECT_TRUE(w.Button("btnAdd")->isEnabled());
        EXPECT_TRUE(w.list->isEnabled());
    });
    EXPECT_TRUE(runningSeen);
    // Counts over both clicks: none for the one answered No, one for the one answered Yes.
    EXPECT_EQ(w.engines.Starts(Engines::AccountEngineProgID), 1);
    EXPECT_TRUE(fs::exists(w.root / "Nightly" / "Detail.txt"));
    ASSERT_EQ(w.Shown().size(), 3u);
    EXPECT_EQ(w.Shown()[2].prompt,
              "Processing Complete!\r\n\r\nWould you like to see the event log?");
    EXPECT_EQ(w.Status(), "Processing Complete!");
}

TEST(FProcessDefLstMaint, CancelProcessingOrTheCloseBoxStopsTheRunAndYesShowsTheEventLog) {
    // Both ways of stopping must end alike. Each pass builds a fresh window, so boxes and answers
    // do not carry over from one to the next.
    for (const bool closeBox : {false, true}) {
        RunWindow w;
        w.host.msgBox->Answer(host::vbYes);  // the data source question
        w.host.msgBox->Answer(host::vbYes);  // the event log question
        test::WindowScript script;
        bool stillShown = false;
        script.When("FProcessDefLstMaint", [&](QWidget& window) {
            host::SetYield(std::make_shared<test::ActOnYield>([&] {
                if (closeBox)
                    window.close();
                else
                    w.Button("btnProcess")->click();
            }));
            w.Button("btnProcess")->click();
            host::SetYield(w.host.yield);
            // Taken before the close button is clicked, so it tells whether the close box alone
            // had shut the window.
            stillShown = window.isVisible();
            w.Button("btnOK")->click();
        });
        bool viewerShown = false;
        // The viewer opens because the second answer is Yes, and the script has to close it so
        // that the list window gets control back.
        script.When("FEventViewer", [&](QWidget& viewer) {
            viewerShown = true;
            viewer.close();
        });
        w.wrapper.ShowForm(1);
        EXPECT_TRUE(stillShown) << "closing during a run only cancels it";
        EXPECT_TRUE(viewerShown);
        ASSERT_EQ(w.Shown().size(), 2u);
        EXPECT_EQ(w.Shown()[1].prompt,
                  "Process TAVO failed: User cancelled processing.\r\n\r\n"
                  "Would you like to see the event log?");
        EXPECT_EQ(w.Shown()[1].style, host::vbYesNo | host::vbCritical | host::vbDefaultButton2);
    }
}

/// Adds the definition "Sample" to `root`: the account engine alone, on the
/// administrator's connection, with its input.
void AddSample(test::TempDir& root) {
    fs::create_directory(root / "Sample");
    CControlFileProcess process;
    process.DefinitionPath(root.path().string());
    process.DefinitionName("Sample");
    ASSERT_TRUE(process.LoadFile());
    process.SetField_RunTAVOBill(false);
    // On the administrator's own connection the data source question does not arise, so the first
    // box of a run is the event log question.
    process.SetField_UseAdminDBConnectionInformation(true);
    ASSERT_TRUE(process.SaveFile());
    root.Write("Sample/CurrentXsr.txt", "input\r\n");
}

TEST(FProcessDefLstMaint, CancelProcessingStopsAnEngineThatNeverAnswers) {
    ListWindow w;
    // The engine's programs get a folder of their own; inside the definitions folder they could
    // show up in the list.
    test::TempDir programs;
    test::HeldEngine engine(programs.path());
    AddSample(w.root);
    ASSERT_TRUE(w.wrapper.RefreshList());
    w.list->SelectKey("PID#Sample");
    engine.Hold();
    w.host.msgBox->Answer(host::vbNo);  // the event log question

    using Clock = std::chrono::steady_clock;
    bool clicked = false;
    std::string statusAfterClick;
    Clock::time_point clickedAt;
    w.Show([&](QWidget& window) {
        // "Cancel Processing" is clicked while the engine works; an engine
        // never ended is let go half a minute later, so a failing run ends.
        host::SetYield(std::make_shared<test::EveryYield>([&] {
            // A process id shows that the engine has really started, so the click cancels work in
            // progress; the flag makes sure that it is clicked once.
            if (!clicked && !engine.Pids().empty()) {
                clicked = true;
                clickedAt = Clock::now();
                w.Button("btnProcess")->click();
                // Read straight after the click, because the end of the run replaces this text
                // with "User cancelled processing."
                statusAfterClick = w.Status();
                test::SaveScreenshot({&window}, "FProcessDefLstMaint-cancelling");
            } else if (clicked && Clock::now() - clickedAt > std::chrono::seconds(30)) {
                engine.Release();
            }
        }));
        w.Button("btnProcess")->click();
        host::SetYield(w.host.yield);
        EXPECT_EQ(w.Button("btnProcess")->text().toStdString(), "&Process");
    });
    ASSERT_TRUE(clicked);
    // The limit of 20 seconds lies below the 30 after which the engine is released, so a run that
    // ended only through that release still fails here.
    EXPECT_LT(Clock::now() - clickedAt, std::chrono::seconds(20))
        << "the run ends within seconds of the click";
    EXPECT_EQ(statusAfterClick, "Cancelling processing...");
    EXPECT_EQ(w.Status(), "User cancelled processing.");
    ASSERT_FALSE(w.Shown().empty());
    EXPECT_EQ(w.Shown().back().prompt,
              "Process TAVO failed: User cancelled processing.\r\n\r\n"
              "Would you like to see the event log?");
    // One run leaves two process ids, and both processes must be gone: ending just one of them is
    // not enough.
    ASSERT_EQ(engine.Pids().size(), 2u);
    for (const pid_t pid : engine.Pids())
        EXPECT_TRUE(test::HeldEngine::EndsWithin(pid, 10)) << "process " << pid;
    // A cancelled run must not leave a detail file behind that could pass for a result.
    EXPECT_FALSE(fs::exists(w.root / "Sample" / "Detail.txt"));
}

// The run's work is done; while the run waits for an engine that takes its
// time to end, "Cancel Processing" is clicked: nothing is left to stop, and
// the run's outcome is told as it is.
TEST(FProcessDefLstMaint, ACancelWhileTheRunWaitsForALingeringEngineLeavesItsOutcome) {
    ListWindow w;
    test::TempDir programs;
    test::HeldEngine engine(programs.path());
    AddSample(w.root);
    // Loads the control file that AddSample has just saved and switches off the loads, so that
    // nothing is left to do after the engine.
    CControlFileProcess process;
    process.DefinitionPath(w.root.path().string());
    process.DefinitionName("Sample");
    ASSERT_TRUE(process.LoadFile());
    process.SetField_AutoLoadSummaryFile(false);
    process.SetField_AutoLoadDetailFile(false);
    process.SetField_AutoLoadIdentFile(false);
    ASSERT_TRUE(process.SaveFile());
    ASSERT_TRUE(w.wrapper.RefreshList());
    w.list->SelectKey("PID#Sample");
    engine.Linger();
    w.host.msgBox->Answer(host::vbNo);  // the event log question
    bool clicked = false;
    w.Show([&](QWidget& window) {
        host::SetYield(std::make_shared<test::EveryYield>([&] {
            // Waits until the engine's input has ended, the point at which its work is done and
            // only its exit is outstanding; a click any earlier would be an ordinary cancel.
            if (clicked || !engine.InputEnded()) return;
            // Set before the click, so that a yield during the click finds the flag and returns at
            // once instead of clicking again.
            clicked = true;
            w.Button("btnProcess")->click();
            test::SaveScreenshot({&window}, "FProcessDefLstMaint-cancel-lingering");
            engine.StopLingering();
        }));
        w.Button("btnProcess")->click();
        host::SetYield(w.host.yield);
    });
    // Repeated for the case that the callback never got as far as its own call; the ASSERT below
    // may leave the test.
    engine.StopLingering();
    ASSERT_TRUE(clicked) << "the run never waited for the engine's end";
    // Shows that the engine did hang on past its work, without which the test would prove nothing
    // about a late cancel.
    EXPECT_TRUE(engine.Lingered());
    ASSERT_FALSE(w.Shown().empty());
    EXPECT_EQ(w.Shown().back().prompt,
              "Processing Complete!\r\n\r\nWould you like to see the event log?");
    // The information icon marks a finished run; a cancelled or failed one asks the same question
    // with the critical icon.
    EXPECT_EQ(w.Shown().back().style, host::vbYesNo | host::vbInformation | host::vbDefaultButton2);
    EXPECT_EQ(w.Status(), "Processing Complete!");
}

/// The main window over a SQLite database, with the processing windows
/// registered and a definitions folder holding "Sample", whose account engine
/// is a held engine.
class ProcessingFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Skipping in the base class does not stop this function, so it has to return by itself
        // before it touches the main window.
        if (IsSkipped()) return;
        AddProcessingWindows(main->controller.RegisteredWindows());
        settings->SetProcessDefinitionPath(root.path().string());
        AddSample(root);
        // Drops the boxes shown during set-up, so that a test sees only its own.
        host.msgBox->shown.clear();
    }

    test::TempDir root;
    // Has to be declared before the engine, whose initialiser below uses its path.
    test::TempDir programs;
    test::HeldEngine engine{programs.path()};
};

// Closing the window while an engine works asks the run to stop; an engine
// that does not end when asked is given its grace without freezing the
// window, whose events run until the engine has ended. The window then
// stays open, ready for the next run.
TEST_P(ProcessingFromTheMainWindow, TheCloseBoxNeverFreezesTheWindowWhileTheEngineEnds) {
    engine.Deaf();
    engine.Hold();
    host.msgBox->Answer(host::vbNo);  // the event log question
    using Clock = std::chrono::steady_clock;
    // Two flags frame the call of close(): while it is being handled, closing is set but closed is
    // not, so yields in between match neither branch and are not counted.
    bool closing = false, closed = false;
    int whileEnding = 0;
    Clock::time_point closedAt;
    std::string button;
    bool shown = false;
    test::WindowScript script;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        Find<CKeyedList>(&window, "lvwMain")->SelectKey("PID#Sample");
        host::SetYield(std::make_shared<test::EveryYield>([&] {
            const std::vector<pid_t> pids = engine.Pids();
            // What runs while the close box is handled does not count.
            if (!closing && !pids.empty()) {
                closing = true;
                window.close();
                closed = true;
                closedAt = Clock::now();
            } else if (closed && !pids.empty() && !test::HeldEngine::Ended(pids[0])) {
                if (++whileEnding == 1)
                    test::SaveScreenshot({&window}, "FProcessDefLstMaint-engine-ending");
            }
            // An engine never ended is let go half a minute later.
            if (closed && Clock::now() - closedAt > std::chrono::seconds(30)) engine.Release();
        }));
        Find<QPushButton>(&window, "btnProcess")->click();
        host::SetYield(host.yield);
        // Read after the run has ended and before the close button is clicked, so it shows that
        // the close box stopped the run but did not shut the window.
        shown = window.isVisible();
        button = Find<QPushButton>(&window, "btnProcess")->text().toStdString();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    // Opens the list window modally: the whole script above runs inside this call, and the checks
    // follow once the window is closed.
    main->controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    ASSERT_TRUE(closed);
    EXPECT_GT(whileEnding, 0) << "the window's events waited for the engine's end";
    EXPECT_TRUE(shown);
    EXPECT_EQ(button, "&Process");
    ASSERT_EQ(engine.Pids().size(), 2u);
    for (const pid_t pid : engine.Pids())
        EXPECT_TRUE(test::HeldEngine::EndsWithin(pid, 10)) << "process " << pid;
    ASSERT_FALSE(host.msgBox->shown.empty());
    EXPECT_EQ(host.msgBox->shown.back().prompt,
              "Process TAVO failed: User cancelled processing.\r\n\r\n"
              "Would you like to see the event log?");
    EXPECT_FALSE(fs::exists(root / "Sample" / "Detail.txt"));
}

INSTANTIATE_TEST_SUITE_P(Db, ProcessingFromTheMainWindow, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

/// The main window over a definitions folder of the test's, with the
/// processing windows registered; its configuration names a data source
/// that none of these tests reaches.
struct DefinitionsFromTheMainWindow {
    host::ScopedScriptedHost host;
    test::TempDir root;
    // The initialiser reads root, so root must be declared above it; the finished settings are
    // ready before the main window is built.
    std::shared_ptr<CConfigSettings> settings = [this] {
        auto made = std::make_shared<CConfigSettings>();
        made->SetConnectionString("DSN=admin");
        made->SetProcessDefinitionPath(root.path().string());
        return made;
    }();
    test::ConnectedMainWindow main;

    // The settings and the window registrations must be in place before a test calls NodeClick.
    // The window reads its list on opening, so these tests do not call RefreshList.
    DefinitionsFromTheMainWindow() {
        main.env.settingsObject = settings;
        AddProcessingWindows(main.controller.RegisteredWindows());
    }
};

// A run that fails before an engine or a load wrote anything (no engine is
// registered) leaves its failure in the event log, which the closing
// question offers: Yes shows it among the processing events.
TEST(FProcessDefLstMaint, AFailedRunLeavesItsReasonInTheEventLogItOffers) {
    DefinitionsFromTheMainWindow w;
    host::ScopedScriptedHost& host = w.host;
    test::ConnectedMainWindow& main = w.main;
    // Stays empty on purpose, so that starting the account engine fails with the "not registered"
    // text expected below.
    test::FakeEngines none;
    AddSample(w.root);
    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbYes);  // the event log question
    // Shared by the closing question and the log entry, so the test also proves that both give the
    // same reason.
    const std::string failure =
        "TAVO Account: Unable to start TAVO Account: The class 'TAVOACCT.TAVOACCT' is not "
        "registered.";
    std::vector<std::string> entries;
    test::WindowScript script;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        Find<CKeyedList>(&window, "lvwMain")->SelectKey("PID#Sample");
        // The run, its closing question and the event viewer are all dealt with inside this click;
        // the close button's turn comes only afterwards.
        Find<QPushButton>(&window, "btnProcess")->click();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    script.When("FEventViewer", [&](QWidget& viewer) {
        auto* tree = Find<QTreeWidget>(&viewer, "tvwMain");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* processing = tree->topLevelItem(0);
        EXPECT_EQ(processing->text(0).toStdString(), "Processing");
        // Walks down from "Processing" through day and process to the single entries. Nodes are
        // opened before their children are counted, so the walk does not rely on a tree that is
        // filled beforehand.
        for (int d = 0; d < processing->childCount(); ++d) {
            QTreeWidgetItem* day = processing->child(d);
            day->setExpanded(true);
            for (int p = 0; p < day->childCount(); ++p) {
                day->child(p)->setExpanded(true);
                for (int e = 0; e < day->child(p)->childCount(); ++e)
                    entries.push_back(day->child(p)->text(0).toStdString() + " / " +
                                      day->child(p)->child(e)->text(0).toStdString());
            }
        }
        test::SaveScreenshot({&viewer}, "FEventViewer-failed-run");
        viewer.close();
    });
    main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Process TAVO failed: " + failure + "\r\n\r\nWould you like to see the event log?");
    ASSERT_EQ(entries.size(), 1u);
    // An rfind limited to position 0 can match only at the start, so this checks the prefix. The
    // process node's text comes first in the joined string, and the log entry's text follows the
    // slash.
    EXPECT_EQ(entries[0].rfind("TAVO Processing Process ID: ", 0), 0u) << entries[0];
    const std::string line = "Processing of the process definition 'Sample' failed: " + failure;
    // Compares the tail of the entry, as the text before it varies from run to run.
    EXPECT_EQ(entries[0].substr(entries[0].size() - line.size()), line) << entries[0];
    EXPECT_NE(entries[0].find("Error:"), std::string::npos) << entries[0];
}

// The editor of a definition whose name is longer than the screen is wide
// opens within the screen's available area, its buttons on it; so does every
// editor after it, which takes the size the first one was left at.
TEST(FProcessDefLstMaint, AnEditorOfAVeryLongNameAndEveryEditorAfterItFitTheScreen) {
    DefinitionsFromTheMainWindow w;
    host::ScopedScriptedHost& host = w.host;
    test::ConnectedMainWindow& main = w.main;
    const std::string longName(128, 'L');
    for (const std::string& name : {longName, std::string("Short")})
        fs::create_directory(w.root / name);
    host.msgBox->shown.clear();
    // The long name comes first to leave its size behind, "Short" then opens at that size, and the
    // long name once more meets a size that was already stored.
    for (const std::string& name : {longName, std::string("Short"), longName}) {
        // Labels failures with the length of the name, 128 or 5, instead of printing the long name
        // itself.
        SCOPED_TRACE(name.size());
        test::WindowScript script;
        QRect shownAt, area;
        bool okOnScreen = false;
        script
            .When("FProcessDefLstMaint",
                  [&](QWidget& window) {
                      Find<CKeyedList>(&window, "lvwMain")
                          ->SelectKey(QString::fromStdString("PID#" + name));
                      Find<QPushButton>(&window, "btnEdit")->click();
                      Find<QPushButton>(&window, "btnOK")->click();
                  })
            .When("FProcessDefMaint", [&](QWidget& editor) {
                // Lets pending layout and move events through first, so that the geometry read
                // next is the one the user would see.
                QApplication::processEvents();
                // Includes the title bar and borders, so the frame as a whole has to fit and not
                // just the contents.
                shownAt = editor.frameGeometry();
                area = editor.screen()->availableGeometry();
                auto* ok = Find<QPushButton>(&editor, "btnOK");
                // Moves the button's top left corner to screen coordinates and keeps its size;
                // contains() is true only if the whole rectangle lies inside the area.
                okOnScreen = area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
                if (name == longName) test::SaveScreenshot({&editor}, "FProcessDefMaint-long-name");
                Find<QPushButton>(&editor, "btnCancel")->click();
            });
        main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
        // Makes sure that the editor did open, since otherwise the rectangles checked below would
        // never have been filled.
        ASSERT_EQ(script.Shown(),
                  (std::vector<std::string>{"FProcessDefLstMaint", "FProcessDefMaint"}));
        EXPECT_TRUE(area.contains(shownAt)) << "at " << shownAt.x() << "," << shownAt.y() << " "
                                            << shownAt.width() << "x" << shownAt.height();
        EXPECT_TRUE(okOnScreen);
    }
    // No box is expected in any pass; one that did appear is reported with its text.
    for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
}

// Edit of a definition that another program removed after the list was read
// says that it no longer exists, opens no editor, makes nothing in its place,
// and reads the list again.
TEST(FProcessDefLstMaint, EditOfADefinitionRemovedFromOutsideSaysItIsGone) {
    DefinitionsFromTheMainWindow w;
    for (const char* name : {"Gone", "Kept"}) fs::create_directory(w.root / name);
    w.host.msgBox->shown.clear();
    std::vector<std::string> listedAfter;
    // An editor that opened would be hidden at once, and counted as shown.
    test::WindowScript script;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        auto* list = Find<CKeyedList>(&window, "lvwMain");
        list->SelectKey("PID#Gone");
        // Removed after the list was read and the row selected, so the window still offers a
        // definition whose folder is gone.
        fs::remove_all(w.root / "Gone");
        Find<QPushButton>(&window, "btnEdit")->click();
        // Collected while the window is still open, right after the refused edit, to show that the
        // edit itself made the list read the folder again.
        for (int row = 0; row < list->Count(); ++row) listedAfter.push_back(list->Value(row, 0));
        test::SaveScreenshot({&window}, "FProcessDefLstMaint-definition-gone");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    w.main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FProcessDefLstMaint"});
    EXPECT_EQ(w.host.msgBox->Prompts(),
              std::vector<std::string>{"The definition folder '" + (w.root / "Gone").string() +
                                       "/' no longer exists: the process definition 'Gone' was "
                                       "renamed or removed."});
    EXPECT_EQ(listedAfter, std::vector<std::string>{"Kept"});
    // Looks at the disk and not at the list: the attempt must not have made the folder anew.
    EXPECT_EQ(test::Names(w.root.path()), std::vector<std::string>{"Kept"});
}

TEST(FProcessDefLstMaint, TheMainWindowShowsItEvenWhenItsListCannotBeRead) {
    // The test environment's main window lends no configuration object, so
    // the list cannot be read; the window is shown all the same.
    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
    AddProcessingWindows(controller.RegisteredWindows());
    // Clears whatever the main window's start has shown, so that the single box counted below is
    // the one from opening the list.
    host.msgBox->shown.clear();
    test::WindowScript script;
    bool shown = false;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        shown = true;
        // The failed read leaves an empty list, and the window must still open and close normally.
        EXPECT_EQ(Find<CKeyedList>(&window, "lvwMain")->Count(), 0);
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    EXPECT_TRUE(shown);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // Only the prefix is compared, as the rest is the text of whatever error lies beneath.
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load process definition list: ", 0),
              0u);
}

}  // namespace
}  // namespace tavo
