/*
 * Keeps one folder path, settled when it is set, and resolves other paths to canonical form.
 * Errors come back as empty strings or false.
 */
#include "utilities/CFileSystemPath.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace tavo {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t MaxPathChars = 1024;
}

void CFileSystemPath::SetPath(const std::string& path) {
    path_ = path;
    if (path.empty()) return;
    std::error_code ec;
    fs::path p = fs::absolute(path, ec).lexically_normal();
    if (ec) {
        path_.clear();
        return;
    }
    // After normalizing, "/data/x.txt" has the parent "/data". "/data/x/" ends in a slash, so its
    // first parent is only "/data/x" and a second step is needed to reach "/data".
    if (!fs::is_directory(p, ec))
        p = p.has_filename() ? p.parent_path() : p.parent_path().parent_path();
    path_ = fs::is_directory(p, ec) ? p.string() : std::string();
}

bool CFileSystemPath::Change() const {
    if (path_.empty()) return false;
    return ::chdir(path_.c_str()) == 0;
}

std::string CFileSystemPath::GetLongFilename(const std::string& pathToConvert) const {
    if (pathToConvert.empty()) return {};
    std::error_code ec;
    const std::string canonical = fs::canonical(pathToConvert, ec).string();
    if (ec || canonical.size() > MaxPathChars) return {};
    return canonical;
}

std::string CFileSystemPath::GetShortFilename(const std::string& pathToConvert) const {
    return GetLongFilename(pathToConvert);
}

}  // namespace tavo
