#include "users/CLocalUserDirectory.h"

#include <pwd.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tavo {

namespace {

constexpr uint32_t DefaultUidMin = 1000;
constexpr uint32_t DefaultUidMax = 60000;

DirectoryAccount AccountOf(const passwd& entry) {
    DirectoryAccount account;
    account.name = entry.pw_name != nullptr ? entry.pw_name : "";
    const std::string comment = entry.pw_gecos != nullptr ? entry.pw_gecos : "";
    account.description = comment.substr(0, comment.find(','));
    account.disabled =
        CLocalUserDirectory::IsNoLoginShell(entry.pw_shell != nullptr ? entry.pw_shell : "");
    return account;
}

/// Closes the passwd database however the walk ends.
class PasswdWalk {
  public:
    PasswdWalk() { setpwent(); }
    ~PasswdWalk() { endpwent(); }
    PasswdWalk(const PasswdWalk&) = delete;
    PasswdWalk& operator=(const PasswdWalk&) = delete;
};

bool SameDomain(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

CLocalUserDirectory::CLocalUserDirectory() : loginDefsFile_("/etc/login.defs") {}

CLocalUserDirectory::CLocalUserDirectory(std::filesystem::path passwdFile,
                                         std::filesystem::path loginDefsFile)
    : passwdFile_(std::move(passwdFile)), loginDefsFile_(std::move(loginDefsFile)) {}

std::string CLocalUserDirectory::ShortHostName() {
    utsname names{};
    if (uname(&names) != 0) return "";
    const std::string node = names.nodename;
    return node.substr(0, node.find('.'));
}

bool CLocalUserDirectory::IsNoLoginShell(const std::string& shell) {
    return shell == "/usr/sbin/nologin" || shell == "/sbin/nologin" || shell == "/bin/false" ||
           shell == "/usr/bin/false";
}

void CLocalUserDirectory::UidRange(const std::filesystem::path& loginDefs, uint32_t& low,
                                   uint32_t& high) {
    low = DefaultUidMin;
    high = DefaultUidMax;
    std::ifstream in(loginDefs);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        std::string value;
        if (!(words >> name >> value) || name.empty() || name[0] == '#') continue;
        if (name != "UID_MIN" && name != "UID_MAX") continue;
        char* end = nullptr;
        errno = 0;
        const unsigned long number = std::strtoul(value.c_str(), &end, 10);
        if (errno != 0 || end == value.c_str() || *end != '\0' || number > UINT32_MAX) continue;
        (name == "UID_MIN" ? low : high) = static_cast<uint32_t>(number);
    }
}

bool CLocalUserDirectory::Domains(std::vector<std::string>& domains, std::string& failure) {
    domains.clear();
    failure.clear();
    const std::string host = ShortHostName();
    if (host.empty()) {
        failure = "The name of this machine cannot be read.";
        return false;
    }
    domains.push_back(host);
    return true;
}

bool CLocalUserDirectory::Accounts(const std::string& domain,
                                   std::vector<DirectoryAccount>& accounts, std::string& failure) {
    accounts.clear();
    failure.clear();
    if (!SameDomain(domain, ShortHostName())) {
        failure = "There is no domain named '" + domain + "'.";
        return false;
    }
    uint32_t low = 0;
    uint32_t high = 0;
    UidRange(loginDefsFile_, low, high);
    const auto keep = [&](const passwd& entry) {
        if (entry.pw_uid >= low && entry.pw_uid <= high) accounts.push_back(AccountOf(entry));
    };
    if (passwdFile_) {
        FILE* file = std::fopen(passwdFile_->c_str(), "r");
        if (file == nullptr) {
            failure = "Unable to read '" + passwdFile_->string() + "': " + std::strerror(errno);
            return false;
        }
        while (const passwd* entry = fgetpwent(file)) keep(*entry);
        std::fclose(file);
        return true;
    }
    PasswdWalk walk;
    errno = 0;
    while (const passwd* entry = getpwent()) keep(*entry);
    return true;
}

}  // namespace tavo
