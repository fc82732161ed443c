/*
 * Drives the process definition editor through its own widgets and checks what ends up on disk and
 * in the message boxes. The Editor fixture builds a temporary definition folder with a control
 * file, hands its path, name and settings to the form wrapper, and runs test actions while the
 * window is shown modally. Tests find widgets by name, click them or emit their edit signals, then
 * compare the control files, the recorded boxes and the count of engine starts. A test loads the
 * definition with RefreshDefinition before it relies on the filled boxes. The later tests add a
 * database with an account code structure, or open the editor through the main window's definition
 * list.
 */
#include "processing/forms/CFProcessDefMaint.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>

#include "ConnectedMainWindow.h"
#include "DefinitionHolder.h"
#include "FakeEngines.h"
#include "WindowOpeners.h"
#include "clients/CTableAccountStructure.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionLock.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CEditGrid.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
namespace Engines = MProcessingEngines;
using test::Find;
using test::ReadFile;

/// The editor on a definition "Nightly" whose process file runs only the
/// account engine and loads nothing, with its own data source.
struct Editor {
    // Members are built in this order and destroyed in reverse, so the scripted host is in place
    // before the wrapper creates its window and is still there when the window goes. The same
    // holds for the temporary folder.
    host::ScopedScriptedHost host;
    test::TempDir root;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    CFProcessDefMaint wrapper;
    // Borrowed from the wrapper, which must outlive it; nothing here deletes it.
    QWidget* window = nullptr;

    // Writes the folder and files first, then gives the wrapper its settings, path and name, and
    // asks for the window last. The definition is not loaded here: before RefreshDefinition the
    // caption holds only the name, without "Nightly run".
    Editor() {
        fs::create_directory(root / "Nightly");
        // The values are chosen to be told apart later. ProcDsn differs from the administrator's
        // source, Detail.txt is both the account output and the bill input, and BillDetail.txt is
        // free for a name collision. "OtherKeyword stays" is there to show that a save carries
        // over a line that has no box in these tests.
        root.Write("Nightly/ProcessCntl.txt",
                   "Description Nightly run\r\nRunTAVOAcct Yes\r\nRunTAVOBill No\r\n"
                   "RemoveFilesBeforeProcessing No\r\nAutoLoadIdentFile No\r\n"
                   "AutoLoadSummaryFile No\r\nAutoLoadDetailFile No\r\n"
                   "UseAdminDBConnectionInformation No\r\nDSN ProcDsn\r\nDSNUID proc\r\n"
                   "AcctInputFile CurrentXsr.txt\r\nAcctOutputDetailFile Detail.txt\r\n"
                   "AcctOutputIdentFile Ident.txt\r\nAcctOutputExceptionFile Exception.txt\r\n"
                   "XSRPFile XSRPFile.txt\r\nBillInputFile Detail.txt\r\n"
                   "BillDetailFile BillDetail.txt\r\nBillSummaryFile BillSummary.txt\r\n"
                   "OtherKeyword stays\r\n");
        // Matches AcctInputFile in the control file, so the input exists when a test presses
        // Process.
        root.Write("Nightly/CurrentXsr.txt", "input\r\n");
        // Names another source than the ProcDsn of the control file. That is why the tests that
        // get as far as a run queue a vbYes answer first.
        settings->SetConnectionString("DSN=admin");
        wrapper.ConfigSettingsRef(settings);
        wrapper.DefinitionPath(root.path().string());
        wrapper.DefinitionName("Nightly");
        window = wrapper.Widget();
    }
    // Reads the disk again at each call, so a copy kept from before an action can be compared with
    // the state after it.
    std::string File() const { return ReadFile(root / "Nightly" / "ProcessCntl.txt"); }
    QCheckBox* Check(const char* name) const { return Find<QCheckBox>(window, name); }
    QLineEdit* Text(const char* name) const { return Find<QLineEdit>(window, name); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(window, name); }
    // The list grows over the whole life of the fixture and is not reset between calls of Show.
    // Counts in a test therefore include the boxes of its earlier Show calls.
    const std::vector<host::ScriptedMessageBox::Shown>& Shown() const {
        return host.msgBox->shown;
    }
    /// Runs `action` with the editor shown modally.
    void Show(const std::function<void(QWidget&)>& action) {
        // Local, so the handler and the references it captures last only for this one showing.
        test::WindowScript script;
        script.When("FProcessDefMaint", [&](QWidget& w) {
            action(w);
            // Without this a window that an action left open would keep ShowForm from returning.
            // It also means that a refused OK, or an Apply, ends in Cancel, so UserCancel is then
            // true; only an OK that closed the window skips this step.
            if (w.isVisible()) Button("btnCancel")->click();
        });
        wrapper.ShowForm(1);
    }
};

/// An account engine that writes its detail output and succeeds.
void RegisterAccountEngine(test::FakeEngines& engines) {
    engines.Register(Engines::AccountEngineProgID,
                     [](const std::string&, const std::map<std::string, std::string>& lets) {
                         std::ofstream(fs::path(lets.at("Path")) / lets.at("DetailFile"))
                             << "b\r\na\r\n";
                         return std::string("0");
                     });
}

