#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "CLoadArchiveEntry.h"
#include "clients/CTableFrame.h"
#include "vb/Currency.h"
#include "vb/OleDate.h"

namespace tavo {

class CBCPFormatFile;
class CLoadRowDigest;

/// Where load archiving touches the database: the loads of the registry
/// offered for archiving or purging and their source locations, one load's
/// usage rows unloaded into a data file or loaded back from one (both on the
/// lent connection, inside the caller's transaction), whether a load can be
/// restored, and purges of one load or a list.
///
/// Table names carry the configured object prefix, as the usage classes'
/// do. The two list calls empty `LastErrorMessage` first; the others set it
/// on failure only and leave an earlier text after a success.
class CLoadArchiveMgrDB : public CTableFrame {
  public:
    CLoadArchiveMgrDB();
    ~CLoadArchiveMgrDB();

    /// Bytes written so far by an unload; a handler may cancel it.
    std::function<void(vb::Currency OutputFileBytesGenerated, bool& CancelFlag)> ArchiveProgress;
    /// Before each load of a list purge (and once after the last, with no
    /// entry); a handler that sets the flag stops the list before the next load.
    std::function<void(long NumLoads, long NumLoadsPurged, const CLoadArchiveEntry* LoadEntry,
                       bool& CancelFlag)>
        PurgeProgress;
    /// During a load from a data file; a handler may cancel it.
    std::function<void(bool& CancelFlag)> RestoreProgress;

    /// The usage table of a load type (normalised), with the prefix; "" for
    /// any other type.
    std::string UsageTableOf(const std::string& fileType);
    /// The registry table, with the prefix.
    const std::string& RegistryTable() const { return Table(0); }

    /// The undeleted loads (and, unless `FilterShowArchived`, not archived) of
    /// the chosen types, with an EndDate in the range when the start is a
    /// date, whose source location equals the filter (or ends with it after a
    /// leading "..."), newest group first.
    bool GetFilteredLoadList(const std::string& FilterSourceFileLocation,
                             vb::Date FilterToDateStart, vb::Date FilterToDateEnd,
                             bool FilterTypeSummary, bool FilterTypeDetail, bool FilterTypeIdent,
                             bool FilterTypeResource, bool FilterShowArchived,
                             std::vector<CLoadArchiveEntry>& FilterListRet);
    /// The source locations of the undeleted loads, each once (exact
    /// comparison), sorted without regard to case.
    bool GetSourceLocationList(bool ShowArchived, std::vector<std::string>& ListRet);
    /// The SQL of both lists (for tests and the recording provider).
    std::string FilteredLoadListSql(vb::Date FilterToDateStart, vb::Date FilterToDateEnd,
                                    bool FilterTypeSummary, bool FilterTypeDetail,
                                    bool FilterTypeIdent, bool FilterTypeResource,
                                    bool FilterShowArchived);
    std::string SourceLocationListSql(bool ShowArchived);
    /// The query that reads one load's usage rows (UnloadSource, then the
    /// load's condition).
    std::string UnloadSql(const std::string& table, int32_t LoadTrackingUID);
    /// The table the unload reads, with the NOLOCK hint on SQL Server.
    std::string UnloadSource(const std::string& table);

