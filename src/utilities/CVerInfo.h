#pragma once

#include <string>

namespace tavo {

/// The file and product versions of a file, or of the file that implements a
/// registered class (win::Components). A file's versions are those registered
/// for it in the classes hive, else the numbers of its versioned
/// shared-library name. Each of the four version words is shown as a signed
/// 16-bit number ("4.1.2200.0"; a word of 40000 shows as -25536).
class CVerInfo {
  public:
    const std::string& FileName() const { return fileName_; }
    /// Takes the name and refreshes when such a file exists; otherwise
    /// nothing changes.
    void FileName(const std::string& value);
    /// Takes the file of the registered class `progId` (built-in or external
    /// program); a ProgID that is not registered changes nothing.
    void ClassName(const std::string& progId);
    /// The versions read by the last refresh; "" while FileName is "".
    std::string FileVersion() const { return fileName_.empty() ? "" : fileVersion_; }
    std::string ProductVersion() const { return fileName_.empty() ? "" : productVersion_; }
    /// Reads the versions of FileName again.
    void Refresh();

  private:
    std::string fileName_;
    std::string fileVersion_;
    std::string productVersion_;
};

}  // namespace tavo
