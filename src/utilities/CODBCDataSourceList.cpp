/*
 * Merges the data source names of the system file with those of the user file, then fills one
 * CODBCDataSource per name. Refresh reads the files and passes them to RefreshFrom, which callers
 * holding files already read can use directly. The list owns its entries, so a refresh destroys
 * them and pointers obtained from SystemListEntry must not be kept across it.
 */
#include "utilities/CODBCDataSourceList.h"

#include <algorithm>

#include "utilities/CODBCDataSource_p.h"
#include "utilities/COdbcIniFile.h"

namespace tavo {

void CODBCDataSourceList::SetMachineName(const std::string& name) {
    machineName_ = NormalizeODBCMachineName(name);
}

const CODBCDataSource* CODBCDataSourceList::SystemListEntry(long Idx) const {
    if (Idx < 1 || Idx > SystemCount()) return nullptr;
    return entries_[static_cast<std::size_t>(Idx - 1)].get();
}

void CODBCDataSourceList::Refresh() {
    if (!machineName_.empty()) {
        entries_.clear();
        return;
    }
    RefreshFrom(COdbcIniFile::Read(/*system=*/true),
                includeUserSources_ ? COdbcIniFile::Read(/*system=*/false) : COdbcIniFile());
}

void CODBCDataSourceList::RefreshFrom(const COdbcIniFile& systemFile,
                                      const COdbcIniFile& userFile) {
    entries_.clear();
    if (!machineName_.empty()) return;

    // The listed data sources first, then sections that the list does not name.
    const auto namesOf = [](const COdbcIniFile& file) {
        std::vector<std::string> names;
        for (const auto& [name, driver] : file.Section(COdbcIniFile::DataSourcesSection))
            names.push_back(name);
        for (const auto& section : file.SectionNames()) {
            // The search also covers sections added by earlier turns of this loop, so a section
            // repeated in another letter case is added once.
            const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                return odbcini::EqualsNoCase(n, section);
            });
            if (!listed) names.push_back(section);
        }
        return names;
    };
    std::vector<std::string> names = namesOf(systemFile);
    for (const auto& user : includeUserSources_ ? namesOf(userFile) : std::vector<std::string>()) {
        const auto shadowed = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return odbcini::EqualsNoCase(n, user);
        });
        // Overwriting in place keeps the system position but takes the user's spelling: system
        // Sales, Stock with user STOCK, Test gives Sales, STOCK, Test.
        if (shadowed != names.end())
            *shadowed = user;
        else
            names.push_back(user);
    }
    for (const auto& name : names) {
        auto entry = std::make_unique<CODBCDataSource>();
        entry->SetMachineName(machineName_);
        entry->SetName(name);
        // As RefreshResolved: the user's entry when the user file has its section.
        const bool user = includeUserSources_ && userFile.HasSection(name);
        // A name that the user file lists without a section of its own is filled from the system
        // file.
        entry->SetUseMachineSources(!user);
        entry->RefreshFrom(user ? userFile : systemFile);
        entries_.push_back(std::move(entry));
    }
}

}  // namespace tavo
