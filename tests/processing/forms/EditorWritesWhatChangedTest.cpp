// The definition editor, opened through the main window, writes into the
// control files only the values the administrator changed: every other line
// stays as the file holds it, also one the editor cannot show (a process
// type outside its list, a keyword it does not know, the data source behind
// the administrator's connection), and a file none of whose values changed
// is not written at all.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Find;
using test::ReadFile;

const char* const kFiles[] = {"ProcessCntl.txt", "AcctCntl.txt", "BillCntl.txt"};

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

/// The lines of `after` that are not those of `before` at their place, and
/// those of `before` that went: "-" or "+" and the line, in file order.
std::vector<std::string> Changes(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    std::vector<std::string> changes;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
        if (i < a.size()) changes.push_back("-" + a[i]);
        if (i < b.size()) changes.push_back("+" + b[i]);
    }
    return changes;
}

/// Types `text` into a box as the user does.
void Type(QWidget& window, const char* box, const std::string& text) {
    auto* edit = Find<QLineEdit>(&window, box);
    edit->setText(QString::fromStdString(text));
    emit edit->textEdited(edit->text());
}

class EditorWritesWhatChanged : public ::testing::Test {
  protected:
    void SetUp() override {
        settings->SetConnectionString("DSN=admin");
        settings->SetProcessDefinitionPath(root.path().string());
        main.env.settingsObject = settings;
        AddProcessingWindows(main.controller.RegisteredWindows());
        host.msgBox->shown.clear();
    }

    /// Opens "Process Definitions" through the main window and edits `name`
    /// in the editor, where `inEditor` ends with OK, Apply or Cancel; an
    /// editor left open is cancelled.
    void Edit(const std::string& name, const std::function<void(QWidget&)>& inEditor) {
        test::WindowScript script;
        script.When("FProcessDefLstMaint", [&](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectKey(QString::fromStdString("PID#" + name));
            Find<QPushButton>(&list, "btnEdit")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FProcessDefMaint", [&](QWidget& editor) {
            inEditor(editor);
            if (editor.isVisible()) Find<QPushButton>(&editor, "btnCancel")->click();
        });
        main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    }
    /// Adds the definition `name` in the list, which opens it in the editor.
    void AddAndEdit(const std::string& name, const std::function<void(QWidget&)>& inEditor) {
        test::WindowScript script;
        script.When("FProcessDefLstMaint", [&](QWidget& list) {
            Find<QPushButton>(&list, "btnAdd")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.AnswerInputBox(name);
        script.When("FProcessDefMaint", [&](QWidget& editor) {
            inEditor(editor);
            if (editor.isVisible()) Find<QPushButton>(&editor, "btnCancel")->click();
        });
        main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    }
    std::map<std::string, std::string> Files(const std::string& name) const {
        std::map<std::string, std::string> files;
        for (const char* file : kFiles)
            files[file] = fs::exists(root / name / file) ? ReadFile(root / name / file) : "<none>";
        return files;
    }

    host::ScopedScriptedHost host;
    test::TempDir root;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    test::ConnectedMainWindow main;
};

fs::path ShippedDefinitions() {
    return fs::path(TAVO_SOURCE_DIR) / "product" / "Sample Processes";
}

// Each shipped definition, and a new one: a changed description changes its
// line of the process file and nothing else of the three files.
TEST_F(EditorWritesWhatChanged, ADescriptionChangesItsLineAndNothingElse) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ShippedDefinitions())) {
        if (!entry.is_directory()) continue;
        fs::copy(entry.path(), root / entry.path().filename(), fs::copy_options::recursive);
        names.push_back(entry.path().filename().string());
    }
    ASSERT_FALSE(names.empty());
    std::map<std::string, std::map<std::string, std::string>> before;
    std::map<std::string, std::string> described;
    auto describe = [&](const std::string& name) {
        return [&, name](QWidget& editor) {
            // What the files hold as the editor shows them (a new definition
            // got its files when it was first opened).
            before[name] = Files(name);
            const std::string text =
                Find<QLineEdit>(&editor, "txtProcessDescription")->text().toStdString() + " x";
            described[name] = text;
            Type(editor, "txtProcessDescription", text);
            test::SaveScreenshot({&editor}, "FProcessDefMaint-Description-" + name);
            Find<QPushButton>(&editor, "btnOK")->click();
            EXPECT_FALSE(editor.isVisible());
        };
    };
    for (const std::string& name : names) Edit(name, describe(name));
    AddAndEdit("Fresh", describe("Fresh"));
    names.push_back("Fresh");

    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto after = Files(name);
        const std::string& old = before[name]["ProcessCntl.txt"];
        std::vector<std::string> expected;
        for (const std::string& line : Lines(old))
            if (line.rfind("Description ", 0) == 0) expected.push_back("-" + line);
        expected.push_back("+Description " + described[name]);
        EXPECT_EQ(Changes(old, after.at("ProcessCntl.txt")), expected);
        EXPECT_EQ(after.at("AcctCntl.txt"), before[name]["AcctCntl.txt"]);
        EXPECT_EQ(after.at("BillCntl.txt"), before[name]["BillCntl.txt"]);
        EXPECT_NE(after.at("AcctCntl.txt"), "<none>");
    }
}

