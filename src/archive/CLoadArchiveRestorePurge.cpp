#include "CLoadArchiveRestorePurge.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>

#include "CArchiveFileWriter.h"
#include "CLoadArchiveFileEntry.h"
#include "CLoadArchiveMgrDB.h"
#include "CLoadRowDigest.h"
#include "CZipArchiver.h"
#include "MArchiveContents.h"
#include "MArchiveRunFiles.h"
#include "MArchiveText.h"
#include "MArchivedLoads.h"
#include "MXceedHelper.h"
#include "ado/Connection.h"
#include "ado/Errors.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CBCPDataFile.h"
#include "platform/CBCPFormatFile.h"
#include "platform/CConfigSettings.h"
#include "platform/CTableConfigOptions.h"
#include "platform/MAdoHelper.h"
#include "usage/CLoadLockWaits.h"
#include "usage/CTableLoadTracking.h"
#include "usage/MLoadTrackingHelper.h"
#include "utilities/CFileSystemFileList.h"
#include "utilities/CLoadPriorityGuard.h"
#include "utilities/CWin32Process.h"
#include "vb/Variant.h"
#include "win/Process.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using MArchivedLoads::SameLoad;

constexpr const char* kUserCancelled = "User cancelled archiving.";

/// `failure` of a step of the archive run before its archive is written:
/// when it gave up waiting for another program's lock, a sentence that says
/// so (nothing was archived); else `failure` itself.
std::string NothingArchived(const std::string& failure) {
    return MAdoHelper::OtherProgramsLockReason(
        failure, "nothing was archived. Archive the loads again when that program has finished.");
}

/// The last folder name of a path (after the last "/" or "\"), upper-cased;
/// a path without either is taken whole.
std::string LastFolderName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    const auto cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : MArchiveText::Upper(p.substr(cut + 1));
}

std::string DateDigits(vb::Date d) {
    const vb::DateParts p = vb::SplitDate(d);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", p.year, p.month, p.day);
    return buffer;
}

/// Runs `work` when the scope ends, unless an error is being raised.
struct AtScopeEnd {
    std::function<void()> work;
    ~AtScopeEnd() {
        if (work && std::uncaught_exceptions() == 0) work();
    }
};

