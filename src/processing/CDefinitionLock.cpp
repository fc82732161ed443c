/*
 * Guards a definition folder with a non-blocking exclusive flock on the folder's own descriptor.
 * Take stores that descriptor only once the lock is held, so a non-negative fd_ means locked, and
 * Release closes it.
 */
#include "processing/CDefinitionLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavo {

CDefinitionLock::~CDefinitionLock() {
    Release();
}

CDefinitionLock::Result CDefinitionLock::Take(const std::string& folder, std::string& reason) {
    reason.clear();
    // A repeated Take succeeds without looking at the folder argument; call Release before locking
    // a different folder.
    if (fd_ >= 0) return Result::Taken;
    // The folder itself, read-only: nothing is made in it. A definition that
    // is a link to a folder locks the folder it leads to.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            reason = "The definition folder '" + folder + "' does not exist.";
        } else {
            reason =
                "Unable to lock the definition folder '" + folder + "': " + std::strerror(error);
        }
        return Result::Failed;
    }
    int rc;
    // A signal can interrupt the call, so EINTR is retried; any other error ends the loop.
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::Busy;
        reason = "Unable to lock the definition folder '" + folder + "': " + std::strerror(error);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Taken;
}

bool CDefinitionLock::Busy(const std::string& folder) {
    CDefinitionLock probe;
    std::string reason;
    // If the probe gets the lock, its destructor gives it back on return.
    return probe.Take(folder, reason) == Result::Busy;
}

std::string CDefinitionLock::BusyText(const std::string& name) {
    return "The process definition '" + name + "' is already being processed.";
}

void CDefinitionLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tavo
