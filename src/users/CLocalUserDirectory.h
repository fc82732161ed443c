#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "users/IUserDirectory.h"

namespace tavo {

/// This machine's accounts as a directory of one domain, the machine's short
/// host name (its node name up to the first "."). The accounts are the
/// entries of the passwd database (read through NSS, so accounts that a
/// configured directory serves to NSS appear too) whose user id lies from
/// UID_MIN to UID_MAX of login.defs (1000 and 60000 when not set), in the
/// database's order. An account's description is its comment field up to the
/// first ","; it is disabled when its login shell is a no-login shell.
class CLocalUserDirectory : public IUserDirectory {
  public:
    /// The machine's own passwd database and /etc/login.defs.
    CLocalUserDirectory();
    /// A passwd file and a login.defs file read in their place (a missing
    /// login.defs gives the default range).
    CLocalUserDirectory(std::filesystem::path passwdFile, std::filesystem::path loginDefsFile);

    bool Domains(std::vector<std::string>& domains, std::string& failure) override;
    bool Accounts(const std::string& domain, std::vector<DirectoryAccount>& accounts,
                  std::string& failure) override;

    /// The machine's node name up to its first ".".
    static std::string ShortHostName();
    /// Whether a login shell refuses logins.
    static bool IsNoLoginShell(const std::string& shell);
    /// UID_MIN and UID_MAX of a login.defs file (1000 and 60000 when not set
    /// or when the file cannot be read).
    static void UidRange(const std::filesystem::path& loginDefs, uint32_t& low, uint32_t& high);

  private:
    std::optional<std::filesystem::path> passwdFile_;
    std::filesystem::path loginDefsFile_;
};

}  // namespace tavo
