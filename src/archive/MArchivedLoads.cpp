#include "MArchivedLoads.h"

#include "CLoadArchiveFileEntry.h"
#include "MArchiveText.h"
#include "platform/CTableConfigOptions.h"
#include "usage/MLoadTrackingHelper.h"

namespace tavo::MArchivedLoads {
namespace {

/// The same calendar day (times of day aside).
bool SameDay(vb::Date a, vb::Date b) {
    if (a.IsNoDate() || b.IsNoDate()) return a.IsNoDate() == b.IsNoDate();
    const vb::DateParts x = vb::SplitDate(a), y = vb::SplitDate(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

/// The same moment to the second.
bool SameSecond(vb::Date a, vb::Date b) {
    if (!SameDay(a, b)) return false;
    if (a.IsNoDate()) return true;
    const vb::DateParts x = vb::SplitDate(a), y = vb::SplitDate(b);
    return x.hour == y.hour && x.minute == y.minute && x.second == y.second;
}

}  // namespace

bool SameLoad(const CLoadArchiveEntry& entry, const CTableLoadTracking::ArchiveMark& row) {
    return entry.LoadGroupUID() == row.LoadGroupUID &&
           MLoadTrackingHelper::NormalizeFileType(entry.FileType()) ==
               MLoadTrackingHelper::NormalizeFileType(row.FileType) &&
           entry.FileName() == row.FileName && SameSecond(entry.DateLoaded(), row.DateLoaded) &&
           SameDay(entry.StartDate(), row.StartDate) && SameDay(entry.EndDate(), row.EndDate) &&
           entry.TotalRecsLoaded() == row.TotalRecsLoaded;
}

std::string RestoreRefusal(const CLoadArchiveEntry& entry, const std::string& archive,
                           const std::string& written, const std::string& stored,
                           const Marks& marks) {
    const auto row = marks.find(entry.LoadTrackingUID());
    // A file name and a time alone prove nothing: the registry row must
    // record the archive together with the identity it names.
    if (!written.empty() && written != stored) {
        const bool recorded = row != marks.end() && row->second.ArchiveIdentity == written &&
                              MArchiveText::Upper(row->second.ArchiveLocation) ==
                                  MArchiveText::Upper(archive);
        if (!recorded) return kWrittenByAnotherDatabase;
    }
    if (row == marks.end() || SameLoad(entry, row->second)) return "";
    return kNotTheSameLoad;
}

bool StoredIdentity(const std::shared_ptr<ado::Connection>& conn, CConfigSettings* settings,
                    std::string& identity, std::string& failure) {
    identity.clear();
    failure.clear();
    CTableConfigOptions options;
    options.SetAdoConnectionRef(conn);
    options.SetConfigSettingsRef(settings);
    vb::Variant value;
    if (options.GetConfigOptionValue(CTableConfigOptions::ArchiveIdentityOption, value)) {
        if (!value.IsNull() && !value.IsEmpty()) identity = vb::CStr(value);
        return true;
    }
    // No such option is a database without an identity; option tables that
    // could not be read are no answer.
    if (conn && !options.LookupUnread()) return true;
    failure = options.LastErrorMessage().empty() ? "The identity of the database could not be read."
                                                 : options.LastErrorMessage();
    return false;
}

const Holdings* Folder::Find(const std::string& name) {
    const std::string key = MArchiveText::Upper(name);
    if (const auto known = read_.find(key); known != read_.end())
        return known->second ? &*known->second : nullptr;
    std::optional<Holdings>& holdings = read_[key];
    // A registry row names the archive: a bare file name of the folder only.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
        name == "..")
        return nullptr;
    CLoadArchiveFileEntry file;
    std::vector<CLoadArchiveEntry> entries;
    if (!file.InitializeFromFilename(path_, name) || !file.ArchiveEntries(entries)) return nullptr;
    holdings.emplace();
    holdings->identity = file.DatabaseIdentity();
    for (const auto& e : entries) holdings->ids.insert(e.LoadTrackingUID());
    return &*holdings;
}

void Folder::Keep(const std::string& name, const std::string& identity,
                  const std::vector<CLoadArchiveEntry>& entries) {
    Holdings holdings;
    holdings.identity = identity;
    for (const auto& e : entries) holdings.ids.insert(e.LoadTrackingUID());
    read_[MArchiveText::Upper(name)] = std::move(holdings);
}

bool Superseded(const CLoadArchiveEntry& entry, const std::string& archive,
                const std::string& identity, const Marks& marks, Folder& folder) {
    const auto row = marks.find(entry.LoadTrackingUID());
    if (row == marks.end()) return false;
    const CTableLoadTracking::ArchiveMark& mark = row->second;
    if (mark.ArchiveLocation.empty() ||
        MArchiveText::Upper(mark.ArchiveLocation) == MArchiveText::Upper(archive))
        return false;
    // Marked for the other archive after this one was written: a run that
    // has written its archive but not yet marked its loads makes no older copy.
    if (mark.DateArchived.IsNoDate() || entry.DateArchived().IsNoDate() ||
        !(SameSecond(mark.DateArchived, entry.DateArchived()) ||
          entry.DateArchived() < mark.DateArchived))
        return false;
    if (!SameLoad(entry, mark)) return false;
    const Holdings* later = folder.Find(mark.ArchiveLocation);
    return later && later->identity == identity && later->ids.count(entry.LoadTrackingUID()) > 0;
}

}  // namespace tavo::MArchivedLoads