bool FlushPrivateFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Archives hold usage rows: readable by their owner only.
    const bool ok = ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool FlushFolder(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

/// Renames without ever replacing a file.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

/// Rows of a data file read with its format file, each added to `digest`
/// when given; -1 when it does not read.
long CountRows(CBCPDataFile& data, std::string& error, CLoadRowDigest* digest) {
    std::vector<CBCPDataFile::FieldText> row;
    for (bool atEnd = false;;) {
        if (data.ReadRow(row, atEnd)) {
            if (digest != nullptr) digest->Add(row);
            continue;
        }
        if (atEnd) break;
        error = data.LastErrorMessage();
        return -1;
    }
    return data.RowCount();
}

/// The rows of a data member read back through the decompressor.
struct MemberRows {
    long rows = -1;
    int32_t code = 0;  // the zip component's failure
    std::string error;
};

/// A member's rows read back through the decompressor and parsed with its
/// format file (extracted into `reader`'s unzip folder), as a restore reads
/// them, without writing them; each row is added to `digest` when given, and
/// the format file read is left in `format` when given.
MemberRows RowsBack(CZipArchiver& reader, const fs::path& folder, const std::string& formatName,
                    const std::string& dataName, CLoadRowDigest* digest = nullptr,
                    CBCPFormatFile* format = nullptr);

/// The format file `formatName` of an archive, extracted into `reader`'s
/// unzip folder `folder` and read into `layout`; false with the failure in
/// `back`.
bool FormatBack(CZipArchiver& reader, const fs::path& folder, const std::string& formatName,
                CBCPFormatFile& layout, MemberRows& back) {
    reader.SetFilesToProcess(formatName);
    if ((back.code = reader.Unzip()) != 0) return false;
    if (layout.Read(folder / formatName)) return true;
    back.error = layout.LastErrorMessage();
    return false;
}

/// The rows of data member `dataName` read back through the decompressor and
/// parsed with `layout` (RowsBack's second half).
void DataBack(CZipArchiver& reader, const CBCPFormatFile& layout, const std::string& dataName,
              CLoadRowDigest* digest, MemberRows& back) {
    const int32_t code = reader.ReadMemberStream(dataName, [&](std::istream& in) {
        CBCPDataFile data;
        data.OpenForRead(in, layout, dataName);
        back.rows = CountRows(data, back.error, digest);
        return back.rows >= 0;
    });
    if (code != 0 && code != ZipResult::Aborted) back.code = code;
}

MemberRows RowsBack(CZipArchiver& reader, const fs::path& folder, const std::string& formatName,
                    const std::string& dataName, CLoadRowDigest* digest, CBCPFormatFile* format) {
    MemberRows back;
    CBCPFormatFile read;
    CBCPFormatFile& layout = format != nullptr ? *format : read;
    if (FormatBack(reader, folder, formatName, layout, back))
        DataBack(reader, layout, dataName, digest, back);
    return back;
}

/// What the archive that a load's registry row names holds of the load, read
/// back from the file: the format files of its members and the digests of
/// its rows and of its companion rows.
struct ArchivedLoad {
    std::string archive;   // the archive's file name, as the registry row names it
    std::string identity;  // the database identity the registry row records
    std::string formatName, companionFormatName;
    CBCPFormatFile format, companionFormat;
    bool hasCompanion = false;  // the archive holds the companion member
    CLoadRowDigest rows, companions;
    /// The read of the data members into `rows` and `companions`, which runs
    /// on a thread of its own while the database's rows are read: its
    /// failure, "" when both were read (ArchivedRows).
    std::future<std::string> dataRead;
    std::string dataFailure;
};

/// The archive mark of load `uid` in `marks`; nullptr when the registry
/// records no archive of it (neither an archive date nor an archive). A mark
/// with a date but no archive stands for an archive that is not known.
const CTableLoadTracking::ArchiveMark* ArchiveMarkOf(const MArchivedLoads::Marks& marks,
                                                     int32_t uid) {
    const auto mark = marks.find(uid);
    if (mark == marks.end() ||
        (mark->second.ArchiveLocation.empty() && mark->second.DateArchived.IsNoDate()))
        return nullptr;
    return &mark->second;
}

/// What a failure `code` of the zip component says of an archive, in words
/// that follow "which" in a sentence.
std::string ZipFailure(int32_t code) {
    switch (code) {
        case 503:
            return "cannot be opened";
        case 500:
        case 501:
        case 502:
        case 505:
        case 519:
            return "is damaged";
        default:
            return "cannot be read (error " + std::to_string(code) + ")";
    }
}

/// The text of a load another program changed while it was purged.
std::string ChangedWhilePurged(const std::string& load) {
    return load + " was changed by another program while it was purged; it was not purged.";
}

/// Whether the connection's records say a statement failed because another
/// program changed a row after the transaction's moment began (SQLSTATE
/// 40001, could not serialize).
bool CouldNotSerialize(const ado::Errors& errors) {
    return std::any_of(errors.begin(), errors.end(),
                       [](const ado::Error& record) { return record.SQLState() == "40001"; });
}

/// Whether an error text says that the statement met a row another
/// transaction changed after this one's moment began (PostgreSQL's
/// "could not serialize access due to concurrent update", SQLSTATE 40001).
bool SaysCouldNotSerialize(const std::string& failure) {
    return failure.find("could not serialize access") != std::string::npos;
}

/// The reason a statement of the purge of `load` failed with: when it gave
/// up waiting for another program's lock, a sentence that says so; else
/// `failure`.
std::string LockReason(const std::string& load, const std::string& failure) {
    return MAdoHelper::OtherProgramsLockReason(
        failure, load + " was not purged. Purge it again when that program has finished.");
}

/// The reason the statement that took the registry row of `load` failed
/// with, from the connection's records: when another program changed that
/// row after the purge's transaction began, ChangedWhilePurged; else
/// `failure`.
std::string LockFailure(const std::string& load, const std::string& failure,
                        const ado::Errors& errors) {
    return CouldNotSerialize(errors) ? ChangedWhilePurged(load) : LockReason(load, failure);
}

/// How many times a purge begins its moment anew when another program
/// changed the load's registry row after the moment began.
constexpr int kSnapshotAttempts = 3;

/// `text` without its closing full stop, so that a sentence can go on.
std::string WithoutFullStop(std::string text) {
    while (!text.empty() &&
           (text.back() == '.' || text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

/// Why a member of an archive that `unreadable` names ("Load #n cannot be
/// read back from its archive '<archive>'") could not be read back as `read`
/// tells; "" when it was.
std::string MemberFailure(const std::string& unreadable, const MemberRows& read) {
    if (read.code != 0)
        return unreadable + ", which " + ZipFailure(read.code) + "; it was not purged.";
    if (read.rows < 0)
        return unreadable + ", which is damaged (" + WithoutFullStop(read.error) +
               "); it was not purged.";
    return {};
}

/// Reads what the archive that the load's registry `mark` (one of `marks`)
/// names holds of `entry` into `out`. "" when it holds the load as a restore
/// takes it (MArchivedLoads::RestoreRefusal, with `stored` the database's
/// identity); else the reason the load is not purged, as the run tells it.
/// The data members are read on in `out.dataRead` after it returns, with
/// `zip` and `out`, which must outlive that read (ArchivedRows).
std::string ReadArchivedLoad(CZipArchiver& zip, const std::string& archivePath,
                             const CLoadArchiveEntry& entry, const MArchivedLoads::Marks& marks,
                             const CTableLoadTracking::ArchiveMark& mark, const std::string& stored,
                             const fs::path& folder, ArchivedLoad& out) {
    const int32_t uid = entry.LoadTrackingUID();
    const std::string load = "Load #" + std::to_string(uid);
    out.archive = mark.ArchiveLocation;
    out.identity = mark.ArchiveIdentity;
    const std::string name = "'" + out.archive + "'";
    const std::string notIn = load + " is not in its archive: " + name;
    // A registry row names a bare file name of the archive folder only.
    std::error_code ec;
    if (out.archive.find_first_of("/\\") != std::string::npos || out.archive == "." ||
        out.archive == ".." || !fs::is_regular_file(fs::path(archivePath) / out.archive, ec))
        return notIn + " is not in the archive folder '" + archivePath + "'; it was not purged.";
    const std::string unreadable = load + " cannot be read back from its archive " + name;
    const auto zipFailed = [&](int32_t code) {
        return unreadable + ", which " + ZipFailure(code) + "; it was not purged.";
    };
    CLoadArchiveFileEntry file;
    std::vector<CLoadArchiveEntry> entries;
    if (!file.InitializeFromFilename(archivePath, out.archive))
        return notIn + " is not an archive's name; it was not purged.";
    zip.SetZipFilename((fs::path(archivePath) / out.archive).string());
    zip.SetUnzipToFolder(folder.string());
    std::vector<std::string> members;
    if (const int32_t code = zip.ListContents(members); code != 0) return zipFailed(code);
    if (!file.ArchiveEntries(entries))
        return unreadable + ", whose contents file is missing or damaged; it was not purged.";
    const auto archived = std::find_if(entries.begin(), entries.end(),
                                       [&](const auto& e) { return e.LoadTrackingUID() == uid; });
    if (archived == entries.end()) return notIn + " does not hold it; it was not purged.";
    const std::string refusal = MArchivedLoads::RestoreRefusal(
        *archived, out.archive, file.DatabaseIdentity(), stored, marks);
    if (!refusal.empty())
        return notIn + " holds another load #" + std::to_string(uid) + " (" + refusal +
               "); it was not purged.";

    const auto failed = [&](const MemberRows& read) { return MemberFailure(unreadable, read); };
    out.formatName = CLoadArchiveFileEntry::FormatFileOf(entry.FileType());
    if (out.formatName.empty())
        return load + " has an unknown file type '" + entry.FileType() + "'; it was not purged.";
    // The format files first (the database's rows are read through them),
    // then the data members on a thread of their own.
    MemberRows back;
    if (!FormatBack(zip, folder, out.formatName, out.format, back)) return failed(back);
    const auto companion = CLoadArchiveFileEntry::CompanionFilesOf(entry.FileType(), uid);
    // Archives of builds before the companion members have none.
    out.hasCompanion = !companion.empty() &&
                       std::any_of(members.begin(), members.end(), [&](const std::string& m) {
                           return MArchiveText::Upper(m) == MArchiveText::Upper(companion.Data);
                       });
    if (out.hasCompanion) {
        out.companionFormatName = companion.Format;
        MemberRows companionBack;
        if (!FormatBack(zip, folder, companion.Format, out.companionFormat, companionBack))
            return failed(companionBack);
    }
    out.dataRead = std::async(std::launch::async, [&zip, &out, unreadable, uid, companion] {
        const auto failed = [&](const MemberRows& read) { return MemberFailure(unreadable, read); };
        MemberRows rows;
        DataBack(zip, out.format, CLoadArchiveFileEntry::DataFileOf(uid), &out.rows, rows);
        if (std::string why = failed(rows); !why.empty() || !out.hasCompanion) return why;
        MemberRows links;
        DataBack(zip, out.companionFormat, companion.Data, &out.companions, links);
        return failed(links);
    });
    return {};
}

/// The failure of `archived`'s read of its data members once it has ended;
/// "" when they were read, or when no read was started.
const std::string& ArchivedRows(ArchivedLoad& archived) {
    if (archived.dataRead.valid()) archived.dataFailure = archived.dataRead.get();
    return archived.dataFailure;
}

/// 128 random bits as 32 lower-case hexadecimal digits.
std::string NewIdentity() {
    std::random_device device;
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        text += part;
    }
    return text;
}

constexpr const char* kIdentityOption = CTableConfigOptions::ArchiveIdentityOption;

int32_t Percent(long k, long n) {
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(k) / n * 100.0));
}

}  // namespace

CLoadArchiveRestorePurge::CLoadArchiveRestorePurge() = default;
CLoadArchiveRestorePurge::~CLoadArchiveRestorePurge() = default;

void CLoadArchiveRestorePurge::ApplyArchivePriority() {
    CTableConfigOptions options;
    options.SetAdoConnectionRef(conn_);
    options.SetConfigSettingsRef(settings_);
    vb::Variant value;
    long cls = EPriorityClass_BelowNormal;
    if (options.GetConfigOptionValue("ProcessPriorityClassArchive", value) && !value.IsNull() &&
        !value.IsEmpty())
        cls = CWin32Process::PriorityClassOfText(vb::CStr(value));
    priority_.reset();
    priority_.emplace(cls);
}

fs::path CLoadArchiveRestorePurge::FormatFilesFolder() {
    return fs::current_path() / "DBObjects" / "FormatFiles";
}

std::unique_ptr<CZipArchiver> CLoadArchiveRestorePurge::MakeZipArchiver() const {
    return ZipArchiverFactory ? ZipArchiverFactory() : std::make_unique<CZipArchiver>();
}

