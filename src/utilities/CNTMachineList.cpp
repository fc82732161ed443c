/*
 * Builds a list of machine names from this host's name followed by a configured registry value.
 * Depending on a switch, Refresh either stores the names for ServerName or hands them one by one
 * to the MachineFound handler.
 */
#include "utilities/CNTMachineList.h"

#include <sstream>

#include <unistd.h>

#include "utilities/CSysMessage.h"
#include "vb/Strings.h"
#include "win/Registry.h"

namespace tavo {
namespace {

/// A line without its CR and without blanks at either end.
std::string Trim(std::string line) {
    // The CR goes first, since it would shield blanks before it: "PC1 \r" becomes "PC1 " and then
    // "PC1".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return vb::Trim(line);
}

void AddLines(const std::string& text, std::vector<std::string>& names) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string name = Trim(line);
        if (name.empty()) continue;
        bool seen = false;
        // The first spelling of a name wins, and the order of arrival is kept.
        for (const auto& n : names) seen = seen || win::Registry::SameName(n, name);
        if (!seen) names.push_back(std::move(name));
    }
}

}  // namespace

std::string CNTMachineList::ServerName(long ServerIdx) const {
    if (ServerIdx < 0 || ServerIdx >= Count()) return "";
    return names_[static_cast<std::size_t>(ServerIdx)];
}

bool CNTMachineList::Refresh() {
    names_.clear();
    lastError_.clear();
    std::vector<std::string> machines;
    char host[256] = {};
    // One byte less than the zeroed buffer is offered, so the text stays terminated even when cut.
    if (::gethostname(host, sizeof host - 1) == 0) AddLines(host, machines);

    win::RegData value;
    long rc =
        win::Registry::QueryValue(win::Hive::LocalMachine, MachineListKey, MachineListValue, value);
    // A missing value is no error: the list then holds just the host's name. Other failures leave
    // the list empty.
    if (rc != win::RegOk && rc != win::RegFileNotFound) {
        lastError_ = "Error retrieving server list: " + CSysMessage::GetRegistryMessage(rc);
        return false;
    }
    if (rc == win::RegOk) {
        if (value.type == win::RegType::MultiSZ) {
            for (const auto& s : value.multi) AddLines(s, machines);
        } else {
            AddLines(value.text, machines);
        }
    }

    if (!useEnumeration_) {
        names_ = std::move(machines);
        return true;
    }
    for (const auto& name : machines) {
        bool cancel = false;
        if (MachineFound) MachineFound(name, "", cancel);
        // Cancelling skips the remaining names but still counts as success.
        if (cancel) break;
    }
    return true;
}

}  // namespace tavo
