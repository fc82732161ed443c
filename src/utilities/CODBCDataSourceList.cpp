#include "utilities/CODBCDataSourceList.h"

#include <algorithm>

#include "utilities/CODBCDataSource_p.h"

namespace tavo {

void CODBCDataSourceList::SetMachineName(const std::string& name) {
    machineName_ = NormalizeODBCMachineName(name);
}

const CODBCDataSource* CODBCDataSourceList::SystemListEntry(long Idx) const {
    if (Idx < 1 || Idx > SystemCount()) return nullptr;
    return entries_[static_cast<std::size_t>(Idx - 1)].get();
}

void CODBCDataSourceList::Refresh() {
    entries_.clear();
    if (!machineName_.empty()) return;

    // The listed data sources first, then sections that the list does not name.
    const auto namesOf = [](bool system) {
        std::vector<std::string> names = odbcini::Keys(system, "ODBC Data Sources");
        for (const auto& section : odbcini::Sections(system)) {
            const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                return odbcini::EqualsNoCase(n, section);
            });
            if (!listed) names.push_back(section);
        }
        return names;
    };
    std::vector<std::string> names = namesOf(/*system=*/true);
    if (includeUserSources_) {
        for (const auto& user : namesOf(/*system=*/false)) {
            const auto shadowed = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
                return odbcini::EqualsNoCase(n, user);
            });
            if (shadowed != names.end())
                *shadowed = user;
            else
                names.push_back(user);
        }
    }
    for (const auto& name : names) {
        auto entry = std::make_unique<CODBCDataSource>();
        entry->SetMachineName(machineName_);
        entry->SetName(name);
        if (includeUserSources_)
            entry->RefreshResolved();
        else
            entry->Refresh();
        entries_.push_back(std::move(entry));
    }
}

}  // namespace tavo
