#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CLoadArchiveEntry.h"
#include "vb/OleDate.h"

namespace tavo {

/// One archive file of the archive folder: the dates and sequence number of
/// its name ("TAVOArchive_" + yyyymmdd + "_" + yyyymmdd + "_" + n + ".zip"),
/// the loads of its `Contents.xml` whose data member is present, and the
/// extraction of one load's files into a folder.
class CLoadArchiveFileEntry {
  public:
    CLoadArchiveFileEntry() = default;

    /// The format file of a load type ("Detail", "Ident", "ResUtil",
    /// "Summary" in any case and with blanks around); "" for any other type.
    static std::string FormatFileOf(const std::string& fileType);
    /// The data member of a load: its id in decimal + ".txt".
    static std::string DataFileOf(int32_t loadTrackingUID);
    /// The members of the rows that travel with a load of that type, when it
    /// has any: a summary load's links to detail rows ("SSFormat_SummaryToDetail.txt",
    /// "<id>_SummaryToDetail.txt"), an ident load's identifiers
    /// ("SSFormat_IdentNames.txt", "<id>_IdentNames.txt"). Empty texts for the others.
    struct CompanionFiles {
        std::string Format, Data;
        bool empty() const { return Data.empty(); }
    };
    static CompanionFiles CompanionFilesOf(const std::string& fileType, int32_t loadTrackingUID);

    int32_t ArchiveEntryCount() const { return static_cast<int32_t>(entries_.size()); }
    /// The loads of `Contents.xml` whose data member is in the archive, in
    /// document order; read on first use and kept while there are any.
    /// False with no entries when the archive cannot be read, holds no
    /// contents file, or its contents file is larger than kMaxContentsBytes,
    /// is not XML, has no `Loads` element or holds an element that cannot be
    /// read: the reason, naming the archive file, is in `LastErrorMessage`.
    bool ArchiveEntries(std::vector<CLoadArchiveEntry>& entries);
    /// The most of a contents file that is read (16 MB, some 25,000 loads).
    static constexpr std::size_t kMaxContentsBytes = std::size_t{16} << 20;
    static constexpr const char* kContentsFile = "Contents.xml";
    const std::string& ArchivePath() const { return archivePath_; }
    /// The identity of the database whose loads the archive holds, as its
    /// contents file names it ("" when it names none, or before ArchiveEntries).
    const std::string& DatabaseIdentity() const { return databaseIdentity_; }
    vb::Date EndDate() const { return endDate_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    int32_t SequenceId() const { return sequenceId_; }
    vb::Date StartDate() const { return startDate_; }
    /// Folder + "/" + file name.
    std::string FullPath() const;

    /// Empties every member but `LastErrorMessage`.
    void Clear();
    /// Extracts the load's data file and its type's format file into
    /// `ExtractPath`; `FormatFilename` and `LoadFilename` get their names.
    /// The load's companion members (CompanionFilesOf) are extracted too when
    /// the archive holds them (archives written without them restore as
    /// before). `LastErrorMessage` is emptied first; on failure it holds the
    /// zip result text and CR LF, then a line "<member>: <reason>" and CR LF
    /// for each member passed over. A type without a format file fails at
    /// once: "Unknown file type '<type>' of load #<id>: no format file reads
    /// its data." and CR LF.
    bool ExtractLoad(const CLoadArchiveEntry& LoadArchiveEntry, const std::string& ExtractPath,
                     std::string& FormatFilename, std::string& LoadFilename);
    /// Removes the files ExtractLoad wrote (those that exist), companions included. True.
    bool ExtractLoadRemove(const CLoadArchiveEntry& LoadArchiveEntry,
                           const std::string& ExtractPath);
    /// A copy of the first entry of that load into `ArchiveLoadEntry`; False
    /// when the archive has no such entry (or none at all).
    bool GetArchiveEntryByLoadTrackingUID(int32_t LoadTrackingUID,
                                          CLoadArchiveEntry& ArchiveLoadEntry);
    /// Clears, then reads the name: exactly four parts split at "_", the first
    /// "TAVOArchive" in any case. The sequence number is the leading digits of
    /// the fourth part (1 when none or 0); the dates roll over like
    /// DateSerial. False for a name of another form (no text), and False with
    /// a text naming the file when a date place holds no number.
    bool InitializeFromFilename(const std::string& ArchivePath, const std::string& ArchiveFilename);

  private:
    /// Lists the archive's members (upper-cased) into `members` and reads its
    /// contents file into `contents_`; False with the reason.
    bool ReadContents(std::set<std::string>& members);

    std::string archivePath_;
    std::string fileName_;
    vb::Date startDate_ = vb::Date::NoDate();
    vb::Date endDate_ = vb::Date::NoDate();
    int32_t sequenceId_ = 0;
    std::vector<CLoadArchiveEntry> entries_;
    std::string contents_;
    std::string databaseIdentity_;
    std::string lastErrorMessage_;
};

}  // namespace tavo