bool CLoadArchiveRestorePurge::Ended(bool ok) {
    RestoreNormalPriority();
    running_ = false;
    // A session the server ended is told in the sentence that says so, once.
    if (!ok && conn_) lastErrorMessage_ = MAdoHelper::LostConnectionReason(*conn_, lastErrorMessage_);
    return ok;
}

bool CLoadArchiveRestorePurge::Fail(const std::string& text) {
    lastErrorMessage_ = text;
    return false;
}

bool CLoadArchiveRestorePurge::ReadRunSettings(const std::string& Done, const std::string& Again,
                                               bool LockWait) {
    if (settings_->ReadIfStale()) {
        stored_.archivePath = settings_->ArchivePath();
        stored_.compressionType = MArchiveText::Upper(settings_->ArchiveCompressionType());
        stored_.compressionLevel = settings_->ArchiveCompressionLevel();
        // A getter reads the settings again once the read above is older
        // than their cache; what a read that failed there left are no stored
        // values.
        if (settings_->SettingsRead()) {
            // Read before any transaction: a failed read would end it on
            // PostgreSQL.
            stored_.lockWaitSeconds =
                LockWait ? CTableConfigOptions::CommandTimeoutSource::StoredOrOwn(*conn_) : 0;
            return true;
        }
    }
    const std::string reason = settings_->LoadFailureReason();
    if (MAdoHelper::SaysDatabaseIsBusy(reason))
        return Fail(MAdoHelper::OtherProgramsLockReason(
            reason, "the settings could not be read, so nothing was " + Done + ". " + Again +
                        " the loads again when that program has finished."));
    std::string text =
        "The settings could not be read from the database, so nothing was " + Done + ": " + reason;
    if (settings_->LoadLostConnection()) text += "\n\n" + MAdoHelper::LostConnectionText();
    return Fail(text);
}

void CLoadArchiveRestorePurge::Progress(int32_t pct, const std::string& msg,
                                        const CLoadArchiveEntry* entry, int32_t n, int32_t k) {
    if (events_) events_->EventArchiveProgress(pct, msg, entry, n, k, -1, cancel_);
}

std::string CLoadArchiveRestorePurge::ArchiveBaseName(const std::vector<CLoadArchiveEntry>& List) {
    vb::Date start = List.front().StartDate(), end = List.front().EndDate();
    for (const auto& e : List) {
        if (e.StartDate() < start) start = e.StartDate();
        if (end < e.EndDate()) end = e.EndDate();
    }
    return "TAVOArchive_" + DateDigits(start) + "_" + DateDigits(end) + "_";
}

bool CLoadArchiveRestorePurge::GetArchiveWorkPath(std::string& Path) {
    return WorkPath([this] { return settings_ ? settings_->ArchivePath() : std::string(); }, Path);
}

bool CLoadArchiveRestorePurge::WorkPath(const std::function<std::string()>& archivePath,
                                        std::string& Path) {
    Path.clear();
    for (const char* name : {"TEMP", "TMP"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            Path = win::Process::ExpandEnvironmentStrings(value);
            break;
        }
    }
    if (Path.empty()) {
        const std::string archive = archivePath();
        if (!archive.empty()) {
            Path = (fs::path(archive) / "Work").string();
            // Private, as the archive folder around it: the run folders in it
            // hold the rows being archived or restored.
            ::mkdir(Path.c_str(), 0700);
        }
    }
    if (Path.empty()) return Fail("Archive work path could not be determined.");
    std::error_code ec;
    if (!fs::is_directory(Path, ec)) return Fail("Archive work path '" + Path + "' does not exist.");
    return true;
}

bool CLoadArchiveRestorePurge::ArchiveLoadsByEntryList(std::vector<CLoadArchiveEntry>& LoadEntryList,
                                                       bool PurgeLoads) {
    if (running_) return Fail("Another archive, purge or restore run of this object is working.");
    if (LoadEntryList.empty()) return Fail("No load was given to archive.");
    running_ = true;
    purged_.clear();
    bool ok = false;
    try {
        ok = RunArchive(LoadEntryList, PurgeLoads);
    } catch (const std::exception& e) {
        ok = Fail(e.what());
    }
    return Ended(ok);
}

bool CLoadArchiveRestorePurge::PurgeLoadsByEntryList(std::vector<CLoadArchiveEntry>& LoadEntryList) {
    if (running_) return Fail("Another archive, purge or restore run of this object is working.");
    running_ = true;
    purged_.clear();
    cancel_ = false;
    bool ok = false;
    try {
        ok = [&] {
            if (!conn_) return Fail("The ADO Connection reference has not been set.");
            if (!settings_) return Fail("The Config Settings reference has not been set.");
            if (!ReadRunSettings("purged", "Purge", /*LockWait=*/true)) return false;
            // The format files of the archives are read back in a run folder.
            MArchiveRunFiles::RunFolder run;
            if (!MakeRunFolder(stored_.archivePath, run, false)) return false;
            // Unread, the identity tells nothing of which archives are this
            // database's: the run stops at its first load and leaves it.
            std::string identity, unread;
            if (!LoadEntryList.empty() && !StoredIdentity(identity, unread))
                return Fail(LockReason(
                    "Load #" + std::to_string(LoadEntryList.front().LoadTrackingUID()), unread));
            return RunPurge(LoadEntryList, run.path(), identity);
        }();
    } catch (const std::exception& e) {
        ok = Fail(e.what());
    }
    return Ended(ok);
}

bool CLoadArchiveRestorePurge::RunPurge(std::vector<CLoadArchiveEntry>& list,
                                        const fs::path& folder, const std::string& stored) {
    CLoadArchiveMgrDB mgr;
    mgr.SetAdoConnectionRef(conn_);
    mgr.SetConfigSettingsRef(settings_);
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    const auto n = static_cast<int32_t>(list.size());
    for (int32_t k = 0; k < n; ++k) {
        const CLoadArchiveEntry& entry = list[static_cast<std::size_t>(k)];
        Progress(Percent(k, n), "Purging from database...", &entry, n, k);
        if (cancel_) return Fail("User cancelled purging of loads");
        if (!PurgeOne(mgr, registry, entry, stored_.archivePath, stored, folder)) return false;
        purged_.push_back(entry.LoadTrackingUID());
    }
    Progress(100, "Purging loads from database...", nullptr, n, n);
    return true;
}

