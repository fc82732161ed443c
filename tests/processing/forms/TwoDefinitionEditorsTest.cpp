// The definition editor, opened through the main window, while another
// administrator changes or removes the same definition.

#include <QLineEdit>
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
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Find;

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
                  "their changes: open the definition again to edit it as it is now."});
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

}  // namespace
}  // namespace tavo