// Goes through three stages: the state after loading, the reactions of the boxes to each other
// while the window is open, and the file after OK. The checks at the end depend on the clicks made
// in the middle.
TEST(FProcessDefMaint, ShowsTheDefinitionAndOKWritesTheChanges) {
    Editor e;
    EXPECT_EQ(e.window->windowTitle().toStdString(), "Edit Process Definition 'Nightly'");
    // The fixture passes the path without a closing slash; the wrapper adds it. Texts built from
    // this path elsewhere in the tests depend on that slash.
    EXPECT_EQ(e.wrapper.DefinitionPath(), e.root.path().string() + "/");
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    EXPECT_EQ(e.window->windowTitle().toStdString(),
              "Edit Process Definition 'Nightly': Nightly run");
    EXPECT_EQ(Find<QLabel>(e.window, "lblProcessDefinitionName")->text().toStdString(), "Nightly");
    EXPECT_TRUE(e.Check("chkProcessRunAcct")->isChecked());
    EXPECT_FALSE(e.Check("chkProcessRunBill")->isChecked());
    EXPECT_FALSE(e.Check("chkProcessRemoveOutput")->isChecked());
    // The box follows the bill engine, not the account engine: RunTAVOAcct is Yes here, yet with
    // RunTAVOBill No it stays disabled.
    EXPECT_FALSE(e.Check("chkProcessRemoveOutput")->isEnabled());
    EXPECT_FALSE(e.Check("chkProcessUseAdminDBInfo")->isChecked());
    EXPECT_EQ(e.Text("txtProcessDSN")->text().toStdString(), "ProcDsn");
    // Enabled because UseAdminDBConnectionInformation is No; the definition then has a data source
    // of its own to edit.
    EXPECT_TRUE(Find<QGroupBox>(e.window, "fraProcessOptionsDatabase")->isEnabled());
    EXPECT_EQ(e.Text("txtProcessDSNPWD")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(e.Button("btnOK")->isDefault());

    e.Show([&](QWidget& window) {
        test::SaveScreenshot({&window}, "FProcessDefMaint-ProcessOptions");
        auto* inner = Find<QTabWidget>(&window, "sstProcess");
        inner->setCurrentIndex(2);
        test::SaveScreenshot({&window}, "FProcessDefMaint-Database");
        EXPECT_EQ(e.window->findChild<QWidget*>("txtProcessDSN") != nullptr, true);
        // Typing the description changes the caption; the bill box checks
        // and enables "Remove output files".
        e.Text("txtProcessDescription")->setText("");
        // A QLineEdit emits textEdited for typing but not for setText, so the test emits it
        // itself. The box was emptied just before, so the "Weekly run" found in the caption and
        // later in the file comes from the signal's argument.
        e.Text("txtProcessDescription")->textEdited("Weekly run");
        EXPECT_EQ(window.windowTitle().toStdString(),
                  "Edit Process Definition 'Nightly': Weekly run");
        // One click changes two saved settings: RunTAVOBill becomes Yes and, through the box it
        // checks, RemoveFilesBeforeProcessing becomes Yes as well.
        e.Check("chkProcessRunBill")->click();
        EXPECT_TRUE(e.Check("chkProcessRemoveOutput")->isChecked());
        EXPECT_TRUE(e.Check("chkProcessRemoveOutput")->isEnabled());
        // The administrator's connection empties and disables the boxes.
        e.Check("chkProcessUseAdminDBInfo")->click();
        EXPECT_EQ(e.Text("txtProcessDSN")->text().toStdString(), "");
        EXPECT_FALSE(e.Text("txtProcessDSN")->isEnabled());
        e.Check("chkProcessArchiveFiles")->click();
        e.Button("btnOK")->click();
        // OK hides the window before click() returns, so Show finds it closed and does not press
        // Cancel. That is what makes UserCancel false below.
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_FALSE(e.wrapper.UserCancel());
    const std::string file = e.File();
    // The first five lines come from the edits above. The last two were not touched and must come
    // through the rewrite unchanged.
    for (const char* line :
         {"Description Weekly run\r\n", "RunTAVOBill Yes\r\n", "RemoveFilesBeforeProcessing Yes\r\n",
          "UseAdminDBConnectionInformation Yes\r\n", "ArchiveProcessFiles Yes\r\n",
          "OtherKeyword stays\r\n", "AcctInputFile CurrentXsr.txt\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
    // Choosing the administrator's connection emptied the box, and the old source must not stay
    // behind in the file.
    EXPECT_EQ(file.find("DSN ProcDsn"), std::string::npos);
}

// Covers the ways out that discard edits, then Apply, which stores them and leaves the window
// open.
TEST(FProcessDefMaint, CancelAndTheCloseBoxWriteNothingAndApplyRefills) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    const std::string before = e.File();
    // Two rounds on the same editor: first the Cancel button, then the window's own close. Both
    // have to report a cancel and leave the file byte for byte as it was.
    for (const bool closeBox : {false, true}) {
        e.Show([&](QWidget& window) {
            e.Check("chkProcessArchiveFiles")->click();
            if (closeBox)
                window.close();
            else
                e.Button("btnCancel")->click();
        });
        EXPECT_TRUE(e.wrapper.UserCancel());
        EXPECT_EQ(e.File(), before);
    }
    // Apply saves and shows what the file now holds; Escape presses Apply.
    e.Show([&](QWidget& window) {
        // Turns the account engine from Yes to No, the change that Apply has to store.
        e.Check("chkProcessRunAcct")->click();
        e.Check("chkProcessUseAdminDBInfo")->click();
        // The second click undoes the first: checking the box empties the data source, unchecking
        // it brings ProcDsn back, though nothing was saved in between.
        e.Check("chkProcessUseAdminDBInfo")->click();
        EXPECT_EQ(e.Text("txtProcessDSN")->text().toStdString(), "ProcDsn");
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the next line already sees the result.
        // The window must still be open, since Escape does not act as Cancel here.
        QApplication::sendEvent(&window, &escape);
        EXPECT_TRUE(window.isVisible());
    });
    // Show has pressed Cancel by now. Cancel drops only unsaved edits, so what Apply wrote stays
    // in the file and in the boxes.
    EXPECT_NE(e.File().find("RunTAVOAcct No\r\n"), std::string::npos);
    EXPECT_FALSE(e.Check("chkProcessRunAcct")->isChecked());
    EXPECT_FALSE(e.Check("chkProcessRemoveOutput")->isEnabled());
}

// Makes the write itself fail, after the editor has loaded normally, and checks that OK does not
// close the window over unsaved changes.
TEST(FProcessDefMaint, ASaveThatFailsKeepsTheWindowAndApplySaysSo) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    // A folder in place of the control file: the save cannot replace it.
    fs::remove(e.root / "Nightly" / "ProcessCntl.txt");
    // The file had to be removed first, since a folder cannot be created where a file of that name
    // stands.
    fs::create_directory(e.root / "Nightly" / "ProcessCntl.txt");
    e.Show([&](QWidget& window) {
        e.Check("chkProcessRunBill")->click();  // a change the save must store
        e.Button("btnOK")->click();
        // A closed window here would lose the user's edits, and the Apply below would have nothing
        // to act on.
        EXPECT_TRUE(window.isVisible());
        e.Button("btnApply")->click();
    });
    // One box each, which says why and that nothing was saved.
    const std::string file = (e.root / "Nightly" / "ProcessCntl.txt").string();
    // The text is built in layers: the editor's own opening, the control file's failed save, and
    // the reason the replacement failed. The path appears three times, and a closing paragraph
    // tells the user that ProcessCntl.txt was not written.
    const std::string box =
        "Unable to update the Process control file: Unable to save control "
        "file '" +
        file + "': File '" + file + "' cannot be replaced: '" + file +
        "' is not a file.\r\n\r\nNo control file was saved: the "
        "changes to ProcessCntl.txt were not written.";
    // One box from OK and one from Apply. The Cancel that Show presses afterwards adds none.
    ASSERT_EQ(e.Shown().size(), 2u);
    for (const auto& shown : e.Shown()) {
        EXPECT_EQ(shown.prompt, box);
        EXPECT_EQ(shown.style, host::vbCritical);
    }
}

// Uses no Editor, because that fixture sets a name. No window script is needed either: the call
// must return -1 after one message box without opening a window that waits for input.
TEST(FProcessDefMaint, WithoutANameNothingIsShown) {
    host::ScopedScriptedHost host;
    CFProcessDefMaint wrapper;
    EXPECT_EQ(wrapper.ShowForm(1), -1);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "No definition name was given.");
}

// The help topic is worked out from the outer tab and, inside the process options, from the inner
// one. The window is not shown here; changing the current index is enough.
TEST(FProcessDefMaint, F1FollowsTheTabShown) {
    Editor e;
    // HelpTopic belongs to CFormWindow, while the fixture holds a plain QWidget. The cast gives
    // null if the window is of another class, and the assertion stops the test before the pointer
    // is used.
    auto* form = dynamic_cast<CFormWindow*>(e.window);
    ASSERT_NE(form, nullptr);
    auto* main = Find<QTabWidget>(e.window, "sstMain");
    auto* inner = Find<QTabWidget>(e.window, "sstProcess");
    EXPECT_EQ(form->HelpTopic(), "process_options");
    inner->setCurrentIndex(1);
    EXPECT_EQ(form->HelpTopic(), "process_options_processing");
    inner->setCurrentIndex(2);
    EXPECT_EQ(form->HelpTopic(), "process_options_database");
    // Versions is reached as the last tab rather than by a fixed number, and the caption check
    // confirms that it is the one meant.
    main->setCurrentIndex(main->count() - 1);
    EXPECT_EQ(main->tabText(main->currentIndex()).toStdString(), "Versions");
    EXPECT_EQ(form->HelpTopic(), "versions");
}

// Two runs on one editor: the first with the account engine registered, the second without it. The
// box counts add up over both.
TEST(FProcessDefMaint, ProcessSavesFirstRunsAndReportsTheOutcome) {
    Editor e;
    // The engine is registered before the definition is loaded, because the version label is
    // checked straight after the load.
    test::FakeEngines engines;
    RegisterAccountEngine(engines);
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    EXPECT_EQ(Find<QLabel>(e.window, "lblAcctEngineVersion")->text().toStdString(),
              "4.1.2200.0");
    e.host.msgBox->Answer(host::vbYes);  // the other data source
    bool runningSeen = false;
    e.Show([&](QWidget& window) {
        auto* main = Find<QTabWidget>(&window, "sstMain");
        main->setCurrentIndex(main->count() - 1);
        test::SaveScreenshot({&window}, "FProcessDefMaint-Versions");
        main->setCurrentIndex(0);
        e.Text("txtProcessDescription")->textEdited("Saved before the run");
        // Measured before the run, because the button asks for twice this width while it reads
        // "Cancel Processing".
        const int width = e.Button("btnProcess")->width();
        // click() returns only when the run is over, so the running state can be seen only from
        // inside it, when the run yields. The flag is set anew at each yield, so it ends up
        // holding what the last one saw: new caption, tabs and OK disabled, doubled minimum width.
        host::SetYield(std::make_shared<test::ActOnYield>([&] {
            runningSeen = e.Button("btnProcess")->text() == "Cancel Processing" &&
                          !main->isEnabled() && !e.Button("btnOK")->isEnabled() &&
                          e.Button("btnProcess")->minimumWidth() == 2 * width;
        }));
        e.Button("btnProcess")->click();
        // Puts the fixture's yield back while `main` and `width` still exist. The replaced one
        // refers to both and must not be called after this action ends.
        host::SetYield(e.host.yield);
        EXPECT_EQ(e.Button("btnProcess")->text().toStdString(), "Process");
        EXPECT_TRUE(main->isEnabled());
        EXPECT_EQ(Find<QStatusBar>(&window, "StatusBar1")->currentMessage().toStdString(),
                  "Ready.");
    });
    EXPECT_TRUE(runningSeen);
    // OK was not pressed, so the new description can only have been stored by Process.
    EXPECT_NE(e.File().find("Description Saved before the run"), std::string::npos);
    EXPECT_EQ(engines.Starts(Engines::AccountEngineProgID), 1);
    // Box 0 is the data source question, answered with the queued vbYes; box 1 is the outcome.
    ASSERT_EQ(e.Shown().size(), 2u);
    EXPECT_EQ(e.Shown()[1].prompt, "Processing Complete!");
    EXPECT_EQ(e.Shown()[1].style, host::vbInformation);

    // Without the account engine the run fails and says why.
    test::FakeEngines none;
    // The question comes again with the second run, so it needs an answer of its own.
    e.host.msgBox->Answer(host::vbYes);
    e.Show([&](QWidget&) { e.Button("btnProcess")->click(); });
    // Two boxes from the first run, then the question and the failure from the second.
    ASSERT_EQ(e.Shown().size(), 4u);
    // The reason is passed up with a prefix at each step: the run as a whole, the engine
    // concerned, then why it could not start.
    EXPECT_EQ(e.Shown()[3].prompt,
              "TAVO Processing failed: TAVO Account: Unable to start TAVO Account: The class "
              "'TAVOACCT.TAVOACCT' is not registered.");
    EXPECT_EQ(e.Shown()[3].style, host::vbCritical);
}

// The lock has to be tried before the save. Otherwise a refused run would already have changed the
// control file that the other run may be reading.
TEST(FProcessDefMaint, ProcessWhileTheDefinitionRunsElsewhereSavesNothingAndRunsNothing) {
    Editor e;
    test::FakeEngines engines;
    RegisterAccountEngine(engines);
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    const std::string before = e.File();
    // Another run of "Nightly" at work.
    CDefinitionLock other;
    std::string reason;
    // The lock is on the definition's folder. `reason` is printed only if it could not be taken,
    // in which case the rest of the test would prove nothing.
    ASSERT_EQ(other.Take((e.root / "Nightly").string(), reason), CDefinitionLock::Result::Taken)
        << reason;
    e.Show([&](QWidget&) {
        e.Text("txtProcessDescription")->textEdited("Not while another run works");
        e.Button("btnProcess")->click();
    });
    // A single box means that the refusal came before the data source question; no answer is
    // queued for one at this point.
    ASSERT_EQ(e.Shown().size(), 1u);
    EXPECT_EQ(e.Shown()[0].prompt,
              "TAVO Processing failed: The process definition 'Nightly' is already being "
              "processed.");
    EXPECT_EQ(e.Shown()[0].style, host::vbCritical);
    // The typed description must not be in the file, although Process normally saves first.
    EXPECT_EQ(e.File(), before);
    EXPECT_EQ(engines.Starts(Engines::AccountEngineProgID), 0);

    // Once that run has ended, Process saves and runs.
    other.Release();
    // Queued only now, as this is the first press that gets as far as the question.
    e.host.msgBox->Answer(host::vbYes);  // the other data source
    e.Show([&](QWidget&) {
        e.Text("txtProcessDescription")->textEdited("After the other run");
        e.Button("btnProcess")->click();
    });
    // The same editor works again without being reloaded once the lock is released; the earlier
    // refusal leaves nothing behind that blocks it.
    EXPECT_NE(e.File().find("Description After the other run"), std::string::npos);
    EXPECT_EQ(engines.Starts(Engines::AccountEngineProgID), 1);
    // The list still starts with the earlier refusal, so the outcome is taken from its end.
    EXPECT_EQ(e.Shown().back().prompt, "Processing Complete!");
}

// The counterpart for the two buttons that only save: they too must respect a running process,
// keep the window open and leave the file alone.
TEST(FProcessDefMaint, OKAndApplyWhileARunHoldsTheDefinitionWriteNothing) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    const std::string before = e.File();
    const std::string busy = "The process definition 'Nightly' is already being processed.";
    {
        // A run of "Nightly" at work in another program.
        test::DefinitionHolder run(e.root / "Nightly");
        e.Show([&](QWidget& window) {
            e.Text("txtProcessDescription")->textEdited("Not under a run");
            e.Button("btnOK")->click();
            EXPECT_TRUE(window.isVisible());
            e.Button("btnApply")->click();
            EXPECT_TRUE(window.isVisible());
            test::SaveScreenshot({&window}, "FProcessDefMaint-Busy");
        });
        // One box each: the reason, and no second one after it.
        ASSERT_EQ(e.Shown().size(), 2u);
        // The bare reason with an exclamation style. Process reports the same state as critical,
        // with "TAVO Processing failed: " in front.
        EXPECT_EQ(e.Shown()[0].prompt, busy);
        EXPECT_EQ(e.Shown()[0].style, host::vbExclamation | host::vbOKOnly);
        EXPECT_EQ(e.Shown()[1].prompt, busy);
        EXPECT_EQ(e.File(), before);
        // OK was refused, so the window was left through the Cancel that Show presses, and the
        // wrapper reports it as such.
        EXPECT_TRUE(e.wrapper.UserCancel());
    }
    // Once the run has ended, OK writes.
    e.Show([&](QWidget& window) {
        e.Text("txtProcessDescription")->textEdited("After the run");
        e.Button("btnOK")->click();
        EXPECT_FALSE(window.isVisible());
    });
    // Still the two boxes of the refused presses: an OK that succeeds shows none.
    EXPECT_EQ(e.Shown().size(), 2u);
    EXPECT_NE(e.File().find("Description After the run\r\n"), std::string::npos);
    EXPECT_FALSE(e.wrapper.UserCancel());
}

// Another administrator renamed the definition while the editor was open:
// OK, Apply and Process say that its folder no longer exists, one box each,
// and nothing is made in its place.
TEST(FProcessDefMaint, OKApplyAndProcessOfADefinitionRenamedElsewhereSayItsFolderIsGone) {
    Editor e;
    test::FakeEngines engines;
    RegisterAccountEngine(engines);
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    // Done after the load, so the editor still holds the old name and path while the folder is
    // gone.
    fs::rename(e.root / "Nightly", e.root / "Renamed");
    // The slash before the closing quote belongs to the expected text: the editor names its folder
    // with a trailing slash, the path built here has none.
    const std::string gone = "The definition folder '" + (e.root / "Nightly").string() +
                             "/' no longer exists: the process definition 'Nightly' was "
                             "renamed or removed.";
    e.Show([&](QWidget& window) {
        e.Text("txtProcessDescription")->textEdited("Nowhere to go");
        e.Button("btnOK")->click();
        EXPECT_TRUE(window.isVisible());
        e.Button("btnApply")->click();
        // Process stops at this check too. It shows the same text without the "TAVO Processing
        // failed: " prefix and asks nothing about the data source, so no answer is queued.
        e.Button("btnProcess")->click();
        test::SaveScreenshot({&window}, "FProcessDefMaint-Gone");
    });
    // One each for OK, Apply and Process, in that order, with the same text and style.
    ASSERT_EQ(e.Shown().size(), 3u);
    for (const auto& shown : e.Shown()) {
        EXPECT_EQ(shown.prompt, gone);
        EXPECT_EQ(shown.style, host::vbExclamation | host::vbOKOnly);
    }
    // A save that created the folder again would bring back a definition under its old name beside
    // the renamed one.
    EXPECT_FALSE(fs::exists(e.root / "Nightly"));
    EXPECT_EQ(engines.Starts(Engines::AccountEngineProgID), 0);
    // The edit must not follow the folder to its new name either.
    EXPECT_EQ(test::ReadFile(e.root / "Renamed" / "ProcessCntl.txt").find("Nowhere to go"),
              std::string::npos);
}

// Checks the refusal and also where it leaves the user: on the right tab, in the right box, with
// the offending name selected for retyping.
TEST(FProcessDefMaint, OKAndApplyRefuseAnOutputNameThatLeavesTheFolderNamingItsBox) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    const std::string before = e.File();
    const std::string refusal =
        "The Account Output Identifiers File '../escape.txt' leaves the definition folder.\r\n\r\n"
        "A run writes its files into the definition folder only. To fix this problem, change "
        "the name of the Account Output Identifiers File.\r\n\r\nNo control file was saved.";
    e.Show([&](QWidget& window) {
        QLineEdit* ident = e.Text("txtAcctFileIdent");
        // setText fills the box, so that there is text to select later; the signal on the next
        // line tells the window of the change, which setText alone does not.
        ident->setText("../escape.txt");
        ident->textEdited("../escape.txt");
        for (const char* button : {"btnOK", "btnApply"}) {
            // Names the button in a failure message, since both go through the same checks.
            SCOPED_TRACE(button);
            // Elsewhere when the button is pressed.
            Find<QTabWidget>(&window, "sstMain")->setCurrentIndex(0);
            // The outer tab was set back to the first one, so the checks below show that the
            // refusal itself moves to the Account tab. Without that reset the second round would
            // start where the first one ended.
            e.Button(button)->click();
            EXPECT_TRUE(window.isVisible());
            auto* main = Find<QTabWidget>(&window, "sstMain");
            auto* acct = Find<QTabWidget>(&window, "sstACCT");
            EXPECT_EQ(main->currentWidget(), acct);
            EXPECT_EQ(acct->tabText(acct->currentIndex()).toStdString(), "Files");
            // QWidget::focusWidget gives the child that has, or would get, the focus within this
            // window, so the check does not depend on the window being the active one.
            EXPECT_EQ(window.focusWidget(), ident);
            EXPECT_EQ(ident->selectedText().toStdString(), "../escape.txt");
        }
        test::SaveScreenshot({&window}, "FProcessDefMaint-NameLeavesTheFolder");
    });
    // One box each.
    ASSERT_EQ(e.Shown().size(), 2u);
    EXPECT_EQ(e.Shown()[0].prompt, refusal);
    EXPECT_EQ(e.Shown()[0].style, host::vbExclamation | host::vbOKOnly);
    EXPECT_EQ(e.Shown()[1].prompt, refusal);
    // Neither button may write part of the change: the file is the same after two refusals.
    EXPECT_EQ(e.File(), before);
}

