#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "utilities/CLoadPriorityGuard.h"
#include "utilities/CTavoEventLog.h"
#include "vb/OleDate.h"

namespace tavo {

class CConfigSettings;
class CTableLoadTracking;
class IFeedLoadProgress;
namespace ado {
class Connection;
}
class CLoadLockWaits;

/// The steps every feed-file load shares, in the order a load takes them:
///
///     CFeedLoadSteps steps("Process: Detail File Load", conn, settings, events);
///     if (!steps.Register(group, error)) return false;      // early failure written
///     steps.ParametersEntry(fileName, group, bulk);
///     steps.SetLoadPriority(priorityClass);
///     steps.BeginTransaction();
///     ... rows; steps.Progress(percent, cancel) ...
///     return steps.Complete(facts, error);                  // or Cancel / Fail
///
/// Every event-log entry begins with the process header (the title line and
/// a new process id); the connection string is shown with its secrets
/// masked. The load's transaction and registry row never outlive the
/// object: a load left by an exception is rolled back and its row removed.
/// The registration is marked running from before its row can be seen until
/// the load commits or its row is removed, so the registrations of loads that
/// were killed, and only those, are removed by the next load (`Register`).
class CFeedLoadSteps {
  public:
    /// What the registry row of a completed load records.
    struct LoadFacts {
        std::string FileType;
        std::string FileName;  // as given; stored in its absolute, normalised form
        /// Stores `FileName` as given (a name that is no path of this machine).
        bool KeepFileName = false;
        vb::Date StartDate;
        vb::Date EndDate;
        std::string SourceSystem;
        std::string SourceFeed;
        int32_t RecordCount = 0;  // the registry's record count
        int32_t RecsLoaded = 0;   // the "Number of Records Loaded" and status count
        int32_t LoadGroupUID = -1;
        /// The detail load's completion failure text leaves out the registry's reason.
        bool ShortAuditFailure = false;
    };

    CFeedLoadSteps(std::string Title, std::shared_ptr<ado::Connection> Conn,
                   CConfigSettings* Settings, IFeedLoadProgress* Events);
    ~CFeedLoadSteps();
    CFeedLoadSteps(const CFeedLoadSteps&) = delete;
    CFeedLoadSteps& operator=(const CFeedLoadSteps&) = delete;

    /// The title line, CR LF, "Process Id: " and the id, CR LF.
    const std::string& Header() const { return header_; }
    int32_t LoadTrackingUID() const { return loadId_; }
    bool InTransaction() const { return inTransaction_; }

    void Status(const std::string& Msg) const;
    /// Raises PercentDone when `Percent` differs from the last value raised
    /// (0 at first). True when it was raised.
    bool Progress(long Percent, bool& CancelFlag);

    /// Sets `LastError` to `Text`, writes the error entry "Loading failed: "
    /// + text, and returns False.
    bool EarlyFailure(std::string& LastError, const std::string& Text);
    /// The opening checks of a file load, in order: a file name, an existing
    /// regular file of that name, the connection, the configuration object
    /// (`HaveSettings`); the early failure of the first that fails.
    bool CheckInputs(const std::string& FileName, bool HaveSettings, std::string& LastError);
    /// Removes the registrations of loads that are provably not running (see
    /// CTableLoadTracking::RemoveAbandonedLoads), then registers the load in
    /// group `LoadGroupUID` (outside any transaction). On failure: the early
    /// failure with the registry's reason.
    /// When the database has ended the connection (a statement found it
    /// lost), the early failure with the reason, and no id is taken: a
    /// counter's connection of its own would wait for a server that stopped
    /// answering as long as its login time-out. The registration waits for
    /// another program's lock as `LockWaitSeconds` says.
    bool Register(int32_t LoadGroupUID, std::string& LastError);
    /// The option "DBConnectionTimeout" as stored when the load started,
    /// read at the first call (StoredCommandTimeout): every wait of the load
    /// for another program's lock lasts as long.
    long LoadTimeout();
    /// How long the steps before the load's transaction (the registration,
    /// a duplicate check) wait for another program's lock: LoadTimeout where
    /// the product ends such a wait only by a statement's time-out
    /// (PostgreSQL); nothing where the driver bounds it itself (SQLite: the
    /// data source's Timeout), and the option is then not read.
    std::optional<long> LockWaitSeconds();
    /// "" while the database holds `Conn`; once it has ended it, the reason:
    /// `Failure` (the text of the call that found it so), else the records
    /// of the connection's last call that failed, else its record of its
    /// end (ado::Connection::Probe), else MAdoHelper::LostConnectionText; a
    /// session the server ended is told in that sentence alone
    /// (MAdoHelper::LostConnectionReason).
    static std::string LostConnectionReason(const std::shared_ptr<ado::Connection>& Conn,
                                            const std::string& Failure);
    /// The information entry of the load's parameters. `GroupLabel` is the
    /// text before the group id.
    void ParametersEntry(const std::string& FileName, int32_t LoadGroupUID, bool UseBulkLoad,
                         const std::string& GroupLabel = "Load Group ID: ");
    /// Runs the process at the class for loads (see CLoadPriorityGuard) until
    /// RestoreNormalPriority or the end of the object.
    void SetLoadPriority(long PriorityClass);
    /// A warning entry: the process header, then `Text`.
    void WarningEntry(const std::string& Text);
    /// An error entry of `Text` as it stands.
    void ErrorEntry(const std::string& Text);
    void RestoreNormalPriority();
    /// Begins the load's transaction. On SQLite the begin takes the database's
    /// write lock, waiting (with a status text) for another program that
    /// writes, up to the data source's timeout; after that it raises the
    /// sentence that says so.
    void BeginTransaction();

