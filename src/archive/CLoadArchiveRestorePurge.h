#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CLoadArchiveEntry.h"
#include "utilities/CLoadPriorityGuard.h"

namespace tavo {

namespace ado {
class Connection;
}
class CArchiveFileWriter;
class CConfigSettings;
class CLoadArchiveFileEntry;
class CLoadArchiveMgrDB;
class CTableLoadTracking;
class CZipArchiver;
namespace MArchiveRunFiles {
class RunFolder;
}

/// What a window or host hears of an archive, purge or restore run. Progress
/// values of -1 (and "*", no entry) stand for no change; a handler that sets
/// `CancelFlag` cancels the run at its next step.
class ILoadArchiveRunEvents {
  public:
    virtual ~ILoadArchiveRunEvents() = default;
    virtual void EventArchiveProgress(int32_t PctDone, const std::string& ActionMsg,
                                      const CLoadArchiveEntry* LoadEntry,
                                      int32_t TotalLoadsToArchive, int32_t LoadsArchived,
                                      int64_t CurrentFileSizeInBytes, bool& CancelFlag) {
        (void)PctDone, (void)ActionMsg, (void)LoadEntry, (void)TotalLoadsToArchive,
            (void)LoadsArchived, (void)CurrentFileSizeInBytes, (void)CancelFlag;
    }
    virtual void EventUnexpectedArchivePath(const std::string& ArchivePathDataSource,
                                            const std::string& ExpectedArchivePathDataSource,
                                            const std::string& FullArchivePath,
                                            const std::string& ExpectedArchivePath,
                                            bool& CancelFlag) {
        (void)ArchivePathDataSource, (void)ExpectedArchivePathDataSource, (void)FullArchivePath,
            (void)ExpectedArchivePath, (void)CancelFlag;
    }
    virtual void EventRestoreProgress(int32_t PctDone, const std::string& ActionMsg,
                                      const CLoadArchiveEntry* LoadEntry,
                                      int32_t TotalLoadsToRestore, int32_t LoadsRestored,
                                      bool& CancelFlag) {
        (void)PctDone, (void)ActionMsg, (void)LoadEntry, (void)TotalLoadsToRestore,
            (void)LoadsRestored, (void)CancelFlag;
    }
    /// A load of a restore list is in the database already: it is skipped
    /// whatever the handler leaves in `CancelRestoreFlag` (it starts True); a
    /// handler that sets `CancelFlag` ends the run.
    virtual void EventRestoreAlreadyLoaded(const CLoadArchiveEntry& LoadEntry,
                                           bool& CancelRestoreFlag, bool& CancelFlag) {
        (void)LoadEntry, (void)CancelRestoreFlag, (void)CancelFlag;
    }
    virtual void EventMessage(const std::string& Msg) { (void)Msg; }
};

/// The archive, purge and restore runs over a list of loads.
///
/// The archive run writes everything into a private run folder and a
/// reserved "<name>.zip.partial" in the archive folder; only an archive that
/// was read back and verified (every member decompressed, every load's rows
/// counted in the database, written and read back equal, the contents file
/// equal to the run's entries) and flushed gets its final name, never
/// replacing a file. Then all loads are marked archived in one transaction,
/// and, when asked, each load is purged as the purge run purges it. Whatever
/// happens, each load is either still in the database or in a complete
/// archive under its final name.
///
/// The purge run deletes an archived load only while the archive its
/// registry row names holds exactly the rows the database holds: the
/// archive file must be in the archive folder and hold the load, and its
/// rows, read back from the file (on a thread of its own while the database's
/// rows are read), must be the rows the database holds inside the purge's
/// transaction, which deletes exactly those rows (PurgeOne). A
/// load the registry records no archive of (neither an archive date nor an
/// archive) is purged as asked; one with an archive date but no archive
/// named is left.
///
/// The restore run extracts each load into its run folder and brings it back
/// in one transaction of its own: the usage rows (none of that load may be
/// there before, and afterwards the rows carrying its id must be exactly the
/// rows loaded), the rows that travel with it, and its registry row (the
/// deletion mark cleared, or the row registered again with every value of
/// the contents file). A load still in the database is never loaded again.
///
/// The format files of the archived tables come from the folder
/// "DBObjects/FormatFiles" of the administration folder (the current folder
/// of the program): every "SSFormat_*.txt" there goes into each archive, and
/// each load is unloaded with the one of its type. A restore reads the format
/// file stored in the archive, so an archive stays readable after the tables
/// gained columns.
class CLoadArchiveRestorePurge {
  public:
    CLoadArchiveRestorePurge();
    ~CLoadArchiveRestorePurge();

    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    void SetConfigSettingsRef(CConfigSettings* Settings) { settings_ = Settings; }
    void SetEvents(ILoadArchiveRunEvents* Events) { events_ = Events; }
    /// Makes the zip component of a run (tests lend one that fails a given
    /// call); a plain CZipArchiver when unset.
    std::function<std::unique_ptr<CZipArchiver>()> ZipArchiverFactory;
    /// Makes the writer of the files the run writes itself (tests lend one
    /// that fails a given call); a plain CArchiveFileWriter when unset.
    std::function<std::unique_ptr<CArchiveFileWriter>()> FileWriterFactory;
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// Archives the loads (at least one) into a new archive, writing
    /// `DateArchived` and `ArchiveLocation` into every entry; purges them
    /// afterwards when `PurgeLoads`.
    bool ArchiveLoadsByEntryList(std::vector<CLoadArchiveEntry>& LoadEntryList, bool PurgeLoads);
    /// Purges each load, its rows and its deletion mark together, each
    /// archived load only while its archive holds exactly its rows
    /// (PurgeOne); the first load refused or a cancel ends the run with False
    /// and the reason (PurgedLoads names those purged before).
    bool PurgeLoadsByEntryList(std::vector<CLoadArchiveEntry>& LoadEntryList);
    /// Restores the loads (at least one; `ArchiveLocation` names each one's
    /// archive in the archive folder) in list order, each completely or not
    /// at all; the first failure or a cancel ends the run. True when every
    /// load was restored or skipped as present and at least one was
    /// restored; False with the reason otherwise ("No load was restored: the
    /// selected loads are already in the database." when all were present).
    /// A load whose rows would go, or went, into a database file another
    /// program removed or replaced is no restored load: the run ends with
    /// where they went (MAdoHelper::CommitIntoDatabaseInUse). The entries
    /// are not changed.
    bool RestoreLoadsByEntryList(std::vector<CLoadArchiveEntry>& LoadEntryList);
    /// The loads the last restore run passed over because they were in the
    /// database already, in list order.
    const std::vector<int32_t>& SkippedLoads() const { return skipped_; }
    /// The loads the last restore run brought back, in list order: all of
    /// them after a success, those before the failure or cancel otherwise.
    const std::vector<int32_t>& RestoredLoads() const { return restored_; }
    /// The loads the last purge run (or archive run with purge) purged, in
    /// list order: all of them after a success, those before the failure or
    /// cancel otherwise.
    const std::vector<int32_t>& PurgedLoads() const { return purged_; }

