#include "CLoadArchiveMgrZip.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/CConfigSettings.h"
#include "usage/CTableLoadTracking.h"
#include "usage/MLoadTrackingHelper.h"
#include "utilities/CFileSystemFileList.h"
#include "utilities/MListSort.h"

namespace tavo {
namespace {

std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool CLoadArchiveMgrZip::GetArchiveFileList(std::vector<CLoadArchiveFileEntry>& ListRet) {
    ListRet.clear();
    const std::string folder = settings_ ? settings_->ArchivePath() : std::string();
    CFileSystemFileList list;
    list.Initialize((folder.empty() || folder.back() == '/' ? folder : folder + "/") + "*.zip");
    for (long i = 1; i <= list.FileCount(); ++i) {
        const std::string name = list.FileAt(i).FileName;
        const std::string upper = Upper(name);
        if (upper.size() < 11 || !EndsWith(upper, ".ZIP") || upper.compare(0, 11, "TAVOARCHIVE") != 0)
            continue;
        CLoadArchiveFileEntry entry;
        if (!entry.InitializeFromFilename(folder, name) && !entry.LastErrorMessage().empty()) {
            lastErrorMessage_ = entry.LastErrorMessage();
            ListRet.clear();
            return false;
        }
        ListRet.push_back(std::move(entry));
    }
    return true;
}

bool CLoadArchiveMgrZip::ReadEntries(CLoadArchiveFileEntry& file,
                                     std::vector<CLoadArchiveEntry>& entries) {
    if (file.ArchiveEntries(entries)) return true;
    lastErrorMessage_ = file.LastErrorMessage();
    return false;
}

bool CLoadArchiveMgrZip::GetFilteredLoadList(const std::string& FilterSourceFileLocation,
                                             vb::Date FilterToDateStart, vb::Date FilterToDateEnd,
                                             bool FilterTypeSummary, bool FilterTypeDetail,
                                             bool FilterTypeIdent, bool FilterTypeResource,
                                             std::vector<CLoadArchiveEntry>& FilterListRet) {
    FilterListRet.clear();
    std::vector<CLoadArchiveFileEntry> files;
    if (!GetArchiveFileList(files)) return false;
    std::string location = Trim(FilterSourceFileLocation);
    const bool filterLocation = !location.empty();
    bool matchEnd = false;
    if (location.compare(0, 3, "...") == 0) {
        location.erase(0, 3);
        matchEnd = true;
    }
    if (files.empty()) return true;

    // Which loads are in the database: one registry query for the whole list.
    std::set<int32_t> live;
    {
        CTableLoadTracking registry;
        registry.SetAdoConnectionRef(conn_);
        registry.SetConfigSettingsRef(settings_);
        registry.GetUndeletedLoadIds(live);
    }

    const bool dateFilter = !FilterToDateStart.IsNoDate();
    const bool allTypes = FilterTypeSummary && FilterTypeDetail && FilterTypeIdent && FilterTypeResource;
    for (auto& file : files) {
        if (dateFilter && file.EndDate() < FilterToDateStart) continue;
        std::vector<CLoadArchiveEntry> entries;
        if (!ReadEntries(file, entries)) {
            FilterListRet.clear();
            return false;
        }
        for (const auto& entry : entries) {
            if (filterLocation) {
                const std::string source = CLoadArchiveEntry::SourceLocationOf(entry.FileName());
                if (matchEnd ? !EndsWith(source, location) : source != location) continue;
            }
            if (!allTypes) {
                const std::string type = MLoadTrackingHelper::NormalizeFileType(entry.FileType());
                if ((type == "Summary" && !FilterTypeSummary) ||
                    (type == "Detail" && !FilterTypeDetail) ||
                    (type == "Ident" && !FilterTypeIdent) ||
                    (type == "ResUtil" && !FilterTypeResource))
                    continue;
            }
            if (dateFilter &&
                (entry.EndDate() < FilterToDateStart || FilterToDateEnd < entry.EndDate()))
                continue;
            CLoadArchiveEntry copy;
            entry.Clone(copy);
            copy.SetExistsInDatabase(live.count(entry.LoadTrackingUID()) > 0);
            FilterListRet.push_back(std::move(copy));
        }
    }
    return true;
}

bool CLoadArchiveMgrZip::GetSourceLocationList(std::vector<std::string>& ListRet) {
    ListRet.clear();
    std::vector<CLoadArchiveFileEntry> files;
    if (!GetArchiveFileList(files)) return false;
    std::set<std::string> seen;
    for (auto& file : files) {
        std::vector<CLoadArchiveEntry> entries;
        if (!ReadEntries(file, entries)) {
            ListRet.clear();
            return false;
        }
        for (const auto& entry : entries) {
            const std::string source = CLoadArchiveEntry::SourceLocationOf(Trim(entry.FileName()));
            if (seen.insert(Upper(source)).second) ListRet.push_back(source);
        }
    }
    MListSort::SortStrings(ListRet, true);
    return true;
}

}  // namespace tavo
