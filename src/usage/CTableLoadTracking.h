#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "clients/CTableFrame.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo {

class CLoadRunLocks;

/// The load registry, table `TAVOLoadTracking`: one row per loaded file, keyed
/// by the `LoadTrackingUID` that every data row of the load carries; loads made
/// together share a `LoadGroupUID`. A row is registered (the two ids only),
/// then completed by `UpdateLoad`, and may later be marked deleted or archived
/// or removed.
///
/// Members return false and leave the reason in `LastErrorMessage`, emptied
/// after the reference checks; a caught run-time error gives the library's
/// "Err#" text. The object keeps no cache.
///
/// A load this object registers is marked running (see CLoadRunLocks) until
/// its row is removed through this object or the object ends; on SQLite and
/// PostgreSQL a registration that nobody marks is provably abandoned, and
/// `RemoveAbandonedLoads` removes it.
class CTableLoadTracking : public CTableFrame {
  public:
    CTableLoadTracking();
    /// Ends the running marks of the loads this object registered.
    ~CTableLoadTracking();

    /// The registry table's name as used in statements.
    const std::string& TableName() const { return Table(0); }

    /// Registers a new load in group `LoadGroupUID` and returns its id in
    /// `NextLoadTrackingUID` (the value passed in is ignored). The candidate
    /// is taken from the configuration's load-id counter (an atomic take, so
    /// two processes never try the same one); below 1 it becomes the table's
    /// largest id + 1, and at least 1. Each try inserts the row in a
    /// transaction of its own; an insert refused because another row holds the
    /// id is rolled back and retried with a higher candidate, up to 256 times
    /// ("No free load id after 256 attempts."; the id that would have come
    /// next is left in `NextLoadTrackingUID`). Any other failure (a lost
    /// connection, a database another program keeps locked, a refused row)
    /// ends the call at once with its own text, and the id taken from the
    /// counter goes back to it when nobody took another since. After a
    /// successful insert the counter is raised above the id when it is not
    /// already. Must be called outside any transaction of the caller.
    bool AddLoadUsingGroup(int32_t& NextLoadTrackingUID, int32_t LoadGroupUID);
    /// AddLoadUsingGroup with group 0.
    bool AddLoad(int32_t& NextLoadTrackingUID);
    /// How long a registration (`AddLoadUsingGroup`) waits for another
    /// program's lock of the registry: `Seconds`, 0 without limit
    /// (CLoadLockWaits), where a load gives the command time-out stored when
    /// it started; unset, the connection's CommandTimeout.
    void SetLockWaitSeconds(long Seconds) { lockWaitSeconds_ = Seconds; }
    /// A new group id in `LoadGroupUID` (-1 on failure), taken atomically from
    /// the configuration's last-group counter; no row is written.
    bool AddLoadGroup(int32_t& LoadGroupUID);
    /// Registers a load under ids the caller has (a restored load); no
    /// transaction of its own and neither counter is touched. Refused when
    /// another session marks that id running.
    bool AddLoadTrackingUID(int32_t LoadTrackingUID, int32_t LoadGroupUID);
    /// True when the registry holds a row for the id (deleted or not).
    bool LoadExists(int32_t LoadTrackingUID);
    /// Marks every live "Client" load deleted now.
    bool SetClientDateDeleted();
    /// Marks the load archived now, in `ArchiveFileLocation`, and records the
    /// database identity that archive names (`ArchiveIdentity`, "" for none)
    /// in the column `ArchiveDatabaseIdentity`, when the table has it (a
    /// database not yet upgraded to 004.300 has not). False with "Load #<id>
    /// is not in the load registry." when no row was changed.
    bool SetLoadDateArchived(int32_t LoadTrackingUID, const std::string& ArchiveFileLocation,
                             const std::string& ArchiveIdentity = "");
    /// Records the database identity that the load's archive names ("" for
    /// none), as SetLoadDateArchived does, leaving the archive date and
    /// location as they are; True without a change when the table has no such
    /// column.
    bool SetLoadArchiveIdentity(int32_t LoadTrackingUID, const std::string& ArchiveIdentity);
    /// Marks the load deleted now (a deletion time already set is overwritten).
    bool SetLoadDateDeleted(int32_t LoadTrackingUID);
    /// Clears the load's deletion mark.
    bool SetLoadDateDeletedReset(int32_t LoadTrackingUID);
    /// Marks every live "Rate" load deleted now.
    bool SetRateDateDeleted();
    /// Writes every fact of a registered load. A blank type is stored as
    /// "Unknown"; an empty `DateArchived` (year 100) clears both archive
    /// columns whatever `ArchiveLocation` holds. An id without a row updates
    /// nothing and still succeeds.
    bool UpdateLoad(int32_t LoadTrackingUID, int32_t LoadGroupUID, const std::string& FileType,
                    const std::string& FileName, vb::Date DateTimeLoaded, vb::Date StartDate,
                    vb::Date EndDate, const std::string& SourceSystem,
                    const std::string& SourceFeed, int32_t TotalRecsLoaded, vb::Date DateArchived,
                    const vb::Variant& ArchiveLocation);
    /// True when the load has no live row (no row, or one marked deleted);
    /// also True when the question cannot be answered.
    bool IsLoadDeleted(int32_t LoadTrackingUID);
    /// The ids of every load with an undeleted row, in one query: the answers
    /// of `IsLoadDeleted` for a whole list at once. False with the reason
    /// (and `Ids` empty) when the registry cannot be read.
    bool GetUndeletedLoadIds(std::set<int32_t>& Ids);
    /// What the registry records of a load's archive, with the fields that
    /// tell the load apart from another of the same id.
    struct ArchiveMark {
        vb::Date DateArchived = vb::Date::NoDate();
        std::string ArchiveLocation;
        int32_t LoadGroupUID = 0;
        std::string FileType;
        std::string FileName;
        vb::Date DateLoaded = vb::Date::NoDate();
        vb::Date StartDate = vb::Date::NoDate();
        vb::Date EndDate = vb::Date::NoDate();
        int32_t TotalRecsLoaded = 0;
        /// The database identity the archive names, as recorded when the load
        /// was marked archived ("" when none was: a mark of an earlier build,
        /// or a table without the column).
        std::string ArchiveIdentity;
    };
    /// The archive marks of every registered load, by id, in one query.
    /// False with the reason (and `Marks` empty) when the registry cannot be read.
    bool GetArchiveMarks(std::map<int32_t, ArchiveMark>& Marks);
    /// Deletes the registry row (the callers remove the load's data rows
    /// first) and ends this object's running mark of the load; True also when
    /// the table does not exist.
    bool RemoveLoadEntry(int32_t LoadTrackingUID);
    /// Removes the registrations that were never completed (rows holding the
    /// ids only: no file type and no source system) whose load is provably not
    /// running, such as those of a killed load: no process or database session
    /// marks them. Removes nothing while the connection has a transaction open
    /// (its own uncommitted registrations cannot be told apart) nor on products
    /// that cannot mark loads. `Removed` receives the number of rows removed.
    /// Nothing either when the database's write lock is not free at once (a
    /// SQLite file another program is writing): the clean-up never waits for
    /// another writer, and the next call tries again.
    bool RemoveAbandonedLoads(long& Removed);
    /// False when another program holds the write lock of the SQLite database
    /// at this moment (CLoadRunLocks::WriteLockIsFree); True on other products.
    bool WriteLockIsFree();