bool CLoadArchiveRestorePurge::PurgeOne(CLoadArchiveMgrDB& mgr, CTableLoadTracking& registry,
                                        const CLoadArchiveEntry& entry,
                                        const std::string& archivePath, const std::string& stored,
                                        const fs::path& folder) {
    const std::string load = "Load #" + std::to_string(entry.LoadTrackingUID());
    const int32_t uid = entry.LoadTrackingUID();
    // What the archive its registry row names holds of it, read before the
    // transaction (decompressing holds nobody back). A load the registry
    // records no archive of is purged as the administrator asked (the Purge
    // list shows it without an archive date); one with an archive date but
    // no archive named was archived into an archive that is not known.
    MArchivedLoads::Marks marks;
    if (!registry.GetArchiveMarks(marks)) return Fail(LockReason(load, registry.LastErrorMessage()));
    const CTableLoadTracking::ArchiveMark* first = ArchiveMarkOf(marks, uid);
    const bool unarchived = first == nullptr;
    // The archive's rows are read on a thread of their own while the
    // database's rows are read below (ArchivedRows).
    std::unique_ptr<CZipArchiver> zip;
    ArchivedLoad archived;
    std::string refusal;
    if (!unarchived && first->ArchiveLocation.empty()) {
        refusal = load +
                  " is marked archived, but its registry row names no archive, so "
                  "nothing shows that an archive holds its rows; it was not purged.";
    } else if (!unarchived) {
        zip = MakeZipArchiver();
        refusal =
            ReadArchivedLoad(*zip, archivePath, entry, marks, *first, stored, folder, archived);
    }

    // The load's rows as they are at one moment are compared with the
    // archive's, and exactly those rows are deleted: a row another program
    // adds meanwhile stays, and one it changes or deletes meanwhile fails
    // the delete. No other writer waits for the purge (on SQLite the
    // transaction holds the database's write lock anyway).
    //
    // Another program's change of the load's registry row (an archive run
    // recording an archive of it, say) committed after this transaction's
    // moment began fails the row's lock (PostgreSQL: could not serialize);
    // the next attempt reads it, from a moment of its own.
    const long lockWaitSeconds = stored_.lockWaitSeconds;
    for (int attempt = 1;; ++attempt) {
        // On SQLite the transaction's begin meets another program's lock.
        std::optional<ado::Transaction> begun;
        try {
            begun.emplace(*conn_);
        } catch (const std::exception& e) {
            if (!MAdoHelper::SaysDatabaseIsBusy(e.what())) throw;
            return Fail(LockReason(load, e.what()));
        }
        ado::Transaction& tx = *begun;
        const bool oneMoment = mgr.ReadOneSnapshot();
        // Another program's lock of the load's rows is waited for as long as
        // the stored time-out allows, and then named as a lock.
        std::optional<CLoadLockWaits> lockWaits;
        if (oneMoment) lockWaits.emplace(*conn_, *settings_->DBInfo(), lockWaitSeconds);
        if (!oneMoment || !mgr.LockLoad(entry)) {
            if (attempt < kSnapshotAttempts && CouldNotSerialize(conn_->Errors())) continue;
            return Fail(LockFailure(load, mgr.LastErrorMessage(), conn_->Errors()));
        }
        if (!registry.GetArchiveMarks(marks))
            return Fail(LockReason(load, registry.LastErrorMessage()));
        const long rows = mgr.CountLoadRows(entry), links = mgr.CountCompanionRows(entry);
        if (rows < 0 || links < 0)
            return Fail("Unable to remove " + entry.FileType() + " load #" +
                        std::to_string(entry.LoadTrackingUID()) + ": " + mgr.LastErrorMessage());
        if (unarchived && ArchiveMarkOf(marks, uid) != nullptr)
            return Fail(load + " was archived while it was purged; it was not purged.");
        // The digests of the load's rows, and of its companion rows where the
        // archive holds them, as the database holds them now.
        const auto digest = [&](CLoadRowDigest& loadRows, CLoadRowDigest& companionRows) {
            return mgr.DigestLoadRows(entry, archived.format, archived.formatName, loadRows) &&
                   (!archived.hasCompanion ||
                    mgr.DigestCompanionRows(entry, archived.companionFormat,
                                            archived.companionFormatName, companionRows));
        };
        // A load without rows loses nothing: it is only marked deleted.
        if (rows + links > 0 && !unarchived) {
            if (!refusal.empty()) return Fail(refusal);
            CLoadRowDigest now, nowLinks;
            const bool read = digest(now, nowLinks);
            if (refusal = ArchivedRows(archived); !refusal.empty()) return Fail(refusal);
            const auto mark = marks.find(uid);
            if (mark == marks.end() || mark->second.ArchiveLocation != archived.archive ||
                mark->second.ArchiveIdentity != archived.identity)
                return Fail(load + " was archived again while it was purged; it was not purged.");
            if (!read) return Fail(load + " was not purged: " + mgr.LastErrorMessage());
            // An archive without the companion member holds none of those rows.
            const long inArchive = archived.rows.Rows() + archived.companions.Rows();
            const long inDatabase = now.Rows() + (archived.hasCompanion ? nowLinks.Rows() : links);
            if (inArchive != inDatabase)
                return Fail(load + " changed after it was archived: " + std::to_string(inArchive) +
                            " rows archived, " + std::to_string(inDatabase) +
                            " in the database; it was not purged.");
            if (!(now == archived.rows) || !(nowLinks == archived.companions))  // same counts
                return Fail(load + " changed after it was archived: its " +
                            std::to_string(inDatabase) + " rows in the database are not the " +
                            std::to_string(inArchive) + " rows archived; it was not purged.");
        }
        if (!mgr.PurgeLoadByEntry(entry)) {
            // The delete of a row another program changed or deleted since the
            // rows were compared fails (PostgreSQL: could not serialize, also
            // for a row written with the values it had); the failure's text,
            // whose records the rollbacks of the delete's steps replaced, or
            // else the rows as they are now tell whether that was the reason.
            const std::string failure = mgr.LastErrorMessage();
            lockWaits.reset();
            tx.rollback();
            CLoadRowDigest after, afterLinks;
            const bool changed =
                SaysCouldNotSerialize(failure) ||
                (rows + links > 0 && !unarchived && digest(after, afterLinks) &&
                 (!(after == archived.rows) || !(afterLinks == archived.companions)));
            return Fail(changed ? ChangedWhilePurged(load) : LockReason(load, failure));
        }
        tx.commit();
        return true;
    }
}

bool CLoadArchiveRestorePurge::RecordInterruptedArchives(
    const std::string& archivePath, std::map<int32_t, CLoadArchiveEntry>& recorded) {
    recorded.clear();
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    std::map<int32_t, CTableLoadTracking::ArchiveMark> marks;
    if (!registry.GetArchiveMarks(marks)) return Fail(registry.LastErrorMessage());
    std::set<std::string> named;
    for (const auto& [id, mark] : marks)
        if (!mark.ArchiveLocation.empty()) named.insert(MArchiveText::Upper(mark.ArchiveLocation));
    std::string identity;
    if (!DatabaseIdentity(identity)) return false;
    CFileSystemFileList files;
    files.Initialize((fs::path(archivePath) / "*.zip").string());
    bool told = false;
    for (long i = 1; i <= files.FileCount(); ++i) {
        const std::string name = files.FileAt(i).FileName;
        if (named.count(MArchiveText::Upper(name))) continue;
        CLoadArchiveFileEntry file;
        std::vector<CLoadArchiveEntry> entries;
        if (!file.InitializeFromFilename(archivePath, name) || !file.ArchiveEntries(entries) ||
            entries.empty())
            continue;
        // Only an archive of this database, of these very loads, is taken over.
        if (!file.DatabaseIdentity().empty() && file.DatabaseIdentity() != identity) continue;
        const bool interrupted =
            std::all_of(entries.begin(), entries.end(), [&](const CLoadArchiveEntry& e) {
                const auto mark = marks.find(e.LoadTrackingUID());
                return mark != marks.end() && SameLoad(e, mark->second) &&
                       MArchiveText::Upper(e.ArchiveLocation()) == MArchiveText::Upper(name) &&
                       !e.DateArchived().IsNoDate() &&
                       (mark->second.DateArchived.IsNoDate() ||
                        mark->second.DateArchived < e.DateArchived());
            });
        if (!interrupted) continue;
        ado::Transaction tx(*conn_);
        for (const auto& e : entries)
            if (!registry.SetLoadDateArchived(e.LoadTrackingUID(), name, file.DatabaseIdentity()))
                return Fail(registry.LastErrorMessage());
        tx.commit();
        for (auto& e : entries) {
            e.SetArchiveLocation(name);
            recorded[e.LoadTrackingUID()] = e;
        }
        if (events_)
            events_->EventMessage("Recorded the archive '" + name +
                                  "' of a run that ended before recording it.");
        told = true;
    }
    if (told && events_) events_->EventMessage("");
    return true;
}

