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

std::string TemporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    const std::filesystem::path target(path);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d.%08x.%u", static_cast<int>(::getpid()),
                  seed ^ (counter.fetch_add(1) * 2654435761u), counter.load());
    return (target.parent_path() / (".tavo-" + target.filename().string() + suffix)).string();
}

bool Commit(const std::string& temporary, const std::string& path, std::string& error) {
    // The rename would replace a read-only file as well as any other.
    if (std::string refused = CTextFileWriterScrRun::ReadOnlyRefusal(path); !refused.empty()) {
        error = std::move(refused);
        ::unlink(temporary.c_str());
        return false;
    }
    if (!FlushToDisk(temporary) || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = ErrnoText(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

Failure WriteLines(const std::string& path, const std::vector<std::string>& lines,
                   mode_t newFileMode, std::string& error) {
    if (std::string refused = CTextFileWriterScrRun::ReadOnlyRefusal(path); !refused.empty()) {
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
