#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CLoadArchiveEntry.h"
#include "CLoadArchiveFileEntry.h"
#include "vb/OleDate.h"

namespace tavo {

namespace ado {
class Connection;
}
class CConfigSettings;

/// The archive folder (`CConfigSettings::ArchivePath`): its archive files, the
/// archived loads across all of them as the Load Archive window filters them,
/// and their source locations. Nothing is kept between calls. Lists are
/// emptied first; a failure leaves its reason, naming the archive file, in
/// `LastErrorMessage` (an earlier text stays after a success). An empty or
/// missing folder gives empty lists and True.
class CLoadArchiveMgrZip {
  public:
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    void SetConfigSettingsRef(CConfigSettings* Settings) { settings_ = Settings; }
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// One file entry per file of the folder whose name begins with
    /// "TAVOArchive" and ends in ".zip" (without regard to case), in the order
    /// of the folder listing; a name that does not parse stays as a cleared
    /// entry. False when a name's date places hold no number.
    bool GetArchiveFileList(std::vector<CLoadArchiveFileEntry>& ListRet);
    /// The archived loads that pass the filters, as copies, with
    /// `ExistsInDatabase` from one registry query (True for a load with an
    /// undeleted registry row). `FilterSourceFileLocation` (trimmed) is the
    /// folder that held the loaded file, compared exactly, or with a leading
    /// "..." its ending. A start date of year 100 applies no date test;
    /// otherwise an entry's EndDate must lie in the range, and an archive
    /// whose name ends before the start is passed over. Unless all four type
    /// flags are True, each of the four types passes only with its flag; other
    /// types always pass. Only what a restore takes is listed: not an older
    /// copy of a load that was archived again (MArchivedLoads::Superseded),
    /// not a load a restore refuses (MArchivedLoads::RestoreRefusal: an
    /// archive another database wrote, an id this database holds for another
    /// load), and each load once: from the archive its registry row names,
    /// else from the one archived last (the first of equals). False, with
    /// the reason and an empty list, when the load registry or the identity
    /// of the database cannot be read.
    bool GetFilteredLoadList(const std::string& FilterSourceFileLocation,
                             vb::Date FilterToDateStart, vb::Date FilterToDateEnd,
                             bool FilterTypeSummary, bool FilterTypeDetail, bool FilterTypeIdent,
                             bool FilterTypeResource, std::vector<CLoadArchiveEntry>& FilterListRet);
    /// The source locations of every archived load, each once (compared
    /// without regard to case, the first form kept), sorted without regard to case.
    bool GetSourceLocationList(std::vector<std::string>& ListRet);
    /// What the last list passed over, one text each: an archive whose
    /// contents cannot be read (no contents file, an unreadable or damaged
    /// file, a contents file beyond the limit), naming the file and the
    /// reason; and for the filtered list an archive another database wrote
    /// ("The archive '<name>' was written by another database.") and a load
    /// a restore refuses as another load of its id. Both lists go on with the
    /// other archives.
    const std::vector<std::string>& SkippedArchives() const { return skipped_; }

  private:
    /// The entries of `file`; False with its reason kept in SkippedArchives.
    bool ReadEntries(CLoadArchiveFileEntry& file, std::vector<CLoadArchiveEntry>& entries);

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;
    std::vector<std::string> skipped_;
};

}  // namespace tavo