void CLoadArchiveRestorePurge::RemoveSupersededArchives(const std::string& archivePath,
                                                        const std::string& identity) {
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    MArchivedLoads::Marks marks;
    if (!registry.GetArchiveMarks(marks)) {
        if (events_) {
            events_->EventMessage("Unable to look for older archives of the loads archived: " +
                                  registry.LastErrorMessage());
            events_->EventMessage("");
        }
        return;
    }
    std::set<std::string> named;
    for (const auto& [id, mark] : marks)
        if (!mark.ArchiveLocation.empty()) named.insert(MArchiveText::Upper(mark.ArchiveLocation));
    MArchivedLoads::Folder folder(archivePath);
    CFileSystemFileList files;
    files.Initialize((fs::path(archivePath) / "*.zip").string());
    bool told = false;
    const auto tell = [&](const std::string& msg) {
        if (events_) events_->EventMessage(msg);
        told = true;
    };
    for (long i = 1; i <= files.FileCount(); ++i) {
        const std::string name = files.FileAt(i).FileName;
        // An archive a registry row names, or one a living run is writing or
        // has not yet recorded, is nobody's older copy.
        if (named.count(MArchiveText::Upper(name)) ||
            MArchiveRunFiles::BeingWritten(archivePath, name))
            continue;
        CLoadArchiveFileEntry file;
        std::vector<CLoadArchiveEntry> entries;
        if (!file.InitializeFromFilename(archivePath, name) || !file.ArchiveEntries(entries) ||
            entries.empty() || identity.empty() || file.DatabaseIdentity() != identity)
            continue;
        folder.Keep(name, identity, entries);
        const bool older = std::all_of(entries.begin(), entries.end(), [&](const auto& e) {
            return MArchivedLoads::Superseded(e, name, identity, marks, folder);
        });
        if (!older) continue;
        std::error_code ec;
        if (fs::remove(fs::path(archivePath) / name, ec))
            tell("Removed the archive '" + name + "': each of its loads is in a later archive.");
        else if (ec)
            tell("Unable to remove the archive '" + name +
                 "', whose loads are all in later archives: " + ec.message());
    }
    if (told) {
        FlushFolder(archivePath);
        if (events_) events_->EventMessage("");
    }
}

bool CLoadArchiveRestorePurge::MakeRunFolder(const std::string& archivePath,
                                             MArchiveRunFiles::RunFolder& folder,
                                             bool partials) {
    std::error_code ec;
    if (!fs::is_directory(archivePath, ec))
        return Fail("The archive path '" + archivePath + "' does not exist.");
    std::string workPath;
    if (!WorkPath([&] { return archivePath; }, workPath)) return false;
    // What runs of ended processes left behind.
    std::vector<std::string> messages;
    for (const auto& path : MArchiveRunFiles::RemoveStaleRunFolders(workPath))
        messages.push_back("Removed the run folder '" + path + "' of a run that ended.");
    if (partials)
        for (const auto& name : MArchiveRunFiles::RemoveStalePartials(archivePath))
            messages.push_back("Removed the partial archive '" + name + "' of a run that ended.");
    if (!messages.empty() && events_) {
        for (const auto& msg : messages) events_->EventMessage(msg);
        events_->EventMessage("");
    }
    std::string error;
    return folder.Make(workPath, error) || Fail(error);
}

bool CLoadArchiveRestorePurge::RestoreLoadsByEntryList(
    std::vector<CLoadArchiveEntry>& LoadEntryList) {
    if (running_) return Fail("Another archive, purge or restore run of this object is working.");
    if (LoadEntryList.empty()) return Fail("No load was given to restore.");
    running_ = true;
    bool ok = false;
    try {
        ok = RunRestore(LoadEntryList);
    } catch (const std::exception& e) {
        ok = Fail(e.what());
    }
    return Ended(ok);
}

bool CLoadArchiveRestorePurge::RunRestore(const std::vector<CLoadArchiveEntry>& list) {
    constexpr const char* kRestoreCancelled = "User cancelled restore of loads";
    cancel_ = false;
    skipped_.clear();
    restored_.clear();
    if (!conn_) return Fail("The ADO Connection reference has not been set.");
    if (!settings_) return Fail("The Config Settings reference has not been set.");
    if (!ReadRunSettings("restored", "Restore", /*LockWait=*/false)) return false;
    CLoadArchiveMgrDB mgr;
    mgr.SetAdoConnectionRef(conn_);
    mgr.SetConfigSettingsRef(settings_);
    // A long load keeps the window answering, and hears its cancel.
    mgr.RestoreProgress = [this](bool& cancel) {
        if (events_) events_->EventRestoreProgress(-1, "*", nullptr, -1, -1, cancel_);
        cancel = cancel_;
    };
    auto progress = [this](int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                           int32_t n, int32_t k) {
        if (events_) events_->EventRestoreProgress(pct, msg, entry, n, k, cancel_);
    };

    const std::string& archivePath = stored_.archivePath;
    MArchiveRunFiles::RunFolder run;
    if (!MakeRunFolder(archivePath, run, false)) return false;

    const auto n = static_cast<int32_t>(list.size());
    int32_t k = 0;
    for (const CLoadArchiveEntry& entry : list) {
        const std::string id = std::to_string(entry.LoadTrackingUID());
        bool queryFailed = false;
        if (!mgr.LoadCanBeRestored(entry, queryFailed)) {
            if (queryFailed)
                return Fail("Unable to restore load#" + id + ": " + mgr.LastErrorMessage());
            // Present already: never loaded a second time.
            bool skip = true;
            if (events_) events_->EventRestoreAlreadyLoaded(entry, skip, cancel_);
            if (cancel_) return Fail(kRestoreCancelled);
            skipped_.push_back(entry.LoadTrackingUID());
            continue;
        }
        progress(Percent(k, n), "Decompressing bulk load file ...", &entry, n, k);
        if (cancel_) return Fail(kRestoreCancelled);
        const std::string location = entry.ArchiveLocation();
        const std::string where = "Unable to decompress load#" + id + " in archive file '" +
                                  (fs::path(archivePath) / location).string() + "' to '" +
                                  run.path().string() + "': ";
        // The location comes from the archive itself: a bare file name of the
        // archive folder only.
        if (location.empty() || location.find_first_of("/\\") != std::string::npos ||
            location == "." || location == "..")
            return Fail(where + "the archive location is not a file name of the archive folder.");
        CLoadArchiveFileEntry file;
        file.InitializeFromFilename(archivePath, location);
        if (!RestoresIntoItsOwnId(file, entry, where)) return false;
        std::string formatName, dataName;
        if (!file.ExtractLoad(entry, run.path().string(), formatName, dataName))
            return Fail(where + file.LastErrorMessage());
        if (!RestoreOne(mgr, entry, run.path().string(), formatName, dataName,
                        file.DatabaseIdentity()))
            return false;
        restored_.push_back(entry.LoadTrackingUID());
        file.ExtractLoadRemove(entry, run.path().string());
        ++k;
    }
    progress(100, "Restoring loads to database...", nullptr, n, k);
    if (k == 0) return Fail("No load was restored: the selected loads are already in the database.");
    return true;
}

bool CLoadArchiveRestorePurge::StoredIdentity(std::string& identity, std::string& failure) {
    return MArchivedLoads::StoredIdentity(conn_, settings_, identity, failure);
}