    // ---- The load list and the filter choices ----------------------------
    //
    // Lists are emptied first: `ListRet` becomes a text array without rows and
    // `ListCntRet` 0. Only the connection is required (dates in conditions use
    // the lent configuration's dialect, or one made from the connection). A
    // failure keeps the rows read before it and leaves the reason in
    // `LastErrorMessage`.

    /// The completed loads (rows that have a `SourceSystem`) matching the
    /// filters, as a text array (column, row) from 1 with 13 columns:
    /// LoadTrackingUID, normalised FileType, SourceSystem, SourceFeed,
    /// DateLoaded, DateDeleted, StartDate, EndDate, TotalRecsLoaded, the folder
    /// holding FileName, DateArchived, ArchiveLocation, LoadGroupUID. Dates are
    /// shown in the user's regional form (a missing one as the empty date).
    ///
    /// Filters: System and Feed (trimmed, exact); `SourceFileLocation` is the
    /// folder name compared without regard to case, or with a leading "..." a
    /// folder-name ending ("..." alone filters nothing); the four type flags
    /// (none chosen lists nothing); `DateLoadedStart`..`DateLoadedEnd` by whole
    /// days, `ToDateStart`..`ToDateEnd` on EndDate (an empty start date applies
    /// no range, an empty end date leaves the range open); deleted loads only
    /// when `ShowDeletedLoadsFlag`. `SortFieldsSpec` as `BuildLoadOrderBy`
    /// reads it.
    bool GetFilteredLoadList(const std::string& SourceSystem, const std::string& SourceFeed,
                             const std::string& SourceFileLocation, bool FileTypeSummary,
                             bool FileTypeDetail, bool FileTypeIdent, bool FileTypeResource,
                             vb::Date DateLoadedStart, vb::Date DateLoadedEnd, vb::Date ToDateStart,
                             vb::Date ToDateEnd, bool ShowDeletedLoadsFlag,
                             const std::string& SortFieldsSpec, vb::Variant& ListRet,
                             long& ListCntRet);

