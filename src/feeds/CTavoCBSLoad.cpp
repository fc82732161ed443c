/*
 * Loads ident, detail, resource and summary feed files into their tables, each file in a
 * transaction run by its own CFeedLoadSteps object. A loader opens its reader through StartLoad,
 * hands the records to table objects that borrow the same connection and settings, and ends by
 * committing or by undoing what it began. The files of a group share an id and a date range: the
 * detail load sets the range, and the ident load stores it in its registry row and then puts it
 * back to today. With bulk load on, a call with tracking id -1 follows the last row. Listeners
 * cancel through cancelLoad_, which the record loops test before each read.
 */
#include "feeds/CTavoCBSLoad.h"

#include <exception>
#include <map>
#include <vector>

#include "ado/Connection.h"
#include "clients/CTableIdent.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "feedfiles/CTavoCBSIdentFile.h"
#include "feedfiles/CTavoCBSResourceUtilFile.h"
#include "feedfiles/CTavoCBSSummaryFile.h"
#include "feedfiles/MFeedFields.h"
#include "feeds/CFeedLoadGroup.h"
#include "feeds/CFeedLoadSteps.h"
#include "feeds/ICBSLoadEvents.h"
#include "feeds/MFeedCalendar.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "rates/CTableRateIdentifiers.h"
#include "usage/CTableDetail.h"
#include "usage/CTableLoadTracking.h"
#include "usage/CTableResourceUtil.h"
#include "usage/CTableSummary.h"
#include "utilities/MAppYield.h"
#include "vb/Currency.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

constexpr const char* kNoGroup =
    "No load group is open: call LoadGroupBegin before loading this file.";

std::string LoadingText(bool bulk) {
    return bulk ? "Loading records using bulk load..." : "Loading records...";
}

/// The trimmed text, or `otherwise` when it is blank.
std::string TrimmedOr(const std::string& text, const char* otherwise) {
    std::string trimmed = vb::Trim(text);
    return trimmed.empty() ? std::string(otherwise) : trimmed;
}

std::string UnableToOpen(const std::string& name, const std::string& reason) {
    return "Unable to open file '" + name + "'." + (reason.empty() ? "" : " " + reason);
}

}  // namespace

CTavoCBSLoad::CTavoCBSLoad() = default;

CTavoCBSLoad::~CTavoCBSLoad() = default;

// The object is borrowed and has to outlive its use here. Passing null makes the next
// ConfigSettingsRef build settings of its own, provided there is a connection.
void CTavoCBSLoad::SetConfigSettingsRef(CConfigSettings* Settings) {
    settings_ = Settings;
}

CConfigSettings* CTavoCBSLoad::ConfigSettingsRef() {
    // Settings built here belong to this object and are made from the connection's own string.
    // Without settings or a connection the result is null, which LoadGroupBegin and CheckInputs
    // report as an error.
    if (!settings_ && conn_) {
        ownSettings_ = std::make_unique<CConfigSettings>();
        ownSettings_->SetConnectionString(conn_->ConnectionString());
        settings_ = ownSettings_.get();
    }
    return settings_;
}

// A name that is no existing regular file also wipes the earlier name, so a load cannot run on the
// previous file by mistake; it fails in CheckInputs instead.
void CTavoCBSLoad::SetFileName(const std::string& Value) {
    fileName_ = CFeedLoadSteps::IsExistingFile(Value) ? Value : std::string();
}

void CTavoCBSLoad::SetProcessPriorityClass(long Value) {
    // An invalid class is ignored without a message, and the earlier value stays.
    if (CWin32Process::IsValidPriorityClass(Value)) processPriorityClass_ = Value;
}

bool CTavoCBSLoad::LoadGroupBegin() {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    if (!ConfigSettingsRef()) {
        lastErrorMessage_ = "The Config Settings reference has not been set.";
        return false;
    }
    // Today stands in as the range until a detail load or an ident lookup supplies real dates.
    groupStartDate_ = groupEndDate_ = host::Today();
    groupDatesFromDetail_ = false;
    // A connection already known to be ended is caught first, so no group id is asked for on it.
    groupError_ = LostReason();
    if (groupError_.empty()) {
        if (CFeedLoadGroup::Take(conn_, settings_, events_, loadGroupUID_, groupError_))
            return true;
        // This failure may be the one that found the connection ended. Keeping its text now lets
        // the later loads give the same reason.
        NoteLost(groupError_);
    } else {
        // The id -1 marks that no group is open; CheckGroup then fails the following loads with
        // groupError_.
        loadGroupUID_ = -1;
    }
    lastErrorMessage_ = groupError_;
    return false;
}

std::string CTavoCBSLoad::LostReason() {
    NoteLost("");
    return lostReason_;
}

// May be called at any time: while the connection holds, LostConnectionReason gives an empty text
// and nothing is noted. Once a reason is set it is kept, as it comes from the first call that
// noticed the loss.
void CTavoCBSLoad::NoteLost(const std::string& Failure) {
    if (lostReason_.empty()) lostReason_ = CFeedLoadSteps::LostConnectionReason(conn_, Failure);
}

