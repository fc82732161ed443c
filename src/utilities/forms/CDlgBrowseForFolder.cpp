/*
 * Passes the caller's settings to the common dialog service and keeps the folder it answers with.
 */
#include "utilities/forms/CDlgBrowseForFolder.h"

#include "utilities/forms/ICommonDialogs.h"

namespace tavo {

void CDlgBrowseForFolder::InitDir(std::string folder) {
    // A lone "/" is kept, since without it the root folder would become an empty name.
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    initDir_ = std::move(folder);
}

void CDlgBrowseForFolder::ShowBrowseForFolder() {
    folderName_.clear();
    // The QPointer turns null when the window is destroyed, so this also covers an owner that has
    // gone since it was set.
    if (owner_.isNull()) return;
    FolderDialogRequest request;
    request.owner = owner_;
    request.title = title_;
    request.initDir = initDir_;
    const FolderDialogAnswer answer = CommonDialogsService().AskFolder(request);
    if (answer.accepted) folderName_ = answer.folder;
}

}  // namespace tavo
