/*
 * Keeps the registry of loads in one table, from the reserved id to the removed row. A load is
 * first registered with its two ids alone; UpdateLoad later stores its facts, and other methods
 * stamp or clear archive and deletion dates. Where run locks are supported, a registration marks
 * its id as running before it inserts the row, so that RemoveAbandonedLoads can tell a live load
 * from one that ended unfinished. New ids come from the counter in the settings object, with the
 * table as fallback, which is why registering needs both the connection and the settings. The list
 * methods read rows back as text for load lists and filter choices. Failures end as a return value
 * with the reason in lastErrorMessage_.
 */
#include "usage/CTableLoadTracking.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "ado/Connection.h"
#include "ado/DuplicateKey.h"
#include "ado/Errors.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "usage/CLoadLockWaits.h"
#include "usage/CLoadRunLocks.h"
#include "usage/MLoadListQuery.h"
#include "usage/MLoadTrackingHelper.h"
#include "utilities/MListSort.h"
#include "vb/Format.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

constexpr const char* kNoSettings = "The ConfigSettings reference has not been set.";
// The number of ids one registration tries. The text of the final refusal in AddLoadUsingGroup
// spells this number out, so both have to change together.
constexpr int kMaxTries = 256;
// The width of the load list. It has to equal the number of cells ReadFilteredLoadList fills for a
// row, because GetFilteredLoadList copies them by position.
constexpr long kLoadColumns = 13;
/// The registry's column of the database identity each archive mark names.
constexpr const char* kArchiveIdentityColumn = "ArchiveDatabaseIdentity";
/// Rows a block when the load list is read.
constexpr std::size_t kListBlockRows = 4096;

/// A one-dimensional text array from 1 holding `values`.
vb::Variant TextList(const std::vector<std::string>& values) {
    // No values give the bounds 1 to 0, so a caller receives an array without elements and not an
    // Empty variant.
    vb::VariantArray list({{1, static_cast<long>(values.size())}});
    for (std::size_t i = 0; i < values.size(); ++i)
        list.At(static_cast<long>(i) + 1) = vb::Variant(values[i]);
    return vb::Variant(std::move(list));
}

// A linear search over the values gathered so far; the list itself stays in the order in which the
// query gave its rows.
bool Contains(const std::vector<std::string>& values, const std::string& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The length is compared first because the subtraction is unsigned and would wrap around for a
// text shorter than the ending. An empty ending matches every text.
bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

/// A date read from an aggregate: drivers may give it as text.
vb::Date DateOf(const vb::Variant& value) {
    // An aggregate such as MIN over an empty table gives Null, which becomes "no date" here and
    // not a conversion error.
    if (value.IsNull() || value.IsEmpty()) return vb::Date::NoDate();
    if (value.IsString()) {
        const std::string text = vb::CStr(value);
        if (text.empty()) return vb::Date::NoDate();
        vb::Date date;
        // Nineteen characters hold a date and time to the second, so "2024-03-05 14:07:09.123" is
        // parsed as "2024-03-05 14:07:09". A text in another form falls through to CDate with its
        // full length.
        if (vb::ParseIsoDateTime(text.substr(0, 19), date)) return date;
    }
    return vb::CDate(value);
}

}  // namespace

CTableLoadTracking::CTableLoadTracking() : CTableFrame({EAdminTable_LoadTracking}) {}

CTableLoadTracking::~CTableLoadTracking() = default;

// Made on first use from the connection, dialect and table name, then kept, so that a mark taken
// by one call can be released through the same object by a later one.
CLoadRunLocks& CTableLoadTracking::RunLocks() {
    if (!locks_) locks_ = std::make_unique<CLoadRunLocks>(conn_, Dialect()->DBType(), TableName());
    return *locks_;
}

// The connection is checked first, so its message is the one reported when both references are
// missing.
bool CTableLoadTracking::CheckRegistryReferences() {
    if (!CheckConnection()) return false;
    return settings_ ? true : Refuse(kNoSettings);
}

// Zero is a valid group, the one AddLoad uses. A negative id is refused, such as the -1 that
// AddLoadGroup leaves behind when it fails.
bool CTableLoadTracking::CheckGroup(int32_t LoadGroupUID) {
    return LoadGroupUID >= 0 || Refuse("The LoadGroupUID is not set.");
}

// The number of changed rows is not looked at: an UPDATE that matches no row still returns true.
// UpdateRegisteredRow is the variant that refuses in that case.
bool CTableLoadTracking::RunStatement(const std::string& sql) {
    return Guarded([&] {
        Execute(sql);
        return Tested();
    });
}

// Judges by the error records the connection holds at this moment, so it has to be asked before a
// further statement or a rollback replaces them.
bool CTableLoadTracking::IdTaken() const {
    return ado::IsDuplicateKey(conn_->Errors());
}