    /// Completes the registry row, commits and writes the results entry;
    /// when the registry refuses, rolls back and removes the row. Raises as
    /// Commit does on a lost connection.
    bool Complete(const LoadFacts& Facts, std::string& LastError);
    /// Writes the facts of the load into its registry row (inside the load's
    /// transaction); False with the registry's reason in `RegistryError`.
    bool UpdateRegistry(const LoadFacts& Facts, std::string& RegistryError);
    /// Commits the load's transaction; the registry row belongs to the
    /// committed load from then on. Returns the load's id. When the database
    /// no longer holds the connection (ado::Connection::Probe; on SQLite: the
    /// database file was removed or replaced during the load), nothing is
    /// committed: raises ado::ComError with the connection's record of the
    /// lost connection, and the caller's failure path rolls the load back.
    /// When the connection is lost after the commit (on SQLite: another
    /// program replaced the database file while the load committed), raises
    /// ado::ComError that says where the load's rows went
    /// (MAdoHelper::CommitIntoDatabaseInUse): the caller's failure path
    /// reports the load failed, and nothing is rolled back or removed.
    int32_t Commit();
    /// An information entry: the process header, then `Text`.
    void InformationEntry(const std::string& Text);
    /// "User cancelled loading.": error entry, rollback, row removed.
    bool Cancel(std::string& LastError);
    /// The failure path: the reason (`LastError`, else the text of `Error`;
    /// a database another program kept locked is said in a sentence),
    /// the rollback, the row removed, the file details of the line read last
    /// appended after `Separator`, the error entry, "Loading failed.".
    bool Fail(std::string& LastError, const std::exception* Error, int64_t LineNumber,
              const std::string& LineText, const std::string& Separator = "\r\n\r");
    /// Rolls the transaction back (when open) and removes the registry row.
    void Abandon();

    /// The file details of a failing line: "Line#" + number + CR LF +
    /// "Line Text: '" + text + "'". A text of more than kShownLineChars
    /// characters shows its first kShownLineChars, then "…' (" + its length
    /// in characters + " characters)".
    static std::string LineDetails(int64_t LineNumber, const std::string& LineText);
    static constexpr std::size_t kShownLineChars = 1000;

    /// The regular-file test of loader file names: True when `Name` names an
    /// existing regular file (no pattern matching).
    static bool IsExistingFile(const std::string& Name);
    /// `Name` as an absolute path, "." and ".." resolved lexically.
    static std::string LongForm(const std::string& Name);

    /// The status text of a load that waits for another program to finish
    /// writing (SQLite: one writer at a time).
    static constexpr const char* kWaitingForWriter =
        "Waiting for another program to finish writing to the database...";
    /// `Reason`; when it says another program kept the database locked (the
    /// driver gave up waiting), a sentence that says so instead.
    static std::string LockReason(const std::string& Reason);
    /// Tells `Events` that the load waits when another program holds the
    /// database's write lock at this moment.
    static void NoticeOtherWriter(CTableLoadTracking& Registry, IFeedLoadProgress* Events);

  private:
    enum class Severity { Information, Warning, Error };
    void Entry(Severity Kind, const std::string& Text);
    void RemoveEntry();
    /// Where the product would otherwise end a statement that waits for
    /// another program's lock by the statement's time-out, with the driver's
    /// text (PostgreSQL), the load's transaction ends such a wait after the
    /// stored command time-out with the product's error of an ended lock
    /// wait (CLoadLockWaits), which LockReason turns into its sentence, as
    /// on SQLite; its statements then run without a time-out of their own,
    /// as on SQLite, until RestoreCommandTimeout. `seconds` is the stored
    /// command time-out (LoadTimeout); 0 sets no limit.
    void LimitLockWaits(long seconds);
    /// The option "DBConnectionTimeout" as stored when the load starts; the
    /// connection's CommandTimeout where it cannot be read.
    long StoredCommandTimeout() const;
    /// Gives the connection back the CommandTimeout LimitLockWaits took.
    void RestoreCommandTimeout();

    std::string header_;
    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_;
    IFeedLoadProgress* events_;
    CTavoEventLog log_;
    int32_t loadId_ = 0;
    long lastPercent_ = 0;
    bool inTransaction_ = false;
    /// The limit of the load transaction's lock waits (LimitLockWaits); it
    /// keeps the connection's own CommandTimeout while the transaction runs
    /// without one.
    std::unique_ptr<CLoadLockWaits> lockWaitLimit_;
    std::optional<long> loadTimeout_;
    std::optional<CLoadPriorityGuard> priority_;
    /// The registry object that registered the load; it marks the load running.
    std::unique_ptr<CTableLoadTracking> registration_;
};

}  // namespace tavo
