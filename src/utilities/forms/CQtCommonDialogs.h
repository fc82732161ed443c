#pragma once

#include <memory>

#include <QString>

#include "utilities/forms/ICommonDialogs.h"

class QFileDialog;

namespace tavo {

/// The common dialogs on QFileDialog, run modally over their owner.
class CQtCommonDialogs : public ICommonDialogs {
  public:
    FileDialogAnswer AskFile(const FileDialogRequest& request) override;
    FolderDialogAnswer AskFolder(const FolderDialogRequest& request) override;

    /// Qt's form of one filter: "description (pattern pattern)", with "*.*"
    /// read as every file ("*").
    static QString NameFilter(const FileFilter& filter);
    /// The dialogs as they are shown, set up from the request.
    static std::unique_ptr<QFileDialog> BuildFileDialog(const FileDialogRequest& request);
    static std::unique_ptr<QFileDialog> BuildFolderDialog(const FolderDialogRequest& request);
    /// 1-based index of the filter in use (the dialog reports it without its
    /// pattern part); 0 when none matches.
    static int SelectedFilterIndex(const QFileDialog& dialog);
};

}  // namespace tavo