// One try to register `candidate`. Taken tells the caller to go on with another id; Failed tells
// it to stop, since the reason in lastErrorMessage_ would apply to other ids too.
CTableLoadTracking::Insertion CTableLoadTracking::TryInsert(int32_t candidate, int32_t group) {
    bool marked = false;
    Insertion outcome = Insertion::Failed;
    try {
        // The load is marked running before its row can be seen, so no process
        // ever finds the registration unmarked while the load lives.
        CLoadRunLocks& locks = RunLocks();
        // Without lock support the row is inserted unmarked, and there is nothing to release at
        // the end.
        marked = locks.Supported();
        // A refused Hold returns at once and so bypasses the release at the end of the method: the
        // mark belongs to the other session, not to this try.
        if (marked && !locks.Hold(candidate))
            return Insertion::Taken;  // another session registers it
        // The new row and the moved counter are committed together. Leaving the block without the
        // commit undoes the insert.
        ado::Transaction tx(*conn_);
        // Another program's lock of the table is waited for as long as a
        // statement of the load may run, and then named as a lock.
        CLoadLockWaits lockWaits(*conn_, *Dialect(),
                                 lockWaitSeconds_.value_or(conn_->CommandTimeout()));
        // The records of a failure are read here, before the rollback's own
        // replace them.
        try {
            // FileType and SourceSystem are left out on purpose of the registration: as long as
            // both are NULL the row counts as never completed, which RemoveAbandonedLoads relies
            // on.
            Execute("INSERT INTO " + TableName() + "(LoadTrackingUID, LoadGroupUID) VALUES (" +
                    std::to_string(candidate) + "," + std::to_string(group) + ")");
            // A failed statement may show up here without an exception, so the test for a taken id
            // is made both in the branch below and in the handler.
            if (Tested()) {
                // The counter moves past an id found through the table. On SQLite the
                // save joins this transaction through the shared connection.
                CConfigSettings& settings = *settings_;
                // The counter is raised but not lowered: with candidate 57, a counter at 40
                // becomes 58, while one at 60 stays.
                if (settings.NextLoadTrackingUID() < candidate + 1)
                    settings.SetNextLoadTrackingUID(candidate + 1);
                tx.commit();
                // Set after the commit, so a commit that throws is not reported as a registered
                // load and its mark is released below.
                outcome = Insertion::Inserted;
            } else if (IdTaken()) {
                outcome = Insertion::Taken;
            } else {
                // There is no exception to describe the failure on this path, so the text is built
                // from the connection's error records.
                lastErrorMessage_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
            }
        } catch (const std::exception& e) {
            // Only a row that holds the id already makes the try one to repeat
            // with another id. Any other failure (a lost connection, a busy
            // database, a refused row) would meet every id alike.
            if (IdTaken())
                outcome = Insertion::Taken;
            else
                Fail(e);
        }
    } catch (const std::exception& e) {
        Fail(e);  // the load cannot be marked running, or no transaction begun
    }
    // A try that left no row must not keep its mark, or this session would go on holding an id for
    // a load that does not exist. `marked` is set only after RunLocks() has made the object, so
    // locks_ can be used directly.
    if (outcome != Insertion::Inserted && marked) {
        try {
            locks_->Release(candidate);
        } catch (const std::exception&) {
            // The session is gone, and its marks with it.
        }
    }
    return outcome;
}

// Picks a first id from the counter, else from the highest id in the table, else 1, and then
// repeats TryInsert with higher ids while they are taken. NextLoadTrackingUID keeps the caller's
// value on a failure, except when all tries are used up.
bool CTableLoadTracking::AddLoadUsingGroup(int32_t& NextLoadTrackingUID, int32_t LoadGroupUID) {
    if (!CheckRegistryReferences()) return false;
    CConfigSettings& settings = *settings_;
    // A counter below 1 (or none) leaves the id to the table; otherwise the id
    // is taken from the counter in one guarded update.
    int32_t candidate = 0;
    // A counter that is in use but cannot be advanced ends the call with the settings' own reason;
    // the table is not asked instead.
    if (settings.NextLoadTrackingUID() >= 1 && !settings.TakeNextLoadTrackingUID(candidate))
        return Refuse(settings.LastErrorMessage());
    // The id last taken from the counter (0 for none): a failed load gives it back.
    int32_t taken = candidate;
    if (candidate < 1) {
        try {
            auto rs = conn_->Execute("SELECT MAX(LoadTrackingUID) AS LastLoadTrackingUID FROM " +
                                     TableName());
            if (rs && !rs->Eof()) {
                // MAX over an empty table still gives one row, holding Null. The candidate then
                // stays 0 and is raised to 1 below. A highest id of 120 gives 121.
                const vb::Variant last = rs->Fields("LastLoadTrackingUID").Value();
                if (!last.IsNull()) candidate = vb::CLng(last) + 1;
            }
        } catch (const std::exception& e) {
            return Fail(e);
        }
    }
    // Ids start at 1, also when the table holds nothing but negative ids: a highest id of -5 gives
    // -4, which is raised to 1.
    if (candidate < 1) candidate = 1;
    for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
        switch (TryInsert(candidate, LoadGroupUID)) {
            case Insertion::Inserted:
                NextLoadTrackingUID = candidate;
                return true;
            // Only an id that came from the counter is given back. One derived from the table was
            // not reserved anywhere, and `taken` is 0 for it.
            case Insertion::Failed:
                // The load ends here with its reason, and no id is spent on it.
                if (taken > 0) settings.GiveBackLoadTrackingUID(taken);
                return false;
            case Insertion::Taken:
                break;
        }
        // The next id must lie above the refused one, or the tries could circle. With 57 refused,
        // a counter that yields 60 leads to 60, while one that yields 50 leads to 58. `taken` is
        // cleared first, so an id found to be in use is not given back later.
        const int32_t remembered = candidate;
        taken = 0;
        candidate =
            settings.TakeNextLoadTrackingUID(taken) && taken > remembered ? taken : remembered + 1;
    }
    // After the last try the caller receives the next id in line, which was not tried; the False
    // result tells that it is not registered.
    NextLoadTrackingUID = candidate;
    lastErrorMessage_ = "No free load id after 256 attempts.";
    return false;
}