// The control file is stored in Windows-1252, which has no Greek capital omega (the bytes CE A9 in
// UTF-8). The save has to refuse it rather than put a substitute character in its place.
TEST(FProcessDefMaint, ADescriptionOutsideWindows1252CannotBeSaved) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    const std::string before = e.File();
    e.Show([&](QWidget& window) {
        e.Text("txtProcessDescription")->textEdited(QString::fromUtf8("Nightly \xCE\xA9 run"));
        e.Button("btnOK")->click();
        EXPECT_TRUE(window.isVisible());
    });
    ASSERT_EQ(e.Shown().size(), 1u);
    EXPECT_EQ(e.Shown()[0].prompt,
              "Unable to update the Process control file: Unable to save control file '" +
                  (e.root / "Nightly" / "ProcessCntl.txt").string() +
                  "': line 1 holds characters that cannot be saved: \xCE\xA9\r\n\r\n"
                  "No control file was saved: the changes to ProcessCntl.txt were not written.");
    EXPECT_EQ(e.File(), before);
}

// The button is clicked without showing the editor; only the picker opens.
TEST(FProcessDefMaint, BrowseLeftWithCancelChangesNothing) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    test::WindowScript script;
    bool asked = false;
    // Registered before the click, because the click returns only when the picker has closed.
    // `asked` shows that the picker did open; without it an unchanged box would prove nothing.
    script.When("FSelectDSN", [&](QWidget& picker) {
        asked = true;
        Find<QPushButton>(&picker, "btnCancel")->click();
    });
    e.Button("btnProcessBrowseDSN")->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(e.Text("txtProcessDSN")->text().toStdString(), "ProcDsn");
}

