/*
 * Sets up folders and links as another user of the machine would leave them, and reads permission
 * bits back. A failed change of owner or mode throws with the system's reason.
 */
#include "testsupport/SharedFolder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace tavo::test {

std::string CannotGiveFilesAway() {
    if (::geteuid() == 0) return {};
    return "a link of another user can only be made by root (lchown); this test runs as uid " +
           std::to_string(::geteuid());
}

void MakeShared(const std::filesystem::path& folder, uid_t owner) {
    std::filesystem::create_directories(folder);
    // A gid of -1 leaves the group alone. The mode is set by chmod because the umask cuts the mode
    // of a new folder: under 022, 0777 becomes 0755.
    if (::chown(folder.c_str(), owner, static_cast<gid_t>(-1)) != 0 ||
        ::chmod(folder.c_str(), 01777) != 0)
        throw std::runtime_error("cannot share " + folder.string() + ": " + std::strerror(errno));
}

void PlantLink(const std::filesystem::path& leadsTo, const std::filesystem::path& link,
               uid_t owner) {
    std::filesystem::create_symlink(leadsTo, link);
    if (::lchown(link.c_str(), owner, static_cast<gid_t>(-1)) != 0)
        throw std::runtime_error("cannot give " + link.string() + " away: " +
                                 std::strerror(errno));
}

mode_t ModeOf(const std::filesystem::path& file) {
    struct stat st {};
    // The mask drops the file type: 0100644 gives 0644.
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace tavo::test
