/*
 * Splits a kernel release into up to three numbers and takes the system's name and version text
 * from an os-release file. Both constructors hand their input to Read, the default one only when
 * uname succeeds. Version goes through the accessors, so it shows the build number as BuildNumber
 * narrows it.
 */
#include "utilities/COpSysInfo.h"

#include <fstream>

#include <sys/utsname.h>

#include "vb/Strings.h"

namespace tavo {
namespace {

/// A line without its CR and without blanks at either end.
std::string Trim(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return vb::Trim(line);
}

/// A value of an os-release line: quotes removed, backslash escapes undone.
std::string Unquote(const std::string& value) {
    std::string v = Trim(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Dropping the backslash keeps the character after it, so \$ gives $; a backslash at the
        // very end stays.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        out += v[i];
    }
    return out;
}

}  // namespace

COpSysInfo::COpSysInfo() {
    utsname u{};
    // On failure the numbers stay 0 and both texts empty.
    if (::uname(&u) != 0) return;
    Read(u.sysname, u.release, "/etc/os-release");
}

COpSysInfo::COpSysInfo(const std::string& sysname, const std::string& release,
                       const std::filesystem::path& osRelease) {
    Read(sysname, release, osRelease);
}

void COpSysInfo::Read(const std::string& sysname, const std::string& release,
                      const std::filesystem::path& osRelease) {
    long* parts[] = {&major_, &minor_, &build_};
    std::size_t at = 0;
    for (long* part : parts) {
        std::size_t end = at;
        while (end < release.size() && release[end] >= '0' && release[end] <= '9') ++end;
        // Nine digits fit even a 32-bit long, so std::stol cannot throw. A missing or longer part
        // ends the loop and leaves the rest at 0: "6.x" gives 6, 0, 0.
        if (end == at || end - at > 9) break;
        *part = std::stol(release.substr(at, end - at));
        if (end >= release.size() || release[end] != '.') break;
        at = end + 1;
    }
    platform_ = sysname;
    std::ifstream in(osRelease);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        // The whole key must match, so VERSION_ID is passed over; the last of repeated keys wins.
        if (key == "NAME") platform_ = Unquote(line.substr(eq + 1));
        if (key == "VERSION") csdVersion_ = Unquote(line.substr(eq + 1));
    }
}

std::string COpSysInfo::Version() const {
    return platform_ + " v" + std::to_string(MajorVersion()) + "." +
           std::to_string(MinorVersion()) + ", Build " + std::to_string(BuildNumber());
}

}  // namespace tavo
