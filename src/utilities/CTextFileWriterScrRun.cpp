/*
 * Collects converted lines in memory and writes them to a file descriptor in large pieces.
 * WriteLine fills the buffer, and Flush empties it when it is full, when the size is asked for and
 * before closing. A True from WriteLine may therefore mean only that the line is buffered, and a
 * disk error can show up on a later call.
 */
#include "utilities/CTextFileWriterScrRun.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utilities/TextFile_p.h"
#include "vb/Cp1252.h"

namespace tavo {

namespace {
constexpr std::size_t FlushBytes = 64 * 1024;
}

CTextFileWriterScrRun::~CTextFileWriterScrRun() {
    FileClose();
}

int64_t CTextFileWriterScrRun::FileSize() {
    if (fileName_.empty()) return 0;
    // Pending bytes must reach the file first, or stat would report a size without them.
    Flush();
    struct stat st {};
    if (::stat(fileName_.c_str(), &st) != 0) return 0;
    return st.st_size;
}

void CTextFileWriterScrRun::FileClose() {
    if (fd_ >= 0) {
        // Must come before the close, as it writes to the descriptor. FileClose returns nothing,
        // so a failure here shows only in LastErrorMessage.
        Flush();
        ::close(fd_);
    }
    fd_ = -1;
    pending_.clear();
    fileName_.clear();
}

// Looks at the permission bits, not at what this process may do, so a file with no write bit is
// refused even for root.
std::string CTextFileWriterScrRun::ReadOnlyRefusal(const std::string& fileName) {
    struct stat st {};
    if (!fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return "File '" + fileName + "' is read-only.";
    return "";
}

bool CTextFileWriterScrRun::FileOpen(const std::string& fileName) {
    FileClose();
    // Asked before the open, because O_TRUNC would empty the file at once. The assignment also
    // clears an earlier error text.
    lastError_ = ReadOnlyRefusal(fileName);
    if (!lastError_.empty()) return false;
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const textfile::FileError e = textfile::FileErrorOf(errno, /*creating=*/true);
        lastError_ = "Error #" + std::to_string(e.number) + " (" + e.description +
                     ") opening file '" + fileName + "'";
        return false;
    }
    fd_ = fd;
    fileName_ = fileName;
    lines_ = 0;
    return true;
}

bool CTextFileWriterScrRun::WriteLine(const std::string& lineToWrite) {
    if (fd_ < 0) return false;
    if (vb::IsAscii(lineToWrite)) {
        pending_ += lineToWrite;
    } else {
        std::string bytes;
        char32_t bad = 0;
        // Converts into a separate string, so a line that fails adds nothing to the buffer and
        // does not advance the line count.
        if (!vb::TryUtf8ToCp1252(lineToWrite, bytes, bad)) {
            lastError_ = "Line " + std::to_string(lines_ + 1) + " of '" + fileName_ +
                         "': " + vb::NotInCp1252Text(bad) + ".";
            return false;
        }
        pending_ += bytes;
    }
    pending_ += "\r\n";
    ++lines_;
    return pending_.size() < FlushBytes || Flush();
}

bool CTextFileWriterScrRun::Flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so EIO stands in for it.
            const textfile::FileError e = textfile::FileErrorOf(n < 0 ? errno : EIO);
            lastError_ = "Error #" + std::to_string(e.number) + ": " + e.description;
            pending_.clear();
            return false;
        }
        // write may take fewer bytes than offered; the loop goes on with the rest.
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
    return true;
}

}  // namespace tavo
