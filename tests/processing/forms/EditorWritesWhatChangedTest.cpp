// The definition editor, opened through the main window, writes into the
// control files only the values the administrator changed: every other line
// stays as the file holds it, also one the editor cannot show (a process
// type outside its list, a keyword it does not know, the data source behind
// the administrator's connection), and a file none of whose values changed
// is not written at all.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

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
#include "utilities/forms/CEditGrid.h"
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

// The define fields of the bill engine ("Define Fields" of the bill options):
// a fixture whose lines hold the client search fields (DEFINE J1, J2), two
// rows, and between them a DEFINE line too short to show as a row.
const char* const kBillWithFields =
    "PROCESS TAVO DETAIL RECORDS\r\nCLIENT SEARCH ON\r\nDEFINE J1 0 8\r\nDEFINE J2 0 4\r\n"
    "DEFINE AB 10 2 /Field AB/\r\nDEFINE CD 5\r\nDEFINE EF 30 4 /Field EF/\r\n"
    "INCLUDE AB 01 09\r\n";

class BillDefineFields : public EditorWritesWhatChanged {
  protected:
    void SetUp() override {
        EditorWritesWhatChanged::SetUp();
        Write(kBillWithFields);
    }
    void Write(const std::string& bill) {
        fs::create_directories(root / "Fields");
        root.Write("Fields/ProcessCntl.txt",
                   "Description Fields\r\nAcctInputFile CurrentXsr.txt\r\n"
                   "BillInputFile Detail.txt\r\nBillDetailFile BillDetail.txt\r\n");
        root.Write("Fields/BillCntl.txt", bill);
    }
    std::string Bill() const { return ReadFile(root / "Fields" / "BillCntl.txt"); }
    /// Turns to "Define Fields" of the bill options and gives its grid.
    static CEditGrid* DefineFields(QWidget& editor) {
        auto* bill = Find<QTabWidget>(&editor, "sstBILL");
        Find<QTabWidget>(&editor, "sstMain")->setCurrentWidget(bill);
        bill->setCurrentIndex(2);
        return Find<CEditGrid>(&editor, "grdBillIEFields");
    }
    /// Edits a cell as the user does: the cell made current, Enter when no
    /// edit opened, the text typed over the cell's, Enter.
    static void TypeCell(CEditGrid* grid, int row, int col, const QString& text) {
        QApplication::processEvents();
        grid->SetCurrentCell(row, col);
        QApplication::processEvents();
        if (grid->Editor() == nullptr) QTest::keyClick(grid, Qt::Key_Return);
        auto* line = qobject_cast<QLineEdit*>(grid->Editor());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(grid->TextMatrix(row, col), text);
    }
    /// A new row at the end of the grid, typed cell by cell.
    static void AddRow(QWidget& editor, CEditGrid* grid, const QStringList& cells) {
        Find<QPushButton>(&editor, "btnBillIEFieldsAddEntry")->click();
        const int row = grid->Rows() - 1;
        for (int c = 0; c < cells.size(); ++c) TypeCell(grid, row, c, cells[c]);
    }
};