// Ticking only "Back Load Data" and Apply writes that value alone; another
// administrator, whose editor was open meanwhile, then saves his change of
// the account settings without a word.
TEST_F(EditorWritesWhatChanged, BackLoadDataAloneIsWrittenAndLeavesTheOthersFree) {
    fs::copy(ShippedDefinitions() / "Sample", root / "Sample", fs::copy_options::recursive);
    const auto shipped = Files("Sample");
    test::ConnectedMainWindow other;
    other.env.settingsObject = settings;
    AddProcessingWindows(other.controller.RegisteredWindows());

    test::WindowScript script;
    QWidget* mine = nullptr;
    script.When("FProcessDefLstMaint", [&](QWidget& list) {
        Find<CKeyedList>(&list, "lvwMain")->SelectKey("PID#Sample");
        Find<QPushButton>(&list, "btnEdit")->click();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    script.When("FProcessDefMaint", [&](QWidget& editor) {
        mine = &editor;
        // The other administrator opens the definition as well.
        other.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
        EXPECT_TRUE(editor.isVisible());
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    script.When("FProcessDefLstMaint", [&](QWidget& list) {
        Find<CKeyedList>(&list, "lvwMain")->SelectKey("PID#Sample");
        Find<QPushButton>(&list, "btnEdit")->click();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    script.When("FProcessDefMaint", [&](QWidget& theirs) {
        // Here, Back Load Data ticked and applied.
        auto* tabs = Find<QTabWidget>(mine, "sstMain");
        tabs->setCurrentWidget(Find<QTabWidget>(mine, "sstBILL"));
        auto* options = Find<QListWidget>(mine, "lvwBillGeneralOptions");
        options->item(0)->setCheckState(Qt::Checked);
        test::SaveScreenshot({mine}, "FProcessDefMaint-BackLoadData");
        Find<QPushButton>(mine, "btnApply")->click();
        EXPECT_TRUE(mine->isVisible());
        EXPECT_EQ(Files("Sample").at("ProcessCntl.txt"), shipped.at("ProcessCntl.txt"));
        EXPECT_EQ(Files("Sample").at("AcctCntl.txt"), shipped.at("AcctCntl.txt"));
        EXPECT_EQ(Changes(shipped.at("BillCntl.txt"), Files("Sample").at("BillCntl.txt")),
                  std::vector<std::string>{"+BACKLOAD DATA"});
        // There, the data check of the account engine turned off, and OK.
        Find<QCheckBox>(&theirs, "chkAcctVerifyData")->click();
        Find<QPushButton>(&theirs, "btnOK")->click();
        EXPECT_FALSE(theirs.isVisible());
        if (theirs.isVisible()) Find<QPushButton>(&theirs, "btnCancel")->click();
    });
    main.controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    const auto after = Files("Sample");
    EXPECT_EQ(after.at("ProcessCntl.txt"), shipped.at("ProcessCntl.txt"));
    EXPECT_EQ(Changes(shipped.at("AcctCntl.txt"), after.at("AcctCntl.txt")),
              (std::vector<std::string>{"-VERIFY DATA ON", "+VERIFY DATA OFF"}));
    EXPECT_EQ(Changes(shipped.at("BillCntl.txt"), after.at("BillCntl.txt")),
              std::vector<std::string>{"+BACKLOAD DATA"});
}

// A process type outside the list shows as an entry of its own and stays as
// stored; keywords the editor does not know, comments and the data source
// behind the administrator's connection stay in their places when other
// values of their files change; a type chosen from the list replaces its
// line in place.
TEST_F(EditorWritesWhatChanged, WhatTheEditorCannotShowStaysAsStored) {
    fs::create_directory(root / "Odd");
    const std::string process =
        "* process\r\nDescription Odd one\r\nUseAdminDBConnectionInformation Yes\r\n"
        "DSN TAVOServer\r\nDSNUID someone\r\nArchiveProcessFiles No\r\nOtherKeyword stays\r\n"
        "AcctInputFile CurrentXsr.txt\r\nBillInputFile Detail.txt\r\n"
        "BillDetailFile BillDetail.txt\r\n";
    const std::string acct =
        "* account engine\r\nPROCESS TAVO RESOURCE RECORDS\r\nWIDGET COUNT 3\r\n\r\n"
        "VERIFY DATA ON\r\nTEST T\r\n";
    const std::string bill = "PROCESS TAVO DETAIL RECORDS\r\nFROBNICATE ON\r\nDEFINE J1 1 1\r\n";
    root.Write("Odd/ProcessCntl.txt", process);
    root.Write("Odd/AcctCntl.txt", acct);
    root.Write("Odd/BillCntl.txt", bill);

    Edit("Odd", [&](QWidget& editor) {
        auto* acctType = Find<QComboBox>(&editor, "cmbAcctProcessType");
        auto* billType = Find<QComboBox>(&editor, "cmbBillProcessType");
        EXPECT_EQ(acctType->currentText().toStdString(), "TAVO RESOURCE RECORDS");
        EXPECT_EQ(acctType->count(), 5);
        EXPECT_EQ(billType->currentText().toStdString(), "TAVO DETAIL RECORDS");
        EXPECT_EQ(billType->count(), 3);
        Find<QTabWidget>(&editor, "sstMain")
            ->setCurrentWidget(Find<QTabWidget>(&editor, "sstACCT"));
        test::SaveScreenshot({&editor}, "FProcessDefMaint-TypeOutsideTheList");
        Find<QCheckBox>(&editor, "chkProcessArchiveFiles")->click();
        Find<QCheckBox>(&editor, "chkAcctVerifyData")->click();
        Find<QListWidget>(&editor, "lvwBillGeneralOptions")->item(2)->setCheckState(Qt::Checked);
        Find<QPushButton>(&editor, "btnApply")->click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(
            Changes(process, ReadFile(root / "Odd" / "ProcessCntl.txt")),
            (std::vector<std::string>{"-ArchiveProcessFiles No", "+ArchiveProcessFiles Yes"}));
        EXPECT_EQ(Changes(acct, ReadFile(root / "Odd" / "AcctCntl.txt")),
                  (std::vector<std::string>{"-VERIFY DATA ON", "+VERIFY DATA OFF"}));
        EXPECT_EQ(Changes(bill, ReadFile(root / "Odd" / "BillCntl.txt")),
                  std::vector<std::string>{"+USE SHIFT CODES"});
        // The refresh after Apply shows the stored type again.
        EXPECT_EQ(acctType->currentText().toStdString(), "TAVO RESOURCE RECORDS");
        // A type chosen from the list is written in the type's line.
        acctType->setCurrentIndex(1);
        billType->setCurrentIndex(0);
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(Changes(acct, ReadFile(root / "Odd" / "AcctCntl.txt")),
              (std::vector<std::string>{"-PROCESS TAVO RESOURCE RECORDS",
                                        "+PROCESS EXTERNAL TRANS RECORDS", "-VERIFY DATA ON",
                                        "+VERIFY DATA OFF"}));
    EXPECT_EQ(Changes(bill, ReadFile(root / "Odd" / "BillCntl.txt")),
              (std::vector<std::string>{"-PROCESS TAVO DETAIL RECORDS", "+PROCESS DETAIL RECORDS",
                                        "+USE SHIFT CODES"}));
}

}  // namespace
}  // namespace tavo
