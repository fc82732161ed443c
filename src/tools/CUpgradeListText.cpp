/*
 * Words the list of pending database upgrades and tests whether a version text has the fixed form.
 */
#include "CUpgradeListText.h"

#include <cctype>

namespace tavo {

std::vector<std::string> CUpgradeListText::Lines(const std::vector<std::string>& versions) {
    if (versions.empty()) return {"The current database does not require upgrading."};
    std::vector<std::string> lines;
    lines.push_back(versions.size() == 1 ? std::string("There is 1 database upgrade available:")
                                         : "There are " + std::to_string(versions.size()) +
                                               " database upgrades available:");
    for (const std::string& version : versions) lines.push_back("    Upgrade to version " + version);
    lines.emplace_back();
    lines.emplace_back(
        "Select the 'Upgrade Database' button to upgrade the database to the latest version.");
    return lines;
}

// The fixed width makes text order agree with number order: "009.000" sorts before "010.000",
// whereas "9.0" would sort after "10.0".
bool CUpgradeListText::IsVersionText(const std::string& version) {
    // The size is tested first, so that version[3] exists; "10.2" already fails here.
    if (version.size() != 7 || version[3] != '.') return false;
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i != 3 && !std::isdigit(static_cast<unsigned char>(version[i]))) return false;
    }
    return true;
}

}  // namespace tavo
