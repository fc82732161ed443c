#pragma once

#include <cstdint>
#include <string>

#include "vb/OleDate.h"

namespace tavo {

/// One load (a row of the load registry) while it is listed for archiving,
/// purging or restoring, and while it is written to or read from an archive's
/// `Contents.xml`. Plain values only; setters store what they receive.
class CLoadArchiveEntry {
  public:
    const std::string& ArchiveLocation() const { return archiveLocation_; }
    void SetArchiveLocation(const std::string& v) { archiveLocation_ = v; }
    vb::Date DateArchived() const { return dateArchived_; }
    void SetDateArchived(vb::Date v) { dateArchived_ = v; }
    vb::Date DateDeleted() const { return dateDeleted_; }
    void SetDateDeleted(vb::Date v) { dateDeleted_ = v; }
    vb::Date DateLoaded() const { return dateLoaded_; }
    void SetDateLoaded(vb::Date v) { dateLoaded_ = v; }
    vb::Date EndDate() const { return endDate_; }
    void SetEndDate(vb::Date v) { endDate_ = v; }
    bool ExistsInDatabase() const { return existsInDatabase_; }
    void SetExistsInDatabase(bool v) { existsInDatabase_ = v; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& v) { fileName_ = v; }
    /// The name of the folder that holds the loaded file (see SourceLocationOf).
    std::string FileNameNoPath() const { return SourceLocationOf(fileName_); }
    const std::string& FileType() const { return fileType_; }
    void SetFileType(const std::string& v) { fileType_ = v; }
    int32_t LoadGroupUID() const { return loadGroupUID_; }
    void SetLoadGroupUID(int32_t v) { loadGroupUID_ = v; }
    int32_t LoadTrackingUID() const { return loadTrackingUID_; }
    void SetLoadTrackingUID(int32_t v) { loadTrackingUID_ = v; }
    vb::Date StartDate() const { return startDate_; }
    void SetStartDate(vb::Date v) { startDate_ = v; }
    int32_t TotalRecsLoaded() const { return totalRecsLoaded_; }
    void SetTotalRecsLoaded(int32_t v) { totalRecsLoaded_ = v; }
    const std::string& SourceFeed() const { return sourceFeed_; }
    void SetSourceFeed(const std::string& v) { sourceFeed_ = v; }
    const std::string& SourceSystem() const { return sourceSystem_; }
    void SetSourceSystem(const std::string& v) { sourceSystem_ = v; }

    /// Copies all fourteen stored values into `target`.
    void Clone(CLoadArchiveEntry& target) const;

    /// This entry's `Load` element of the contents file: twelve attributes,
    /// the first after "   <Load ", each further one on a line of its own
    /// after nine blanks, "/>" and CR LF after the last. Values are escaped
    /// for a double-quoted attribute; tab, CR and LF as character references.
    std::string XMLSerialize() const;

    /// Sets the entry from the first `Load` element of `xmlString` (UTF-8).
    /// Text that is not XML, or holds no `Load` element, changes nothing and
    /// succeeds. A missing attribute other than `LoadGroupUID` (which then
    /// reads as 0), or a date or number that does not convert, gives False
    /// with the reason in `error`; values set before it keep their new values.
    /// Date pieces out of range roll over (month 13 is January of the next year).
    bool XMLDeserialize(const std::string& xmlString, std::string& error);

    /// The folder name that holds `fileName`: empty for an empty name;
    /// otherwise the name is cut before its last "/" or "\", and the text
    /// after the last remaining "/" or "\" is the result (all of it when it
    /// holds none).
    static std::string SourceLocationOf(const std::string& fileName);

    friend bool operator==(const CLoadArchiveEntry&, const CLoadArchiveEntry&) = default;

  private:
    std::string archiveLocation_;
    vb::Date dateArchived_ = vb::Date::NoDate();
    vb::Date dateDeleted_ = vb::Date::NoDate();
    vb::Date dateLoaded_ = vb::Date::NoDate();
    vb::Date endDate_ = vb::Date::NoDate();
    bool existsInDatabase_ = false;
    std::string fileName_;
    std::string fileType_;
    int32_t loadGroupUID_ = 0;
    int32_t loadTrackingUID_ = -1;
    vb::Date startDate_ = vb::Date::NoDate();
    int32_t totalRecsLoaded_ = 0;
    std::string sourceFeed_;
    std::string sourceSystem_;
};

}  // namespace tavo