// Touches no database: the group ends when its id and the automatic flag are forgotten.
bool CTavoCBSLoad::LoadGroupEnd() {
    loadGroupUID_ = -1;
    autoLoadGroup_ = false;
    return true;
}

bool CTavoCBSLoad::LoadFileFromCBS(long LoadType) {
    switch (LoadType) {
        case EAdminLoadCBS_Ident: {
            const bool loaded = LoadIdentFile();
            // A group opened automatically for a summary file ends with the next ident file,
            // whether that one loaded or not.
            if (autoLoadGroup_) LoadGroupEnd();
            return loaded;
        }
        case EAdminLoadCBS_Detail:
            return LoadDetailFile();
        case EAdminLoadCBS_ResourceUtil:
            return LoadResourceUtilFile();
        case EAdminLoadCBS_Summary:
            // A summary file without a group opens one itself. The group stays open after the
            // load, so an ident file that follows joins it.
            if (loadGroupUID_ == -1) {
                LoadGroupBegin();
                autoLoadGroup_ = true;
            }
            return LoadSummaryFile();
        default:
            return false;
    }
}

// A class set on this object wins over the stored option. The option is compared in upper case,
// and an empty or unknown text gives below normal. settings_ is used without a null test, so
// StartLoad has to succeed first.
long CTavoCBSLoad::LoadPriorityClass() {
    if (processPriorityClass_ != 0) return processPriorityClass_;
    const std::string option = vb::UCase(settings_->ProcessPriorityClassLoad());
    if (option == "HIGH") return EPriorityClass_High;
    if (option == "ABOVENORMAL") return EPriorityClass_AboveNormal;
    if (option == "NORMAL") return EPriorityClass_Normal;
    if (option == "IDLE") return EPriorityClass_Idle;
    return EPriorityClass_BelowNormal;
}

bool CTavoCBSLoad::CheckInputs(CFeedLoadSteps& Steps) {
    // ConfigSettingsRef is called for its effect as well: it may create the settings that Lend and
    // LoadPriorityClass use later.
    return Steps.CheckInputs(fileName_, ConfigSettingsRef() != nullptr, lastErrorMessage_);
}

bool CTavoCBSLoad::CheckGroup(CFeedLoadSteps& Steps) {
    // A group that could not be opened fails the load with the reason why.
    return loadGroupUID_ >= 0 ||
           Steps.EarlyFailure(lastErrorMessage_, groupError_.empty() ? kNoGroup : groupError_);
}

// Registration comes last, so a file that cannot be opened leaves no registry row. On a false
// result the error text is set and the log entry written, and the caller just returns. The count
// and the error text are cleared first because one object loads several files in turn.
template <class Reader>
bool CTavoCBSLoad::StartLoad(CFeedLoadSteps& Steps, Reader& File, bool Register) {
    recsLoadedCount_ = 0;
    lastErrorMessage_.clear();
    if (!CheckInputs(Steps)) return false;
    if (!File.FileOpen(fileName_))
        return Steps.EarlyFailure(lastErrorMessage_,
                                  UnableToOpen(fileName_, File.LastErrorMessage()));
    return !Register || (CheckGroup(Steps) && Steps.Register(loadGroupUID_, lastErrorMessage_));
}

// Belongs after StartLoad, since settings_ may not exist before it.
template <class Table>
void CTavoCBSLoad::Lend(Table& Data) {
    Data.SetAdoConnectionRef(conn_);
    Data.SetConfigSettingsRef(settings_);
}

// Takes the count of loaded records as it stands, so it has to be called after the last record.
// RecordCount is separate: a detail file of 100 records with 3 resources each gives RecsLoaded 100
// and RecordCount 300.
CFeedLoadSteps::LoadFacts CTavoCBSLoad::Facts(const char* FileType, vb::Date StartDate,
                                              vb::Date EndDate, const std::string& SourceSystem,
                                              const std::string& SourceFeed,
                                              int32_t RecordCount) const {
    CFeedLoadSteps::LoadFacts facts;
    facts.FileType = FileType;
    facts.FileName = fileName_;
    facts.StartDate = StartDate;
    facts.EndDate = EndDate;
    facts.SourceSystem = SourceSystem;
    facts.SourceFeed = SourceFeed;
    facts.RecordCount = RecordCount;
    facts.RecsLoaded = recsLoadedCount_;
    facts.LoadGroupUID = loadGroupUID_;
    return facts;
}

// ---- Detail file ----------------------------------------------------------------

