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

bool FlushToDisk(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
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
            if (errno == ENOENT) break;  // a file not made yet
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
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    std::string target, ignored;
    if (!TargetOf(path, target, ignored)) target = path;
    const std::filesystem::path file(target);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d.%08x.%u", static_cast<int>(::getpid()),
                  seed ^ (counter.fetch_add(1) * 2654435761u), counter.load());
    return (file.parent_path() / (".tavo-" + file.filename().string() + suffix)).string();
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
    return true;
}

Failure WriteLines(const std::string& path, const std::vector<std::string>& lines,
                   mode_t newFileMode, std::string& error) {
    if (std::string refused = Refusal(path); !refused.empty()) {
        error = std::move(refused);
        return Failure::Open;
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    const mode_t mode = exists ? (st.st_mode & 07777)
                               : (newFileMode != 0 ? newFileMode : (0666 & ~ProcessUmask()));
    const std::string temporary = TemporaryName(path);
    CTextFileWriterScrRun writer;
    if (!writer.FileOpen(temporary)) {
        error = writer.LastErrorMessage();
        return Failure::Open;
    }
    // The permission bits are set before any line is written: a new process
    // control file can hold a stored password.
    ::chmod(temporary.c_str(), mode);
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