    /// TEMP, else TMP (with %VAR% references expanded), else the archive
    /// folder's "Work" (created when missing). False with the reason.
    bool GetArchiveWorkPath(std::string& Path);
    /// The archive name of a list: earliest StartDate and latest EndDate.
    static std::string ArchiveBaseName(const std::vector<CLoadArchiveEntry>& List);
    /// The folder of the shipped format files: "DBObjects/FormatFiles" under
    /// the current folder.
    static std::filesystem::path FormatFilesFolder();

  private:
    /// The stored settings a run works with, read once as it starts
    /// (ReadRunSettings): a read of the settings that fails, or another
    /// administrator's change, while the run works changes none of them.
    struct RunSettings {
        std::string archivePath;
        std::string compressionType;  // upper-cased
        int32_t compressionLevel = 0;
        /// How long a statement waits for another program's lock: the stored
        /// command time-out, else the connection's own.
        long lockWaitSeconds = 0;
    };

    /// GetArchiveWorkPath with the archive folder `archivePath` gives (asked
    /// only when neither TEMP nor TMP is set).
    bool WorkPath(const std::function<std::string()>& archivePath, std::string& Path);
    /// Runs the process at the class of the option
    /// "ProcessPriorityClassArchive" (Below Normal when missing or unknown)
    /// until RestoreNormalPriority, when it can be set back.
    void ApplyArchivePriority();
    /// Sets the process back to Normal when this object changed its priority.
    void RestoreNormalPriority() { priority_.reset(); }
    std::unique_ptr<CZipArchiver> MakeZipArchiver() const;
    bool RunArchive(std::vector<CLoadArchiveEntry>& list, bool purge);
    /// Purges the loads of `list` in order (PurgeOne); the first failure or a
    /// cancel ends the run. `folder` is the run folder the archives' format
    /// files are read back in; `stored` is the database's identity as the
    /// run read it (StoredIdentity).
    bool RunPurge(std::vector<CLoadArchiveEntry>& list, const std::filesystem::path& folder,
                  const std::string& stored);
    /// Purges one load, its rows and its deletion mark together. An archived
    /// load only while the archive its registry row names (stored in
    /// `archivePath`) holds exactly the rows the database holds: the same
    /// rows, as a digest of every value of every row read back from the
    /// archive file and read from the database inside the purge's
    /// transaction, which reads the rows of one moment and deletes exactly
    /// those, holding no other writer back (a row added meanwhile stays). A
    /// load the registry records no archive of is purged as it is; a load
    /// without rows is only marked deleted. False with the reason: an
    /// archive date without an archive named, an archive file that is
    /// missing, does not read or does not hold the load as a restore would
    /// take it (`stored` is the database's identity), rows that changed since
    /// the load was archived, or rows another program changed while it was
    /// purged.
    bool PurgeOne(CLoadArchiveMgrDB& mgr, CTableLoadTracking& registry,
                  const CLoadArchiveEntry& entry, const std::string& archivePath,
                  const std::string& stored, const std::filesystem::path& folder);
    bool RunRestore(const std::vector<CLoadArchiveEntry>& list);
    /// Brings one extracted load back in a transaction of its own.
    /// A load registered again records `archiveIdentity`, the identity its
    /// archive names.
    bool RestoreOne(CLoadArchiveMgrDB& mgr, const CLoadArchiveEntry& entry,
                    const std::string& folder, const std::string& formatName,
                    const std::string& dataName, const std::string& archiveIdentity);
    /// Checks the archive folder and the work folder, removes the run folders
    /// (and, with `partials`, the partial archives) of runs that ended, telling
    /// each through EventMessage, and makes a private folder inside the work
    /// folder, named with the process id.
    bool MakeRunFolder(const std::string& archivePath, MArchiveRunFiles::RunFolder& folder,
                       bool partials);
    /// Records the archives of `archivePath` that a run completed but did
    /// not record (it ended between the archive's final name and the
    /// registry update), as that run would have: an archive that no load
    /// names whose contents file names it and lists only registered loads
    /// none of which was archived since it was written, each the same load
    /// as its registry row field by field (SameLoad), written by this
    /// database (an archive naming another database's identity is never
    /// one; one naming none is judged by the fields alone). Each is told through
    /// EventMessage; `recorded` gets the entries of their loads by id. False
    /// with the reason when the registry cannot be read or marked.
    bool RecordInterruptedArchives(const std::string& archivePath,
                                   std::map<int32_t, CLoadArchiveEntry>& recorded);
    /// Removes the archives of `archivePath` that are older copies: written
    /// by this database (they name `identity`), named by no registry row, no
    /// living run's, and every load of which the registry records as archived
    /// again into a later archive of the folder that holds it
    /// (MArchivedLoads::Superseded). Each removal is told through
    /// EventMessage, and so is a file that cannot be removed or a registry
    /// that cannot be read (the archive run is done by then).
    void RemoveSupersededArchives(const std::string& archivePath, const std::string& identity);
    /// The identity of this database that its archives carry: the option
    /// "ArchiveDatabaseIdentity" (a system option the option windows neither
    /// show nor change), written with a new random value when the database
    /// has none yet (a new or re-initialised one). False with the reason when
    /// it can be neither read nor written.
    bool DatabaseIdentity(std::string& identity);
    /// The option "ArchiveDatabaseIdentity" as stored, never written
    /// (MArchivedLoads::StoredIdentity): "" when the database has none; False
    /// with the reason in `failure` when it cannot be read.
    bool StoredIdentity(std::string& identity, std::string& failure);
    /// True when the archive's load may be restored under its id. The
    /// archive must be this database's: it names the identity the database
    /// holds, or none (an archive of a build before the identity), or the
    /// load's registry row records that very archive (its name and the
    /// identity it names, written when the load was marked archived into it),
    /// which holds also when the identity option is gone or was changed. And
    /// the id must be free here, or its registry row the archive's load
    /// (SameLoad). Else False with the reason in LastErrorMessage
    /// (`unreadable` and the archive's text when its contents cannot be
    /// read), also when the registry or the identity option cannot be read.
    /// Never writes the identity option.
    bool RestoresIntoItsOwnId(CLoadArchiveFileEntry& file, const CLoadArchiveEntry& entry,
                              const std::string& unreadable);
    bool Fail(const std::string& text);
    /// Ends a run with the outcome `ok`: the priority back to normal, the
    /// object free for the next run; after a failure on a session the
    /// database server ended, LastErrorMessage says so in the sentence of a
    /// lost connection (MAdoHelper::LostConnectionReason). Returns `ok`.
    bool Ended(bool ok);
    /// Reads the stored settings the run works with into `stored_`, once, as
    /// it starts (the lock wait only with `LockWait`, for the runs that
    /// write). When they cannot be read, they hold their defaults: the run
    /// fails with why, and that nothing was `Done` ("archived"), and `Again`
    /// ("Archive") names what to do again once another program's lock has
    /// gone.
    bool ReadRunSettings(const std::string& Done, const std::string& Again, bool LockWait);
    void Progress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry, int32_t n,
                  int32_t k);

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    ILoadArchiveRunEvents* events_ = nullptr;
    std::string lastErrorMessage_;
    /// What the current run read as it started.
    RunSettings stored_;
    bool cancel_ = false;
    bool running_ = false;
    std::optional<CLoadPriorityGuard> priority_;
    std::vector<int32_t> skipped_;
    std::vector<int32_t> restored_;
    std::vector<int32_t> purged_;
};

}  // namespace tavo