bool CTavoCBSLoad::LoadDetailFile() {
    // Declared first and so destroyed last: whichever way the method is left, the steps object is
    // still there to roll back an open transaction and remove the row.
    CFeedLoadSteps steps("Process: Detail File Load", conn_, settings_, events_);
    CTavoCBSDetailFile reader;
    if (!StartLoad(steps, reader, /*Register=*/true)) return false;
    CTableDetail detail;
    Lend(detail);
    detail.SetUseBulkLoad(useBulkLoad_);
    // Reads the line number and text when it is called, not when it is defined, so the report
    // names the line read last.
    const auto fail = [&](const std::exception* error) {
        return steps.Fail(lastErrorMessage_, error, reader.FileLineNumber(), reader.FileLineText());
    };
    steps.ParametersEntry(fileName_, loadGroupUID_, useBulkLoad_);
    steps.SetLoadPriority(LoadPriorityClass());
    int32_t resources = 0;
    std::string sourceSystem, sourceFeed;
    try {
        steps.Status("Checking for duplicate load...");
        // The first record that has resources stands for the file; a file
        // whose records have none is not checked.
        while (!reader.FileEOF()) {
            // A line that gives no record is passed over without asking why. The loading pass
            // reads it again and fails there if the reader reports an error.
            if (!reader.FileMoveNext()) continue;
            const ICBSDetailRecord* rec = reader.FileRecord();
            if (!rec) {
                lastErrorMessage_ = "Found unexpected record";
                return fail(nullptr);
            }
            const int32_t n = rec->ResourceCount();
            if (n == 0) continue;
            std::vector<std::string> codes;
            std::vector<double> units;
            // Resources are numbered from 1 in the record, while the two vectors count from 0.
            // Both are filled in step, so a code and its value share an index.
            for (int32_t i = 1; i <= n; ++i) {
                codes.push_back(rec->ResourceRateCode(i));
                units.push_back(rec->ResourceValue(i));
            }
            // Three outcomes: true is a duplicate, false with an error text is a check that
            // failed, and false without one is new data.
            if (detail.DuplicateRecordCheck(rec->AccountCode(), codes, rec->StartDateTime(),
                                            rec->EndDateTime(), units)) {
                if (events_)
                    events_->DetailDuplicateData(rec->StartDateTime(), rec->EndDateTime(),
                                                 rec->AccountCode(), cancelLoad_);
                if (cancelLoad_) {
                    lastErrorMessage_ = "User stopped duplicate data loading.";
                    // No transaction is open yet, but the row is registered, and Fail removes it.
                    return fail(nullptr);
                }
            } else if (!detail.LastErrorMessage().empty()) {
                lastErrorMessage_ = detail.LastErrorMessage();
                return fail(nullptr);
            }
            break;
        }
        // The check has used up the first records, so the file is closed and opened again to start
        // from the top.
        reader.FileClose();
        if (!reader.FileOpen(fileName_, true)) {
            // No line of the file is to blame, so this is an early failure without file details.
            // The row exists already, hence the Abandon.
            steps.EarlyFailure(lastErrorMessage_,
                               UnableToOpen(fileName_, reader.LastErrorMessage()));
            steps.Abandon();
            return false;
        }

        steps.Status(LoadingText(useBulkLoad_));
        // Drops any answer left from before, so the loop stops just for a cancel given while
        // loading.
        cancelLoad_ = false;
        steps.BeginTransaction();
        bool firstSeen = false;
        while (!reader.FileEOF() && !cancelLoad_) {
            if (!reader.FileMoveNext()) {
                // Lines after the last record end the pass; a reader's failure fails it.
                lastErrorMessage_ = reader.LastErrorMessage();
                if (lastErrorMessage_.empty()) continue;
                return fail(nullptr);
            }
            const ICBSDetailRecord* rec = reader.FileRecord();
            if (!rec) {
                lastErrorMessage_ = "Found unexpected record";
                return fail(nullptr);
            }
            // The accounting start date alone decides for both ends of the range. The choice
            // affects the group dates; AddDetail below still gets both pairs of dates.
            const bool accounting = !rec->AccountingStartDate().IsNoDate();
            const vb::Date from = accounting ? rec->AccountingStartDate() : rec->StartDateTime();
            const vb::Date to = accounting ? rec->AccountingEndDate() : rec->EndDateTime();
            // The first record replaces the range, which would otherwise keep today as one of its
            // bounds; later ones widen it. Records of 3 to 5 March and 1 to 4 March give 1 to 5
            // March. Setting groupDatesFromDetail_ spares the ident load its own lookup.
            if (!firstSeen) {
                firstSeen = true;
                groupDatesFromDetail_ = true;
                groupStartDate_ = from;
                groupEndDate_ = to;
                sourceSystem = TrimmedOr(rec->SystemID(), "TAVO");
                sourceFeed = TrimmedOr(rec->RecordID(), "Server");
            } else {
                if (from < groupStartDate_) groupStartDate_ = from;
                if (groupEndDate_ < to) groupEndDate_ = to;
            }
            // One row is added for each resource. A record without resources adds no row but still
            // counts as a loaded record.
            for (int32_t i = 1; i <= rec->ResourceCount(); ++i) {
                if (!detail.AddDetail(steps.LoadTrackingUID(), rec->DetailUID(),
                                      rec->DetailLineNumber(), rec->AccountCode(),
                                      rec->StartDateTime(), rec->EndDateTime(), rec->Shift(),
                                      rec->AuditCode(), rec->RecordID(), rec->Aggregate(),
                                      rec->ResourceRateCode(i), rec->ResourceValue(i),
                                      rec->AccountingStartDate(), rec->AccountingEndDate())) {
                    lastErrorMessage_ = detail.LastErrorMessage();
                    return fail(nullptr);
                }
                ++resources;
            }
            // Counting before the test puts the first status at record 50, not at the start.
            if (++recsLoadedCount_ % 50 == 0) {
                steps.Status("Loaded: " + std::to_string(recsLoadedCount_) + " records, " +
                             std::to_string(resources) + " resources.");
                MAppYield::YieldIfInputPending(false);
            }
            // The listener can set cancelLoad_ here; the loop sees it before the next record is
            // read.
            steps.Progress(reader.FilePercentRead(), cancelLoad_);
        }
        // The tracking id -1 belongs to no load and signals the end of the bulk rows; the other
        // arguments are filler. It has to come before the commit and is left out when no row was
        // added. A cancelled load sends it too, as the cancel is tested further down.
        if (useBulkLoad_ && resources > 0) {
            const vb::Date today = host::Today();
            if (!detail.AddDetail(-1, 0, 0, "", today, today, "", "", "", 0, "", 0,
                                  vb::Date::NoDate(), vb::Date::NoDate())) {
                lastErrorMessage_ = detail.LastErrorMessage();
                return fail(nullptr);
            }
        }
        reader.FileClose();
        if (cancelLoad_) return steps.Cancel(lastErrorMessage_);
        // The registry's record count is the number of resource rows here, while the status and
        // results texts use the number of records.
        CFeedLoadSteps::LoadFacts facts =
            Facts("Detail", groupStartDate_, groupEndDate_, sourceSystem, sourceFeed, resources);
        facts.ShortAuditFailure = true;
        return steps.Complete(facts, lastErrorMessage_);
    } catch (const std::exception& e) {
        // Exceptions from Complete arrive here too. If the commit had already gone through, the
        // steps object has cleared its state, and Fail reports without undoing anything.
        return fail(&e);
    }
}

