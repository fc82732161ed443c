#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavo {

/// The operating system's version, read once at creation from the kernel
/// (uname) and /etc/os-release. Major, minor and build number are the first
/// three numbers of the kernel release ("6.1.0-18-amd64" gives 6, 1, 0);
/// Platform is the system's NAME ("Debian GNU/Linux"), CSDVersion its
/// VERSION ("12 (bookworm)"). PlatformID is 0: no Windows platform, so the
/// Windows flags are all false.
class COpSysInfo {
  public:
    /// Reads this machine.
    COpSysInfo();
    /// Reads a kernel release text and an os-release file (a missing file
    /// gives the kernel's name `sysname` as Platform and no CSDVersion).
    COpSysInfo(const std::string& sysname, const std::string& release,
               const std::filesystem::path& osRelease);

    long MajorVersion() const { return major_; }
    long MinorVersion() const { return minor_; }
    /// The low 16 bits of the build number, read as a signed 16-bit value.
    long BuildNumber() const { return static_cast<int16_t>(build_ & 0xFFFF); }
    long PlatformID() const { return 0; }
    bool IsWin2K() const { return false; }
    bool IsWinNT() const { return false; }
    bool IsWin9x() const { return false; }
    bool IsWin95() const { return false; }
    bool IsWin98() const { return false; }
    const std::string& Platform() const { return platform_; }
    /// Platform + " v" + major + "." + minor + ", Build " + build number.
    std::string Version() const;
    const std::string& CSDVersion() const { return csdVersion_; }

  private:
    void Read(const std::string& sysname, const std::string& release,
              const std::filesystem::path& osRelease);

    long major_ = 0;
    long minor_ = 0;
    long build_ = 0;
    std::string platform_;
    std::string csdVersion_;
};

}  // namespace tavo
