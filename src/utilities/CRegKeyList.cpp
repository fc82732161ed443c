/*
 * Lists the subkey names of one registry key. The setters only store the target and filter; the
 * names change when Refresh runs, which empties the list, checks the machine, enumerates the key
 * and then filters. The lookups read what that run left.
 */
#include "utilities/CRegKeyList.h"

#include "utilities/CRegValue_p.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

std::string CRegKeyList::ItemByIndex(long Index) const {
    if (Index < 1 || Index > Count()) return "";
    return items_[static_cast<std::size_t>(Index - 1)];
}

void CRegKeyList::SetTargetMachine(const std::string& value) {
    targetMachine_ = regwrap::NormalizeMachine(value);
}

std::string CRegKeyList::Exists(const std::string& Name) const {
    for (const auto& item : items_) {
        if (win::Registry::SameName(item, Name)) return "True";
    }
    return "False";
}

bool CRegKeyList::Refresh() {
    items_.clear();
    if (!regwrap::Connect(targetMachine_, "CRegKeyList::Refresh()", lastErrorMessage_))
        return false;
    std::vector<std::string> names;
    // No text is left here: Connect has just cleared lastErrorMessage_, so False with an empty
    // message means the listing itself failed.
    if (win::Registry::EnumKeys(key_, subKey_, names) != win::RegOk) return false;
    try {
        for (auto& name : names) {
            if (filter_.empty() || vb::Like(name, filter_)) items_.push_back(std::move(name));
        }
    } catch (const vb::RuntimeError&) {
        return false;  // a pattern that is no pattern ends the listing
    }
    return true;
}

}  // namespace tavo