// A row named like a client search field ("J1") is refused, naming the row,
// and its line never takes the place of the client search field's: the file
// stays as it was and the Client tab shows its first field as stored. Named
// otherwise, the row is written after the last row.
TEST_F(BillDefineFields, ARowCannotTakeTheIdentifierOfAClientSearchField) {
    Edit("Fields", [&](QWidget& editor) {
        CEditGrid* grid = DefineFields(editor);
        ASSERT_EQ(grid->Rows(), 3);
        EXPECT_EQ(grid->TextMatrix(1, 0), "AB");
        EXPECT_EQ(grid->TextMatrix(2, 0), "EF");
        AddRow(editor, grid, {"J1", "5", "2", "jay"});
        test::SaveScreenshot({&editor}, "FProcessDefMaint-BillFieldNamedLikeAClientField");
        Find<QTabWidget>(&editor, "sstBILL")->setCurrentIndex(0);
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(host.msgBox->Prompts(),
                  std::vector<std::string>{
                      "Define Fields row 3: the identifier 'J1' cannot be used: lines beginning "
                      "\"DEFINE J\" hold the client search fields of the Client tab."});
        EXPECT_EQ(Find<QTabWidget>(&editor, "sstBILL")->currentIndex(), 2);
        EXPECT_EQ(grid->Row(), 3);
        EXPECT_EQ(grid->Col(), 0);
        EXPECT_EQ(Bill(), kBillWithFields);
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtBillClientSearchOffset")->text(), "1");
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtBillClientSearchLength1")->text(), "8");

        TypeCell(grid, 3, 0, "GH");
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Bill(),
              "PROCESS TAVO DETAIL RECORDS\r\nCLIENT SEARCH ON\r\nDEFINE J1 0 8\r\n"
              "DEFINE J2 0 4\r\nDEFINE AB 10 2 /Field AB/\r\nDEFINE CD 5\r\n"
              "DEFINE EF 30 4 /Field EF/\r\nDEFINE GH 5 2 /jay/\r\nINCLUDE AB 01 09\r\n");
}

// A second row with an identifier another row has is refused, naming both
// rows, and so is a row without an offset: one box on OK, on Apply and on
// Process alike, and nothing is written. Once the row is taken out again OK
// has nothing to write.
TEST_F(BillDefineFields, ARowCannotTakeTheIdentifierOfAnotherRow) {
    Edit("Fields", [&](QWidget& editor) {
        CEditGrid* grid = DefineFields(editor);
        auto refusedEverywhere = [&](const std::string& refusal) {
            for (const char* button : {"btnApply", "btnProcess", "btnOK"}) {
                SCOPED_TRACE(button);
                host.msgBox->shown.clear();
                Find<QPushButton>(&editor, button)->click();
                EXPECT_TRUE(editor.isVisible());
                EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{refusal});
                EXPECT_EQ(grid->Rows(), 4) << "the rows stay as typed";
                EXPECT_EQ(grid->Row(), 3);
                EXPECT_EQ(Bill(), kBillWithFields);
            }
            EXPECT_EQ(Find<QStatusBar>(&editor, "StatusBar1")->currentMessage(), "Ready.");
            host.msgBox->shown.clear();
            grid->SetCurrentCell(3, 0);
            Find<QPushButton>(&editor, "btnBillIEFieldsRemoveEntry")->click();
            EXPECT_EQ(grid->Rows(), 3);
        };
        AddRow(editor, grid, {"AB", "20", "3", "dup"});
        test::SaveScreenshot({&editor}, "FProcessDefMaint-BillFieldTwice");
        refusedEverywhere("Define Fields row 3: the identifier 'AB' is used by row 1.");
        AddRow(editor, grid, {"GH"});
        refusedEverywhere("Define Fields row 3: the Offset must be a whole number.");
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(Bill(), kBillWithFields);
}

// Rows edited, removed and added change their own lines where they stand:
// the line the grid cannot show ("DEFINE CD 5") and the client search fields
// stay as and where they are, and a new row takes the place of the one
// removed.
TEST_F(BillDefineFields, RowsKeepTheirPlaceAndLinesTheGridCannotShowStay) {
    Edit("Fields", [&](QWidget& editor) {
        CEditGrid* grid = DefineFields(editor);
        TypeCell(grid, 1, 3, "Field A");
        grid->SetCurrentCell(2, 0);
        Find<QPushButton>(&editor, "btnBillIEFieldsRemoveEntry")->click();
        AddRow(editor, grid, {"GH", "40", "1", "gh"});
        test::SaveScreenshot({&editor}, "FProcessDefMaint-BillFieldsEdited");
        Find<QPushButton>(&editor, "btnApply")->click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(grid->Rows(), 3);
        EXPECT_EQ(grid->TextMatrix(1, 3), "Field A");
        EXPECT_EQ(grid->TextMatrix(2, 0), "GH");
        // A row added in front comes before the first row's line.
        grid->SetCurrentCell(1, 0);
        Find<QPushButton>(&editor, "btnBillIEFieldsInsertEntry")->click();
        for (int c = 0; c < 4; ++c) TypeCell(grid, 1, c, QStringList{"AA", "1", "1", "first"}[c]);
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(Bill(),
              "PROCESS TAVO DETAIL RECORDS\r\nCLIENT SEARCH ON\r\nDEFINE J1 0 8\r\n"
              "DEFINE J2 0 4\r\nDEFINE AA 1 1 /first/\r\nDEFINE AB 10 2 /Field A/\r\n"
              "DEFINE CD 5\r\nDEFINE GH 40 1 /gh/\r\nINCLUDE AB 01 09\r\n");
}

// Stored rows the check would refuse (one identifier twice, an offset that is
// no number) do not hold back a save that leaves the grid alone; a change of
// the grid is refused, naming the first such row, until it is mended.
TEST_F(BillDefineFields, StoredRowsTheCheckRefusesDoNotHoldBackOtherChanges) {
    const std::string bill =
        "PROCESS TAVO DETAIL RECORDS\r\nDEFINE J1 1 1\r\nDEFINE AB 10 2 /Field AB/\r\n"
        "DEFINE AB 20 3 /dup/\r\nDEFINE KL x 2 /no offset/\r\n";
    Write(bill);
    Edit("Fields", [&](QWidget& editor) {
        EXPECT_EQ(DefineFields(editor)->Rows(), 4);
        Type(editor, "txtProcessDescription", "Fields changed");
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_NE(ReadFile(root / "Fields" / "ProcessCntl.txt").find("Description Fields changed"),
              std::string::npos);
    EXPECT_EQ(Bill(), bill);

    Edit("Fields", [&](QWidget& editor) {
        CEditGrid* grid = DefineFields(editor);
        TypeCell(grid, 1, 3, "Field A");
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(
            host.msgBox->Prompts(),
            std::vector<std::string>{"Define Fields row 2: the identifier 'AB' is used by row 1."});
        EXPECT_EQ(grid->Row(), 2);
        TypeCell(grid, 2, 0, "AC");
        host.msgBox->shown.clear();
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_EQ(
            host.msgBox->Prompts(),
            std::vector<std::string>{"Define Fields row 3: the Offset must be a whole number."});
        TypeCell(grid, 3, 1, "7");
        host.msgBox->shown.clear();
        Find<QPushButton>(&editor, "btnOK")->click();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(Bill(),
              "PROCESS TAVO DETAIL RECORDS\r\nDEFINE J1 1 1\r\nDEFINE AB 10 2 /Field A/\r\n"
              "DEFINE AC 20 3 /dup/\r\nDEFINE KL 7 2 /no offset/\r\n");
}

}  // namespace
}  // namespace tavo