bool CTableLoadTracking::AddLoad(int32_t& NextLoadTrackingUID) {
    return AddLoadUsingGroup(NextLoadTrackingUID, 0);
}

// Needs the settings but no connection, because a group is just a number from the counter and no
// row is written for it. The result stays -1 on failure, a value CheckGroup refuses.
bool CTableLoadTracking::AddLoadGroup(int32_t& LoadGroupUID) {
    LoadGroupUID = -1;
    if (!settings_) return Refuse(kNoSettings);
    lastErrorMessage_.clear();
    int32_t group = 0;
    if (!settings_->TakeNextLoadGroupUID(group)) return Refuse(settings_->LastErrorMessage());
    LoadGroupUID = group;
    return true;
}

// Registers an id chosen by the caller. Unlike AddLoadUsingGroup it neither tries another id when
// this one is in use nor moves the counter; a duplicate is simply a failed insert.
bool CTableLoadTracking::AddLoadTrackingUID(int32_t LoadTrackingUID, int32_t LoadGroupUID) {
    if (!CheckRegistryReferences() || !CheckGroup(LoadGroupUID)) return false;
    bool marked = false;
    try {
        // The mark comes before the insert, as in TryInsert: a visible row without one would look
        // abandoned to a RemoveAbandonedLoads running in another session.
        CLoadRunLocks& locks = RunLocks();
        if (locks.Supported()) {
            if (!locks.Hold(LoadTrackingUID))
                return Refuse("Load #" + std::to_string(LoadTrackingUID) +
                              " is being registered by another session.");
            marked = true;
        }
    } catch (const std::exception& e) {
        return Fail(e);
    }
    const bool inserted =
        RunStatement("INSERT INTO " + TableName() + "(LoadTrackingUID,LoadGroupUID) VALUES (" +
                     std::to_string(LoadTrackingUID) + "," + std::to_string(LoadGroupUID) + ")");
    // RunStatement reports a failure as False, so the mark is taken back here. After a successful
    // insert it stays held, as it shows that the load is running.
    if (!inserted && marked) {
        try {
            locks_->Release(LoadTrackingUID);
        } catch (const std::exception&) {
            // The session is gone, and its marks with it.
        }
    }
    return inserted;
}

