#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavo {

/// The machines the administrator can name: this host, then the machines
/// listed in the machine hive value "MachineList" of "SOFTWARE\TAVO\Admin"
/// (one name a line; a multi-string value gives one name a string). Blank
/// lines and repeated names (any letter case) are skipped; there is no domain
/// browsing, so DomainName does not change the list. Comments are "".
class CNTMachineList {
  public:
    static constexpr const char* MachineListKey = "SOFTWARE\\TAVO\\Admin";
    static constexpr const char* MachineListValue = "MachineList";

    long Count() const { return static_cast<long>(names_.size()); }
    const std::string& DomainName() const { return domainName_; }
    void DomainName(const std::string& sValue) { domainName_ = sValue; }
    /// "" after a successful Refresh.
    const std::string& LastErrorMessage() const { return lastError_; }
    /// The name at 0-based ServerIdx; "" outside 0..Count-1.
    std::string ServerName(long ServerIdx) const;
    /// True: each machine goes to MachineFound and no list is kept.
    bool UseEnumeration() const { return useEnumeration_; }
    void UseEnumeration(bool value) { useEnumeration_ = value; }

    /// Builds the list, or reports each machine. False with "Error retrieving
    /// server list: " + the reason when the machine hive cannot be read.
    bool Refresh();

    /// Raised once per machine in enumeration mode; setting the flag stops.
    std::function<void(const std::string& Name, const std::string& Comment, bool& CancelFlag)>
        MachineFound;

  private:
    std::string domainName_;
    bool useEnumeration_ = false;
    std::vector<std::string> names_;
    std::string lastError_;
};

}  // namespace tavo
