#include "utilities/MReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utilities/CTextFileWriterScrRun.h"

namespace tavo::MReplaceFile {

namespace {

mode_t ProcessUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool FlushToDisk(const std::string& file, int flags = 0) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string FolderOf(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

/// Why the link `link` (whose lstat is `linkStat`) is not followed: the
/// system's own rule for links in a folder every user may write to and that
/// has the sticky bit (as /tmp): such a link is followed only for its owner,
/// or when it belongs to the folder's owner. "" when it is followed.
std::string NotFollowed(const std::filesystem::path& link, const struct stat& linkStat) {
    if (linkStat.st_uid == ::geteuid()) return {};
    struct stat folder {};
    if (::stat(FolderOf(link.string()).c_str(), &folder) != 0) return {};
    constexpr mode_t shared = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & shared) != shared || folder.st_uid == linkStat.st_uid) return {};
    return "the symbolic link '" + link.string() +
           "' belongs to another user, in a folder every user may write to; it is not followed.";
}

/// A fresh temporary name beside `target`, the file a save replaces.
std::string NameBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    const std::filesystem::path file(target);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d.%08x.%u", static_cast<int>(::getpid()),
                  seed ^ (counter.fetch_add(1) * 2654435761u), counter.load());
    return (file.parent_path() / (".tavo-" + file.filename().string() + suffix)).string();
}

}  // namespace

std::string ErrnoText(int number) {
    return "Error #" + std::to_string(number) + ": " + std::strerror(number);
}

bool TargetOf(const std::string& path, std::string& target, std::string& error) {
    namespace fs = std::filesystem;
    // As many links as the system itself follows in one name.
    constexpr int kMostLinks = 40;
    fs::path at(path);
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) break;  // a file not made yet
            error = "File '" + path + "' cannot be replaced: " + std::strerror(errno) + ".";
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) {
                error =
                    "File '" + path + "' cannot be replaced: '" + at.string() + "' is not a file.";
                return false;
            }
            break;
        }
        if (std::string refused = NotFollowed(at, st); !refused.empty()) {
            error = "File '" + path + "' cannot be replaced: " + refused;
            return false;
        }
        std::error_code ec;
        const fs::path leadsTo = fs::read_symlink(at, ec);
        if (ec || links == kMostLinks) {
            error = "File '" + path +
                    "' cannot be replaced: " + std::strerror(ec ? ec.value() : ELOOP) + ".";
            return false;
        }
        at = at.parent_path() / leadsTo;
    }
    target = at.string();
    return true;
}

std::string Refusal(const std::string& path) {
    std::string target, error;
    if (!TargetOf(path, target, error)) return error;
    return CTextFileWriterScrRun::ReadOnlyRefusal(path);
}

std::string TemporaryName(const std::string& path) {
    std::string target, ignored;
    if (!TargetOf(path, target, ignored)) target = path;
    return NameBeside(target);
}

bool MakeTemporary(const std::string& path, mode_t newFileMode, std::string& temporary,
                   std::string& error) {
    std::string target;
    if (!TargetOf(path, target, error)) return false;
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0
                            ? (st.st_mode & 07777)
                            : (newFileMode != 0 ? newFileMode : (0666 & ~ProcessUmask()));
    int fd = -1;
    std::string name;
    // A name taken (by a file another program left) is tried again with another.
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        name = NameBeside(target);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    // Made owner-only, it gets the saved file's bits before it holds a byte.
    if (fd < 0 || ::fchmod(fd, mode | S_IRUSR | S_IWUSR) != 0) {
        error = "Unable to write the file '" + path + "': " + std::strerror(errno) + ".";
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.c_str());
        }
        return false;
    }
    ::close(fd);
    temporary = std::move(name);
    return true;
}

bool Commit(const std::string& temporary, const std::string& path, std::string& error) {
    std::string target;
    // The rename would replace a read-only file as well as any other.
    if (!TargetOf(path, target, error)) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::string refused = CTextFileWriterScrRun::ReadOnlyRefusal(path); !refused.empty()) {
        error = std::move(refused);
        ::unlink(temporary.c_str());
        return false;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && ::chmod(temporary.c_str(), st.st_mode & 07777) != 0) {
        error = ErrnoText(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (!FlushToDisk(temporary) || ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = ErrnoText(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    FlushToDisk(FolderOf(target), O_DIRECTORY);
    return true;
}

Failure WriteLines(const std::string& path, const std::vector<std::string>& lines,
                   mode_t newFileMode, std::string& error) {
    if (std::string refused = Refusal(path); !refused.empty()) {
        error = std::move(refused);
        return Failure::Open;
    }
    // The temporary file has its permission bits before any line is written:
    // a new process control file can hold a stored password.
    std::string temporary;
    if (!MakeTemporary(path, newFileMode, temporary, error)) return Failure::Open;
    CTextFileWriterScrRun writer;
    if (!writer.FileOpen(temporary)) {
        error = writer.LastErrorMessage();
        ::unlink(temporary.c_str());
        return Failure::Open;
    }
    for (const std::string& line : lines) {
        if (!writer.WriteLine(line)) {
            error = writer.LastErrorMessage();
            writer.FileClose();
            ::unlink(temporary.c_str());
            return Failure::Write;
        }
    }
    writer.FileSize();  // writes what is pending, so a failure is seen here
    if (!writer.LastErrorMessage().empty()) {
        error = writer.LastErrorMessage();
        writer.FileClose();
        ::unlink(temporary.c_str());
        return Failure::Write;
    }
    writer.FileClose();
    return Commit(temporary, path, error) ? Failure::None : Failure::Write;
}

}  // namespace tavo::MReplaceFile