// ---- Resource-utilisation file ---------------------------------------------------

bool CTavoCBSLoad::LoadResourceUtilFile() {
    // Follows the course of the detail load but has no duplicate check and reads the file once.
    // The dates are kept in local variables, so the group's range is not touched.
    CFeedLoadSteps steps("Process: Resource Utilization File Load", conn_, settings_, events_);
    CTavoCBSResourceUtilFile reader;
    if (!StartLoad(steps, reader, /*Register=*/true)) return false;
    CTableResourceUtil table;
    Lend(table);
    table.SetUseBulkLoad(useBulkLoad_);
    const auto fail = [&](const std::exception* error) {
        return steps.Fail(lastErrorMessage_, error, reader.FileLineNumber(), reader.FileLineText(),
                          "\r\n\r\n");
    };
    int32_t resources = 0;
    vb::Date earliest, latest;
    std::string sourceSystem, sourceFeed;
    try {
        steps.BeginTransaction();
        steps.Status(LoadingText(useBulkLoad_));
        cancelLoad_ = false;
        steps.ParametersEntry(fileName_, loadGroupUID_, useBulkLoad_, "LOad Group ID: ");
        steps.SetLoadPriority(LoadPriorityClass());
        bool firstSeen = false;
        while (!reader.FileEOF() && !cancelLoad_) {
            // A line without a record still reaches the progress call at the end of the loop, so
            // the percentage keeps moving.
            if (reader.FileMoveNext()) {
                const vb::Date from = reader.Field_StartDateTime();
                const vb::Date to = reader.Field_EndDateTime();
                // The first record sets the range and the source names; later records can widen
                // the range but do not change the names.
                if (!firstSeen) {
                    firstSeen = true;
                    earliest = from;
                    latest = to;
                    sourceSystem = TrimmedOr(reader.Field_SystemID(), "TAVO");
                    sourceFeed = TrimmedOr(reader.Field_RecordID(), "Server");
                } else {
                    if (from < earliest) earliest = from;
                    if (latest < to) latest = to;
                }
                for (int32_t i = 1; i <= reader.Field_ResourceCount(); ++i) {
                    if (!table.AddResourceUtil(
                            steps.LoadTrackingUID(), reader.Field_DetailUID(),
                            reader.Field_DetailLineNumber(), reader.Field_AccountCode(), from, to,
                            reader.Field_Shift(), reader.Field_AuditCode(), reader.Field_RecordID(),
                            vb::Variant(static_cast<long>(reader.Field_Aggregate())),
                            reader.Field_ResourceRateCode(i), reader.Field_ResourceValue(i))) {
                        lastErrorMessage_ = table.LastErrorMessage();
                        return fail(nullptr);
                    }
                    ++resources;
                }
                if (++recsLoadedCount_ % 50 == 0) {
                    steps.Status("Loaded: " + std::to_string(recsLoadedCount_) + " records, " +
                                 std::to_string(resources) + " resources.");
                    MAppYield::YieldIfInputPending(false);
                }
            }
            // Progress returns true when the percentage has changed, so this yield is not made for
            // every line.
            if (steps.Progress(reader.FilePercentRead(), cancelLoad_))
                MAppYield::YieldIfInputPending(false);
        }
        // The same end signal for bulk rows as in the detail load: id -1, after the last row and
        // before the commit.
        if (useBulkLoad_ && resources > 0) {
            const vb::Date today = host::Today();
            if (!table.AddResourceUtil(-1, 0, 0, "", today, today, "", "", "", vb::Variant(0), "",
                                       0)) {
                lastErrorMessage_ = table.LastErrorMessage();
                return fail(nullptr);
            }
        }
        // Asked before the reader is closed. The warning is written even if the load turns out to
        // be cancelled just below.
        if (reader.InvalidDateTimeRecords() > 0)
            steps.WarningEntry(std::to_string(reader.InvalidDateTimeRecords()) +
                               " records held a start or end date-time that is no valid "
                               "date-time and were loaded with the default date-times; the "
                               "first is on line " +
                               std::to_string(reader.FirstInvalidDateTimeLine()) + ".");
        reader.FileClose();
        if (cancelLoad_) return steps.Cancel(lastErrorMessage_);
        // Unlike the detail load, this one registers the number of records and not of resource
        // rows.
        CFeedLoadSteps::LoadFacts facts =
            Facts("ResUtil", earliest, latest, sourceSystem, sourceFeed, recsLoadedCount_);
        return steps.Complete(facts, lastErrorMessage_);
    } catch (const std::exception& e) {
        return fail(&e);
    }
}