    /// Writes the load's usage rows to `OutputFileName` (a full path, created
    /// new) as the format file `FormatFilename` (a full path) lays them out;
    /// `RowsWritten` gets their number. Fails for another type, a format file
    /// that leaves a column of the table out, an unload that fails or is
    /// cancelled, and a load without rows (no file left).
    bool ArchiveLoadByEntry(const CLoadArchiveEntry& LoadEntry, const std::string& FormatFilename,
                            const std::string& OutputFileName, long& RowsWritten);
    /// The same rows written to `Output` (`OutputName` names it in failure
    /// texts), for a run that compresses them as they come; on failure the
    /// stream may hold part of them.
    bool ArchiveLoadByEntry(const CLoadArchiveEntry& LoadEntry, const std::string& FormatFilename,
                            std::ostream& Output, const std::string& OutputName,
                            long& RowsWritten);
    /// Loads the data file back into the load's usage table on the lent
    /// connection, inside the caller's transaction; `RowsLoaded` gets their number.
    bool RestoreLoadByEntry(const CLoadArchiveEntry& LoadEntry, const std::string& FormatFilename,
                            const std::string& InputFilename, long& RowsLoaded);
    /// True when the registry holds no undeleted row of the load. A registry
    /// query that fails answers False, with its text in `LastErrorMessage`.
    bool LoadCanBeRestored(const CLoadArchiveEntry& LoadEntry);
    /// The same, with `QueryFailed` telling a failed registry query from a
    /// load that is present.
    bool LoadCanBeRestored(const CLoadArchiveEntry& LoadEntry, bool& QueryFailed);
    /// Removes the load's usage rows and marks it deleted, in one transaction:
    /// both or neither. A failure names the class that failed, unless the
    /// database ended the connection.
    bool PurgeLoadByEntry(const CLoadArchiveEntry& LoadEntry);
    /// Removes a load's usage rows and marks it deleted in one transaction
    /// (both or neither). `Failure` gets the reason, naming the class that
    /// failed ("CTableDetail: ...", "CTableLoadTracking: ...") unless the
    /// database ended the connection, or "Unknown file load type '<type>'".
    bool RemoveLoad(int32_t LoadTrackingUID, const std::string& FileType, std::string& Failure);
    /// Purges each load in order; the first failure ends the list with False.
    /// A cancel set by a `PurgeProgress` handler stops before the next load:
    /// False with "User cancelled purging of loads".
    bool PurgeByEntryList(std::vector<CLoadArchiveEntry>& LoadEntryList);
    /// The table of the rows that travel with a load of that type (a summary
    /// load's links to detail rows, by SummaryLoadTrackingUID; an ident load's
    /// identifiers, those whose numbers its values use); "" for none.
    std::string CompanionTableOf(const std::string& fileType);
    /// The number of the load's companion rows (0 for a type without), -1 on failure.
    long CountCompanionRows(const CLoadArchiveEntry& LoadEntry);
    /// Writes the load's companion rows to a data file (which may hold none);
    /// the format file must give every column of the companion table a field.
    bool ArchiveCompanionByEntry(const CLoadArchiveEntry& LoadEntry,
                                 const std::string& FormatFilename,
                                 const std::string& OutputFileName, long& RowsWritten);
    /// Brings the load's companion rows back from their data file, on the lent
    /// connection inside the caller's transaction; `RowsRead` gets the rows of
    /// the file. A summary load's links are loaded as they are. An ident
    /// load's identifiers are checked against the identifier table: a number
    /// that is missing is created again under its archived name; a number now
    /// held by another name (compared trimmed, without regard to case) refuses
    /// the load with "Identifier <n> of load #<id> was '<archived>' when
    /// archived; it is now '<name>'.".
    bool RestoreCompanionByEntry(const CLoadArchiveEntry& LoadEntry,
                                 const std::string& FormatFilename,
                                 const std::string& InputFilename, long& RowsRead);
    /// The number of the load's rows in its usage table, -1 on failure.
    long CountLoadRows(const CLoadArchiveEntry& LoadEntry);
    /// On SQLite, where a transaction that reads holds other programs'
    /// writes back while it lasts (every transaction there takes the
    /// database's write lock as it begins), copies the load's usage rows and
    /// its companion rows, as they are in the caller's transaction, into
    /// tables of the connection's own temporary database, so that the caller
    /// can end its transaction before the rows are unloaded: the unloads of
    /// the load (ArchiveLoadByEntry, ArchiveCompanionByEntry) then read the
    /// copies, without a transaction. `Copied` tells whether it did; other
    /// products copy nothing, their transaction keeping the rows of one
    /// moment without holding writers back. False with the reason on failure;
    /// a copy that does not fit into SQLite's temporary storage says so:
    /// "Load #<id> could not be archived: SQLite's temporary storage in
    /// '<folder>' is full. ..." with the folder SQLite takes (SQLITE_TMPDIR,
    /// else TMPDIR, else /var/tmp, /usr/tmp or /tmp).
    bool CopyLoadRows(const CLoadArchiveEntry& LoadEntry, bool& Copied);
    /// Drops the copies CopyLoadRows made (also when the object ends); later
    /// unloads read the usage tables again. Outside a transaction the space
    /// the copies took in the temporary storage is given back at once (the
    /// connection's temporary database is closed, with any table of it).
    void DropLoadRowCopies();
    /// Takes the load's registry row for writing; called first in a
    /// transaction that reads before it writes, so that a second run waits
    /// for this one's commit instead of both holding read locks (SQLite)
    /// and deadlocking. False with the reason on failure.
    bool LockLoad(const CLoadArchiveEntry& LoadEntry);