// First the boxes that enable, disable or rename each other, then a name collision that blocks OK,
// then the same OK once the name is put right.
TEST(FProcessDefMaint, AccountSettingsFollowTheirRulesAndCollidingNamesAreRefused) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    const std::string before = e.File();
    e.Show([&](QWidget& window) {
        auto* main = Find<QTabWidget>(&window, "sstMain");
        auto* account = Find<QTabWidget>(&window, "sstACCT");
        main->setCurrentWidget(account);
        EXPECT_EQ(dynamic_cast<CFormWindow&>(window).HelpTopic(), "tavo_account_options");
        // The title is put together from the definition path and name, so the user sees which
        // folder the names below belong to.
        EXPECT_EQ(Find<QGroupBox>(&window, "fraAcctInputFiles")->title().toStdString(),
                  "[ Input File - located at " + e.root.path().string() + "/Nightly ]");
        auto* dates = Find<QComboBox>(&window, "cmbAcctDateSelection");
        EXPECT_EQ(dates->count(), 11);
        EXPECT_FALSE(Find<QDateEdit>(&window, "dtpAcctStartDate")->isEnabled());
        // Entry 0 leaves the start date disabled and entry 1 enables it, so the two checks around
        // this line cover both states.
        dates->setCurrentIndex(1);
        EXPECT_TRUE(Find<QDateEdit>(&window, "dtpAcctStartDate")->isEnabled());
        // This one choice has three effects: the detail label reads "Summary", the identifiers
        // file is disabled, and the account control file gets PROCESS TAVO SUMMARY RECORDS.
        Find<QComboBox>(&window, "cmbAcctProcessType")->setCurrentIndex(3);
        EXPECT_EQ(Find<QLabel>(&window, "lblAcctDetailFilename")->text().toStdString(), "Summary");
        EXPECT_FALSE(e.Text("txtAcctFileIdent")->isEnabled());
        test::SaveScreenshot({&window}, "FProcessDefMaint-AccountGeneral");
        account->setCurrentIndex(1);
        EXPECT_EQ(dynamic_cast<CFormWindow&>(window).HelpTopic(), "tavo_account_options_files");
        test::SaveScreenshot({&window}, "FProcessDefMaint-AccountFiles");
        EXPECT_FALSE(e.Text("txtXSRPFile")->isEnabled());
        e.Check("ChkCreateXSRPFile")->click();
        EXPECT_TRUE(e.Text("txtXSRPFile")->isEnabled());
        // The account input named like the bill output: refused, nothing saved.
        e.Text("txtAcctInputFile")->textEdited("BillDetail.txt");
        // BillDetail.txt is the BillDetailFile of the fixture's control file, so one name would
        // serve as both the account input and the bill output.
        e.Button("btnOK")->click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(e.File(), before);
        // Giving the box its old name back is enough for the next OK to pass; the other edits made
        // before the refusal are still there and get saved.
        e.Text("txtAcctInputFile")->textEdited("CurrentXsr.txt");
        e.Button("btnOK")->click();
        EXPECT_FALSE(window.isVisible());
    });
    ASSERT_EQ(e.Shown().size(), 1u);
    // rfind with position 0 can match only at the start, so this compares the opening sentence and
    // leaves the rest of the message open.
    EXPECT_EQ(e.Shown()[0].prompt.rfind(
                  "The Account Input File has the name as the Bill Output Detail File.", 0),
              0u);
    EXPECT_EQ(e.Shown()[0].style, host::vbExclamation);
    EXPECT_NE(e.File().find("CreateXSRPFile Yes"), std::string::npos);
    // The fixture does not write this file; saving from the editor creates it.
    const std::string acct = ReadFile(e.root / "Nightly" / "AcctCntl.txt");
    EXPECT_NE(acct.find("PROCESS TAVO SUMMARY RECORDS"), std::string::npos) << acct;
}