// ---- Summary file -----------------------------------------------------------------

bool CTavoCBSLoad::CalendarRows(std::vector<SummaryCalendarPeriod>& Rows) {
    // Acts as the calendar source of the summary reader. The reader learns just that the read
    // failed; the reason is noted here, and SummaryIsDuplicate picks it up through LostReason.
    if (MFeedCalendar::ReadPeriods(conn_, settings_, Rows)) return true;
    NoteLost("");  // the records of the read that failed
    return false;
}

// A false result has two meanings, so the caller must look at Failed: set, the check could not be
// made; clear, the record is new. On failure lastErrorMessage_ holds the reason.
bool CTavoCBSLoad::SummaryIsDuplicate(CTableSummary& Table, ICBSSummaryRecord& Rec, bool& Failed) {
    // A read of the record (the calendar's) may have found the connection ended.
    lastErrorMessage_ = LostReason();
    Failed = !lastErrorMessage_.empty();
    if (Failed) return false;
    const bool found = Table.DuplicateRecordCheck(
        Rec.AccountCode(4), Rec.RateTable(), Rec.RateCode(), Rec.StartDate(), Rec.EndDate(),
        Rec.UsageStartDate(), Rec.UsageEndDate(), Rec.Shift(), Rec.ResourceUnits());
    // An error text counts when no duplicate was found; a duplicate that was found stands on its
    // own.
    Failed = !found && !Table.LastErrorMessage().empty();
    if (Failed) {
        lastErrorMessage_ = Table.LastErrorMessage();
        NoteLost(lastErrorMessage_);
    }
    return found;
}