bool CLoadArchiveRestorePurge::DatabaseIdentity(std::string& identity) {
    // A read that failed goes on as for a database without one: the identity
    // below is stored only where none is, else the stored one is read back.
    std::string unread;
    if (StoredIdentity(identity, unread) && !identity.empty()) return true;
    CTableConfigOptions options;
    options.SetAdoConnectionRef(conn_);
    options.SetConfigSettingsRef(settings_);
    // Runs that start at once on a database without an identity all come
    // here: the first identity stored is the one every run goes on with, and
    // none replaces it (a run that finds a row another run has just stored
    // reads it back).
    vb::Variant value(NewIdentity());
    if (!options.KeepFirstConfigOptionValue(kIdentityOption, value))
        return Fail(NothingArchived("Unable to record the identity of the database: " +
                                    options.LastErrorMessage()));
    identity = vb::CStr(value);
    return true;
}

bool CLoadArchiveRestorePurge::RestoresIntoItsOwnId(CLoadArchiveFileEntry& file,
                                                    const CLoadArchiveEntry& entry,
                                                    const std::string& unreadable) {
    const std::string id = std::to_string(entry.LoadTrackingUID());
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    MArchivedLoads::Marks marks;
    if (!registry.GetArchiveMarks(marks))
        return Fail("Unable to restore load#" + id + ": " + registry.LastErrorMessage());
    std::vector<CLoadArchiveEntry> entries;
    if (!file.ArchiveEntries(entries)) return Fail(unreadable + file.LastErrorMessage());
    // An archive names the database that wrote it (archives of builds before
    // the identity name none, and are judged by the registry row alone); the
    // Restore list passes over what this refuses. An identity that cannot be
    // read tells nothing of whose archive it is.
    std::string stored, unread;
    if (!StoredIdentity(stored, unread))
        return Fail("Unable to restore load#" + id + ": " + unread);
    const std::string reason = MArchivedLoads::RestoreRefusal(
        entry, file.FileName(), file.DatabaseIdentity(), stored, marks);
    if (reason.empty()) return true;
    return Fail("Load #" + id + " of the archive '" + file.FileName() + "' is not the load #" + id +
                " of this database (" + reason +
                "); it was not restored, so that neither load's rows are mixed with the "
                "other's.");
}

bool CLoadArchiveRestorePurge::RestoreOne(CLoadArchiveMgrDB& mgr, const CLoadArchiveEntry& entry,
                                          const std::string& folder, const std::string& formatName,
                                          const std::string& dataName,
                                          const std::string& archiveIdentity) {
    const int32_t uid = entry.LoadTrackingUID();
    const std::string id = std::to_string(uid);
    const std::string unable = "Unable to add restore load#" + id + ": ";
    const std::string otherLoads = "The data file of load #" + id + " holds rows of other loads.";
    const auto companion = CLoadArchiveFileEntry::CompanionFilesOf(entry.FileType(), uid);
    std::error_code ec;
    const bool hasCompanion =
        !companion.empty() && fs::is_regular_file(fs::path(folder) / companion.Data, ec);
    const bool links = hasCompanion && MLoadTrackingHelper::NormalizeFileType(entry.FileType()) ==
                                           "Summary";

    ado::Transaction tx(*conn_);
    if (!mgr.LockLoad(entry)) return Fail(unable + mgr.LastErrorMessage());
    const long before = mgr.CountLoadRows(entry);
    const long linksBefore = links ? mgr.CountCompanionRows(entry) : 0;
    if (before < 0 || linksBefore < 0) return Fail(unable + mgr.LastErrorMessage());
    if (before != 0 || linksBefore != 0)
        return Fail("The database already holds rows of load #" + id + "; it was not restored.");
    long rows = 0;
    if (!mgr.RestoreLoadByEntry(entry, (fs::path(folder) / formatName).string(),
                                (fs::path(folder) / dataName).string(), rows))
        return Fail(unable + mgr.LastErrorMessage());
    if (mgr.CountLoadRows(entry) != rows) return Fail(otherLoads);
    if (hasCompanion) {
        long read = 0;
        if (!mgr.RestoreCompanionByEntry(entry, (fs::path(folder) / companion.Format).string(),
                                         (fs::path(folder) / companion.Data).string(), read))
            return Fail(unable + mgr.LastErrorMessage());
        if (links && mgr.CountCompanionRows(entry) != read) return Fail(otherLoads);
    }

    // The registry row: its deletion mark cleared, or registered again.
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    if (registry.LoadExists(uid)) {
        if (!registry.SetLoadDateDeletedReset(uid))
            return Fail(unable + registry.LastErrorMessage());
    } else {
        if (!registry.LastErrorMessage().empty())
            return Fail(unable + registry.LastErrorMessage());
        if (!registry.AddLoadTrackingUID(uid, entry.LoadGroupUID()))
            return Fail("Unable to add load tracking uid to table.");
        if (!registry.UpdateLoad(uid, entry.LoadGroupUID(), entry.FileType(), entry.FileName(),
                                 entry.DateLoaded(), entry.StartDate(), entry.EndDate(),
                                 entry.SourceSystem(), entry.SourceFeed(), entry.TotalRecsLoaded(),
                                 entry.DateArchived(), vb::Variant(entry.ArchiveLocation())) ||
            !registry.SetLoadArchiveIdentity(uid, archiveIdentity))
            return Fail("Unable to update load tracking uid to table.");
    }
    // Raises when the rows would go, or went, into a database file another
    // program removed or replaced; the run ends with that text.
    MAdoHelper::CommitIntoDatabaseInUse(
        *conn_, [&] { tx.commit(); }, "The restore of load #" + id);
    return true;
}

