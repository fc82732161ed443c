/*
 * Writes a string to a newly created file that only its owner may read, and removes it again if a
 * step fails.
 */
#include "CArchiveFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavo {

bool CArchiveFileWriter::WriteNewFile(const std::filesystem::path& Path, const std::string& Bytes) {
    const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < Bytes.size();) {
        const ssize_t n = ::write(fd, Bytes.data() + done, Bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    // Reached only after the exclusive create succeeded, so a file that was there before is not
    // removed.
    if (!ok) ::unlink(Path.c_str());
    return ok;
}

}  // namespace tavo
