// The definition editor, opened through the main window, while another
// administrator changes or removes the same definition.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "processing/CControlFileProcess.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CEditGrid.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Find;

/// Ticks an item of the bill engine's general options: 0 "Back Load Data", 1
/// "Normalize CPU Values", 2 "Use Shift Codes".
void TickBillOption(QWidget& editor, int item) {
    Find<QListWidget>(&editor, "lvwBillGeneralOptions")->item(item)->setCheckState(Qt::Checked);
}

void Click(QWidget& editor, const char* button) {
    Find<QPushButton>(&editor, button)->click();
}

/// Types `text` into a box as the user does.
void Type(QWidget& window, const char* box, const char* text) {
    auto* edit = Find<QLineEdit>(&window, box);
    edit->setText(text);
    emit edit->textEdited(edit->text());
}

class TwoDefinitionEditors : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(root / "Nightly");
        root.Write("Nightly/ProcessCntl.txt",
                   "Description Nightly run\r\nRunTAVOAcct Yes\r\nRunTAVOBill No\r\n"
                   "UseAdminDBConnectionInformation No\r\nDSN ProcDsn\r\nDSNUID proc\r\n"
                   "AcctInputFile CurrentXsr.txt\r\nAcctOutputDetailFile Detail.txt\r\n"
                   "AcctOutputIdentFile Ident.txt\r\nAcctOutputExceptionFile Exception.txt\r\n"
                   "XSRPFile XSRPFile.txt\r\nBillInputFile Detail.txt\r\n"
                   "BillDetailFile BillDetail.txt\r\nBillSummaryFile BillSummary.txt\r\n");
        settings->SetConnectionString("DSN=admin");
        settings->SetProcessDefinitionPath(root.path().string());
        main.env.settingsObject = settings;
        AddProcessingWindows(main.controller.RegisteredWindows());
        host.msgBox->shown.clear();
    }

    /// Opens "Process Definitions", edits Nightly, runs `inEditor` on the
    /// editor and presses OK; an editor that stays open is noted and cancelled.
    void EditNightly(const std::function<void(QWidget&)>& inEditor, bool& stayedOpen) {
        test::WindowScript script;
        script.When("FProcessDefLstMaint", [](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectKey("PID#Nightly");
            Find<QPushButton>(&list, "btnEdit")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FProcessDefMaint", [&](QWidget& editor) {
            inEditor(editor);
            Find<QPushButton>(&editor, "btnOK")->click();
            stayedOpen = editor.isVisible();
            if (stayedOpen) {
                test::SaveScreenshot({&editor}, "FProcessDefMaint-changed-by-another");
                Find<QPushButton>(&editor, "btnCancel")->click();
            }
        });
        main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    }
    /// The other administrator's editor writes a new description.
    void OtherDescribes(const std::string& description) {
        CControlFileProcess other;
        other.DefinitionPath(root.path().string());
        other.DefinitionName("Nightly");
        ASSERT_TRUE(other.LoadFile());
        other.SetField_Description(description);
        ASSERT_TRUE(other.SaveFile()) << other.LastErrorMessage();
    }
    /// Opens Nightly here and then, from this editor, in the main window of
    /// another administrator; `both` runs with the two editors open, and
    /// each left open is then cancelled.
    void EditNightlyTwice(const std::function<void(QWidget& mine, QWidget& theirs)>& both) {
        test::ConnectedMainWindow other;
        other.env.settingsObject = settings;
        AddProcessingWindows(other.controller.RegisteredWindows());
        host.msgBox->shown.clear();
        auto openNightly = [](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectKey("PID#Nightly");
            Find<QPushButton>(&list, "btnEdit")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        };
        auto cancel = [](QWidget& editor) {
            if (editor.isVisible()) Find<QPushButton>(&editor, "btnCancel")->click();
        };
        QWidget* mine = nullptr;
        test::WindowScript script;
        script.When("FProcessDefLstMaint", openNightly);
        script.When("FProcessDefMaint", [&](QWidget& editor) {
            mine = &editor;
            other.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
            cancel(editor);
        });
        script.When("FProcessDefLstMaint", openNightly);
        script.When("FProcessDefMaint", [&](QWidget& theirs) {
            both(*mine, theirs);
            test::SaveScreenshot({mine, &theirs}, "FProcessDefMaint-TwoAdministrators");
            cancel(theirs);
        });
        main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    }
    std::string Read(const char* file) const { return test::ReadFile(root / "Nightly" / file); }
    std::string Path(const char* file) const { return (root / "Nightly" / file).string(); }
    std::string Description() {
        CControlFileProcess file;
        file.DefinitionPath(root.path().string());
        file.DefinitionName("Nightly");
        std::string value = "<unread>";
        if (file.LoadFile()) file.GetField_Description(value);
        return value;
    }

    host::ScopedScriptedHost host;
    test::TempDir root;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    test::ConnectedMainWindow main;
};