// The return value tells whether the query could run, `found` whether it gave a row. The condition
// goes into the SQL as it stands; the callers here build it from numbers and fixed text.
bool CTableLoadTracking::HasRow(const std::string& where, bool& found) {
    found = false;
    try {
        auto rs = conn_->Execute("SELECT * FROM " + TableName() + " WHERE " + where);
        found = rs && !rs->Eof();
        return true;
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

// False means either that there is no such row or that the query failed; in the second case the
// reason is in lastErrorMessage_. A load marked as deleted still exists here.
bool CTableLoadTracking::LoadExists(int32_t LoadTrackingUID) {
    if (!CheckConnection()) return false;
    bool found = false;
    return HasRow("LoadTrackingUID=" + std::to_string(LoadTrackingUID), found) && found;
}

// Answers True for a missing row and for a check that could not run as well. False therefore means
// that a row without a deletion date was really read.
bool CTableLoadTracking::IsLoadDeleted(int32_t LoadTrackingUID) {
    if (!CheckConnection()) return true;
    bool live = false;
    if (!HasRow("LoadTrackingUID=" + std::to_string(LoadTrackingUID) + " AND DateDeleted IS NULL",
                live))
        return true;
    return !live;
}

// The set is complete or empty: ids gathered before an error are dropped, so a caller cannot take
// part of the live loads for all of them.
bool CTableLoadTracking::GetUndeletedLoadIds(std::set<int32_t>& Ids) {
    Ids.clear();
    if (!CheckConnection()) return false;
    try {
        auto rs = conn_->Execute("SELECT LoadTrackingUID FROM " + TableName() +
                                 " WHERE DateDeleted IS NULL");
        for (; rs && !rs->Eof(); rs->MoveNext())
            Ids.insert(static_cast<int32_t>(vb::CLng(rs->Fields(0L).Value())));
        return true;
    } catch (const std::exception& e) {
        Ids.clear();
        return Fail(e);
    }
}

bool CTableLoadTracking::GetArchiveMarks(std::map<int32_t, ArchiveMark>& Marks) {
    Marks.clear();
    if (!CheckConnection()) return false;
    const bool read = Guarded([&] {
        // Every column, so that a table without ArchiveDatabaseIdentity reads too.
        auto rs = Query("SELECT * FROM " + TableName());
        if (!rs) return true;
        ado::Fields& fields = rs->Fields();
        const auto at = [&fields](const char* name) {
            fields.Item(name);  // a missing column fails the call
            return fields.IndexOf(name);
        };
        // The positions are looked up once before the loop, and the rows are then read by index.
        const long uid = at("LoadTrackingUID"), archived = at("DateArchived"),
                   location = at("ArchiveLocation"), group = at("LoadGroupUID"),
                   type = at("FileType"), file = at("FileName"), loaded = at("DateLoaded"),
                   start = at("StartDate"), end = at("EndDate"), total = at("TotalRecsLoaded");
        // This column is optional. IndexOf gives a negative position when it is absent, and the
        // marks then keep their initial ArchiveIdentity.
        const long identity = fields.IndexOf(kArchiveIdentityColumn);
        const auto value = [&fields](long index) {
            return MAdoHelper::GetFieldValue(fields.Item(index));
        };
        for (; !rs->Eof(); rs->MoveNext()) {
            // The map entry is made on first access. Should an id occur twice, the later row
            // overwrites the values of the earlier one.
            ArchiveMark& mark = Marks[static_cast<int32_t>(vb::CLng(fields.Item(uid).Value()))];
            mark.DateArchived = DateOf(value(archived));
            mark.ArchiveLocation = vb::CStr(value(location));
            mark.LoadGroupUID = static_cast<int32_t>(vb::CLng(value(group)));
            mark.FileType = vb::CStr(value(type));
            mark.FileName = vb::CStr(value(file));
            mark.DateLoaded = DateOf(value(loaded));
            mark.StartDate = DateOf(value(start));
            mark.EndDate = DateOf(value(end));
            mark.TotalRecsLoaded = static_cast<int32_t>(vb::CLng(value(total)));
            if (identity >= 0) mark.ArchiveIdentity = vb::CStr(value(identity));
        }
        return true;
    });
    // Marks read before an error are dropped, so a partial result is not handed out.
    if (!read) Marks.clear();
    return read;
}

// Stamps the live rows of one type in a single statement. Rows already deleted keep their earlier
// date, and the stored type is compared with the normalised name.
bool CTableLoadTracking::MarkTypeDeleted(const char* fileType) {
    if (!CheckRegistryReferences()) return false;
    const std::string now = Dialect()->FormatDateTimeUS(host::Now());
    return RunStatement("UPDATE " + TableName() + " SET DateDeleted=" + now +
                        " WHERE DateDeleted IS NULL AND FileType=" +
                        Literal(MLoadTrackingHelper::NormalizeFileType(fileType)));
}

bool CTableLoadTracking::SetClientDateDeleted() {
    return MarkTypeDeleted("Client");
}

bool CTableLoadTracking::SetRateDateDeleted() {
    return MarkTypeDeleted("Rate");
}

// The condition 1=0 returns no rows but still describes the columns. The method catches nothing
// itself, so its callers run it inside Guarded.
bool CTableLoadTracking::HasArchiveIdentityColumn() {
    auto rs = Query("SELECT * FROM " + TableName() + " WHERE 1=0");
    return rs && rs->Fields().IndexOf(kArchiveIdentityColumn) >= 0;
}

// Updates one row and treats an unknown load as an error. Like HasArchiveIdentityColumn it has to
// run inside Guarded, because the statement may throw.
bool CTableLoadTracking::UpdateRegisteredRow(int32_t LoadTrackingUID, const std::string& sets) {
    // The start value -1 means that no count was reported. Only an exact 0 is refused, so a driver
    // that leaves the count alone does not turn a good update into a failure.
    long changed = -1;
    conn_->Execute("UPDATE " + TableName() + " SET " + sets +
                       " WHERE LoadTrackingUID = " + std::to_string(LoadTrackingUID),
                   &changed, ado::adCmdText | ado::adExecuteNoRecords);
    if (!Tested()) return false;
    return changed != 0 ||
           Refuse("Load #" + std::to_string(LoadTrackingUID) + " is not in the load registry.");
}

bool CTableLoadTracking::SetLoadDateArchived(int32_t LoadTrackingUID,
                                             const std::string& ArchiveFileLocation,
                                             const std::string& ArchiveIdentity) {
    if (!CheckRegistryReferences()) return false;
    return Guarded([&] {
        // Date, location and identity go into one UPDATE, so the row cannot end up with a new
        // location and an old identity. An empty identity is written as NULL and thereby clears an
        // earlier one.
        std::string sets = "DateArchived=" + Dialect()->FormatDateTimeUS(host::Now()) +
                           ", ArchiveLocation=" + Literal(ArchiveFileLocation);
        if (HasArchiveIdentityColumn())
            sets += std::string(", ") + kArchiveIdentityColumn + "=" +
                    (ArchiveIdentity.empty() ? "NULL" : Literal(ArchiveIdentity));
        return UpdateRegisteredRow(LoadTrackingUID, sets);
    });
}

bool CTableLoadTracking::SetLoadArchiveIdentity(int32_t LoadTrackingUID,
                                                const std::string& ArchiveIdentity) {
    if (!CheckRegistryReferences()) return false;
    return Guarded([&] {
        // Without the column there is nothing to store and the call succeeds, so True does not
        // prove that the identity was recorded.
        if (!HasArchiveIdentityColumn()) return true;
        return UpdateRegisteredRow(
            LoadTrackingUID, std::string(kArchiveIdentityColumn) + "=" +
                                 (ArchiveIdentity.empty() ? "NULL" : Literal(ArchiveIdentity)));
    });
}

// Replaces a deletion date that is already there, unlike MarkTypeDeleted, and succeeds for an id
// that is not in the table.
bool CTableLoadTracking::SetLoadDateDeleted(int32_t LoadTrackingUID) {
    if (!CheckRegistryReferences()) return false;
    const std::string now = Dialect()->FormatDateTimeUS(host::Now());
    return RunStatement("UPDATE " + TableName() + " SET DateDeleted=" + now +
                        " WHERE LoadTrackingUID = " + std::to_string(LoadTrackingUID));
}

// Makes the load live again by clearing the date alone; the other columns keep their values.
bool CTableLoadTracking::SetLoadDateDeletedReset(int32_t LoadTrackingUID) {
    if (!CheckRegistryReferences()) return false;
    return RunStatement("UPDATE " + TableName() + " SET DateDeleted=NULL" +
                        " WHERE LoadTrackingUID = " + std::to_string(LoadTrackingUID));
}

// Completes a registration. Each column named here is overwritten, so the caller has to pass the
// values it wants to keep as well. Once FileType and SourceSystem are filled, RemoveAbandonedLoads
// no longer considers the row.
bool CTableLoadTracking::UpdateLoad(int32_t LoadTrackingUID, int32_t LoadGroupUID,
                                    const std::string& FileType, const std::string& FileName,
                                    vb::Date DateTimeLoaded, vb::Date StartDate, vb::Date EndDate,
                                    const std::string& SourceSystem, const std::string& SourceFeed,
                                    int32_t TotalRecsLoaded, vb::Date DateArchived,
                                    const vb::Variant& ArchiveLocation) {
    if (!CheckRegistryReferences() || !CheckGroup(LoadGroupUID)) return false;
    try {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        // A blank type is stored as "Unknown"; any other is stored as given, blanks included,
        // since the trimmed text serves the test only.
        const std::string type = vb::Trim(FileType).empty() ? "Unknown" : FileType;
        std::string sql =
            "UPDATE " + TableName() + " SET LoadGroupUID=" + std::to_string(LoadGroupUID) +
            ",FileType=" + Literal(type) + ",FileName=" + Literal(FileName) +
            ",DateLoaded=" + dialect->FormatDateTimeUS(DateTimeLoaded) +
            ",StartDate=" + dialect->FormatDateUS(StartDate) +
            ",EndDate=" + dialect->FormatDateUS(EndDate) +
            ",SourceSystem=" + Literal(SourceSystem) + ",SourceFeed=" + Literal(SourceFeed) +
            ",TotalRecsLoaded=" + std::to_string(TotalRecsLoaded);
        // Without an archive date the location is cleared too, whatever ArchiveLocation holds, so
        // a row does not name an archive it was not moved to.
        if (DateArchived.IsNoDate())
            sql += ",DateArchived=NULL, ArchiveLocation=NULL ";
        else
            sql += ",DateArchived=" + dialect->FormatDateTimeUS(DateArchived) +
                   ", ArchiveLocation=" + Literal(vb::CStr(ArchiveLocation)) + " ";
        sql += "WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID);
        Execute(sql);
        return Tested();
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

bool CTableLoadTracking::RemoveLoadEntry(int32_t LoadTrackingUID) {
    if (!CheckReferences()) return false;
    try {
        // A missing table counts as success, because the entry is then gone in any case.
        if (!TableExists(TableName())) return true;
        Execute("DELETE FROM " + TableName() +
                " WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID));
        if (!Tested()) return false;
        // Released only after the row is deleted; before that, the row would stand unmarked.
        // locks_ is tested directly so that no lock object is made just to release nothing.
        if (locks_) locks_->Release(LoadTrackingUID);
        return true;
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

// True is also the answer when the question cannot be put, for want of a connection or because of
// a caught error. False comes only from the locks themselves.
bool CTableLoadTracking::WriteLockIsFree() {
    if (!CheckConnection()) return true;
    bool free = true;
    Guarded([&] {
        EnsureConfiguration();
        free = RunLocks().WriteLockIsFree();
        return true;
    });
    return free;
}

// Deletes registrations that were never completed and whose load no longer runs. Removed counts
// the rows deleted so far, also when a later deletion fails.
bool CTableLoadTracking::RemoveAbandonedLoads(long& Removed) {
    Removed = 0;
    if (!CheckConnection()) return false;
    // Inside a caller's transaction nothing is done and True is returned, so the removals do not
    // depend on whether that transaction is committed.
    if (conn_->InTransaction()) return true;
    return Guarded([&] {
        EnsureConfiguration();
        CLoadRunLocks& locks = RunLocks();
        // Without run locks a running load cannot be told from an abandoned one, so nothing is
        // removed.
        if (!locks.Supported() || !locks.WriteLockIsFree()) return true;
        // UpdateLoad writes at least "Unknown" into FileType, so a completed load does not meet
        // this condition. The leading blank is needed because the text is appended directly to
        // WHERE and AND.
        const std::string neverCompleted = " FileType IS NULL AND SourceSystem IS NULL";
        std::set<int32_t> registered;
        auto rs = Query("SELECT LoadTrackingUID FROM " + TableName() + " WHERE" + neverCompleted);
        for (; rs && !rs->Eof(); rs->MoveNext())
            registered.insert(static_cast<int32_t>(vb::CLng(rs->Fields(0L).Value())));
        // A registration seen above was marked before it could be seen, so an
        // unmarked one now has no live load; one completed meanwhile is kept
        // by the condition of the removal.
        const std::set<int32_t> running = locks.Running(registered);
        for (int32_t id : registered) {
            if (running.count(id) != 0) continue;
            long affected = -1;
            conn_->Execute("DELETE FROM " + TableName() + " WHERE LoadTrackingUID=" +
                               std::to_string(id) + " AND" + neverCompleted,
                           &affected, ado::adCmdText | ado::adExecuteNoRecords);
            if (!Tested()) return false;
            // A load completed or removed by another session since the query gives 0 here and is
            // not counted; the initial -1 is left out as well.
            if (affected > 0) Removed += affected;
        }
        return true;
    });
}

// ---- The load list and the filter choices --------------------------------

bool CTableLoadTracking::GetFilteredLoadList(
    const std::string& SourceSystem, const std::string& SourceFeed,
    const std::string& SourceFileLocation, bool FileTypeSummary, bool FileTypeDetail,
    bool FileTypeIdent, bool FileTypeResource, vb::Date DateLoadedStart, vb::Date DateLoadedEnd,
    vb::Date ToDateStart, vb::Date ToDateEnd, bool ShowDeletedLoadsFlag,
    const std::string& SortFieldsSpec, vb::Variant& ListRet, long& ListCntRet) {
    // Both results are set before anything can fail, so the caller holds a valid list of the right
    // width even without a connection.
    ListRet = vb::Variant(EmptyList(kLoadColumns));
    ListCntRet = 0;
    const LoadListFilter filter{
        SourceSystem,  SourceFeed,           SourceFileLocation, FileTypeSummary, FileTypeDetail,
        FileTypeIdent, FileTypeResource,     DateLoadedStart,    DateLoadedEnd,   ToDateStart,
        ToDateEnd,     ShowDeletedLoadsFlag, SortFieldsSpec};
    // The loads are kept in blocks that never move, and the array is made
    // once at its final size.
    std::deque<LoadListCells> loads;
    long count = 0;
    const bool done = ReadFilteredLoadList(
        filter, [&loads](LoadListCells& cells) { loads.push_back(std::move(cells)); }, count);
    // The columns are the first dimension and the loads the second. `count` equals the number of
    // stored rows because the reader raises it once before each call of Each. After an error
    // midway, the loads read until then are returned together with False.
    vb::VariantArray list({{1, kLoadColumns}, {1, count}});
    long row = 0;
    for (LoadListCells& cells : loads) {
        ++row;
        // The cells count from 0 and the list from 1. The texts are moved out, so `loads` is spent
        // after this loop.
        for (long c = 0; c < kLoadColumns; ++c)
            list.At(c + 1, row) = vb::Variant(std::move(cells[static_cast<std::size_t>(c)]));
    }
    ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return done;
}

// Hands the matching loads over one at a time instead of collecting them. Each may move the texts
// out of the cells, because the array is filled anew for the next load.
bool CTableLoadTracking::ReadFilteredLoadList(const LoadListFilter& Filter,
                                              const std::function<void(LoadListCells&)>& Each,
                                              long& ListCntRet) {
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    const std::string system = vb::Trim(Filter.SourceSystem);
    const std::string feed = vb::Trim(Filter.SourceFeed);
    std::string location = vb::UCase(vb::Trim(Filter.SourceFileLocation));
    // A leading "..." asks for folders that end with the rest: "...\daily" becomes "\DAILY" and
    // matches "C:\FEEDS\DAILY". Without it the whole folder must be equal. A bare "..." leaves an
    // empty text, which means no filter on the folder.
    const bool byEnding = location.rfind("...", 0) == 0;
    if (byEnding) location.erase(0, 3);

    return Guarded([&] {
        std::vector<std::string> conditions;
        // The end date is considered only together with a start date. The end covers its whole
        // day: 2024-03-31 at any time of day becomes 2024-03-31 23:59:59, so loads of that
        // afternoon are included.
        if (!Filter.DateLoadedStart.IsNoDate()) {
            EnsureConfiguration();
            const std::shared_ptr<IDBInfo> dialect = Dialect();
            std::string range = "(DateLoaded >= " +
                                dialect->FormatDateTimeUS(vb::DateValueOf(Filter.DateLoadedStart)) +
                                ")";
            if (!Filter.DateLoadedEnd.IsNoDate())
                range += " AND (DateLoaded <= " +
                         dialect->FormatDateTimeUS(
                             vb::Date{vb::DateValueOf(Filter.DateLoadedEnd).serial +
                                      vb::TimeSerial(23, 59, 59).serial}) +
                         ")";
            conditions.push_back("(" + range + ")");
        }
        // The same rule for the end of the loaded period, again driven by the start value. These
        // bounds are formatted as plain dates, so no time of day is added.
        if (!Filter.ToDateStart.IsNoDate()) {
            EnsureConfiguration();
            const std::shared_ptr<IDBInfo> dialect = Dialect();
            std::string range = "(EndDate >= " + dialect->FormatDateUS(Filter.ToDateStart) + ")";
            if (!Filter.ToDateEnd.IsNoDate())
                range += " AND (EndDate <= " + dialect->FormatDateUS(Filter.ToDateEnd) + ")";
            conditions.push_back("(" + range + ")");
        }
        // Summary and Ident chosen together give 'Summary','Ident'. Other types, such as Client or
        // Rate, cannot be asked for here.
        std::string types;
        for (const auto& [chosen, type] : {std::pair{Filter.FileTypeSummary, "'Summary'"},
                                           std::pair{Filter.FileTypeDetail, "'Detail'"},
                                           std::pair{Filter.FileTypeIdent, "'Ident'"},
                                           std::pair{Filter.FileTypeResource, "'ResUtil'"}}) {
            if (!chosen) continue;
            if (!types.empty()) types += ',';
            types += type;
        }
        // With no type chosen the brackets still need an entry to be valid SQL. The condition
        // stays in force, so choosing nothing does not mean choosing all types.
        conditions.push_back("FileType IN (" + (types.empty() ? std::string("''") : types) + ")");
        if (!system.empty()) conditions.push_back("SourceSystem=" + Literal(system));
        if (!feed.empty()) conditions.push_back("SourceFeed=" + Literal(feed));
        if (!Filter.ShowDeletedLoadsFlag) conditions.push_back("DateDeleted IS NULL");

        std::string sql = "SELECT * FROM " + TableName();
        // The type condition above is added unconditionally, so there is a first entry to carry
        // the WHERE.
        for (std::size_t i = 0; i < conditions.size(); ++i)
            sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
        sql += " ORDER BY " + BuildLoadOrderBy(Filter.SortFieldsSpec, Filter.ShowDeletedLoadsFlag);

        // Read in blocks: the rows are turned into text as they come, and a
        // whole result held as values would cost more than the reading.
        ado::Recordset rs;
        rs.Open(sql, conn_, ado::FetchMode::Streaming, kListBlockRows);
        // A statement that left no open recordset is treated as an empty result, with a count of
        // 0.
        if (rs.State() != ado::adStateOpen) return true;
        ado::Fields& fields = rs.Fields();
        // A missing column fails the call, except the two archive columns.
        const auto column = [&fields](const char* name) {
            fields.Item(name);
            return fields.IndexOf(name);
        };
        const long uid = column("LoadTrackingUID"), group = column("LoadGroupUID"),
                   type = column("FileType"), sourceSystem = column("SourceSystem"),
                   sourceFeed = column("SourceFeed"), loaded = column("DateLoaded"),
                   deleted = column("DateDeleted"), start = column("StartDate"),
                   end = column("EndDate"), total = column("TotalRecsLoaded"),
                   file = column("FileName");
        // These two are looked up without the failing access. When absent they are negative, and
        // the row gets the "no date" text and an empty archive location.
        const long archived = fields.IndexOf("DateArchived");
        const long archive = fields.IndexOf("ArchiveLocation");
        const std::string noDate = vb::CStr(vb::Variant(vb::Date::NoDate()));
        // A Null is not passed to CStr directly but first goes through GetFieldValue, which
        // supplies the value to convert.
        const auto text = [&fields](long at) {
            const ado::Field& field = fields.Item(at);
            const vb::Variant& value = field.Value();
            return value.IsNull() ? vb::CStr(MAdoHelper::GetFieldValue(field)) : vb::CStr(value);
        };
        // A date column's text: rows in a row often hold the same date (the
        // same day, or none), which is then formatted once.
        struct LastDate {
            vb::Date date;
            bool known = false;
            std::string text;
        };
        // Remembers the last date and its text. A value that is not a date, as when a driver
        // delivers text, is converted as it is and leaves the memory untouched.
        const auto dateText = [&fields](long at, LastDate& last) {
            const vb::Variant value = MAdoHelper::GetFieldValue(fields.Item(at));
            const auto* date = std::get_if<vb::Date>(&value.Raw());
            if (date == nullptr) return vb::CStr(value);
            if (!last.known || last.date.serial != date->serial)
                last = {*date, true, vb::CStr(value)};
            return last.text;
        };
        // Each date column has its own memory. With a shared one, the columns of a single row
        // would keep replacing each other's date.
        LastDate lastLoaded, lastDeleted, lastStart, lastEnd, lastArchived;

        LoadListCells cells;
        for (; !rs.Eof(); rs.MoveNext()) {
            // A registration that was never completed has no source system.
            if (fields.Item(sourceSystem).Value().IsNull()) continue;
            const std::string fileName = text(file);
            // The folder is not a column but is derived from the file name, so this filter runs
            // here and not in the SQL. Both sides are in capitals for the comparison, while the
            // cell below keeps the letter case of the stored name.
            if (!location.empty()) {
                const std::string folder = SourceLocationOf(vb::UCase(fileName));
                if (byEnding ? !EndsWith(folder, location) : folder != location) continue;
            }
            // The order of the cells is what readers of the list rely on, as they address them by
            // position. A new cell has to be matched by kLoadColumns.
            cells = {text(uid),
                     MLoadTrackingHelper::NormalizeFileType(text(type)),
                     text(sourceSystem),
                     text(sourceFeed),
                     dateText(loaded, lastLoaded),
                     dateText(deleted, lastDeleted),
                     dateText(start, lastStart),
                     dateText(end, lastEnd),
                     text(total),
                     SourceLocationOf(fileName),
                     archived >= 0 ? dateText(archived, lastArchived) : noDate,
                     archive >= 0 ? text(archive) : std::string(),
                     text(group)};
            ++ListCntRet;
            Each(cells);
        }
        rs.Close();
        return true;
    });
}

// Covers all rows, deleted loads included. The caller's dates are assigned after both values are
// converted, so an error leaves them unchanged.
bool CTableLoadTracking::GetLoadDateRange(vb::Date& StartDate, vb::Date& EndDate) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = Query("SELECT MIN(DateLoaded) AS StartDate, MAX(DateLoaded) AS EndDate FROM " +
                        TableName());
        if (!rs) return false;
        vb::Date first = vb::Date::NoDate();
        vb::Date last = vb::Date::NoDate();
        if (!rs->Eof()) {
            first = DateOf(MAdoHelper::GetFieldValue(rs->Fields("StartDate")));
            last = DateOf(MAdoHelper::GetFieldValue(rs->Fields("EndDate")));
        }
        StartDate = first;
        EndDate = last;
        return true;
    });
}

// The shared reader behind the filter choices. For each value that is not Null, `entry` receives
// the values kept so far, fills `item` and decides by its result whether it is added. After an
// error the values read until then are returned with False.
template <class Entry>
bool CTableLoadTracking::FillValueList(const std::string& sql, vb::Variant& ListRet,
                                       long& ListCntRet, Entry&& entry) {
    ListRet = TextList({});
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    std::vector<std::string> values;
    const bool done = Guarded([&] {
        auto rs = Query(sql);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const vb::Variant value = rs->Fields(0L).Value();
            if (value.IsNull()) continue;
            std::string item;
            if (entry(value, values, item)) values.push_back(std::move(item));
        }
        return true;
    });
    ListRet = TextList(values);
    ListCntRet = static_cast<long>(values.size());
    return done;
}

// The order follows the stored texts, not the normalised names shown in the list.
bool CTableLoadTracking::GetLoadTypeList(vb::Variant& ListRet, long& ListCntRet) {
    return FillValueList("SELECT DISTINCT FileType FROM " + TableName() + " ORDER BY FileType ASC",
                         ListRet, ListCntRet,
                         [](const vb::Variant& value, const auto& values, std::string& item) {
                             // Stored types that normalise alike are listed once.
                             item = MLoadTrackingHelper::NormalizeFileType(vb::CStr(value));
                             return !Contains(values, item);
                         });
}

// Has no condition on DateDeleted, so feeds that occur only in deleted loads are offered too.
bool CTableLoadTracking::GetSourceFeedList(vb::Variant& ListRet, long& ListCntRet) {
    return FillValueList(
        "SELECT DISTINCT SourceFeed FROM " + TableName() + " ORDER BY SourceFeed ASC", ListRet,
        ListCntRet, [](const vb::Variant& value, const auto&, std::string& item) {
            item = vb::Trim(vb::CStr(value));
            return true;
        });
}

// Without ShowDeletedLoads, a system whose loads are all deleted drops out of the list.
bool CTableLoadTracking::GetSourceSystemList(vb::Variant& ListRet, long& ListCntRet,
                                             bool ShowDeletedLoads) {
    return FillValueList(
        "SELECT DISTINCT SourceSystem FROM " + TableName() +
            (ShowDeletedLoads ? "" : " WHERE DateDeleted IS NULL") + " ORDER BY SourceSystem ASC",
        ListRet, ListCntRet, [](const vb::Variant& value, const auto&, std::string& item) {
            item = vb::Trim(vb::CStr(value));
            return true;
        });
}

bool CTableLoadTracking::GetSourceDateLoadedList(vb::Variant& ListRet, long& ListCntRet) {
    return FillValueList(
        "SELECT DISTINCT DateLoaded FROM " + TableName() + " ORDER BY DateLoaded DESC", ListRet,
        ListCntRet, [](const vb::Variant& value, const auto& values, std::string& item) {
            // DISTINCT compares times as well, so 2024-03-05 08:00 and 2024-03-05 14:30 arrive as
            // two rows but give the same short date. The check against the list keeps one entry a
            // day, the newest day first.
            item = vb::Format(vb::Variant(DateOf(value)), "Short Date");
            return !Contains(values, item);
        });
}

bool CTableLoadTracking::GetSourceLocationList(vb::Variant& ListRet, long& ListCntRet,
                                               bool ShowDeletedLoads) {
    // Many file names share a folder, so repeated folders are dropped while reading. The query has
    // no ORDER BY because the order of the file names is not used; the folders are sorted
    // afterwards.
    const bool done = FillValueList(
        "SELECT DISTINCT FileName FROM " + TableName() +
            (ShowDeletedLoads ? "" : " WHERE DateDeleted IS NULL"),
        ListRet, ListCntRet, [](const vb::Variant& value, const auto& values, std::string& item) {
            item = SourceLocationOf(vb::UCase(vb::Trim(vb::CStr(value))));
            return !Contains(values, item);
        });
    // A failed read hands back its partial list as it is, and an empty one needs no sorting.
    if (!done || ListCntRet < 1) return done;
    std::vector<std::string> values;
    // FillValueList keeps its texts to itself, so they are read back out of the returned array,
    // sorted and stored again. The count does not change.
    for (const vb::Variant& value : ListRet.Array().Elements()) values.push_back(vb::CStr(value));
    MListSort::SortStrings(values, true);
    ListRet = TextList(values);
    return true;
}

}  // namespace tavo