    /// Makes the caller's transaction, which it must have just begun (no
    /// statement run in it yet, and no transaction around it), read the
    /// rows of one moment (IDBInfo::FormatOneSnapshot), so that the rows it
    /// deletes are exactly those it read: a row another program adds
    /// meanwhile stays, and one it changes or deletes meanwhile fails the
    /// delete; no other writer waits for the transaction. Called before
    /// LockLoad. False with the reason.
    bool ReadOneSnapshot();
    /// Adds the load's usage rows to `Digest`, each as the data file laid out
    /// by `Format` holds it, read on the lent connection inside the caller's
    /// transaction. False with the reason, also when `Format` (read from
    /// `FormatName`) leaves a column of the table out.
    bool DigestLoadRows(const CLoadArchiveEntry& LoadEntry, const CBCPFormatFile& Format,
                        const std::string& FormatName, CLoadRowDigest& Digest);
    /// The same for the load's companion rows (none for a type without).
    bool DigestCompanionRows(const CLoadArchiveEntry& LoadEntry, const CBCPFormatFile& Format,
                             const std::string& FormatName, CLoadRowDigest& Digest);

  private:
    /// The load's usage rows unloaded to the file `OutputName`, or to
    /// `Output` when given.
    bool UnloadLoad(const CLoadArchiveEntry& LoadEntry, const std::string& FormatFilename,
                    const std::string& OutputName, std::ostream* Output, long& rows);
    /// The condition selecting the load's companion rows.
    std::string CompanionWhere(const CLoadArchiveEntry& LoadEntry) const;
    /// The connection check and the format file read, with the reason on failure.
    bool ReadFormat(const std::string& path, CBCPFormatFile& format);
    /// Whether the format file gives every column of `table` a field, in the
    /// table's order and by its name, so that an unload keeps every value;
    /// False with the reason otherwise, ending in `consequence` (by default
    /// "load #<id> was not archived.").
    bool FormatCoversTable(const CBCPFormatFile& format, const std::string& path,
                           const std::string& table, int32_t LoadTrackingUID,
                           const std::string& consequence = {});
    /// The rows of `table` that `where` selects added to `Digest` through `Format`.
    bool DigestRows(const std::string& table, const std::string& where,
                    const CBCPFormatFile& Format, const std::string& FormatName,
                    int32_t LoadTrackingUID, CLoadRowDigest& Digest);
    bool Purge(int32_t LoadTrackingUID, const std::string& FileType, std::string& Failure);
    /// Loads a data file into `table` on the lent connection.
    bool LoadFile(const CBCPFormatFile& format, const std::string& input, const std::string& table,
                  long& rows);
    bool RestoreIdentNames(const CLoadArchiveEntry& LoadEntry, const CBCPFormatFile& format,
                           const std::string& input, long& rows);
    /// The copy of `table` that CopyLoadRows made, or "" for none.
    std::string CopyOf(const std::string& table) const;
    /// Makes an empty table `copy` in the temporary database with the
    /// columns (names and declared types, in order) of `table`, and fills it
    /// with the rows of `table` that `where` selects.
    void CopyRows(const std::string& table, const std::string& where, const std::string& copy);

    bool cancel_ = false;
    /// Closes the connection's temporary database, whose file keeps the size
    /// of the largest copy until then, when copies were made since it was
    /// last closed and this connection is outside a transaction.
    void ReleaseTemporaryStorage();

    /// The copies of CopyLoadRows by the table they copy.
    std::map<std::string, std::string> copies_;
    /// Whether copies were made since the temporary database was last closed.
    bool temporaryInUse_ = false;
};

}  // namespace tavo
