#include "MArchiveRunFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>

#include "MArchiveText.h"
#include "utilities/CFileSystemFileList.h"

namespace tavo::MArchiveRunFiles {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRunPrefix = "tavo-archive-";
constexpr const char* kPartial = ".ZIP.PARTIAL";
constexpr const char* kLock = ".lock";

/// Opens `path` and takes its lock without waiting; -1 when it is missing or
/// held, or when the path names another file by the time the lock is taken.
int TryLock(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat held{}, now{};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
        ::stat(path.c_str(), &now) != 0 || held.st_ino != now.st_ino || held.st_dev != now.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// True while a process of that id exists (a process of another user too).
bool ProcessExists(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

RunFolder::~RunFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
    if (lock_ >= 0) ::close(lock_);
}

bool RunFolder::Make(const std::string& workPath, std::string& error) {
    std::string name = (fs::path(workPath) / (kRunPrefix + std::to_string(::getpid()) + "-XXXXXX"))
                           .string();
    if (!::mkdtemp(name.data())) {
        error = "Unable to create a run folder in '" + workPath + "'.";
        return false;
    }
    path_ = name;
    lock_ = TryLock(path_, O_RDONLY | O_DIRECTORY);
    if (lock_ >= 0) return true;
    error = "Unable to hold the run folder '" + name + "'.";
    return false;
}

Reservation::~Reservation() {
    RemovePartial();
    if (lock_ >= 0) {
        ::unlink(lockPath_.c_str());
        ::close(lock_);
    }
}

void Reservation::RemovePartial() {
    if (!partial_.empty() && !keep_) ::unlink(partial_.c_str());
    if (!keep_) partial_.clear();
}

bool Reservation::Reserve(const std::string& archivePath, const std::string& base,
                          std::string& error) {
    CFileSystemFileList listing;
    listing.Initialize((fs::path(archivePath) / "*").string());
    std::set<std::string> taken;
    for (long i = 1; i <= listing.FileCount(); ++i)
        taken.insert(MArchiveText::Upper(listing.FileAt(i).FileName));
    int retries = 0;
    for (int n = 1;; ++n) {
        const std::string candidate = base + std::to_string(n) + ".zip";
        if (taken.count(MArchiveText::Upper(candidate)) ||
            taken.count(MArchiveText::Upper(candidate + ".partial")))
            continue;
        const fs::path partial = fs::path(archivePath) / (candidate + ".partial");
        const fs::path lockPath = fs::path(partial.string() + kLock);
        const int lock = TryLock(lockPath, O_RDWR | O_CREAT);
        if (lock < 0) {
            std::error_code ec;
            if (fs::exists(lockPath, ec)) continue;  // another run holds that name
            if (++retries < 3) {  // removed by a clean-up meanwhile: try again
                --n;
                continue;
            }
            error = "Unable to reserve the archive '" + partial.string() + "'.";
            return false;
        }
        // Private from the start: the zip library keeps the mode of the file it replaces.
        const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd < 0) {
            const int why = errno;
            ::unlink(lockPath.c_str());
            ::close(lock);
            if (why == EEXIST) continue;  // left by a run that ended: the clean-up's
            error = "Unable to reserve the archive '" + partial.string() + "'.";
            return false;
        }
        ::close(fd);
        partial_ = partial;
        lockPath_ = lockPath;
        lock_ = lock;
        finalName_ = candidate;
        return true;
    }
}

bool BeingWritten(const std::string& archivePath, const std::string& name) {
    const fs::path lockPath = fs::path(archivePath) / (name + ".partial" + kLock);
    std::error_code ec;
    if (!fs::exists(lockPath, ec)) return false;
    const int lock = TryLock(lockPath, O_RDWR);
    if (lock < 0) return fs::exists(lockPath, ec);  // held, unless removed meanwhile
    ::close(lock);
    return false;
}

std::vector<std::string> RemoveStaleRunFolders(const std::string& workPath) {
    std::vector<std::string> removed;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(workPath, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kRunPrefix, 0) != 0 || !entry.is_directory(ec) || entry.is_symlink(ec))
            continue;
        const std::string rest = name.substr(std::string(kRunPrefix).size());
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        if (end == rest.c_str() || *end != '-' || ProcessExists(pid)) continue;
        const int lock = TryLock(entry.path(), O_RDONLY | O_DIRECTORY);
        if (lock < 0) continue;  // held: a process of that id lives on elsewhere
        fs::remove_all(entry.path(), ec);
        ::close(lock);
        removed.push_back(entry.path().string());
    }
    return removed;
}

std::vector<std::string> RemoveStalePartials(const std::string& archivePath) {
    // The files of each partial archive: itself, the temporary files the zip
    // library writes beside it ("<name>.zip.partial.XXXXXX") and its lock file.
    std::map<std::string, std::vector<fs::path>> groups;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(archivePath, ec)) {
        const std::string name = entry.path().filename().string();
        const auto at = MArchiveText::Upper(name).find(kPartial);
        if (at == std::string::npos || entry.is_directory(ec)) continue;
        groups[name.substr(0, at + std::string(kPartial).size())].push_back(entry.path());
    }
    std::vector<std::string> removed;
    for (const auto& [base, files] : groups) {
        // Without a lock file the files belong to nobody; with one, to a run
        // that ended when its lock can be taken.
        const fs::path lockPath = fs::path(archivePath) / (base + kLock);
        int lock = -1;
        if (fs::exists(lockPath, ec)) {
            lock = TryLock(lockPath, O_RDWR);
            if (lock < 0) continue;
        }
        for (const fs::path& file : files) {
            if (file == lockPath) continue;
            ::unlink(file.c_str());
            removed.push_back(file.filename().string());
        }
        if (lock >= 0) {
            ::unlink(lockPath.c_str());
            ::close(lock);
        }
    }
    return removed;
}

}  // namespace tavo::MArchiveRunFiles
