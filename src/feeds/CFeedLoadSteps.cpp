/*
 * Carries one feed-file load from its input checks through registration and the load's transaction
 * to a commit or a clean-up. Three members record what would still have to be undone: the load id,
 * the registration object and the in-transaction flag. A commit clears all three, so the
 * destructor or a later Abandon then has nothing to take back. Register must come before
 * BeginTransaction: the registry row then lies outside the transaction, survives a rollback and is
 * deleted by a step of its own. Ordinary failures reach the caller as a false result with a text
 * in LastError, and the event log as an error entry.
 */
#include "feeds/CFeedLoadSteps.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/Errors.h"
#include "feeds/IFeedLoadProgress.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CTableConfigOptions.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MBulkCopy.h"
#include "usage/CLoadLockWaits.h"
#include "usage/CTableLoadTracking.h"
#include "utilities/MProcessID.h"
#include "vb/Cp1252.h"
#include "vb/Variant.h"

namespace tavo {

// The header is built once, so the entries of one load share one process id. Settings and Events
// are borrowed and have to stay valid as long as the object uses them. Events may be null: Status,
// Progress and NoticeOtherWriter test for it.
CFeedLoadSteps::CFeedLoadSteps(std::string Title, std::shared_ptr<ado::Connection> Conn,
                               CConfigSettings* Settings, IFeedLoadProgress* Events)
    : header_(std::move(Title) + "\r\nProcess Id: " + MProcessID::NewProcessID() + "\r\n"),
      conn_(std::move(Conn)),
      settings_(Settings),
      events_(Events) {}

// An exception that left a destructor during unwinding would end the program, so whatever Abandon
// throws stops here.
CFeedLoadSteps::~CFeedLoadSteps() {
    try {
        Abandon();
    } catch (...) {
        // Nothing more can be done for the row; the transaction went with the error.
    }
}

void CFeedLoadSteps::Status(const std::string& Msg) const {
    if (events_) events_->StatusMessage(Msg);
}

// Percentages 1, 1, 1, 2 raise two events, for the first 1 and for the 2. CancelFlag is left
// untouched when nothing is raised. The result is true on a change even without a listener,
// because lastPercent_ moves on either way.
bool CFeedLoadSteps::Progress(long Percent, bool& CancelFlag) {
    if (Percent == lastPercent_) return false;
    lastPercent_ = Percent;
    if (events_) events_->PercentDone(Percent, CancelFlag);
    return true;
}

// log_ is one buffer shared by all entries; clearing it before and after the write keeps the text
// of one entry out of the next.
void CFeedLoadSteps::Entry(Severity Kind, const std::string& Text) {
    log_.Clear();
    log_.AddString(Text);
    if (Kind == Severity::Error)
        log_.WriteErrorEvent(ETavoCategoryType_Processing);
    else if (Kind == Severity::Warning)
        log_.WriteWarningEvent(ETavoCategoryType_Processing);
    else
        log_.WriteInformationEvent(ETavoCategoryType_Processing);
    log_.Clear();
}

void CFeedLoadSteps::WarningEntry(const std::string& Text) {
    Entry(Severity::Warning, header_ + Text);
}

// The caller supplies the header, so an entry can hold it more than once, as the closing entry of
// a summary load without records does.
void CFeedLoadSteps::ErrorEntry(const std::string& Text) {
    Entry(Severity::Error, Text);
}

// LastError gets the bare text; the header and the prefix go to the log alone. Nothing is undone
// here, so a caller that has already registered must also call Abandon or leave that to the
// destructor.
bool CFeedLoadSteps::EarlyFailure(std::string& LastError, const std::string& Text) {
    LastError = Text;
    Entry(Severity::Error, header_ + "Loading failed: " + LastError);
    return false;
}

bool CFeedLoadSteps::CheckInputs(const std::string& FileName, bool HaveSettings,
                                 std::string& LastError) {
    // CTavoCBSLoad::SetFileName stores an empty name for a file it cannot find, which is why this
    // text names both causes.
    if (FileName.empty())
        return EarlyFailure(LastError, "No filename was given or the file does not exist.");
    // The file may have gone since its name was set, so it is looked for again.
    if (!IsExistingFile(FileName))
        return EarlyFailure(LastError, "The file '" + FileName + "' could not be found.");
    if (!conn_) return EarlyFailure(LastError, "The ADO Connection reference has not been set.");
    if (!HaveSettings)
        return EarlyFailure(LastError, "The Config Settings reference has not been set.");
    return true;
}

bool CFeedLoadSteps::Register(int32_t LoadGroupUID, std::string& LastError) {
    const auto unable = [&](const std::string& reason) {
        return EarlyFailure(LastError,
                            "Unable to get a load id from the Load Tracking table: " + reason);
    };
    const std::optional<long> lockWaits = LockWaitSeconds();
    // Reading the time-out option can be the statement that finds the connection ended, so the
    // test stands after it and before the registry is used.
    std::string lost = LostConnectionReason(conn_, "");
    if (!lost.empty()) return unable(lost);
    auto registry = std::make_unique<CTableLoadTracking>();
    registry->SetAdoConnectionRef(conn_);
    registry->SetConfigSettingsRef(settings_);
    if (lockWaits) registry->SetLockWaitSeconds(*lockWaits);
    long removed = 0;
    registry->RemoveAbandonedLoads(removed);  // housekeeping: a failure does not stop the load
    NoticeOtherWriter(*registry, events_);
    // A failed clean-up is tolerated, but not when it failed because the connection is gone; its
    // error text then becomes the reason.
    lost = LostConnectionReason(conn_, registry->LastErrorMessage());
    if (!lost.empty()) return unable(lost);
    int32_t id = 0;
    if (!registry->AddLoadUsingGroup(id, LoadGroupUID)) {
        const std::string reason = registry->LastErrorMessage();
        return MAdoHelper::SaysDatabaseIsBusy(reason) ? EarlyFailure(LastError, LockReason(reason))
                                                      : unable(reason);
    }
    // The members are set once the row exists. After a failed registration they stay empty, and
    // Abandon has no row to delete.
    loadId_ = id;
    registration_ = std::move(registry);
    return true;
}

// Uses the connection without a null test and prints the id taken by Register, so both CheckInputs
// and Register have to succeed first.
void CFeedLoadSteps::ParametersEntry(const std::string& FileName, int32_t LoadGroupUID,
                                     bool UseBulkLoad, const std::string& GroupLabel) {
    Entry(Severity::Information,
          header_ + "Load Parameters\r\n\r\nInput Filename: " + FileName +
              "\r\nDatabase Connection: " + ado::RedactConnectionString(conn_->ConnectionString()) +
              "\r\nLoad Tracking ID: " + std::to_string(loadId_) + "\r\n" + GroupLabel +
              std::to_string(LoadGroupUID) +
              "\r\nBulk Load Enabled: " + (UseBulkLoad ? "True" : "False"));
}

void CFeedLoadSteps::SetLoadPriority(long PriorityClass) {
    // The old guard is destroyed before the new one is built, so two guards never overlap.
    priority_.reset();
    priority_.emplace(PriorityClass);
}

void CFeedLoadSteps::RestoreNormalPriority() {
    priority_.reset();
}

std::string CFeedLoadSteps::LockReason(const std::string& Reason) {
    return MAdoHelper::OtherProgramsLockReason(
        Reason, "nothing was loaded. Load the file again when that program has finished.");
}

void CFeedLoadSteps::NoticeOtherWriter(CTableLoadTracking& Registry, IFeedLoadProgress* Events) {
    // Without a listener the lock is not even probed. The call informs and does not wait; the
    // begin or insert that follows does the waiting.
    if (Events && !Registry.WriteLockIsFree()) Events->StatusMessage(kWaitingForWriter);
}

std::string CFeedLoadSteps::LostConnectionReason(const std::shared_ptr<ado::Connection>& Conn,
                                                 const std::string& Failure) {
    if (!MAdoHelper::IsConnectionLost(Conn)) return "";
    if (!Failure.empty()) return MAdoHelper::LostConnectionReason(*Conn, Failure);
    // The records of the call that found it ended; without them (on SQLite a
    // replaced database file is found without a failed call), the
    // connection's own record of its end.
    if (!Conn->Errors().HasFailure()) Conn->Probe();
    std::string records = MAdoHelper::BuildErrorMessage(nullptr, &Conn->Errors());
    // When the text is empty or holds nothing but line breaks, find_first_not_of gives npos, the
    // erase empties the string, and the fixed text below is used.
    records.erase(0, records.find_first_not_of("\r\n"));  // the list's opening line break
    return records.empty() ? MAdoHelper::LostConnectionText()
                           : MAdoHelper::LostConnectionReason(*Conn, records);
}

long CFeedLoadSteps::LoadTimeout() {
    // Read once and kept, so a change of the option during the load cannot give its later steps a
    // different wait.
    if (!loadTimeout_) loadTimeout_ = StoredCommandTimeout();
    return *loadTimeout_;
}

std::optional<long> CFeedLoadSteps::LockWaitSeconds() {
    // The formatted limit is not run here; whether it is empty tells if the product has such a
    // limit at all.
    if (settings_ == nullptr || settings_->DBInfo()->FormatLockWaitLimit(1000).empty()) return {};
    return LoadTimeout();
}

void CFeedLoadSteps::BeginTransaction() {
    // The begin may block, so the waiting text has to go out before it.
    if (registration_) NoticeOtherWriter(*registration_, events_);
    // Read before the transaction: a failed read would end it on PostgreSQL.
    const long lockWaitSeconds = LoadTimeout();
    // On SQLite the transaction takes the database's write lock as it begins,
    // waiting for another writer up to the data source's timeout.
    try {
        conn_->BeginTrans();
    } catch (const std::exception& e) {
        const std::string reason = MBulkCopy::ErrorText(e, conn_.get());
        // Other errors go on unchanged with their own type; a busy database alone is turned into
        // the sentence.
        if (!MAdoHelper::SaysDatabaseIsBusy(reason)) throw;
        throw std::runtime_error(LockReason(reason));
    }
    // Set after the begin has succeeded, so a failed begin leaves nothing to roll back, and before
    // the lock limit, so an exception from there still leads to a rollback.
    inTransaction_ = true;
    LimitLockWaits(lockWaitSeconds);
}

long CFeedLoadSteps::StoredCommandTimeout() const {
    // The option as stored now: the connection took its time-out when it
    // opened, perhaps before the option was stored or changed.
    return CTableConfigOptions::CommandTimeoutSource::StoredOrOwn(*conn_);
}

void CFeedLoadSteps::LimitLockWaits(long seconds) {
    if (settings_ == nullptr) return;
    // The limit lasts as long as this object; RestoreCommandTimeout ends it by destroying the
    // object.
    lockWaitLimit_ = std::make_unique<CLoadLockWaits>(*conn_, *settings_->DBInfo(), seconds);
}

void CFeedLoadSteps::RestoreCommandTimeout() {
    lockWaitLimit_.reset();
}

void CFeedLoadSteps::RemoveEntry() {
    // While another program writes, or once the database has ended the
    // connection (a server that stopped answering would be waited for once
    // more on the dialect's connection), the row stays for the next clean-up
    // of abandoned registrations (the load's mark ends with `registration_`).
    if (loadId_ != 0 && registration_ && !MAdoHelper::IsConnectionLost(conn_) &&
        registration_->WriteLockIsFree())
        registration_->RemoveLoadEntry(loadId_);
    // Comes after the removal and on both paths, so the load stays marked as running while its row
    // is being deleted.
    registration_.reset();
}

void CFeedLoadSteps::Abandon() {
    RestoreCommandTimeout();
    if (inTransaction_) {
        // Cleared before the call: if the rollback throws, a second Abandon, such as the
        // destructor's, skips it and goes on to remove the row.
        inTransaction_ = false;
        conn_->RollbackTrans();
    }
    // The row is deleted after the rollback, which would otherwise undo the deletion as well.
    RemoveEntry();
    loadId_ = 0;
}

bool CFeedLoadSteps::UpdateRegistry(const LoadFacts& Facts, std::string& RegistryError) {
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    // The row was inserted before the transaction, but this update belongs to it. A rollback
    // therefore leaves the bare row, which RemoveEntry deletes.
    if (registry.UpdateLoad(loadId_, Facts.LoadGroupUID, Facts.FileType,
                            Facts.KeepFileName ? Facts.FileName : LongForm(Facts.FileName),
                            host::Now(), Facts.StartDate, Facts.EndDate, Facts.SourceSystem,
                            Facts.SourceFeed, Facts.RecordCount, vb::Date::NoDate(),
                            vb::Variant(std::string())))
        return true;
    RegistryError = registry.LastErrorMessage();
    return false;
}

int32_t CFeedLoadSteps::Commit() {
    RestoreCommandTimeout();
    // Kept aside because the lambda clears loadId_ before the id is returned.
    const int32_t id = loadId_;
    MAdoHelper::CommitIntoDatabaseInUse(
        *conn_,
        [&] {
            // The state is cleared after CommitTrans has returned. If it throws, the transaction
            // and row still count as open, and the failure path takes them back.
            conn_->CommitTrans();
            inTransaction_ = false;
            loadId_ = 0;  // the row belongs to the committed load now
            registration_.reset();
        },
        "Load " + std::to_string(id));
    return id;
}

void CFeedLoadSteps::InformationEntry(const std::string& Text) {
    Entry(Severity::Information, header_ + Text);
}

bool CFeedLoadSteps::Complete(const LoadFacts& Facts, std::string& LastError) {
    Status("Updating audit table...");
    std::string reason;
    if (!UpdateRegistry(Facts, reason)) {
        Status("Unable to update audit table...");
        LastError = Facts.ShortAuditFailure
                        ? std::string("Loading failed: Unable to update audit table.")
                        : "Loading failed: Unable to update audit table: " + reason;
        Entry(Severity::Error, header_ + LastError);
        Abandon();
        return false;
    }
    Status("Performing end-of-batch update on " + std::to_string(Facts.RecsLoaded) + " records...");
    const int32_t id = Commit();
    Status("Loading complete.");
    // Written after the commit, so the log does not report results for a load that was rolled
    // back. The id comes from Commit, as loadId_ is 0 by now.
    InformationEntry(
        "Load Results\r\n\r\nNumber of Records Loaded: " + std::to_string(Facts.RecsLoaded) +
        "\r\nSource System: " + Facts.SourceSystem + "\r\nSource Feed: " + Facts.SourceFeed +
        "\r\nLoad Tracking ID: " + std::to_string(id) +
        "\r\nLoad Group ID: " + std::to_string(Facts.LoadGroupUID));
    return true;
}

bool CFeedLoadSteps::Cancel(std::string& LastError) {
    // The entry and the status go out before the rollback, so they are not lost if it throws.
    EarlyFailure(LastError, "User cancelled loading.");
    Status(LastError);
    Abandon();
    return false;
}

bool CFeedLoadSteps::Fail(std::string& LastError, const std::exception* Error, int64_t LineNumber,
                          const std::string& LineText, const std::string& Separator) {
    // The reason is settled before the rollback, while the connection is still as the failure left
    // it.
    if (LastError.empty() && Error) LastError = MBulkCopy::ErrorText(*Error, conn_.get());
    // A write that waited for another program's lock past the time-out, as
    // the driver or a table class tells it; a session the server ended, in
    // the sentence that says so.
    LastError = LockReason(LastError);
    if (conn_) LastError = MAdoHelper::LostConnectionReason(*conn_, LastError);
    RestoreCommandTimeout();
    // Unlike in Abandon, a rollback that throws is swallowed, so the original reason still reaches
    // the caller and the log.
    try {
        if (inTransaction_) {
            inTransaction_ = false;
            conn_->RollbackTrans();
        }
    } catch (const std::exception&) {
        // The session is gone with its transaction; the row is removed below.
    }
    const std::string line = LineDetails(LineNumber, LineText);
    if (!LastError.empty()) LastError += Separator;
    LastError += "File Details:\r\n" + line;
    Entry(Severity::Error, header_ + "Loading failed: " + LastError + "\r\n\r\n" + line);
    RemoveEntry();
    loadId_ = 0;
    Status("Loading failed.");
    return false;
}

std::string CFeedLoadSteps::LineDetails(int64_t LineNumber, const std::string& LineText) {
    std::string details = "Line#" + std::to_string(LineNumber) + "\r\nLine Text: '";
    // The byte where character kShownLineChars + 1 begins, if there is one.
    std::size_t chars = 0, cut = LineText.size();
    for (std::size_t i = 0; i < LineText.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: an é, stored
        // as C3 A9, counts once.
        if ((static_cast<unsigned char>(LineText[i]) & 0xC0) == 0x80) continue;
        // chars holds the number of characters before this byte. At 1000 the byte begins character
        // 1001, so the cut splits no character; a text of exactly 1000 leaves cut at the size and
        // is shown whole.
        if (chars++ == kShownLineChars) {
            cut = i;
            break;
        }
    }
    if (cut == LineText.size()) return details + LineText + "'";
    return details + LineText.substr(0, cut) + "\u2026' (" +
           std::to_string(vb::Utf8Length(LineText)) + " characters)";
}

bool CFeedLoadSteps::IsExistingFile(const std::string& Name) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes and a directory does not.
    // Any stat error, such as a denied folder, also reads as no file.
    return !Name.empty() && ::stat(Name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Works on the text alone, so links are not resolved and the file need not exist. With /data as
// working directory, "in/../x.txt" becomes "/data/x.txt". If no absolute form can be had, the name
// as given is normalised.
std::string CFeedLoadSteps::LongForm(const std::string& Name) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(Name, ec);
    return (ec ? std::filesystem::path(Name) : absolute).lexically_normal().string();
}

}  // namespace tavo
