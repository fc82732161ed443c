#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tavo {

/// One choice of a file dialog's type list: a description and its patterns
/// ("*.txt" or several joined by ";").
struct FileFilter {
    std::string description;
    std::string pattern;
};

/// What a window asks of the file dialog.
struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QWidget* owner = nullptr;
    std::string title;
    std::string initDir;
    /// Preset name shown in the name box.
    std::string fileName;
    std::string defaultExtension;
    std::vector<FileFilter> filters;
    /// 1-based index of the filter shown first; 0 = the first.
    int filterIndex = 0;
    bool multiSelect = false;
    /// The OFN_* flag word (CDlgFileOpenSave::Flag).
    long flags = 0;
};

/// The user's answer: the chosen files (none after Cancel) and the filter in
/// use (1-based); `error` is a failure code of the dialog, 0 for Cancel.
struct FileDialogAnswer {
    bool accepted = false;
    std::vector<std::string> files;
    int filterIndex = 0;
    long error = 0;
};

struct FolderDialogRequest {
    QWidget* owner = nullptr;
    std::string title;
    std::string initDir;
};

struct FolderDialogAnswer {
    bool accepted = false;
    std::string folder;
};

/// The seam of the common dialogs: the Qt file dialogs by default, a scripted
/// one in tests.
class ICommonDialogs {
  public:
    virtual ~ICommonDialogs() = default;
    virtual FileDialogAnswer AskFile(const FileDialogRequest& request) = 0;
    virtual FolderDialogAnswer AskFolder(const FolderDialogRequest& request) = 0;
};

/// Replaces the common dialogs; nullptr restores the Qt ones.
void SetCommonDialogs(std::shared_ptr<ICommonDialogs> dialogs);
ICommonDialogs& CommonDialogsService();

}  // namespace tavo