    /// The filters and order of `GetFilteredLoadList`, by the same names.
    struct LoadListFilter {
        std::string SourceSystem, SourceFeed, SourceFileLocation;
        bool FileTypeSummary = true, FileTypeDetail = true, FileTypeIdent = true,
             FileTypeResource = true;
        vb::Date DateLoadedStart = vb::Date::NoDate(), DateLoadedEnd = vb::Date::NoDate(),
                 ToDateStart = vb::Date::NoDate(), ToDateEnd = vb::Date::NoDate();
        bool ShowDeletedLoadsFlag = false;
        std::string SortFieldsSpec;
    };
    /// The 13 cells of one listed load, in the columns' order of `GetFilteredLoadList`.
    using LoadListCells = std::array<std::string, 13>;
    /// The loads `GetFilteredLoadList` lists, handed to `Each` one at a time in
    /// the list's order while the registry is read (the cells are made afresh
    /// for the next load, so `Each` may take their texts), so that a caller
    /// building its own rows needs no array.
    /// The rows are read in blocks (on PostgreSQL through a server-side
    /// cursor). `ListCntRet` receives the number of loads handed over, also
    /// on failure.
    bool ReadFilteredLoadList(const LoadListFilter& Filter,
                              const std::function<void(LoadListCells&)>& Each, long& ListCntRet);
    /// The first and last DateLoaded of the registry; both the empty date when
    /// it holds no dated load. On failure both keep their values.
    bool GetLoadDateRange(vb::Date& StartDate, vb::Date& EndDate);
    /// Value lists: one-dimensional text arrays from 1.
    /// The normalised load types, each once, in the order of the stored types.
    bool GetLoadTypeList(vb::Variant& ListRet, long& ListCntRet);
    /// The stored feeds, trimmed, deleted loads included, ascending.
    bool GetSourceFeedList(vb::Variant& ListRet, long& ListCntRet);
    /// The days loads were made, each once in the user's short date form, newest first.
    bool GetSourceDateLoadedList(vb::Variant& ListRet, long& ListCntRet);
    /// The folders holding the loaded files, upper-cased, each once, sorted
    /// without regard to case.
    bool GetSourceLocationList(vb::Variant& ListRet, long& ListCntRet, bool ShowDeletedLoads);
    /// The stored source systems, trimmed, ascending.
    bool GetSourceSystemList(vb::Variant& ListRet, long& ListCntRet, bool ShowDeletedLoads);

  private:
    /// True when the registry table has the column ArchiveDatabaseIdentity
    /// (asked each time: the object keeps no cache). Raises on failure.
    bool HasArchiveIdentityColumn();
    /// Runs "UPDATE <registry> SET `sets` WHERE LoadTrackingUID = <id>"; False
    /// with "Load #<id> is not in the load registry." when it changed no row.
    /// Raises on failure.
    bool UpdateRegisteredRow(int32_t LoadTrackingUID, const std::string& sets);
    /// Reads the first column of `sql` into a value list: `entry` turns each
    /// non-NULL value into its text and returns false to leave it out.
    template <class Entry>
    bool FillValueList(const std::string& sql, vb::Variant& ListRet, long& ListCntRet,
                       Entry&& entry);
    /// The reference checks: false with the text when one is missing, else
    /// `LastErrorMessage` emptied.
    bool CheckRegistryReferences();
    bool CheckGroup(int32_t LoadGroupUID);
    /// Runs one statement; a caught error becomes the error text.
    bool RunStatement(const std::string& sql);
    bool MarkTypeDeleted(const char* fileType);
    bool HasRow(const std::string& where, bool& found);
    /// What became of one try to register a load under an id.
    enum class Insertion {
        Inserted,
        /// Another row or session holds the id: another id may do.
        Taken,
        /// Any other failure, its text in `LastErrorMessage`.
        Failed,
    };
    Insertion TryInsert(int32_t candidate, int32_t group);
    /// True when the connection's records of the call that just failed refuse
    /// a key another row holds.
    bool IdTaken() const;
    CLoadRunLocks& RunLocks();

    std::unique_ptr<CLoadRunLocks> locks_;
    std::optional<long> lockWaitSeconds_;
};

}  // namespace tavo