bool CTavoCBSLoad::LoadSummaryFile() {
    // Runs in two passes. The first compares the opening records with the database, outside any
    // transaction; the second registers the load and adds the rows.
    CFeedLoadSteps steps("Process: Summary File Load", conn_, settings_, events_);
    CTavoCBSSummaryFile reader;
    // Set before the file is opened, so the reader has its calendar from the first record on. The
    // lambda holds this object, which outlives the local reader.
    reader.SetCalendarSource(
        [this](std::vector<SummaryCalendarPeriod>& Rows) { return CalendarRows(Rows); });
    // The summary load registers only after its duplicate check.
    if (!StartLoad(steps, reader, /*Register=*/false)) return false;
    // Nothing runs on a connection the database has ended (a group could not
    // be opened on it).
    if (const std::string lost = LostReason(); !lost.empty())
        return steps.EarlyFailure(lastErrorMessage_, lost);
    CTableSummary table;
    Lend(table);
    table.SetUseBulkLoad(useBulkLoad_);
    // The duplicate check runs before the transaction, so the limit set by BeginTransaction does
    // not cover it and the table needs its own.
    if (const std::optional<long> lockWaits = steps.LockWaitSeconds())
        table.SetLockWaitSeconds(*lockWaits);
    const auto fail = [&](const std::exception* error) {
        return steps.Fail(lastErrorMessage_, error, reader.FileLineNumber(), reader.FileLineText());
    };
    // A duplicate check that cannot read the database is no fault of a line
    // of the file; nothing is registered yet.
    const auto checkFailed = [&] {
        steps.EarlyFailure(lastErrorMessage_, CFeedLoadSteps::LockReason(lastErrorMessage_));
        steps.Status("Loading failed.");
        return false;
    };
    try {
        if (reader.FileEOF()) {
            lastErrorMessage_ = "There are no records to load.";
            // Fail also works before registration: with no transaction and no id it has nothing to
            // undo and just reports.
            return fail(nullptr);
        }
        if (reader.FileMoveNext()) {
            ICBSSummaryRecord* rec = reader.FileRecord();
            if (!rec) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
            bool failed = false;
            // One match is not enough to ask the user. Up to 50 further reads follow, and a single
            // new summary record among them ends the search without a question. In a file of 200
            // records, a first record and 50 more that match are taken as a duplicate file.
            if (SummaryIsDuplicate(table, *rec, failed)) {
                bool allDuplicates = true;
                for (int fetched = 0; fetched < 50 && !reader.FileEOF(); ++fetched) {
                    // A read that gives no record still uses up one of the 50.
                    if (!reader.FileMoveNext()) continue;
                    rec = reader.FileRecord();
                    if (!rec) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
                    // Link records are passed over, as the comparison covers summary records. A
                    // check that failed also returns false and so leaves the loop.
                    if (reader.RecordType() == CTavoCBSSummaryFile::SummaryRecord &&
                        !SummaryIsDuplicate(table, *rec, failed)) {
                        allDuplicates = false;
                        break;
                    }
                }
                // Tested before allDuplicates, because a failed check has set that to false just
                // as a new record does.
                if (failed) return checkFailed();
                if (allDuplicates) {
                    if (events_)
                        events_->SummaryDuplicateData(rec->StartDate(), rec->EndDate(),
                                                      rec->SourceSystem(), cancelLoad_);
                    // The user's No ends the load with the file details of
                    // the record the question was asked about.
                    if (cancelLoad_) {
                        lastErrorMessage_ = "User stopped duplicate data loading.";
                        return fail(nullptr);
                    }
                }
            } else if (failed) {
                return checkFailed();
            }
        }
        // Goes back to the first record, since the check has read past it. Nothing is registered
        // yet, so a failed reopening needs no Abandon.
        reader.FileClose();
        if (!reader.FileOpen(fileName_))
            return steps.EarlyFailure(lastErrorMessage_,
                                      UnableToOpen(fileName_, reader.LastErrorMessage()));
        // Registering this late means that a file refused as a duplicate gets no registry row.
        if (!steps.Register(loadGroupUID_, lastErrorMessage_)) return false;

        steps.BeginTransaction();
        steps.Status(LoadingText(useBulkLoad_));
        cancelLoad_ = false;
        steps.ParametersEntry(fileName_, loadGroupUID_, useBulkLoad_);
        steps.SetLoadPriority(LoadPriorityClass());
        // Starts far in the future, so any start date before 31 December 2099 takes its place at
        // the first summary record.
        vb::Date earliest = vb::MakeDate(2099, 12, 31);
        vb::Date latest = vb::Date::NoDate();
        bool anySummary = false;
        // One row object is reused for all records. A field that the loop does not assign keeps
        // its value from the record before, so a new field needs an assignment there.
        SummaryRow row;
        while (!reader.FileEOF() && !cancelLoad_) {
            if (!reader.FileMoveNext()) continue;
            ICBSSummaryRecord* rec = reader.FileRecord();
            // The exception ends in the catch block below, which rolls back and reports the line.
            if (!rec) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
            if (reader.RecordType() == CTavoCBSSummaryFile::SummaryRecord) {
                row.LoadTrackingUID = steps.LoadTrackingUID();
                row.Year = MFeedFields::WholeNumber("year", rec->Year());
                row.Period = MFeedFields::WholeNumber("period", rec->Period());
                row.Shift = rec->Shift();
                row.AccountCode = rec->AccountCode(4);
                // The record counts its levels from 1 to 4 and the row from 0 to 3; the bill flags
                // below map 1 to 11 onto 0 to 10 in the same way.
                for (int i = 0; i < 4; ++i)
                    row.LenLevel[static_cast<std::size_t>(i)] = rec->LenLevel(i + 1);
                row.RateTable = rec->RateTable();
                row.RateCode = rec->RateCode();
                row.StartDate = rec->StartDate();
                row.EndDate = rec->EndDate();
                for (int i = 0; i < 11; ++i)
                    row.BillFlag[static_cast<std::size_t>(i)] = rec->BillFlag(i + 1);
                row.RateValue = rec->RateValue();
                row.ResourceUnits = rec->ResourceUnits();
                row.BreakId = rec->BreakId();
                row.MoneyValue = vb::Currency::FromDouble(rec->MoneyValue());
                row.UsageStartDate = rec->UsageStartDate();
                row.UsageEndDate = rec->UsageEndDate();
                row.RunDate = rec->RunDate();
                if (!table.AddSummaryRecord(row)) {
                    lastErrorMessage_ = "Unable to add Summary record to Summary table: " +
                                        table.LastErrorMessage();
                    return fail(nullptr);
                }
                // Link records are not counted, so a file that holds nothing else ends as one
                // without records.
                ++recsLoadedCount_;
                anySummary = true;
                if (row.StartDate < earliest) earliest = row.StartDate;
                if (latest < row.EndDate) latest = row.EndDate;
            } else if (reader.RecordType() == CTavoCBSSummaryFile::DetailUIDRecord) {
                // A link before any summary line has no range to fall back on:
                // its empty dates stay empty.
                const vb::Date from =
                    rec->StartDate().IsNoDate() && anySummary ? earliest : rec->StartDate();
                // The range covers the summary lines read so far. If those run from 1 to 31
                // January, a link without dates gets 1 and 31 January, and later lines do not
                // change it.
                const vb::Date to =
                    rec->EndDate().IsNoDate() && anySummary ? latest : rec->EndDate();
                if (!table.AddSummaryToDetailRecord(steps.LoadTrackingUID(), rec->DetailUID(), from,
                                                    to)) {
                    lastErrorMessage_ =
                        "Unable to add Summary To Detail record to Summary table: " +
                        table.LastErrorMessage();
                    return fail(nullptr);
                }
            }
            // The listener may cancel here as well. Lines that gave no record have gone back to
            // the top of the loop and do not get this far.
            if (steps.Progress(reader.FilePercentDone(), cancelLoad_))
                MAppYield::YieldIfInputPending(false);
        }
        // An otherwise unfilled row with id -1 signals the end of the bulk rows. Without a summary
        // record it is not needed, because the load is then rolled back below.
        if (useBulkLoad_ && recsLoadedCount_ > 0) {
            SummaryRow finish;
            finish.LoadTrackingUID = -1;
            if (!table.AddSummaryRecord(finish)) {
                lastErrorMessage_ = table.LastErrorMessage();
                return fail(nullptr);
            }
        }
        // A load cancelled before its first summary record gets here too. The cancel branch below
        // then replaces this text with its own.
        if (recsLoadedCount_ < 1) {
            lastErrorMessage_ = "There are no records to load.";
            steps.WarningEntry("There were no Summary records loaded.");
        }
        reader.FileClose();
        // Undoes the load as Cancel of the steps object does, but with a different status text.
        if (cancelLoad_) {
            steps.EarlyFailure(lastErrorMessage_, "User cancelled loading.");
            steps.Status("Cancelling batch update...");
            steps.Abandon();
            return false;
        }
        // Any text set by now stops the commit. Link rows already added are rolled back too when
        // the file held no summary record.
        if (!lastErrorMessage_.empty()) {
            steps.Status("Cancelling batch update...");
            steps.Abandon();
            steps.ErrorEntry(steps.Header() + "There were no Summary records loaded.\r\n" +
                             steps.Header() + "Loading failed: " + lastErrorMessage_);
            return false;
        }
        CFeedLoadSteps::LoadFacts facts =
            Facts("Summary", earliest, latest, "Server", "TAVO", recsLoadedCount_);
        return steps.Complete(facts, lastErrorMessage_);
    } catch (const std::exception& e) {
        return fail(&e);
    }
}

