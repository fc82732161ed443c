#pragma once

#include <string>

#include <QPointer>
#include <QWidget>

namespace tavo {

/// The folder picker. A window makes one object per question, sets
/// WindowHandle to itself, the title and the folder to open on, calls
/// ShowBrowseForFolder and reads FolderName ("" means Cancel). Without an owner
/// window no dialog is shown. Dialogs go through CommonDialogsService().
class CDlgBrowseForFolder {
  public:
    /// "Please select a folder:" at creation.
    const std::string& DialogTitle() const { return title_; }
    void DialogTitle(std::string title) { title_ = std::move(title); }
    /// The chosen folder; "" after Cancel or before any dialog.
    const std::string& FolderName() const { return folderName_; }
    const std::string& InitDir() const { return initDir_; }
    /// Removes one trailing "/" or "\" from the folder.
    void InitDir(std::string folder);
    /// The asking window; none at creation.
    QWidget* WindowHandle() const { return owner_; }
    void WindowHandle(QWidget* owner) { owner_ = owner; }

    void ShowBrowseForFolder();

  private:
    std::string title_ = "Please select a folder:";
    std::string folderName_;
    std::string initDir_;
    QPointer<QWidget> owner_;
};

}  // namespace tavo
