/*
 * Brings a folder tree of the product into the folder found through a registry value, copying only
 * files that are missing there or differ in size or write time. Run works out both folders and
 * CopyFolderTree walks the tree, with helpers that compare, copy and create folders. The helpers
 * report trouble through lastErrorMessage_. Each copy is given the source's write time, since the
 * next run's comparison depends on it; without that every file would be copied again.
 */
#include "shell/CStartupCopyCrystalFiles.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/CConfigSettings.h"
#include "utilities/CRegValue.h"
#include "vb/Variant.h"

namespace tavo {
namespace fs = std::filesystem;
namespace {

// Guarantees exactly the form that the path arithmetic below relies on: "a\b" becomes "a/b/", and
// an empty path becomes "/".
std::string WithSlash(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string ReadCommonFiles(const std::string& key) {
    CRegValue value;
    value.SetKey(win::Hive::LocalMachine);
    value.SetSubKey(key);
    value.SetValueName("CommonFiles");
    // A value that cannot be read gives an empty string, which Run takes as "engine not
    // installed".
    if (!value.Refresh()) return "";
    return vb::CStr(value.Value());
}

}  // namespace

// "C:\Crystal\Common\" becomes "C:/Crystal/Common/", loses its last slash, and is cut after the
// one before "Common", giving "C:/Crystal/". Without dropping the trailing slash first, the cut
// would remove nothing. A name without any separator is kept whole.
std::string CStartupCopyCrystalFiles::DestinationOf(const std::string& commonFiles) {
    std::string text = commonFiles;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.ends_with('/')) text.pop_back();
    const std::size_t cut = text.find_last_of('/');
    if (cut != std::string::npos) text.resize(cut + 1);
    return WithSlash(text);
}

bool CStartupCopyCrystalFiles::Run() {
    const std::string commonFiles = ReadCommonFiles(registryKey_);
    if (commonFiles.empty()) return true;
    const fs::path destination = DestinationOf(commonFiles);
    // The two parts are joined with nothing between them, so the install location has to end in a
    // separator.
    const fs::path source = WithSlash(vb::CStr(settings_->InstallLocation()) + sourceFolder_);
    std::error_code ec;
    if (!fs::is_directory(source, ec) || !fs::is_directory(destination, ec)) return true;
    return CopyFolderTree(source, destination);
}

bool CStartupCopyCrystalFiles::CopyFolderTree(const fs::path& sourceRoot,
                                              const fs::path& destinationRoot) {
    const std::string source = WithSlash(sourceRoot.string());
    const std::string destination = WithSlash(destinationRoot.string());
    try {
        // A stack of folders still to visit replaces recursion. Each entry ends in a slash, which
        // the cutting of the relative part below needs.
        std::vector<std::string> stack{source};
        while (!stack.empty()) {
            const std::string folder = stack.back();
            stack.pop_back();
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.is_directory())
                    stack.push_back(WithSlash(entry.path().string()));
                else if (entry.is_regular_file())
                    files.push_back(entry.path().filename());
            }
            // With source "/p/C9/" and destination "/x/", the folder "/p/C9/en/" leaves "en/" and
            // so gives "/x/en/". The root itself leaves nothing and maps to the destination.
            const fs::path target = destination + folder.substr(source.size());
            for (const fs::path& name : files) {
                if (FilesAreSame(folder / name, target / name)) continue;
                // Folders are created only once a file has to go into them, so an empty source
                // folder leaves no trace in the destination.
                if (!fs::is_directory(target) && !CreateFolderPath(target)) return false;
                if (!CopyFileWithTimes(folder / name, target / name)) return false;
            }
        }
    } catch (const std::exception& e) {
        lastErrorMessage_ =
            "Folder copy of " + source + " to " + destination + " failed: " + e.what();
        return false;
    }
    // A failed comparison does not stop the walk: the file counts as different and is copied. Its
    // message remains, though, and makes the whole result false here.
    return lastErrorMessage_.empty();
}

bool CStartupCopyCrystalFiles::FilesAreSame(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(source, ec) || !fs::exists(target, ec)) return false;
    const auto sourceTime = fs::last_write_time(source, ec);
    const auto targetTime = ec ? sourceTime : fs::last_write_time(target, ec);
    const auto sourceSize = ec ? 0 : fs::file_size(source, ec);
    const auto targetSize = ec ? 0 : fs::file_size(target, ec);
    if (ec) {
        lastErrorMessage_ = "File compare of " + source.string() + " with " + target.string() +
                            " failed: " + ec.message();
        return false;
    }
    return sourceTime == targetTime && sourceSize == targetSize;
}

bool CStartupCopyCrystalFiles::CopyFileWithTimes(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        lastErrorMessage_ = "File copy of " + source.string() + " to " + target.string() +
                            " failed: " + ec.message();
        return false;
    }
    struct stat times {};
    if (::stat(source.c_str(), &times) != 0) {
        lastErrorMessage_ = "CopyFiles is unable to get file times for '" + source.string() + "'";
        return false;
    }
    // The order is fixed by utimensat: access time first, then write time. They are set after the
    // copy, because writing the file gives it the current time.
    const struct timespec set[2] = {times.st_atim, times.st_mtim};
    if (::utimensat(AT_FDCWD, target.c_str(), set, 0) != 0) {
        lastErrorMessage_ = "CopyFiles is unable to set file times for '" + target.string() + "'";
        return false;
    }
    return true;
}

// Creates the path one level at a time: "/a/b/" is tried as "/", "/a" and "/a/b". The trailing
// slash yields an empty last part, which is skipped.
bool CStartupCopyCrystalFiles::CreateFolderPath(const fs::path& folder) {
    fs::path reached;
    for (const fs::path& part : folder) {
        if (part.empty()) continue;
        reached /= part;
        std::error_code ec;
        if (fs::is_directory(reached, ec)) continue;
        // create_directory also returns false, without an error, when the folder has come into
        // being since the test above. Only a false result with an error counts as failure.
        if (!fs::create_directory(reached, ec) && ec) {
            lastErrorMessage_ = "CreateFolder was unable to create the folder '" +
                                reached.string() + "': " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace tavo
