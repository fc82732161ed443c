/*
 * Tests the file and folder dialogs at two levels. FileDialogTest replaces the real dialogs with
 * scripted ones: a test queues an answer, shows the dialog object, then checks both the request
 * that was recorded and the properties the answer left behind. The QtFileDialog tests use
 * CQtCommonDialogs itself, building a QFileDialog from a request or answering a modal one.
 * ConvertFilter links the two, turning bar-separated text into description and pattern pairs that
 * NameFilter puts into Qt's form.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CDlgBrowseForFolder.h"
#include "utilities/forms/CDlgFileOpenSave.h"
#include "utilities/forms/CQtCommonDialogs.h"

namespace tavo::test {
namespace {

TEST(FileDialogFilter, KeepsBlanksNextToTheBars) {
    const auto filters =
        CDlgFileOpenSave::ConvertFilter("Text Files (*.txt) | *.txt|All Files (*.*) | *.*");
    ASSERT_EQ(filters.size(), 2u);
    // The text is split at the bars and nothing is trimmed, so the blanks stay in both halves.
    EXPECT_EQ(filters[0].description, "Text Files (*.txt) ");
    EXPECT_EQ(filters[0].pattern, " *.txt");
    EXPECT_EQ(filters[1].description, "All Files (*.*) ");
    EXPECT_EQ(filters[1].pattern, " *.*");
}

TEST(FileDialogFilter, EmptyOrUnpairedTextGivesAllFiles) {
    // One part without a partner discards the whole text, including the valid "Text Files" pair
    // before it.
    for (const char* text : {"", "   ", "Text Files|*.txt|Orphan"}) {
        const auto filters = CDlgFileOpenSave::ConvertFilter(text);
        ASSERT_EQ(filters.size(), 1u) << text;
        EXPECT_EQ(filters[0].description, "All Files (*.*)");
        EXPECT_EQ(filters[0].pattern, "*.*");
    }
}

TEST(FileDialogFilter, QtFormListsThePatternsAndReadsStarDotStarAsEveryFile) {
    // The description keeps its trailing blank, hence two blanks before the bracket; the patterns
    // are trimmed and the semicolon becomes a blank.
    EXPECT_EQ(CQtCommonDialogs::NameFilter({"Feeds ", " *.txt; *.csv"}), "Feeds  (*.txt *.csv)");
    // Taken literally, *.* would ask for a dot in the name, so it is turned into a plain * to
    // match names without one.
    EXPECT_EQ(CQtCommonDialogs::NameFilter({"All Files (*.*)", "*.*"}), "All Files (*.*) (*)");
}

class FileDialogTest : public ::testing::Test {
  protected:
    // Answers queued here are used in place of a dialog on screen, and each request is kept for
    // the test to inspect.
    ScopedCommonDialogs scripted;
    TempDir dir;
};

TEST_F(FileDialogTest, OpenReturnsThePathFolderAndFilter) {
    QWidget owner;
    const auto file = dir.Write("usage.txt", "x");
    scripted.dialogs->ChooseFile(file.string(), 2);
    CDlgFileOpenSave dlg;
    dlg.hwndOwner(&owner);
    dlg.Flags(0x180C);  // some of the added bits already
    dlg.Filter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    dlg.Title("Select Feed File");
    dlg.InitDir(dir.path().string());
    dlg.FileName(vb::Variant("preset.txt"));
    dlg.ShowOpen();

    // ASSERT, because the next line indexes the first request.
    ASSERT_EQ(scripted.dialogs->fileRequests.size(), 1u);
    const FileDialogRequest& request = scripted.dialogs->fileRequests[0];
    EXPECT_EQ(request.mode, FileDialogRequest::Mode::Open);
    EXPECT_EQ(request.owner, &owner);
    EXPECT_EQ(request.title, "Select Feed File");
    EXPECT_EQ(request.fileName, "preset.txt");
    EXPECT_EQ(request.filters.size(), 2u);
    // The flags are combined bit by bit: 0x180C becomes 0x8180C, so bits that were already set do
    // not carry into others.
    EXPECT_EQ(dlg.Flags(), 0x8180C);
    EXPECT_EQ(dlg.FileName(), file.string());
    // InitDir now holds the folder of the chosen file, with a trailing separator, although it was
    // set without one.
    EXPECT_EQ(dlg.InitDir(), dir.path().string() + "/");
    // The index is the one in the answer and counts from 1, so 2 is the second filter, "All
    // Files".
    EXPECT_EQ(dlg.FilterIndex(), 2);
    EXPECT_EQ(CDlgFileOpenSave::GetFileTitle(dlg.FileName()), "usage.txt");

    scripted.dialogs->ChooseFile(file.string());
    dlg.ShowOpen();
    EXPECT_EQ(dlg.Flags(), 0x8180C);  // a second dialog adds nothing more
}

TEST_F(FileDialogTest, CancelClearsTheWholeRecord) {
    QWidget owner;
    scripted.dialogs->CancelFile();
    CDlgFileOpenSave dlg;
    dlg.hwndOwner(&owner);
    dlg.Filter("Text|*.txt");
    dlg.FilterIndex(1);
    dlg.Title("Save Report");
    dlg.InitDir("/tmp");
    dlg.DefaultExtension("txt");
    dlg.FileName(vb::Variant("report.txt"));
    dlg.ShowSave();
    // The recorded request still shows the flags the dialog was opened with, while the object's
    // own are back to 0 below.
    EXPECT_EQ(scripted.dialogs->fileRequests.at(0).flags, 0x8280E);
    // After Cancel not even the caller's settings survive; owner, filter, title and the rest must
    // be set again before the object is shown again.
    EXPECT_EQ(dlg.FileName(), "");
    EXPECT_EQ(dlg.Filter(), "");
    EXPECT_EQ(dlg.FilterIndex(), 0);
    EXPECT_EQ(dlg.Flags(), 0);
    EXPECT_EQ(dlg.hwndOwner(), nullptr);
    EXPECT_EQ(dlg.InitDir(), "");
    EXPECT_EQ(dlg.Title(), "");
    EXPECT_EQ(dlg.DefaultExtension(), "");
    // Cancel is not reported as an error.
    EXPECT_EQ(dlg.LastError(), 0);
}

TEST_F(FileDialogTest, FileNameKeepsOnlyText) {
    CDlgFileOpenSave dlg;
    dlg.FileName(vb::Variant("a.txt"));
    dlg.FileName(vb::Variant(int32_t{5}));
    // The number is ignored rather than turned into "5", and the earlier name stays.
    EXPECT_EQ(dlg.FileName(), "a.txt");
}

TEST_F(FileDialogTest, MultipleSelectionGivesEveryPath) {
    scripted.dialogs->fileAnswers.push_back({true, {"/data/a.txt", "/data/b.txt"}, 1, 0});
    CDlgFileOpenSave dlg;
    dlg.AllowMultiSelect(true);
    dlg.ShowOpen();
    // Masked to one bit because ShowOpen adds others of its own.
    EXPECT_EQ(dlg.Flags() & CDlgFileOpenSave::OFN_ALLOWMULTISELECT,
              CDlgFileOpenSave::OFN_ALLOWMULTISELECT);
    EXPECT_EQ(dlg.FileNames(), (std::vector<std::string>{"/data/a.txt", "/data/b.txt"}));
    EXPECT_EQ(dlg.InitDir(), "/data/");
}

TEST_F(FileDialogTest, FolderPickerNeedsAnOwnerAndDropsOneTrailingSeparator) {
    CDlgBrowseForFolder picker;
    EXPECT_EQ(picker.DialogTitle(), "Please select a folder:");
    picker.ShowBrowseForFolder();
    // Without an owner the picker returns before asking, and the folder name stays empty.
    EXPECT_TRUE(scripted.dialogs->folderRequests.empty());
    EXPECT_EQ(picker.FolderName(), "");

    QWidget owner;
    picker.WindowHandle(&owner);
    picker.InitDir(dir.path().string() + "/");
    scripted.dialogs->ChooseFolder(dir.path().string());
    picker.ShowBrowseForFolder();
    ASSERT_EQ(scripted.dialogs->folderRequests.size(), 1u);
    // The separator added to InitDir above is removed before the request is made.
    EXPECT_EQ(scripted.dialogs->folderRequests[0].initDir, dir.path().string());
    EXPECT_EQ(picker.FolderName(), dir.path().string());

    picker.ShowBrowseForFolder();  // Cancel
    // No answer was queued for this call, and the folder chosen before is cleared, not kept.
    EXPECT_EQ(picker.FolderName(), "");
}

TEST(QtFileDialog, IsSetUpFromTheRequest) {
    TempDir dir;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Save As";
    request.initDir = dir.path().string();
    request.fileName = "preset.csv";
    request.defaultExtension = "csv";
    request.filters = CDlgFileOpenSave::ConvertFilter("CSV Files|*.csv|All Files (*.*)|*.*");
    request.filterIndex = 2;
    request.flags = CDlgFileOpenSave::SaveFlags;
    // Builds the dialog without showing it, so its settings can be read directly.
    auto dialog = CQtCommonDialogs::BuildFileDialog(request);
    EXPECT_EQ(dialog->windowTitle(), "Save As");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"CSV Files (*.csv)", "All Files (*.*) (*)"}));
    // Filter indexes count from 1 here too, so the 2 in the request selects the second name
    // filter.
    EXPECT_EQ(CQtCommonDialogs::SelectedFilterIndex(*dialog), 2);
    EXPECT_EQ(dialog->defaultSuffix(), "csv");
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.path().string());
    // With SaveFlags the dialog asks before it overwrites an existing file.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(QtFileDialog, OpenAnswersWithTheChosenFile) {
    TempDir dir;
    const auto file = dir.Write("feed.txt", "x");
    QWidget owner;
    FileDialogRequest request;
    request.owner = &owner;
    request.initDir = dir.path().string();
    request.filters = CDlgFileOpenSave::ConvertFilter("");
    // Must be in place before AskFile, which blocks until the modal dialog closes; the lambda runs
    // during that wait.
    ModalAnswer answer([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(file.string()));
        // accept is protected in QFileDialog but public in QDialog; the virtual call through the
        // base still reaches the QFileDialog version.
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept
    });
    CQtCommonDialogs dialogs;
    const FileDialogAnswer result = dialogs.AskFile(request);
    // An ASSERT inside the lambda leaves only the lambda, so the outcome is checked again out
    // here.
    EXPECT_TRUE(answer.Answered());
    ASSERT_TRUE(result.accepted);
    EXPECT_EQ(result.files, std::vector<std::string>{file.string()});
    // The empty filter text became a single "All Files" entry, so the index is 1.
    EXPECT_EQ(result.filterIndex, 1);
}

}  // namespace
}  // namespace tavo::test
