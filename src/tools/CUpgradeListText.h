#pragma once

#include <string>
#include <vector>

namespace tavo {

/// The texts of the Database Upgrade window around the pending upgrades.
class CUpgradeListText {
  public:
    /// The lines a refresh shows for the pending versions (in their order):
    /// "The current database does not require upgrading." when there are
    /// none; else the count line, one "    Upgrade to version <v>" line per
    /// version, an empty line and the hint to select "Upgrade Database".
    static std::vector<std::string> Lines(const std::vector<std::string>& versions);

    /// Whether `version` has the form the upgrade order compares as text:
    /// three digits, ".", three digits.
    static bool IsVersionText(const std::string& version);
    /// Why a version typed by hand is refused.
    static constexpr const char* VersionFormText = "Database version must have the form 999.999.";
};

}  // namespace tavo
