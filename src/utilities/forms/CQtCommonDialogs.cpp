/*
 * Turns dialog requests into configured QFileDialog objects and their outcome into plain answers.
 * The Build functions only set a dialog up, while the Ask functions build one, run it modally and
 * read the result before it is destroyed.
 */
#include "utilities/forms/CQtCommonDialogs.h"

#include <QFileDialog>
#include <QStringList>

#include "utilities/forms/CDlgFileOpenSave.h"

namespace tavo {

// Qt separates patterns by spaces and takes "*" for all files, so the description "Text" with the
// pattern "*.txt; *.*" becomes "Text (*.txt *)". Without a usable pattern the filter shows all
// files.
QString CQtCommonDialogs::NameFilter(const FileFilter& filter) {
    QStringList patterns;
    for (const QString& part : QString::fromStdString(filter.pattern).split(';')) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) continue;
        patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return QString::fromStdString(filter.description) + " (" + patterns.join(' ') + ")";
}

std::unique_ptr<QFileDialog> CQtCommonDialogs::BuildFileDialog(const FileDialogRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(request.owner);
    dialog->setWindowTitle(QString::fromStdString(request.title));
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    QStringList filters;
    for (const FileFilter& filter : request.filters) filters << NameFilter(filter);
    dialog->setNameFilters(filters);
    // filterIndex counts from 1, so 2 selects filters.at(1); 0 or a number past the end keeps the
    // dialog's own choice.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog->selectNameFilter(filters.at(request.filterIndex - 1));
    if (request.mode == FileDialogRequest::Mode::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The option is a negative: it is switched on when the request lacks the overwrite prompt
        // flag.
        dialog->setOption(QFileDialog::DontConfirmOverwrite,
                          (request.flags & CDlgFileOpenSave::OFN_OVERWRITEPROMPT) == 0);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                                : QFileDialog::ExistingFile);
    }
    dialog->setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // The directory is set first, so that a bare file name is then selected inside it.
    if (!request.initDir.empty()) dialog->setDirectory(QString::fromStdString(request.initDir));
    if (!request.fileName.empty()) dialog->selectFile(QString::fromStdString(request.fileName));
    return dialog;
}

std::unique_ptr<QFileDialog> CQtCommonDialogs::BuildFolderDialog(
    const FolderDialogRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(request.owner);
    dialog->setWindowTitle(QString::fromStdString(request.title));
    dialog->setFileMode(QFileDialog::Directory);
    // Takes effect only in Directory mode, set just above.
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    if (!request.initDir.empty()) dialog->setDirectory(QString::fromStdString(request.initDir));
    return dialog;
}

// Gives the position counted from 1, as in the request, or 0 when nothing matches. With the
// details hidden the dialog may report a filter without its patterns, so both forms are compared.
int CQtCommonDialogs::SelectedFilterIndex(const QFileDialog& dialog) {
    const QString selected = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const QString& filter = filters.at(i);
        // Cuts at the last " (", so a description with parentheses survives: "Data (old) (*.dat)"
        // gives "Data (old)".
        const QString withoutPatterns = filter.left(filter.lastIndexOf(QLatin1String(" (")));
        if (filter == selected || withoutPatterns == selected) return static_cast<int>(i) + 1;
    }
    return 0;
}

FileDialogAnswer CQtCommonDialogs::AskFile(const FileDialogRequest& request) {
    auto dialog = BuildFileDialog(request);
    FileDialogAnswer answer;
    // A dismissed dialog returns the answer as constructed, without files.
    if (dialog->exec() != QDialog::Accepted) return answer;
    for (const QString& file : dialog->selectedFiles()) answer.files.push_back(file.toStdString());
    answer.accepted = !answer.files.empty();
    answer.filterIndex = SelectedFilterIndex(*dialog);
    return answer;
}

FolderDialogAnswer CQtCommonDialogs::AskFolder(const FolderDialogRequest& request) {
    auto dialog = BuildFolderDialog(request);
    FolderDialogAnswer answer;
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return answer;
    answer.accepted = true;
    answer.folder = dialog->selectedFiles().constFirst().toStdString();
    return answer;
}

}  // namespace tavo