// Each setting is changed in the window and then looked up in the file that stores it: the bill
// rules in BillCntl.txt, the input name in ProcessCntl.txt.
TEST(FProcessDefMaint, BillSettingsFollowTheirRules) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    e.Show([&](QWidget& window) {
        auto* main = Find<QTabWidget>(&window, "sstMain");
        auto* bill = Find<QTabWidget>(&window, "sstBILL");
        main->setCurrentWidget(bill);
        EXPECT_EQ(dynamic_cast<CFormWindow&>(window).HelpTopic(), "tavo_bill_options");
        EXPECT_EQ(Find<QComboBox>(&window, "cmbBillDefaultCloseDay")->count(), 32);
        EXPECT_EQ(Find<QComboBox>(&window, "cmbBILLPeriod")->count(), 13) << "12 periods";
        // The report date warning while the window is shown.
        Find<QComboBox>(&window, "cmbBillReportDateSelection")->setCurrentIndex(2);
        test::SaveScreenshot({&window}, "FProcessDefMaint-BillGeneral");
        bill->setCurrentIndex(4);
        EXPECT_EQ(dynamic_cast<CFormWindow&>(window).HelpTopic(), "tavo_bill_options_proration");
        auto* length = e.Text("txtBillProrationMatchLength");
        // 0 goes with a disabled box. Choosing proration type 3 below enables it and raises the
        // value to 1, so an enabled length does not start at zero.
        EXPECT_EQ(length->text().toStdString(), "0");
        EXPECT_FALSE(length->isEnabled());
        Find<QRadioButton>(&window, "optBillProrationType(3)")->click();
        EXPECT_TRUE(length->isEnabled());
        EXPECT_EQ(length->text().toStdString(), "1");
        length->setText("200");
        // The limit is applied when the edit is signalled: 200 goes in and the box is set back to
        // 128.
        length->textEdited("200");
        EXPECT_EQ(length->text().toStdString(), "128");
        test::SaveScreenshot({&window}, "FProcessDefMaint-BillProration");
        // The account detail name carries into the bill input.
        e.Text("txtAcctFileDetail")->textEdited("Sorted.txt");
        // Both names were Detail.txt in the control file. Editing the account output alone changes
        // the bill input too, so the bill engine goes on reading what the account engine writes.
        EXPECT_EQ(e.Text("txtBillInputFile")->text().toStdString(), "Sorted.txt");
        e.Button("btnOK")->click();
    });
    // The one box is the warning raised by changing the report date selection. It does not stop
    // the change, which is saved as REPORT DATE **RNDATE.
    ASSERT_EQ(e.Shown().size(), 1u);
    EXPECT_EQ(e.Shown()[0].prompt,
              "Warning: The default should only be changed from Auto based on consultation with "
              "TAVO Lab, Inc.");
    const std::string bill = ReadFile(e.root / "Nightly" / "BillCntl.txt");
    EXPECT_NE(bill.find("PRORATE MONEY"), std::string::npos) << bill;
    EXPECT_NE(bill.find("REPORT DATE **RNDATE"), std::string::npos) << bill;
    EXPECT_NE(e.File().find("BillInputFile Sorted.txt"), std::string::npos);
}

// Opens a second window from inside the first, so it registers both handlers on one script instead
// of using Show, and has to press Cancel itself.
TEST(FProcessDefMaint, BrowseAndEditOfTheInputFilesAndTheProrationTable) {
    Editor e;
    test::ScopedCommonDialogs dialogs;
    // Lies beside the definition folder, not in it. The file exists, but its bare name does not
    // lead to it from "Nightly".
    const fs::path elsewhere = e.root.Write("elsewhere/Feed.txt", "data\r\n");
    // Ends in a slash because the expected message joins folder and file name this way.
    const std::string folder = (e.root / "Nightly").string() + "/";
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    test::WindowScript script;
    bool editorShown = false;
    script.When("FProcessDefMaint", [&](QWidget& window) {
        // An input file chosen in another folder: its name alone.
        dialogs.dialogs->ChooseFile(elsewhere.string());
        e.Button("btnBillBrowseInput")->click();
        EXPECT_EQ(e.Text("txtBillInputFile")->text().toStdString(), "Feed.txt");
        ASSERT_EQ(dialogs.dialogs->fileRequests.size(), 1u);
        EXPECT_EQ(dialogs.dialogs->fileRequests[0].title, "TAVO Bill Input File");
        // Edit of it: the file is not in the definition folder.
        e.Button("btnBillEditInput")->click();
        // The proration table: a new name in the folder is created and kept by its name.
        Find<QRadioButton>(&window, "optBillProrationType(2)")->click();
        // Queues the dialog's answer ahead of the click that opens it. Shares.txt does not exist
        // yet at this point.
        dialogs.dialogs->ChooseFile(folder + "Shares.txt");
        e.Button("btnBillBrowseProrationTable")->click();
        EXPECT_EQ(e.Text("txtBillProrationTable")->text().toStdString(), "Shares.txt");
        // The file is made by browsing, not by saving; the window is later left with Cancel.
        EXPECT_TRUE(fs::exists(folder + "Shares.txt"));
        // Opens the table editor while this handler is still running. Its own handler below closes
        // it, and only then does the next line run.
        e.Button("btnBillEditProrationTable")->click();
        e.Button("btnCancel")->click();
    });
    script.When("FProrationTableMaint", [&](QWidget& editor) {
        editorShown = true;
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    e.wrapper.ShowForm(1);
    EXPECT_TRUE(editorShown);
    // Only the edit of Feed.txt fails. Browsing kept the name without its folder, so the editor
    // looks for it in "Nightly" and does not find it.
    ASSERT_EQ(e.Shown().size(), 1u);
    EXPECT_EQ(e.Shown()[0].prompt, "File '" + folder + "Feed.txt' could not be found.");
}

// Shows that grid contents are checked before the first file is written, and that the refusal
// leads back to the faulty cell, even from another tab.
TEST(FProcessDefMaint, BillGridsAreCheckedBeforeAnythingIsSaved) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    const std::string before = e.File();
    e.Show([&](QWidget& window) {
        auto* main = Find<QTabWidget>(&window, "sstMain");
        auto* bill = Find<QTabWidget>(&window, "sstBILL");
        main->setCurrentWidget(bill);
        bill->setCurrentIndex(2);
        EXPECT_EQ(dynamic_cast<CFormWindow&>(window).HelpTopic(), "tavo_bill_options_define");
        auto* fields = Find<CEditGrid>(&window, "grdBillIEFields");
        e.Button("btnBillIEFieldsAddEntry")->click();
        e.Button("btnBillIEFieldsAddEntry")->click();
        // The heading row counts, so two added entries make three rows and the data starts at row
        // 1.
        EXPECT_EQ(fields->Rows(), 3);
        fields->SetTextMatrix(1, 0, "D1");
        // The text is set from code, so the signal that normally follows an edit by the user is
        // emitted by hand after each cell.
        fields->cellEdited(1, 0);
        fields->SetTextMatrix(1, 1, "10");
        fields->cellEdited(1, 1);
        fields->SetTextMatrix(1, 2, "4");
        fields->cellEdited(1, 2);
        fields->SetTextMatrix(2, 0, "P2");
        fields->cellEdited(2, 0);
        test::SaveScreenshot({&window}, "FProcessDefMaint-BillDefineFields");
        // Row 2 has no offset: refused, the cell shown, nothing written.
        bill->setCurrentIndex(0);
        // The first bill tab is in front when OK is pressed. The checks below therefore show that
        // the refusal brings back tab 2 and selects row 2, column 1, the empty Offset.
        e.Button("btnOK")->click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(bill->currentIndex(), 2);
        EXPECT_EQ(fields->Row(), 2);
        EXPECT_EQ(fields->Col(), 1);
        EXPECT_EQ(e.File(), before);
        // Removes the current row, which the refusal has just set to row 2. The heading and D1 are
        // left, and D1 is what DEFINE D1 10 4 later confirms.
        e.Button("btnBillIEFieldsRemoveEntry")->click();
        EXPECT_EQ(fields->Rows(), 2);
        // The records: identifiers offered from the fields, a new record excluded.
        bill->setCurrentIndex(3);
        e.Button("btnBillIERecordsAddEntry")->click();
        auto* records = Find<CEditGrid>(&window, "grdBillIERecords");
        // The new record is saved as it stands, without another edit, and appears as EXCLUDE in
        // the file.
        EXPECT_EQ(records->TextMatrix(1, 0).toStdString(), "Exclude");
        e.Button("btnOK")->click();
        EXPECT_FALSE(window.isVisible());
    });
    ASSERT_EQ(e.Shown().size(), 1u);
    EXPECT_EQ(e.Shown()[0].prompt, "Define Fields row 2: the Offset must be a whole number.");
    const std::string bill = ReadFile(e.root / "Nightly" / "BillCntl.txt");
    EXPECT_NE(bill.find("DEFINE D1 10 4"), std::string::npos) << bill;
    EXPECT_NE(bill.find("EXCLUDE"), std::string::npos) << bill;
}

// Follows a field through the grid's insert command into the control file, and opens the
// conversion table from the name typed in its box.
TEST(FProcessDefMaint, AccountCodeGridsTakeTheirSlotCommandsAndTheTableOpens) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    test::WindowScript script;
    bool tableShown = false;
    script.When("FProcessDefMaint", [&](QWidget& window) {
        auto* account = Find<QTabWidget>(&window, "sstACCT");
        Find<QTabWidget>(&window, "sstMain")->setCurrentWidget(account);
        account->setCurrentIndex(2);
        EXPECT_EQ(dynamic_cast<CFormWindow&>(window).HelpTopic(), "tavo_account_options_accounts");
        auto* grid = Find<CEditGrid>(&window, "grdAcctAccountFields");
        // One heading row and ten field slots. The number of rows is fixed: inserting moves
        // contents down instead of adding a slot.
        EXPECT_EQ(grid->Rows(), 11);
        EXPECT_EQ(grid->TextMatrix(1, 0).toStdString(), "Field 0");
        grid->SetTextMatrix(1, 1, "ACCT");
        grid->cellEdited(1, 1);
        grid->SetTextMatrix(1, 2, "1");
        grid->cellEdited(1, 2);
        grid->SetTextMatrix(1, 3, "8");
        grid->cellEdited(1, 3);
        // Insert works on the current row, so the cell is chosen first. ACCT then moves from row 1
        // to row 2, that is from Field 0 to Field 1, which is why the file ends up with ACCOUNT
        // FIELD1,ACCT,1,8.
        grid->SetCurrentCell(1, 1);
        e.Button("btnAcctAccountFieldsInsertRow")->click();
        EXPECT_EQ(grid->TextMatrix(2, 1).toStdString(), "ACCT");
        EXPECT_EQ(grid->TextMatrix(1, 1).toStdString(), "");
        test::SaveScreenshot({&window}, "FProcessDefMaint-AccountCodes");
        e.root.Write("Nightly/AcctConvTable.txt", "1,9,A\r\n");
        e.Text("txtAcctConversionTable")->textEdited("AcctConvTable.txt");
        // The table was written into the definition folder just before, so the name in the box
        // leads to a real file when Edit is pressed.
        e.Button("btnAcctEditConversionTable")->click();
        e.Button("btnOK")->click();
    });
    // Runs nested in the handler above: the table window opens from its Edit button and must close
    // before OK can be pressed.
    script.When("FAcctTableMaint", [&](QWidget& table) {
        tableShown = true;
        Find<QPushButton>(&table, "btnCancel")->click();
    });
    e.wrapper.ShowForm(1);
    EXPECT_TRUE(tableShown);
    EXPECT_NE(e.File().find("AcctCodeConversionTable AcctConvTable.txt"), std::string::npos);
    const std::string acct = ReadFile(e.root / "Nightly" / "AcctCntl.txt");
    EXPECT_NE(acct.find("ACCOUNT FIELD1,ACCT,1,8"), std::string::npos) << acct;
}

