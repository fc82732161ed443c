/*
 * Gathers the dialog settings into one request, sends it to the common dialog service and stores
 * the answer back in the same members. An accepted answer updates the name, folder and filter
 * index, so the next dialog starts from them. A cancelled or failed one resets the settings
 * through Clear, so a caller must set the title, owner and filter again before another Show.
 */
#include "utilities/forms/CDlgFileOpenSave.h"

#include <filesystem>

namespace tavo {
namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // Text of blanks only would leave no first position to cut from.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<FileFilter> AllFiles() {
    return {FileFilter{"All Files (*.*)", "*.*"}};
}

std::string FolderOf(const std::string& file) {
    std::string folder = std::filesystem::path(file).parent_path().string();
    // The path library drops the final separator, so it is put back: "/data/a.txt" gives "/data/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::vector<FileFilter> CDlgFileOpenSave::ConvertFilter(const std::string& filter) {
    const std::string text = Trim(filter);
    if (text.empty()) return AllFiles();
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto bar = text.find('|', start);
        parts.push_back(
            text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Descriptions and patterns must come in pairs: "Text|*.txt" gives one filter, while
    // "Text|*.txt|Rest" has three parts and falls back to all files.
    if (parts.size() % 2 != 0) return AllFiles();
    std::vector<FileFilter> filters;
    for (std::size_t i = 0; i < parts.size(); i += 2) filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

void CDlgFileOpenSave::FileName(const vb::Variant& name) {
    // A value that is not a string leaves the present name untouched.
    if (name.IsString()) fileName_ = vb::CStr(name);
}

std::string CDlgFileOpenSave::GetFileTitle(const std::string& fileName) {
    return std::filesystem::path(fileName).filename().string();
}

void CDlgFileOpenSave::Show(FileDialogRequest::Mode mode) {
    // The mode's flags are added to those the caller has set, not put in their place.
    flags_ |= mode == FileDialogRequest::Mode::Open ? OpenFlags : SaveFlags;
    if (multiSelect_) flags_ |= OFN_ALLOWMULTISELECT;
    lastError_ = 0;
    fileNames_.clear();

    FileDialogRequest request;
    request.mode = mode;
    request.owner = owner_;
    request.title = title_;
    request.initDir = initDir_;
    request.fileName = fileName_;
    request.defaultExtension = defaultExtension_;
    request.filters = ConvertFilter(filter_);
    request.filterIndex = filterIndex_;
    request.multiSelect = multiSelect_;
    request.flags = flags_;

    const FileDialogAnswer answer = CommonDialogsService().AskFile(request);
    if (!answer.accepted || answer.files.empty()) {
        // Clear leaves lastError_ alone, so the caller can still read the code after the reset.
        lastError_ = answer.error;
        Clear();
        return;
    }
    fileName_ = answer.files.front();
    initDir_ = FolderOf(fileName_);
    // An index of 0 or less names no filter, so the earlier choice stays.
    if (answer.filterIndex > 0) filterIndex_ = answer.filterIndex;
    if (multiSelect_) fileNames_ = answer.files;
}

void CDlgFileOpenSave::Clear() {
    fileName_.clear();
    filter_.clear();
    filterIndex_ = 0;
    flags_ = 0;
    owner_ = nullptr;
    initDir_.clear();
    title_.clear();
    defaultExtension_.clear();
}

}  // namespace tavo
