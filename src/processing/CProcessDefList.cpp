#include "processing/CProcessDefList.h"

#include <cerrno>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "platform/CConfigSettings.h"
#include "processing/CDefinitionLock.h"
#include "processing/MProcessDefinition.h"
#include "utilities/CSysMessage.h"
#include "vb/Strings.h"

namespace tavo {

namespace fs = std::filesystem;

namespace {

// The system's text of an errno value, without its line end.
std::string SystemText(int number) {
    std::string text = CSysMessage::GetMessage(number);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

/// The system's text of an errno value as a sentence, then the folder it
/// concerns.
std::string FolderText(int number, const std::string& folder) {
    std::string text = SystemText(number);
    if (!text.empty() && text.back() != '.') text += '.';
    return text + " Folder: '" + folder + "'";
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool CProcessDefList::Fail(const std::string& text) {
    lastErrorMessage_ = text;
    return false;
}

std::string CProcessDefList::DefinitionPath() const {
    if (!path_.empty()) return path_;
    if (!settings_ || settings_->HoldsUnreadDefault(CConfigSettings::Setting_ProcessDefinitionPath))
        return std::string();
    return settings_->ProcessDefinitionPath();
}

bool CProcessDefList::CheckSettings() {
    if (!settings_) return Fail("The ConfigSettings reference has not been set.");
    constexpr auto setting = CConfigSettings::Setting_ProcessDefinitionPath;
    if (path_.empty() && settings_->HoldsUnreadDefault(setting)) {
        // Its getter does not read the settings: read them once more.
        settings_->ReadIfStale();
        if (settings_->HoldsUnreadDefault(setting))
            return Fail(settings_->UnreadDefaultRefusal("the process definition folder"));
    }
    const std::string refusal = MProcessDefinition::FolderRefusal(DefinitionPath());
    return refusal.empty() || Fail(refusal);
}

bool CProcessDefList::CheckName(const std::string& name) {
    if (MProcessDefinition::IsValidName(name)) return true;
    return Fail(MProcessDefinition::InvalidNameText(name));
}

std::string CProcessDefList::FolderOf(const std::string& name) const {
    return DefinitionPath() + name;
}

bool CProcessDefList::GetDefinitionList(std::vector<std::string>& DefList, long& DefListCnt) {
    DefList.clear();
    DefListCnt = 0;
    if (!CheckSettings()) return false;
    const std::string path = DefinitionPath();
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return true;  // a definitions folder that cannot be searched holds no definition
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!IsFolder(path + name)) continue;
        const std::string trimmed = vb::Trim(name);
        if (trimmed.empty() || trimmed == "." || trimmed == "..") continue;
        DefList.push_back(trimmed);
    }
    ::closedir(dir);
    DefListCnt = static_cast<long>(DefList.size());
    return true;
}

bool CProcessDefList::AddDefinition(const std::string& DefName) {
    lastErrorMessage_.clear();
    if (!CheckSettings() || !CheckName(DefName)) return false;
    const std::string path = FolderOf(DefName);
    if (IsFolder(path)) return Fail("Definition already exists.");
    if (::mkdir(path.c_str(), 0777) != 0) {
        // Without the definitions folder it is that folder that is missing.
        const int error = errno;
        return Fail(FolderText(error, error == ENOENT ? DefinitionPath() : path));
    }
    return true;
}

bool CProcessDefList::LockFolder(const std::string& name, CDefinitionLock& lock) {
    std::string reason;
    if (lock.Take(FolderOf(name), reason) != CDefinitionLock::Result::Busy) return true;
    return Fail(CDefinitionLock::BusyText(name));
}

bool CProcessDefList::RemoveDefinition(const std::string& DefName) {
    lastErrorMessage_.clear();
    if (!CheckSettings() || !CheckName(DefName)) return false;
    const std::string path = FolderOf(DefName);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(FolderText(errno, path));
    // Held until the folder is gone: no run starts on it meanwhile.
    CDefinitionLock lock;
    if (!LockFolder(DefName, lock)) return false;
    std::error_code ec;
    fs::remove_all(path, ec);  // a symbolic link is removed as a link
    if (ec) return Fail(FolderText(ec.value(), path));
    return ::lstat(path.c_str(), &st) != 0;
}

bool CProcessDefList::RenameDefinition(const std::string& OldDefName,
                                       const std::string& NewDefName) {
    lastErrorMessage_.clear();
    if (!CheckSettings() || !CheckName(OldDefName) || !CheckName(NewDefName)) return false;
    const std::string from = FolderOf(OldDefName);
    const std::string to = FolderOf(NewDefName);
    CDefinitionLock lock;
    if (!LockFolder(OldDefName, lock)) return false;
    // Where the file system does not tell letter case apart, the new name is
    // the old folder itself: it would keep its name whatever is done here.
    struct stat fromStat {
    }, toStat{};
    if (OldDefName != NewDefName && ::lstat(from.c_str(), &fromStat) == 0 &&
        ::lstat(to.c_str(), &toStat) == 0 && fromStat.st_dev == toStat.st_dev &&
        fromStat.st_ino == toStat.st_ino)
        return Fail("The file system of '" + DefinitionPath() +
                    "' does not tell letter case apart in names: '" + OldDefName +
                    "' cannot be renamed to '" + NewDefName + "'.");
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return Fail(errno == EEXIST ? "Definition already exists." : FolderText(errno, from));
    return IsFolder(to);
}

}  // namespace tavo
