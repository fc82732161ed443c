#pragma once

#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "utilities/forms/ICommonDialogs.h"
#include "vb/Variant.h"

namespace tavo {

/// The Open and Save As file dialogs. A window makes one object per question,
/// sets the owner, flags, filter, title, folder and preset name, calls ShowOpen
/// or ShowSave and reads FileName ("" means Cancel). After Cancel the whole
/// record is cleared (FileName, Filter, FilterIndex, Flags, owner, InitDir,
/// Title, DefaultExtension); LastError holds the dialog's failure code (0 for
/// Cancel). Dialogs go through CommonDialogsService().
class CDlgFileOpenSave {
  public:
    /// The file-dialog flags that the dialogs add or read.
    enum Flag : long {
        OFN_OVERWRITEPROMPT = 0x2,
        OFN_HIDEREADONLY = 0x4,
        OFN_NOCHANGEDIR = 0x8,
        OFN_ALLOWMULTISELECT = 0x200,
        OFN_PATHMUSTEXIST = 0x800,
        OFN_FILEMUSTEXIST = 0x1000,
        OFN_CREATEPROMPT = 0x2000,
        OFN_EXPLORER = 0x80000,
    };
    static constexpr long OpenFlags = 0x8180C;
    static constexpr long SaveFlags = 0x8280E;

    /// "desc|pattern|desc|pattern..." as pairs: trimmed at both ends, split at
    /// every "|" (blanks next to a bar stay). An empty text, or one with a
    /// description without pattern, gives the single pair "All Files (*.*)",
    /// "*.*".
    static std::vector<FileFilter> ConvertFilter(const std::string& filter);

    long LastError() const { return lastError_; }
    const std::string& DefaultExtension() const { return defaultExtension_; }
    void DefaultExtension(std::string extension) { defaultExtension_ = std::move(extension); }
    const std::string& Filter() const { return filter_; }
    void Filter(std::string filter) { filter_ = std::move(filter); }
    long Flags() const { return flags_; }
    void Flags(long flags) { flags_ = flags; }
    /// 1-based filter; 0 = none chosen. After a dialog: the filter last used.
    int FilterIndex() const { return filterIndex_; }
    void FilterIndex(int index) { filterIndex_ = index; }
    QWidget* hwndOwner() const { return owner_; }
    void hwndOwner(QWidget* owner) { owner_ = owner; }
    const std::string& Title() const { return title_; }
    void Title(std::string title) { title_ = std::move(title); }
    /// Folder shown first; after a chosen file: its folder, ending in "/".
    const std::string& InitDir() const { return initDir_; }
    void InitDir(std::string folder) { initDir_ = std::move(folder); }
    /// The chosen path (the first one with multiple selection); "" after Cancel.
    const std::string& FileName() const { return fileName_; }
    /// Keeps the value only when it holds text.
    void FileName(const vb::Variant& name);
    /// With AllowMultiSelect: every chosen path; empty after Cancel.
    const std::vector<std::string>& FileNames() const { return fileNames_; }
    bool AllowMultiSelect() const { return multiSelect_; }
    void AllowMultiSelect(bool allow) { multiSelect_ = allow; }

    /// The name of the file without its folder.
    static std::string GetFileTitle(const std::string& fileName);

    void ShowOpen() { Show(FileDialogRequest::Mode::Open); }
    void ShowSave() { Show(FileDialogRequest::Mode::Save); }

  private:
    void Show(FileDialogRequest::Mode mode);
    void Clear();

    long lastError_ = 0;
    std::string defaultExtension_;
    std::string filter_;
    long flags_ = 0;
    int filterIndex_ = 0;
    QPointer<QWidget> owner_;
    std::string title_;
    std::string initDir_;
    std::string fileName_;
    std::vector<std::string> fileNames_;
    bool multiSelect_ = false;
};

}  // namespace tavo