// ---- Ident file -------------------------------------------------------------------

bool CTavoCBSLoad::DetailDateRange(CTableDetail& Detail, int32_t DetailUID) {
    // A failing lookup must not abort the load's transaction on PostgreSQL.
    conn_->BeginTrans();
    // The lookup works on copies, so a failure cannot leave the group with half a range.
    vb::Date from = groupStartDate_, to = groupEndDate_;
    if (!Detail.GetDetailDateRange(DetailUID, from, to)) {
        // Takes back this inner level alone; the load's own transaction and the rows added so far
        // stay.
        conn_->RollbackTrans();
        return false;
    }
    conn_->CommitTrans();
    groupStartDate_ = from;
    groupEndDate_ = to;
    return true;
}

// Handles two kinds of line. Identifier lines become rows under the load's tracking id and are
// counted; the others tie a rate code to identifiers already known to the database and are not
// counted.
bool CTavoCBSLoad::LoadIdentFile() {
    CFeedLoadSteps steps("Process: Ident File Load", conn_, settings_, events_);
    CTavoCBSIdentFile reader;
    if (!StartLoad(steps, reader, /*Register=*/true)) return false;
    CTableIdent ident;
    Lend(ident);
    ident.SetUseBulkLoad(useBulkLoad_);
    CTableDetail detail;
    Lend(detail);
    CTableRateIdentifiers rateIdentifiers;
    Lend(rateIdentifiers);
    // From the transaction on, the group dates end as today whatever the result.
    struct ResetGroupDates {
        CTavoCBSLoad& load;
        bool armed = false;
        ~ResetGroupDates() {
            if (!armed) return;
            load.groupDatesFromDetail_ = false;
            load.groupStartDate_ = load.groupEndDate_ = host::Today();
        }
    };
    const auto fail = [&](const std::exception* error) {
        // Number and text are taken before the file is closed, while the reader still stands on
        // the failing line.
        const int64_t number = reader.FileLineNumber();
        const std::string text = reader.FileLineText();
        reader.FileClose();
        return steps.Fail(lastErrorMessage_, error, number, text);
    };
    ResetGroupDates reset{*this};
    try {
        steps.BeginTransaction();
        // Armed once the transaction is open, so a load that could not begin leaves the dates of
        // the detail file in place for another try.
        reset.armed = true;
        steps.Status(LoadingText(useBulkLoad_));
        cancelLoad_ = false;
        steps.ParametersEntry(fileName_, loadGroupUID_, useBulkLoad_);
        steps.SetLoadPriority(LoadPriorityClass());
        std::map<std::string, long> identifiers;  // upper-cased name -> number
        bool identifiersRead = false;
        while (!reader.FileEOF() && !cancelLoad_) {
            if (reader.FileMoveNext()) {
                const bool identifierLine =
                    reader.Field_RecordType() == IdentFileRecordType_Identifier;
                // Without dates from a detail file, identifier lines look them up until one lookup
                // succeeds; after that the flag stops further ones. A failed lookup leaves the
                // flag false and does not fail the load.
                if (!groupDatesFromDetail_ && identifierLine)
                    groupDatesFromDetail_ = DetailDateRange(detail, reader.Field_DetailUID());
                if (identifierLine) {
                    if (!ident.AddDetailIdent(steps.LoadTrackingUID(), reader.Field_DetailUID(),
                                              reader.Field_DetailLine(), reader.Field_IdentName(),
                                              reader.Field_IdentValue())) {
                        lastErrorMessage_ = ident.LastErrorMessage();
                        return fail(nullptr);
                    }
                    ++recsLoadedCount_;
                } else {
                    // The list is read at the first line that needs it, so a file of identifier
                    // lines alone does not ask for it. The flag is tested and not the map, so an
                    // empty list is not read again.
                    if (!identifiersRead) {
                        identifiersRead = true;
                        vb::Variant list;
                        long count = 0;
                        if (!ident.GetIdentList(list, count)) {
                            lastErrorMessage_ = ident.LastErrorMessage();
                            return fail(nullptr);
                        }
                        // Column 1 holds the number and column 2 the name, with rows counted from
                        // 1. Names that differ just in case share a key, and the later row wins.
                        for (long r = 1; r <= count; ++r)
                            identifiers[vb::UCase(vb::CStr(list.Array().At(2, r)))] =
                                vb::CLng(list.Array().At(1, r));
                    }
                    for (int32_t i = 1; i <= reader.Field_RateIdentifierCount(); ++i) {
                        const std::string name = reader.Field_RateIdentifier(i);
                        const auto found = identifiers.find(vb::UCase(name));
                        // One unknown name fails the whole file, and the rows added before it are
                        // rolled back.
                        if (found == identifiers.end()) {
                            lastErrorMessage_ = "Unknown identifier '" + name + "'";
                            return fail(nullptr);
                        }
                        if (!rateIdentifiers.AddRateIdentifierByIdentNumber(
                                reader.Field_RateIdentifierRateCode(), found->second)) {
                            lastErrorMessage_ = rateIdentifiers.LastErrorMessage();
                            return fail(nullptr);
                        }
                    }
                }
            }
            steps.Progress(reader.FilePercentDone(), cancelLoad_);
            if (recsLoadedCount_ % 50 == 0) {
                steps.Status("Loaded: " + std::to_string(recsLoadedCount_) + " records");
                MAppYield::YieldIfInputPending(false);
            }
        }
        // Ends the bulk rows with id -1. The count covers identifier rows alone, so a file of rate
        // lines sends no end signal.
        if (useBulkLoad_ && recsLoadedCount_ > 0 && !ident.AddDetailIdent(-1, 0, 0, "", "")) {
            lastErrorMessage_ = ident.LastErrorMessage();
            return fail(nullptr);
        }
        reader.FileClose();
        if (cancelLoad_) return steps.Cancel(lastErrorMessage_);
        // The dates come from the detail file of the group or from the lookup, and stay today if
        // neither gave any. They are copied here, before the reset at the end of the method.
        const CFeedLoadSteps::LoadFacts facts =
            Facts("Ident", groupStartDate_, groupEndDate_, "Server", "TAVO", recsLoadedCount_);
        return steps.Complete(facts, lastErrorMessage_);
    } catch (const std::exception& e) {
        return fail(&e);
    }
}

}  // namespace tavo
