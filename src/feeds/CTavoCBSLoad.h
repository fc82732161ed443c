#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "feedfiles/ICBSSummaryRecord.h"
#include "feeds/CFeedLoadSteps.h"
#include "utilities/CWin32Process.h"
#include "vb/OleDate.h"

namespace tavo {

class CConfigSettings;
class CTableDetail;
class CTableSummary;
class ICBSLoadEvents;
class ICBSSummaryRecord;
namespace ado {
class Connection;
}

/// The files the server loader loads; the values are its callers'.
enum EAdminCBSLoadTypes : long {
    EAdminLoadCBS_Unknown = 0,
    EAdminLoadCBS_Ident = 1,
    EAdminLoadCBS_Detail = 2,
    EAdminLoadCBS_ResourceUtil = 4,
    EAdminLoadCBS_Summary = 8,
};

/// Loads the files the server's processing engines write into the server
/// database, each file all or nothing: it is registered in the load
/// registry, its rows are written in one transaction on the lent connection,
/// and the registry row is completed before the commit; a failure rolls the
/// rows back and removes the row. Loads made between `LoadGroupBegin` and
/// `LoadGroupEnd` share one group id.
///
///     CTavoCBSLoad loader;
///     loader.SetAdoConnectionRef(conn);
///     loader.SetConfigSettingsRef(settings);
///     loader.SetEvents(&window);
///     loader.LoadGroupBegin();
///     loader.SetFileName(path);
///     if (!loader.LoadFileFromCBS(EAdminLoadCBS_Detail)) show(loader.LastErrorMessage());
///     loader.LoadGroupEnd();
///
/// Nothing is thrown to the caller: every load returns False and leaves its
/// reason in `LastErrorMessage`. Each load writes two entries to the event
/// log (its parameters and its results, or the failure).
class CTavoCBSLoad {
  public:
    CTavoCBSLoad();
    ~CTavoCBSLoad();
    CTavoCBSLoad(const CTavoCBSLoad&) = delete;
    CTavoCBSLoad& operator=(const CTavoCBSLoad&) = delete;

    /// The caller's open connection; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) {
        conn_ = std::move(Conn);
        lostReason_.clear();
    }
    /// The configuration object lent by the caller (not owned).
    void SetConfigSettingsRef(CConfigSettings* Settings);
    /// The lent configuration object; without one, a configuration made from
    /// the connection's string, kept from then on; nullptr without either.
    CConfigSettings* ConfigSettingsRef();
    /// Who hears the events (not owned; nullptr for nobody).
    void SetEvents(ICBSLoadEvents* Events) { events_ = Events; }

    /// Keeps the name when it names an existing regular file, else empties
    /// it (the next load then stops at its first check).
    void SetFileName(const std::string& Value);
    const std::string& FileName() const { return fileName_; }
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    /// Records (summary, detail or resource-utilisation lines, identifier
    /// lines) counted by the last load.
    int32_t RecsLoadedCount() const { return recsLoadedCount_; }
    bool CancelLoad() const { return cancelLoad_; }
    void SetCancelLoad(bool Value) { cancelLoad_ = Value; }
    bool UseBulkLoad() const { return useBulkLoad_; }
    void SetUseBulkLoad(bool Value) { useBulkLoad_ = Value; }
    long ProcessPriorityClass() const { return processPriorityClass_; }
    /// Kept when CWin32Process accepts the class (not real time); 0 takes
    /// the class from the configuration's ProcessPriorityClassLoad.
    void SetProcessPriorityClass(long Value);
    int32_t LoadGroupUID() const { return loadGroupUID_; }
    bool AutoLoadGroup() const { return autoLoadGroup_; }

    /// Opens a new load group (a new id from the registry; -1 when it cannot
    /// give one) and sets the group dates to today. False without a
    /// connection or configuration, or with the registry's reason when it
    /// gives no id; the next load of the group then fails with that reason.
    /// While another program writes to the database, StatusMessage says that
    /// the call waits for it. On a connection the database has ended no id
    /// is taken: the reason is the failure that found it ended.
    bool LoadGroupBegin();
    /// Closes the group; always True.
    bool LoadGroupEnd();
    /// Loads `FileName` as `LoadType`; True when it was loaded and committed.
    /// A summary load outside a group opens one that the next ident load
    /// closes. Any other type gives False and changes nothing.
    bool LoadFileFromCBS(long LoadType);

  private:
    bool LoadDetailFile();
    bool LoadIdentFile();
    bool LoadResourceUtilFile();
    bool LoadSummaryFile();
    /// The summary duplicate test of one record; `Failed` when the check
    /// could not run (its text is then the load's).
    bool SummaryIsDuplicate(CTableSummary& Table, ICBSSummaryRecord& Rec, bool& Failed);
    /// The stored date range of a detail id into the group dates, under a
    /// savepoint so a failing lookup leaves the load's transaction usable.
    bool DetailDateRange(CTableDetail& Detail, int32_t DetailUID);
    /// The opening checks that do not depend on the file's kind; the early
    /// failure entry when one fails.
    bool CheckInputs(CFeedLoadSteps& Steps);
    /// The group check of loads that do not open a group of their own.
    bool CheckGroup(CFeedLoadSteps& Steps);
    /// The start of every load: the counters cleared, the opening checks, the
    /// file opened, then (with `Register`) the group check and registration.
    template <class Reader>
    bool StartLoad(CFeedLoadSteps& Steps, Reader& File, bool Register);
    /// Lends a table class the connection and the configuration object.
    template <class Table>
    void Lend(Table& Data);
    /// The registry facts of the current load.
    CFeedLoadSteps::LoadFacts Facts(const char* FileType, vb::Date StartDate, vb::Date EndDate,
                                    const std::string& SourceSystem, const std::string& SourceFeed,
                                    int32_t RecordCount) const;
    /// The accounting calendar's periods for 200106 summary lines.
    bool CalendarRows(std::vector<SummaryCalendarPeriod>& Rows);
    /// The class SetLoadPriority runs the process at.
    long LoadPriorityClass();
    /// "" while the database holds the connection; once it has ended it, the
    /// reason (`lostReason_`, kept at the first call that asks).
    std::string LostReason();
    /// Keeps `Failure` as the reason when it found the connection ended and
    /// no reason is kept yet.
    void NoteLost(const std::string& Failure);

    std::shared_ptr<ado::Connection> conn_;
    bool cancelLoad_ = false;
    CConfigSettings* settings_ = nullptr;
    std::unique_ptr<CConfigSettings> ownSettings_;
    ICBSLoadEvents* events_ = nullptr;
    vb::Date groupStartDate_;
    vb::Date groupEndDate_;
    bool groupDatesFromDetail_ = false;
    std::string fileName_;
    std::string lastErrorMessage_;
    bool autoLoadGroup_ = false;
    int32_t loadGroupUID_ = -1;
    /// Why the last LoadGroupBegin opened no group ("" when it did).
    std::string groupError_;
    /// Why the database ended the connection, as the first failure that
    /// found it so said: every later call of the loader on that connection
    /// ends with it, and nothing more runs on it or opens a connection of its
    /// own. "" while it is held.
    std::string lostReason_;
    long processPriorityClass_ = 0;
    int32_t recsLoadedCount_ = 0;
    bool useBulkLoad_ = true;
};

}  // namespace tavo
