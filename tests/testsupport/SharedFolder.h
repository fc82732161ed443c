#pragma once

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace tavo::test {

/// A user other than the one the tests run as ("nobody"): the owner of a link
/// another user planted.
inline constexpr uid_t kOtherUser = 65534;

/// "" when this process can give a file to another user (it runs as root);
/// else why it cannot, for the skip of a test that needs it.
std::string CannotGiveFilesAway();

/// Makes `folder` (made when missing) one every user may write to, with the
/// sticky bit (as /tmp), belonging to `owner`.
void MakeShared(const std::filesystem::path& folder, uid_t owner);

/// Makes the symbolic link `link` to `leadsTo` and gives the link itself
/// (not the file it names) to `owner`.
void PlantLink(const std::filesystem::path& leadsTo, const std::filesystem::path& link,
               uid_t owner);

/// While it lives, the process's umask is `mask`: files made without bits of
/// their own get 0666 less it.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(before_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t before_;
};

/// The permission bits of `file` (links followed); 0 when it is missing.
mode_t ModeOf(const std::filesystem::path& file);

}  // namespace tavo::test