// Checks the layout of the grid and then one shift, from its cells to its line in the account
// control file.
TEST(FProcessDefMaint, ShiftsAreEditedPerDayAndSaved) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    e.Show([&](QWidget& window) {
        auto* account = Find<QTabWidget>(&window, "sstACCT");
        Find<QTabWidget>(&window, "sstMain")->setCurrentWidget(account);
        account->setCurrentIndex(3);
        EXPECT_EQ(dynamic_cast<CFormWindow&>(window).HelpTopic(), "tavo_account_options_shifts");
        auto* shifts = Find<CEditGrid>(&window, "grdAcctShifts");
        // A heading row and one row for each day of the week, with Monday in row 2. Column 0 holds
        // the day's name.
        EXPECT_EQ(shifts->Rows(), 8);
        EXPECT_EQ(shifts->Cols(), 19);
        EXPECT_EQ(shifts->TextMatrix(2, 0).toStdString(), "Monday");
        EXPECT_EQ(shifts->TextMatrix(0, 18).toStdString(), "End Time");
        shifts->SetTextMatrix(2, 1, "1");
        shifts->cellEdited(2, 1);
        // The time is shown with a colon and stored without it: shift 1 and 07:45 in the Monday
        // row become SHIFT MON 1 0745.
        shifts->SetTextMatrix(2, 2, "07:45");
        shifts->cellEdited(2, 2);
        test::SaveScreenshot({&window}, "FProcessDefMaint-Shifts");
        e.Button("btnOK")->click();
    });
    const std::string acct = ReadFile(e.root / "Nightly" / "AcctCntl.txt");
    EXPECT_NE(acct.find("SHIFT MON 1 0745"), std::string::npos) << acct;
}

// Tab is handled by the grid while a cell is being edited; otherwise it would move the focus out
// of the grid.
TEST(FProcessDefMaint, TabOnTheLastFieldCellWrapsToTheFirst) {
    Editor e;
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    e.Show([&](QWidget& window) {
        auto* bill = Find<QTabWidget>(&window, "sstBILL");
        Find<QTabWidget>(&window, "sstMain")->setCurrentWidget(bill);
        bill->setCurrentIndex(2);
        e.Button("btnBillIEFieldsAddEntry")->click();
        e.Button("btnBillIEFieldsAddEntry")->click();
        auto* fields = Find<CEditGrid>(&window, "grdBillIEFields");
        // Two entries were added, so row 2 is the last one, and column 3 is its last column.
        fields->SetCurrentCell(2, 3);
        fields->setFocus();
        ASSERT_TRUE(fields->EditCell());
        // The cell's editor holds the focus once EditCell has succeeded, and the key has to go to
        // that widget, as it would from the keyboard.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(editor, &tab);
        // Row 1, not row 0, since the first row is the heading.
        EXPECT_EQ(fields->Row(), 1);
        EXPECT_EQ(fields->Col(), 0);
    });
}