// A's OK without a change of the process file leaves B's description there.
TEST_F(TwoDefinitionEditors, AFileTheEditorLeftAloneKeepsTheOthersChange) {
    bool stayedOpen = true;
    EditNightly([&](QWidget&) { OtherDescribes("Changed by B"); }, stayedOpen);
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(Description(), "Changed by B");
}

// Both change the process file: A's OK is refused with a text naming the
// file, B's change stays, and the editor stays open.
TEST_F(TwoDefinitionEditors, AFileBothChangedIsNotSavedOverTheOthersChange) {
    bool stayedOpen = false;
    EditNightly(
        [&](QWidget& editor) {
            OtherDescribes("Changed by B");
            Type(editor, "txtProcessDSNUID", "another");
        },
        stayedOpen);
    EXPECT_TRUE(stayedOpen);
    const std::string file = (root / "Nightly" / "ProcessCntl.txt").string();
    EXPECT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{
                  "Unable to update the Process control file: The control file '" + file +
                  "' was changed by another user since it was read, and is not saved over "
                  "their changes: open the definition again to edit it as it is now.\r\n\r\n"
                  "No control file was saved: the changes to ProcessCntl.txt were not "
                  "written."});
    EXPECT_EQ(Description(), "Changed by B");
}

// B removes the definition while A edits it: nothing of it is made again.
TEST_F(TwoDefinitionEditors, ARemovedDefinitionIsNotMadeAgain) {
    bool stayedOpen = false;
    EditNightly(
        [&](QWidget& editor) {
            fs::remove_all(root / "Nightly");
            Type(editor, "txtProcessDSNUID", "another");
        },
        stayedOpen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(host.msgBox->shown.empty());
    EXPECT_FALSE(fs::exists(root / "Nightly"));
}

// B changes a bill option and applies; A changes the description and an
// account option: A's OK saves both of A's changes beside B's, without a word.
TEST_F(TwoDefinitionEditors, ChangesOfDifferentValuesAreAllSaved) {
    EditNightlyTwice([&](QWidget& mine, QWidget& theirs) {
        TickBillOption(theirs, 2);
        Click(theirs, "btnApply");
        Type(mine, "txtProcessDescription", "Mine");
        Find<QCheckBox>(&mine, "chkAcctVerifyData")->click();
        Click(mine, "btnOK");
        EXPECT_FALSE(mine.isVisible());
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(Description(), "Mine");
    EXPECT_NE(Read("AcctCntl.txt").find("VERIFY DATA OFF\r\n"), std::string::npos);
    EXPECT_NE(Read("BillCntl.txt").find("USE SHIFT CODES\r\n"), std::string::npos);
}

// B changes a bill option and applies; A changes the description and a bill
// option: OK, Apply and Process are each refused in one box that names the
// bill file and says that nothing was saved, and the process file keeps what
// it held; no run starts.
TEST_F(TwoDefinitionEditors, ASaveRefusedForOneFileWritesNone) {
    std::string process;
    EditNightlyTwice([&](QWidget& mine, QWidget& theirs) {
        TickBillOption(theirs, 2);
        Click(theirs, "btnApply");
        process = Read("ProcessCntl.txt");
        Type(mine, "txtProcessDescription", "Mine");
        TickBillOption(mine, 1);
        for (const char* button : {"btnOK", "btnApply", "btnProcess"}) {
            Click(mine, button);
            EXPECT_TRUE(mine.isVisible()) << button;
        }
        test::SaveScreenshot({&mine}, "FProcessDefMaint-RefusedWhole");
    });
    const std::string refusal =
        "Unable to update the Bill control file: The control file '" + Path("BillCntl.txt") +
        "' was changed by another user since it was read, and is not saved over their changes: "
        "open the definition again to edit it as it is now.\r\n\r\nNo control file was saved: "
        "the changes to ProcessCntl.txt and BillCntl.txt were not written.";
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>(3, refusal));
    EXPECT_EQ(Read("ProcessCntl.txt"), process);
    EXPECT_EQ(Read("BillCntl.txt").find("NORMALIZE CPU"), std::string::npos);
    EXPECT_NE(Read("BillCntl.txt").find("USE SHIFT CODES\r\n"), std::string::npos);
}

// Apply after another administrator removed the account file does not make it
// again; a later change of an account value is refused, the file stays gone.
TEST_F(TwoDefinitionEditors, ApplyNeverMakesAgainAFileAnotherRemoved) {
    bool stayedOpen = false;
    EditNightly(
        [&](QWidget& editor) {
            fs::remove(root / "Nightly" / "AcctCntl.txt");
            Type(editor, "txtProcessDescription", "After the removal");
            Click(editor, "btnApply");
            EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
            EXPECT_FALSE(fs::exists(root / "Nightly" / "AcctCntl.txt"));
            EXPECT_EQ(Description(), "After the removal");
            Find<QCheckBox>(&editor, "chkAcctVerifyData")->click();
        },
        stayedOpen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(
        host.msgBox->Prompts(),
        std::vector<std::string>{
            "Unable to update the Account control file: The control file '" + Path("AcctCntl.txt") +
            "' was removed by another user since it was read, and is not made again: open "
            "the definition again to edit it as it is now.\r\n\r\nNo control file was "
            "saved: the changes to AcctCntl.txt were not written."});
    EXPECT_FALSE(fs::exists(root / "Nightly" / "AcctCntl.txt"));
}

// An output name that leaves the folder, and a character Windows-1252 cannot
// hold in the account file beside a changed description: Apply, Process and
// OK each show one box, and no file is written.
TEST_F(TwoDefinitionEditors, ARefusedSaveShowsOneBoxAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(QWidget&)> change;
        std::string box;
    };
    const std::vector<Case> cases{
        {"leaves the folder",
         [](QWidget& editor) { Type(editor, "txtAcctFileIdent", "../Ident.txt"); },
         "The Account Output Identifiers File '../Ident.txt' leaves the definition folder."
         "\r\n\r\nA run writes its files into the definition folder only. To fix this problem, "
         "change the name of the Account Output Identifiers File.\r\n\r\nNo control file was "
         "saved."},
        {"cannot be saved",
         [](QWidget& editor) {
             auto* grid = Find<CEditGrid>(&editor, "grdAcctAccountFields");
             for (int column = 1; column <= 3; ++column) {
                 grid->SetTextMatrix(1, column, QStringList{"\u03A9", "1", "8"}[column - 1]);
                 grid->cellEdited(1, column);
             }
         },
         "Unable to update the Account control file: Unable to save control file '" +
             Path("AcctCntl.txt") +
             "': line 3 holds characters that cannot be saved: \xCE\xA9\r\n\r\nNo control file "
             "was saved: the changes to ProcessCntl.txt and AcctCntl.txt were not written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        std::string before[3];
        bool stayedOpen = false;
        EditNightly(
            [&](QWidget& editor) {
                int i = 0;
                for (const char* file : {"ProcessCntl.txt", "AcctCntl.txt", "BillCntl.txt"})
                    before[i++] = Read(file);
                Type(editor, "txtProcessDescription", "Not saved");
                c.change(editor);
                Click(editor, "btnApply");
                Click(editor, "btnProcess");
                test::SaveScreenshot({&editor}, std::string("FProcessDefMaint-Refused-") + c.name);
            },
            stayedOpen);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>(3, c.box));
        int i = 0;
        for (const char* file : {"ProcessCntl.txt", "AcctCntl.txt", "BillCntl.txt"})
            EXPECT_EQ(Read(file), before[i++]) << file;
    }
}

}  // namespace
}  // namespace tavo