bool CLoadArchiveRestorePurge::RunArchive(std::vector<CLoadArchiveEntry>& list, bool purge) {
    cancel_ = false;
    if (!conn_) return Fail("The ADO Connection reference has not been set.");
    if (!settings_) return Fail("The Config Settings reference has not been set.");
    if (!ReadRunSettings("archived", "Archive", /*LockWait=*/true)) return false;
    CLoadArchiveMgrDB mgr;
    mgr.SetAdoConnectionRef(conn_);
    mgr.SetConfigSettingsRef(settings_);
    mgr.ArchiveProgress = [this](vb::Currency bytes, bool& cancel) {
        if (events_)
            events_->EventArchiveProgress(-1, "*", nullptr, -1, -1,
                                          bytes.scaled / vb::Currency::Scale, cancel_);
        cancel = cancel_;
    };

    // The archive folder.
    const std::string& archivePath = stored_.archivePath;
    const std::string expected = settings_->ArchivePathExpected();
    const std::string name = LastFolderName(archivePath);
    const std::string expectedName = LastFolderName(expected);
    if (name != expectedName && events_) {
        bool cancel = false;
        events_->EventUnexpectedArchivePath(name, expectedName, archivePath, expected, cancel);
        if (cancel) return Fail(kUserCancelled);
    }
    std::error_code ec;
    MArchiveRunFiles::RunFolder run;
    if (!MakeRunFolder(archivePath, run, true)) return false;

    // The archive priority while the run works, Normal again at its end
    // (changed only when it can be set back).
    ApplyArchivePriority();

    // The archive names the database its loads come from.
    std::string identity;
    if (!DatabaseIdentity(identity)) return false;

    // An archive a run left unrecorded is recorded first; when it holds every
    // load of this run, it is this run's archive and no second one is made.
    {
        std::map<int32_t, CLoadArchiveEntry> recorded;
        if (!RecordInterruptedArchives(archivePath, recorded)) return false;
        const auto first = recorded.find(list.front().LoadTrackingUID());
        const bool covered =
            first != recorded.end() &&
            std::all_of(list.begin(), list.end(), [&](const CLoadArchiveEntry& e) {
                const auto at = recorded.find(e.LoadTrackingUID());
                return at != recorded.end() &&
                       at->second.ArchiveLocation() == first->second.ArchiveLocation();
            });
        if (covered) {
            const std::string name = first->second.ArchiveLocation();
            for (auto& e : list) {
                e.SetDateArchived(recorded.at(e.LoadTrackingUID()).DateArchived());
                e.SetArchiveLocation(name);
            }
            RemoveSupersededArchives(archivePath, identity);
            return purge ? RunPurge(list, run.path(), identity) : true;
        }
    }

    // Reserve the archive's name: neither the final name (in any case) nor
    // its partial twin may exist; the partial file is created exclusively.
    MArchiveRunFiles::Reservation partial;
    {
        std::string error;
        if (!partial.Reserve(archivePath, ArchiveBaseName(list), error)) return Fail(error);
    }
    const std::string finalName = partial.FinalName();
    const fs::path contents = run.path() / "Contents.xml";

    // From here on the run tells what it removes at its end.
    const AtScopeEnd cleanUp{[&] {
        auto message = [this](const std::string& msg) {
            if (events_) events_->EventMessage(msg);
        };
        message("Removing temporary work files...");
        std::error_code gone;
        for (const auto& e : list) {
            const fs::path data = run.path() / CLoadArchiveFileEntry::DataFileOf(e.LoadTrackingUID());
            const auto companion =
                CLoadArchiveFileEntry::CompanionFilesOf(e.FileType(), e.LoadTrackingUID());
            const bool hasCompanion =
                !companion.empty() && fs::exists(run.path() / companion.Data, gone);
            if (!fs::exists(data, gone) && !hasCompanion) continue;
            message("Removing work file for load #" + std::to_string(e.LoadTrackingUID()) + "...");
            fs::remove(data, gone);
            if (hasCompanion) fs::remove(run.path() / companion.Data, gone);
        }
        if (fs::exists(contents, gone)) {
            message("Removing contents file...");
            fs::remove(contents, gone);
        }
        if (!partial.Kept()) {
            message("Removing archive file...");
            partial.RemovePartial();
        }
        message("");
    }};

    // The contents file.
    Progress(0, "Generating contents file", nullptr, -1, -1);
    const vb::Date now = host::Now();
    for (auto& e : list) {
        e.SetDateArchived(now);
        e.SetArchiveLocation(finalName);
    }
    {
        const std::unique_ptr<CArchiveFileWriter> file =
            FileWriterFactory ? FileWriterFactory() : std::make_unique<CArchiveFileWriter>();
        if (!file->WriteNewFile(contents, MArchiveContents::Write(list, identity)))
            return Fail("Unable to create Contents.xml file.");
    }
    for (const auto& e : list)
        if (CLoadArchiveFileEntry::FormatFileOf(e.FileType()).empty())
            return Fail("Unkown file type '" + e.FileType() + "'");

    // The shipped format files go into the archive beside the contents file
    // (the loads are unloaded with them below).
    const fs::path formats = FormatFilesFolder();
    CFileSystemFileList formatFiles;
    formatFiles.Initialize((formats / "SSFormat_*.txt").string());
    if (formatFiles.FileCount() == 0)
        return Fail("No format files are available in '" + formats.string() + "'");

    const std::unique_ptr<CZipArchiver> writer = MakeZipArchiver();
    CZipArchiver& zip = *writer;
    zip.SetZipFilename(partial.PartialPath().string());
    zip.SetCompressionMethod(ZipMethod::Stored);
    zip.SetFilesToProcess(contents.string());
    for (long i = 1; i <= formatFiles.FileCount(); ++i)
        zip.AddFilesToProcess((formats / formatFiles.FileAt(i).FileName).string());
    Progress(0, "Compressing contents file", nullptr, -1, -1);
    if (const int32_t code = zip.Zip(); code != 0)
        return Fail("Compression failed: " + MXceedHelper::ZipResultText(code));

    // Unload each load, counting its rows first, straight into a zip of its
    // own in the run folder: the rows are compressed on another thread while
    // the unload goes on, and never lie uncompressed on disk. The archive
    // takes all of them in one write at the end (a write per load would copy
    // the loads before it again each time).
    const std::string& type = stored_.compressionType;
    const int32_t level = stored_.compressionLevel;
    const int32_t method = type == "NONE"             ? ZipMethod::Stored
                           : type == "BURROWSWHEELER" ? ZipMethod::BurrowsWheeler
                                                      : ZipMethod::Deflate;
    std::vector<std::string> loadZips;
    const auto n = static_cast<int32_t>(list.size());
    std::vector<long> counted(list.size(), 0), countedLinks(list.size(), 0);
    for (int32_t k = 0; k < n; ++k) {
        const CLoadArchiveEntry& entry = list[static_cast<std::size_t>(k)];
        const int32_t p = Percent(k, n);
        Progress(p, "Unloading from database...", &entry, n, k);
        if (cancel_) return Fail(kUserCancelled);
        const std::string id = std::to_string(entry.LoadTrackingUID());
        const std::size_t at = static_cast<std::size_t>(k);
        const std::string dataName = CLoadArchiveFileEntry::DataFileOf(entry.LoadTrackingUID());
        // A summary load's links to detail rows, an ident load's identifiers
        // travel with it.
        const auto companion =
            CLoadArchiveFileEntry::CompanionFilesOf(entry.FileType(), entry.LoadTrackingUID());
        const fs::path links = run.path() / companion.Data;
        const bool hasLinks = !companion.empty();
        // The rows are counted and unloaded as the load was at one moment,
        // and compressed into a zip of the load's own as they come. On SQLite
        // a transaction holds every other program's writes back while it
        // lasts: there the rows are counted and copied into the connection's
        // temporary database in one transaction, which ends before the copy
        // is unloaded and compressed; elsewhere they are counted and
        // unloaded in one transaction, which holds no writer back.
        std::string failure;
        // False with the failure text when the rows unloaded differ from those counted.
        const auto same = [&](long inDb, long unloaded, const char* rows) {
            if (inDb == unloaded) return true;
            failure = "Verification of load #" + id + " failed: " + std::to_string(inDb) + rows +
                      " in the database, " + std::to_string(unloaded) + " unloaded";
            return false;
        };
        const auto unload = [&](std::ostream& out) {
            // On SQLite the transaction's begin meets another program's lock.
            std::optional<ado::Transaction> reading;
            try {
                reading.emplace(*conn_);
            } catch (const std::exception& e) {
                if (!conn_->LockWaitEnded()) throw;
                failure = NothingArchived(e.what());
                return false;
            }
            counted[at] = mgr.CountLoadRows(entry);
            if (hasLinks) countedLinks[at] = mgr.CountCompanionRows(entry);
            bool copied = false;
            if (!mgr.CopyLoadRows(entry, copied)) {
                failure = mgr.LastErrorMessage();
                return false;
            }
            if (copied) reading->commit();
            long written = 0;
            if (!mgr.ArchiveLoadByEntry(
                    entry, (formats / CLoadArchiveFileEntry::FormatFileOf(entry.FileType())).string(),
                    out, (run.path() / dataName).string(), written)) {
                failure = mgr.LastErrorMessage();
                return false;
            }
            if (!same(counted[at], written, " rows")) return false;
            if (hasLinks) {
                long linksWritten = 0;
                if (!mgr.ArchiveCompanionByEntry(entry, (formats / companion.Format).string(),
                                                 links.string(), linksWritten)) {
                    failure = mgr.LastErrorMessage();
                    return false;
                }
                if (!same(countedLinks[at], linksWritten, " link rows")) return false;
            }
            reading->commit();
            mgr.DropLoadRowCopies();
            Progress(p, "Compressing unloaded file...", &entry, n, k);
            return !cancel_;
        };
        const std::unique_ptr<CZipArchiver> one = MakeZipArchiver();
        one->SetCompressionLevel(level);
        one->SetCompressionMethod(method);
        const fs::path loadZip = run.path() / (id + ".zip");
        one->SetZipFilename(loadZip.string());
        int32_t code = one->ZipStream(dataName, unload);
        if (!failure.empty()) {
            mgr.DropLoadRowCopies();  // their space is given back at once
            cancel_ = true;
            return Fail(failure);
        }
        if (code == ZipResult::Aborted && cancel_) return Fail(kUserCancelled);
        if (code == 0) {
            loadZips.push_back(loadZip.string());
            if (hasLinks) {
                const fs::path linksZip = run.path() / (id + "_links.zip");
                one->SetZipFilename(linksZip.string());
                one->SetFilesToProcess(links.string());
                code = one->Zip();
                if (code == 0) loadZips.push_back(linksZip.string());
                fs::remove(links, ec);
            }
        }
        if (code != 0) return Fail("Compression of load failed: " + MXceedHelper::ZipResultText(code));
    }
    if (const int32_t code = zip.AddMembersOf(loadZips); code != 0)
        return Fail("Compression of load failed: " + MXceedHelper::ZipResultText(code));
    for (const auto& loadZip : loadZips) fs::remove(loadZip, ec);

    // Verify the archive as a restore would read it.
    Progress(100, "", nullptr, n, n);
    Progress(100, "Verifying data files for loads...", nullptr, n, n);
    const std::unique_ptr<CZipArchiver> verifier = MakeZipArchiver();
    CZipArchiver& reader = *verifier;
    reader.SetZipFilename(partial.PartialPath().string());
    std::vector<std::string> members;
    if (reader.ListContents(members) != 0) {
        cancel_ = true;
        return Fail("Unable to get a list of files in the archive");
    }
    std::set<std::string> upper;
    for (const auto& m : members) upper.insert(MArchiveText::Upper(m));
    for (const auto& e : list)
        if (!upper.count(MArchiveText::Upper(CLoadArchiveFileEntry::DataFileOf(e.LoadTrackingUID())))) {
            cancel_ = true;
            return Fail("There is at least one missing data files in the archive");
        }
    std::string contentsBack, identityBack;
    std::vector<CLoadArchiveEntry> entriesBack;
    std::string error;
    if (reader.ReadMember("Contents.xml", contentsBack) != 0 ||
        !MArchiveContents::Read(contentsBack, entriesBack, error, &identityBack) ||
        entriesBack.size() != list.size()) {
        cancel_ = true;
        return Fail("Verification of the contents file failed: it does not read back as written.");
    }
    const fs::path check = run.path() / "verify";
    fs::create_directory(check, ec);
    reader.SetUnzipToFolder(check.string());
    const auto rowsBack = [&](const std::string& formatName, const std::string& dataName) {
        return RowsBack(reader, check, formatName, dataName);
    };
    for (int32_t k = 0; k < n; ++k) {
        const CLoadArchiveEntry& e = list[static_cast<std::size_t>(k)];
        const std::string id = std::to_string(e.LoadTrackingUID());
        if (entriesBack[static_cast<std::size_t>(k)].XMLSerialize() != e.XMLSerialize()) {
            cancel_ = true;
            return Fail("Verification of load #" + id +
                        " failed: the contents file does not list it as written.");
        }
        const std::string formatName = CLoadArchiveFileEntry::FormatFileOf(e.FileType());
        const std::string dataName = CLoadArchiveFileEntry::DataFileOf(e.LoadTrackingUID());
        const MemberRows back = rowsBack(formatName, dataName);
        if (back.code != 0) {
            cancel_ = true;
            return Fail("Verification of load #" + id + " failed: " + MXceedHelper::ZipResultText(back.code));
        }
        const long inDb = counted[static_cast<std::size_t>(k)];
        if (back.rows != inDb) {
            cancel_ = true;
            return Fail("Verification of load #" + id + " failed: " + std::to_string(inDb) +
                        " rows in the database, " + std::to_string(back.rows) + " in the archive" +
                        (back.rows < 0 ? " (" + back.error + ")" : std::string()));
        }
        const auto companion =
            CLoadArchiveFileEntry::CompanionFilesOf(e.FileType(), e.LoadTrackingUID());
        if (companion.empty()) continue;
        const MemberRows links = rowsBack(companion.Format, companion.Data);
        if (links.code != 0) {
            cancel_ = true;
            return Fail("Verification of load #" + id + " failed: " + MXceedHelper::ZipResultText(links.code));
        }
        if (links.rows != countedLinks[static_cast<std::size_t>(k)]) {
            cancel_ = true;
            return Fail("Verification of load #" + id + " failed: " +
                        std::to_string(countedLinks[static_cast<std::size_t>(k)]) +
                        " link rows in the database, " + std::to_string(links.rows) +
                        " in the archive");
        }
    }
    if (cancel_) return Fail(kUserCancelled);

    // Give the verified archive its final name.
    const fs::path finalPath = fs::path(archivePath) / finalName;
    if (!FlushPrivateFile(partial.PartialPath()) || !RenameNoReplace(partial.PartialPath(), finalPath))
        return Fail("Unable to give the archive its name '" + finalPath.string() + "'.");
    partial.Keep();
    FlushFolder(archivePath);

    // Mark every load archived, or none; each mark records the identity the
    // archive names, the proof that the archive is this database's. Another
    // program's lock of a registry row is waited for as long as the stored
    // time-out allows, and then named as a lock; the archive stays, and the
    // next run over these loads records it.
    {
        const auto lockReason = [](const std::string& failure) {
            return MAdoHelper::OtherProgramsLockReason(
                failure,
                "the loads were not marked archived. Archive them again when that program has "
                "finished.");
        };
        CTableLoadTracking registry;
        registry.SetAdoConnectionRef(conn_);
        registry.SetConfigSettingsRef(settings_);
        // Told before the transaction begins (on SQLite its begin may wait
        // for another program's lock): no load is marked yet.
        Progress(100, "Updating archive file table...", nullptr, n, 0);
        try {
            ado::Transaction tx(*conn_);
            const CLoadLockWaits lockWaits(*conn_, *settings_->DBInfo(), stored_.lockWaitSeconds);
            for (int32_t k = 0; k < n; ++k) {
                const CLoadArchiveEntry& e = list[static_cast<std::size_t>(k)];
                Progress(100, "Updating archive file table...", &e, n, k);
                if (!registry.SetLoadDateArchived(e.LoadTrackingUID(), finalName, identityBack))
                    return Fail(lockReason(registry.LastErrorMessage()));
            }
            tx.commit();
        } catch (const std::exception& e) {
            // On SQLite the transaction's begin meets the lock.
            if (!MAdoHelper::SaysDatabaseIsBusy(e.what())) throw;
            return Fail(lockReason(e.what()));
        }
    }
    RemoveSupersededArchives(archivePath, identity);
    Progress(100, "", nullptr, n, n);
    if (cancel_) return Fail(kUserCancelled);
    return purge ? RunPurge(list, run.path(), identity) : true;
}

}  // namespace tavo
