/*
 * Turns the archive folder into lists for the user: the archive files, the loads a restore would
 * take, and the source folders of the loads. Both load lists start from the file list and read
 * each archive's entries through one helper, which notes an unreadable archive in `skipped_` and
 * lets the list go on. The filtered list also judges each entry by the registry's marks and the
 * database identity, so it needs the connection and settings set beforehand. Failures that end a
 * call go to `lastErrorMessage_` instead.
 */
#include "CLoadArchiveMgrZip.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "MArchiveText.h"
#include "MArchivedLoads.h"
#include "platform/CConfigSettings.h"
#include "usage/CTableLoadTracking.h"
#include "usage/MLoadTrackingHelper.h"
#include "utilities/CFileSystemFileList.h"
#include "utilities/MListSort.h"

namespace tavo {
using MArchiveText::EndsWith;
using MArchiveText::Trim;
using MArchiveText::Upper;

bool CLoadArchiveMgrZip::GetArchiveFileList(std::vector<CLoadArchiveFileEntry>& ListRet) {
    ListRet.clear();
    const std::string folder = settings_ ? settings_->ArchivePath() : std::string();
    CFileSystemFileList list;
    // A null settings pointer or an empty path gives the bare pattern "*.zip"; the slash is added
    // only where the path lacks one.
    list.Initialize((folder.empty() || folder.back() == '/' ? folder : folder + "/") + "*.zip");
    for (long i = 1; i <= list.FileCount(); ++i) {
        const std::string name = list.FileAt(i).FileName;
        const std::string upper = Upper(name);
        // 11 is the length of "TAVOARCHIVE". "tavoarchive_x.zip" passes, while "TAVO.zip", with 8
        // characters, is dropped by the length test.
        if (upper.size() < 11 || !EndsWith(upper, ".ZIP") || upper.compare(0, 11, "TAVOARCHIVE") != 0)
            continue;
        CLoadArchiveFileEntry entry;
        // False alone does not end the listing: without an error text the entry is kept. With a
        // text the whole call fails, and the entries gathered so far are dropped.
        if (!entry.InitializeFromFilename(folder, name) && !entry.LastErrorMessage().empty()) {
            lastErrorMessage_ = entry.LastErrorMessage();
            ListRet.clear();
            return false;
        }
        ListRet.push_back(std::move(entry));
    }
    return true;
}

// A failure goes to `skipped_` and leaves `lastErrorMessage_` alone, since the callers carry on
// and may still return true. They clear `skipped_` before their first call.
bool CLoadArchiveMgrZip::ReadEntries(CLoadArchiveFileEntry& file,
                                     std::vector<CLoadArchiveEntry>& entries) {
    if (file.ArchiveEntries(entries)) return true;
    skipped_.push_back(file.LastErrorMessage());
    return false;
}

bool CLoadArchiveMgrZip::GetFilteredLoadList(const std::string& FilterSourceFileLocation,
                                             vb::Date FilterToDateStart, vb::Date FilterToDateEnd,
                                             bool FilterTypeSummary, bool FilterTypeDetail,
                                             bool FilterTypeIdent, bool FilterTypeResource,
                                             std::vector<CLoadArchiveEntry>& FilterListRet) {
    FilterListRet.clear();
    skipped_.clear();
    std::vector<CLoadArchiveFileEntry> files;
    if (!GetArchiveFileList(files)) return false;
    const MArchiveText::LocationFilter location(FilterSourceFileLocation);
    // Returning before the queries lets a folder without archives succeed even when the registry
    // or the identity cannot be read.
    if (files.empty()) return true;

    // Which loads are in the database, and which archive the registry
    // records for each: one query each for the whole list. A registry that
    // cannot be read lists nothing: no load would show whether it is in the
    // database, nor which copy a restore takes.
    std::set<int32_t> live;
    MArchivedLoads::Marks marks;
    {
        CTableLoadTracking registry;
        registry.SetAdoConnectionRef(conn_);
        registry.SetConfigSettingsRef(settings_);
        if (!registry.GetUndeletedLoadIds(live) || !registry.GetArchiveMarks(marks)) {
            lastErrorMessage_ = registry.LastErrorMessage();
            return false;
        }
    }
    // Nor does an identity that cannot be read: every archive that names one
    // would count as another database's.
    std::string identity;
    if (!MArchivedLoads::StoredIdentity(conn_, settings_, identity, lastErrorMessage_))
        return false;
    MArchivedLoads::Folder folder(settings_ ? settings_->ArchivePath() : std::string());

    // The start date alone switches the test on; without it the end date is ignored too.
    const bool dateFilter = !FilterToDateStart.IsNoDate();
    const bool allTypes = FilterTypeSummary && FilterTypeDetail && FilterTypeIdent && FilterTypeResource;
    // The loads that pass, and for each id the one copy listed: the copy in
    // the archive its registry row names, else the one archived last.
    std::vector<CLoadArchiveEntry> passed;
    // Maps a load id to an index in `passed`. Nothing is removed from `passed` until the final
    // loop, so the indexes stay valid as it grows.
    std::map<int32_t, std::size_t> chosen;
    const auto better = [&marks](const CLoadArchiveEntry& a, const CLoadArchiveEntry& b) {
        const auto row = marks.find(a.LoadTrackingUID());
        const auto named = [&row, &marks](const CLoadArchiveEntry& e) {
            return row != marks.end() && !row->second.ArchiveLocation.empty() &&
                   MArchiveText::Upper(row->second.ArchiveLocation) ==
                       MArchiveText::Upper(e.ArchiveLocation());
        };
        // Being named by the registry row outranks any date; the dates decide only when both
        // copies or neither are named. Equal dates give false, so the copy met first stays.
        if (named(a) != named(b)) return named(a);
        return b.DateArchived() < a.DateArchived();
    };
    for (auto& file : files) {
        // An archive's name carries the latest EndDate of its loads, so none of them could pass;
        // the file is not opened, nor noted as skipped.
        if (dateFilter && file.EndDate() < FilterToDateStart) continue;
        std::vector<CLoadArchiveEntry> entries;
        if (!ReadEntries(file, entries)) continue;  // named in SkippedArchives
        folder.Keep(file.FileName(), file.DatabaseIdentity(), entries);
        bool foreign = false;
        for (const auto& entry : entries) {
            // An older copy of a load archived again is offered from its latest archive only.
            if (MArchivedLoads::Superseded(entry, file.FileName(), file.DatabaseIdentity(), marks,
                                           folder))
                continue;
            if (!location.Passes(CLoadArchiveEntry::SourceLocationOf(entry.FileName()))) continue;
            if (!allTypes) {
                const std::string type = MLoadTrackingHelper::NormalizeFileType(entry.FileType());
                if ((type == "Summary" && !FilterTypeSummary) ||
                    (type == "Detail" && !FilterTypeDetail) ||
                    (type == "Ident" && !FilterTypeIdent) ||
                    (type == "ResUtil" && !FilterTypeResource))
                    continue;
            }
            // Both bounds are inside the range: an EndDate equal to the start or the end passes.
            if (dateFilter &&
                (entry.EndDate() < FilterToDateStart || FilterToDateEnd < entry.EndDate()))
                continue;
            // What a restore refuses is not offered; the window names why.
            const std::string refusal = MArchivedLoads::RestoreRefusal(
                entry, file.FileName(), file.DatabaseIdentity(), identity, marks);
            if (refusal == MArchivedLoads::kWrittenByAnotherDatabase) {
                // Only a flag here, so an archive with 40 such loads is reported once, after the
                // loop.
                foreign = true;
                continue;
            }
            if (!refusal.empty()) {
                const std::string id = std::to_string(entry.LoadTrackingUID());
                skipped_.push_back("Load #" + id + " of the archive '" + file.FileName() +
                                   "' is not the load #" + id + " of this database (" + refusal +
                                   ").");
                continue;
            }
            CLoadArchiveEntry copy;
            entry.Clone(copy);
            copy.SetExistsInDatabase(live.count(entry.LoadTrackingUID()) > 0);
            // `passed.size()` is the index this copy gets from the push_back below, so it must be
            // taken before it. Say `passed` holds loads 7 and 9 and a second copy of 7 arrives:
            // the emplace finds index 0, and a better copy changes it to 2. The copy at 0 stays in
            // `passed` but is not listed.
            const auto [at, first] = chosen.emplace(entry.LoadTrackingUID(), passed.size());
            if (!first && better(copy, passed[at->second])) at->second = passed.size();
            passed.push_back(std::move(copy));
        }
        if (foreign)
            skipped_.push_back("The archive '" + file.FileName() +
                               "' was written by another database.");
    }
    // Keeps the order in which the copies were met. The id is read before its entry is moved out,
    // and each index is visited once.
    for (std::size_t i = 0; i < passed.size(); ++i)
        if (chosen[passed[i].LoadTrackingUID()] == i) FilterListRet.push_back(std::move(passed[i]));
    return true;
}

// Applies neither the registry nor the restore rules, so a location may be listed whose loads the
// filtered list leaves out.
bool CLoadArchiveMgrZip::GetSourceLocationList(std::vector<std::string>& ListRet) {
    ListRet.clear();
    skipped_.clear();
    std::vector<CLoadArchiveFileEntry> files;
    if (!GetArchiveFileList(files)) return false;
    std::set<std::string> seen;
    for (auto& file : files) {
        std::vector<CLoadArchiveEntry> entries;
        if (!ReadEntries(file, entries)) continue;  // named in SkippedArchives
        for (const auto& entry : entries) {
            const std::string source = CLoadArchiveEntry::SourceLocationOf(Trim(entry.FileName()));
            // The upper-cased text is only the key: after "D:/Feeds", a later "d:/feeds" is not
            // added.
            if (seen.insert(Upper(source)).second) ListRet.push_back(source);
        }
    }
    MListSort::SortStrings(ListRet, true);
    return true;
}

}  // namespace tavo