TEST(FProcessDefMaint, TheResultViewersShowCountWrapAndCopy) {
    Editor e;
    // Only the account engine's message file is written. The bill viewer is left without one, so
    // the test sees a filled and an empty viewer side by side.
    e.root.Write("Nightly/AcctMsg.txt", "first line\r\nsecond line\r\nthird\r\n");
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    e.Show([&](QWidget& window) {
        auto* main = Find<QTabWidget>(&window, "sstMain");
        // Choosing "Process Results" shows both message files.
        main->setCurrentWidget(Find<QTabWidget>(&window, "sstResults"));
        auto* acct = Find<QPlainTextEdit>(&window, "grdResultsAcctFileViewer");
        EXPECT_TRUE(acct->isReadOnly());
        // The file's CRLF ends are shown as single newlines.
        EXPECT_EQ(acct->toPlainText().toStdString(), "first line\nsecond line\nthird\n");
        // Three line ends give four lines, as the empty one after the last newline is counted.
        EXPECT_EQ(Find<QLabel>(&window, "lblResultsAcctLineCnt")->text().toStdString(),
                  "4 lines.");
        // Only the start is compared; the rest of the label is left open.
        EXPECT_EQ(Find<QLabel>(&window, "lblResultsAcctViewDescription")
                      ->text()
                      .toStdString()
                      .rfind("Account Message File from ", 0),
                  0u);
        EXPECT_EQ(Find<QLabel>(&window, "lblResultsBillViewDescription")->text().toStdString(),
                  "Bill Message File (not available)");
        EXPECT_EQ(Find<QLabel>(&window, "lblResultsBillLineCnt")->text().toStdString(),
                  "No lines.");
        test::SaveScreenshot({&window}, "FProcessDefMaint-Results");
        // No account result files were written, so the buttons that would view them stay disabled.
        EXPECT_FALSE(Find<QPushButton>(&window, "btnResultsAcctViewXSRPlus")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(&window, "btnResultsAcctViewException")->isEnabled());

        Find<QCheckBox>(&window, "chkResultsAcctWordWrap")->click();
        EXPECT_EQ(acct->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        Find<QCheckBox>(&window, "chkResultsAcctWordWrap")->click();
        EXPECT_EQ(acct->lineWrapMode(), QPlainTextEdit::NoWrap);

        // Copy: a selection, then the whole text.
        QTextCursor cursor = acct->textCursor();
        // Anchor at 0 and position at 5 select the five letters of "first".
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        acct->setTextCursor(cursor);
        Find<QPushButton>(&window, "btnResultsAcctClipboard")->click();
        EXPECT_EQ(e.host.clipboard->text, "first");
        cursor.clearSelection();
        // textCursor() returned a copy, so clearing the selection changes the editor only once the
        // cursor is set back. Without a selection the same button copies the whole text.
        acct->setTextCursor(cursor);
        Find<QPushButton>(&window, "btnResultsAcctClipboard")->click();
        EXPECT_EQ(e.host.clipboard->text, "first line\nsecond line\nthird\n");

        // Another program gets only a plain data file.
        Find<QCheckBox>(&window, "chkResultsBillUseExternalViewer")->click();
        // With the external viewer chosen the message file is refused with "Access denied". The
        // label checked next keeps its text, so a refusal does not disturb what is on display.
        Find<QPushButton>(&window, "btnResultsBillViewResults")->click();
        EXPECT_EQ(Find<QLabel>(&window, "lblResultsBillViewDescription")->text().toStdString(),
                  "Bill Message File (not available)") << "kept";
        auto* results = Find<QTabWidget>(&window, "sstResults");
        results->setCurrentIndex(2);
        EXPECT_EQ(dynamic_cast<CFormWindow&>(window).HelpTopic(), "process_results_viewer");
    });
    // At least three, because the boxes are then read by index: the two copy messages and the
    // refusal, in the order of the clicks.
    ASSERT_GE(e.Shown().size(), 3u);
    EXPECT_EQ(e.Shown()[0].prompt, "The selected data has been copied to the clipboard.");
    EXPECT_EQ(e.Shown()[1].prompt, "The file contents have been copied to the clipboard.");
    EXPECT_EQ(e.Shown()[2].prompt, "Unable to use external viewer: Access denied");
}

struct ViewedTextCase {
    const char* label;
    std::string bytes;  ///< of the account message file
    // The text expected in the viewer, in UTF-8 and with bare newlines, whatever encoding the file
    // had.
    std::string shown;
};

// A result file is shown as other text files are read: UTF-8 past its mark,
// UTF-8 without a mark when its bytes are UTF-8 beyond ASCII (also one that
// holds the replacement character), else Windows-1252, what the engines write.
// The editor is opened as an administrator does: the main window's process
// definitions, Edit, Process Results.
TEST(FProcessDefMaint, TheResultViewerReadsUtf8AndWindows1252Files) {
    // In the Windows1252 case E9 is followed by a space, which cannot be UTF-8, so the file is
    // read as Windows-1252 and 80 becomes the euro sign. The marked case is split into two
    // literals on purpose: a hex escape takes as many hex digits as follow, so in one literal the
    // C, a and f of "Caf" would be read as part of \xBF.
    const ViewedTextCase cases[] = {
        {"Utf8", "Caf\xC3\xA9 total\r\n", "Caf\xC3\xA9 total\n"},
        {"Utf8Marked",
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9\r\n",
         "Caf\xC3\xA9\n"},
        {"Utf8WithReplacementCharacter", "Caf\xC3\xA9 \xEF\xBF\xBD\r\n",
         "Caf\xC3\xA9 \xEF\xBF\xBD\n"},
        {"Windows1252", "Caf\xE9 \x80 5\r\n", "Caf\xC3\xA9 \xE2\x82\xAC 5\n"},
    };
    // Used here for its folder, settings and scripted host; the window under test is the one the
    // main window opens.
    Editor e;
    // Set on the shared settings object, which is then given to the main window's environment, so
    // that its list finds "Nightly".
    e.settings->SetProcessDefinitionPath(e.root.path().string());
    test::ConnectedMainWindow main;
    main.env.settingsObject = e.settings;
    AddProcessingWindows(main.controller.RegisteredWindows());
    for (const ViewedTextCase& c : cases) {
        SCOPED_TRACE(c.label);
        e.root.Write("Nightly/AcctMsg.txt", c.bytes);
        // Stays in place if the editor is not reached, so the comparison fails instead of passing
        // on an empty text.
        std::string shown = "<not shown>";
        // Made anew for each case, as its handlers refer to `shown` and `c` of this round.
        test::WindowScript script;
        script
            .When("FProcessDefLstMaint",
                  [](QWidget& list) {
                      Find<CKeyedList>(&list, "lvwMain")->SelectKey("PID#Nightly");
                      // Edit opens the editor modally, so the OK on the next line closes the list
                      // only after the editor's own handler has finished.
                      Find<QPushButton>(&list, "btnEdit")->click();
                      Find<QPushButton>(&list, "btnOK")->click();
                  })
            .When("FProcessDefMaint", [&](QWidget& window) {
                Find<QTabWidget>(&window, "sstMain")
                    ->setCurrentWidget(Find<QTabWidget>(&window, "sstResults"));
                shown = Find<QPlainTextEdit>(&window, "grdResultsAcctFileViewer")
                            ->toPlainText()
                            .toStdString();
                test::SaveScreenshot({&window}, std::string("FProcessDefMaint-Viewer-") + c.label);
                Find<QPushButton>(&window, "btnCancel")->click();
            });
        // The list and the editor both open and close within this call, so `shown` can be compared
        // right after it.
        main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
        EXPECT_EQ(shown, c.shown);
    }
    // The streamed part is evaluated only when the check fails, that is when the list has a first
    // entry.
    EXPECT_TRUE(e.Shown().empty()) << e.Shown()[0].prompt;
}

/// The account level table holding the structure "Divisions": three levels
/// from offset 4, of the account lengths 2, 4 and 6.
void DefineDivisions(const std::shared_ptr<ado::Connection>& conn,
                     const std::shared_ptr<CConfigSettings>& settings) {
    // The table must exist before the store writes to it. This helper returns void because ASSERT
    // macros need that, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop on a failure in
    // here.
    test::CreateTables(conn, settings, {EAdminTable_ConfigAccountLevel});
    CTableAccountStructure store;
    store.SetAdoConnectionRef(conn);
    store.SetConfigSettingsRef(settings.get());
    // Both dimensions count from 1: the first picks length (1) or name (2), the second the level.
    // Level 3, for example, gets the length 6 and the name "Level 3".
    vb::VariantArray levels({{1, 2}, {1, 3}});
    for (long i = 1; i <= 3; ++i) {
        levels.At(1, i) = static_cast<int32_t>(2 * i);
        levels.At(2, i) = "Level " + std::to_string(i);
    }
    ASSERT_TRUE(store.DefineAccountStructure("Divisions", 4, vb::Variant(std::move(levels)), 3))
        << store.LastErrorMessage();
}

/// The editor over a database holding account code structures.
class EditorStructures : public test::DatabaseTest {};

TEST_P(EditorStructures, PopulateFieldsFillsTheClientSearchFromAStructure) {
    if (IsSkipped()) return;
    Editor e;
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(db->ConnectionString());
    // Has to come before the list is opened in the editor, since "Divisions" is read from the
    // database at that point.
    ASSERT_NO_FATAL_FAILURE(DefineDivisions(conn, settings));
    e.wrapper.AdoConnectionRef(conn);
    // Replaces the fixture's settings, whose connection string does not point to the test
    // database.
    e.wrapper.ConfigSettingsRef(settings);
    ASSERT_TRUE(e.wrapper.RefreshDefinition());
    e.Show([&](QWidget& window) {
        auto* bill = Find<QTabWidget>(&window, "sstBILL");
        Find<QTabWidget>(&window, "sstMain")->setCurrentWidget(bill);
        bill->setCurrentIndex(5);
        auto* list = Find<QComboBox>(&window, "cmbBillAcctStruct");
        EXPECT_EQ(list->currentText().toStdString(), "None");
        // The structures are loaded when the list drops down: before it the box reads "None",
        // afterwards "Divisions".
        list->showPopup();
        list->hidePopup();
        EXPECT_EQ(list->currentText().toStdString(), "Divisions");
        e.Button("btnBillPopulateSearchFields")->click();
        // Offset 4 and the third length 6 come from the structure. It has three levels, so the
        // fourth length stays empty.
        EXPECT_EQ(e.Text("txtBillClientSearchOffset")->text().toStdString(), "4");
        EXPECT_EQ(e.Text("txtBillClientSearchLength3")->text().toStdString(), "6");
        EXPECT_EQ(e.Text("txtBillClientSearchLength4")->text().toStdString(), "");
        test::SaveScreenshot({&window}, "FProcessDefMaint-BillClient");
    });
}

INSTANTIATE_TEST_SUITE_P(Db, EditorStructures, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

/// The editor opened through the main window over a database holding the
/// account code structure "Divisions", whose SQLite data source waits half a
/// second for another program's lock.
class EditorStructureUnread : public ::testing::TestWithParam<test::DbKind> {
  protected:
    // Builds the main window first, because its connection is the one used to create the structure
    // and later the one that is made to fail. The settings are completed before a window can read
    // them.
    void SetUp() override {
        main = std::make_unique<test::ConnectedMainWindow>(
            GetParam(), GetParam() == test::DbKind::SQLite ? ";Timeout=500" : "");
        const test::TestDatabase& db = main->env.Database();
        // The skip returns from SetUp at once, so nothing below runs without a database.
        if (!db.Available()) GTEST_SKIP() << db.SkipReason();
        conn = main->controller.AdoConnection();
        ASSERT_NE(conn, nullptr);
        settings->SetConnectionString(main->env.DatabaseConnectionString());
        main->env.settingsObject = settings;
        ASSERT_NO_FATAL_FAILURE(DefineDivisions(conn, settings));
        settings->SetProcessDefinitionPath(root.path().string());
        AddProcessingWindows(main->controller.RegisteredWindows());
    }

    // Declared first, so the host is in place before the main window is created in SetUp and is
    // destroyed after it.
    host::ScopedScriptedHost host;
    std::unique_ptr<test::ConnectedMainWindow> main;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    std::shared_ptr<ado::Connection> conn;
    test::TempDir root;
};

// A way of making the structure unreadable, with the name used for its trace, its definition
// folder and its screenshot. The result is a shared_ptr<void> so that a case can return an object
// of its own type; the pointer still runs the right destructor when it is released.
struct UnreadCase {
    const char* label;
    /// Keeps the structure from being read until the returned object ends.
    std::function<std::shared_ptr<void>(const test::TestDatabase&,
                                        std::shared_ptr<ado::Connection>)>
        fail;
};

// "Populate Fields" whose structure cannot be read (another program's lock,
// or, on PostgreSQL, the session ended by the server) says why and leaves the client search fields as
// they were, so OK stores none of them.
TEST_P(EditorStructureUnread, PopulateFieldsThatCannotReadTheStructureChangesNoField) {
    // The first case returns an object that makes the table readable again when it is destroyed.
    // The second ends the session behind the shared connection and has nothing to give back, so it
    // stands last, where no later case needs that connection.
    const UnreadCase cases[] = {
        {"Unreadable",
         [](const test::TestDatabase& db, std::shared_ptr<ado::Connection> c) {
             return std::make_shared<test::UnreadableTables>(
                 db, std::move(c), std::vector<std::string>{"TAVOConfigAccountLevel"});
         }},
        {"ConnectionEnded",
         [](const test::TestDatabase& db, std::shared_ptr<ado::Connection> c) {
             test::EndConnection(db, *c);
             return std::shared_ptr<void>();
         }},
    };
    for (const UnreadCase& c : cases) {
        // An SQLite file removed under the connection is still read through it.
        if (GetParam() == test::DbKind::SQLite && std::string(c.label) == "ConnectionEnded")
            continue;
        SCOPED_TRACE(c.label);
        // A folder for each case, such as "DefUnreadable", so that one case does not start from a
        // file the other has saved.
        const std::string name = std::string("Def") + c.label;
        fs::create_directory(root / name);
        CControlFileBill bill;
        bill.DefinitionPath(root.path().string());
        bill.DefinitionName(name);
        ASSERT_TRUE(bill.LoadFile());
        // Offset 7 with lengths 3 and 5 is chosen to differ from "Divisions" in all four boxes
        // read below: that would give 4, 2, 4 and 6. Even a partly applied structure would show.
        bill.SetField_DefineBreakField(7, 3, 5, 0, 0, 0, 0, 0, 0, 0);
        ASSERT_TRUE(bill.SaveFile()) << bill.LastErrorMessage();
        // The exact bytes after the seeding save, to be compared with the file after OK.
        const std::string stored = ReadFile(root / name / "BillCntl.txt");
        std::vector<std::string> fields;
        std::string prompt;
        test::WindowScript script;
        script
            .When("FProcessDefLstMaint",
                  [&](QWidget& list) {
                      Find<CKeyedList>(&list, "lvwMain")
                          ->SelectKey(QString::fromStdString("PID#" + name));
                      Find<QPushButton>(&list, "btnEdit")->click();
                      Find<QPushButton>(&list, "btnOK")->click();
                  })
            .When("FProcessDefMaint", [&](QWidget& window) {
                auto* tabs = Find<QTabWidget>(&window, "sstBILL");
                Find<QTabWidget>(&window, "sstMain")->setCurrentWidget(tabs);
                tabs->setCurrentIndex(5);
                auto* list = Find<QComboBox>(&window, "cmbBillAcctStruct");
                // The list is opened while the database can still be read, so that "Divisions" can
                // be chosen; only the reading of its levels fails later.
                list->showPopup();
                list->hidePopup();
                EXPECT_EQ(list->currentText().toStdString(), "Divisions");
                // Earlier boxes must not count, as the check below allows exactly one.
                host.msgBox->shown.clear();
                {
                    // Holds the failure for this block only, so a lock is gone again before the
                    // screenshot and OK.
                    const std::shared_ptr<void> unread = c.fail(main->env.Database(), conn);
                    Find<QPushButton>(&window, "btnBillPopulateSearchFields")->click();
                }
                EXPECT_EQ(host.msgBox->Prompts().size(), 1u);
                // Joined in a loop instead of read by index, so an empty list gives an empty text
                // and a failed check, not an access out of range.
                for (const std::string& shown : host.msgBox->Prompts()) prompt += shown;
                for (const char* box :
                     {"txtBillClientSearchOffset", "txtBillClientSearchLength1",
                      "txtBillClientSearchLength2", "txtBillClientSearchLength3"})
                    fields.push_back(Find<QLineEdit>(&window, box)->text().toStdString());
                test::SaveScreenshot({&window},
                                     std::string("FProcessDefMaint-structure-unread-") + c.label);
                // OK still works after the failed read and closes the window. It saves the fields
                // as they are, which is why the file has to come out identical.
                Find<QPushButton>(&window, "btnOK")->click();
                EXPECT_FALSE(window.isVisible());
            });
        main->controller.NodeClick("KEY_PROCESS_DEFINITIONS");
        const std::string reasonFollows = "Unable to load account code structure: ";
        EXPECT_EQ(prompt.rfind(reasonFollows, 0), 0u) << prompt;
        // The wording of the reason depends on the database and the kind of failure, so the test
        // asks only that some text follows the prefix.
        EXPECT_GT(prompt.size(), reasonFollows.size()) << prompt;
        // The seeded values are unchanged. The third length was stored as 0 and is shown as an
        // empty box.
        EXPECT_EQ(fields, (std::vector<std::string>{"7", "3", "5", ""}));
        EXPECT_EQ(ReadFile(root / name / "BillCntl.txt"), stored);
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(EditorStructureUnread);

}  // namespace
}  // namespace tavo
