/*
 * Keeps one mark per running load, as a byte-range lock on SQLite or an advisory lock on
 * PostgreSQL. The lookup of the lock file or table id is done once, on first need, and taking or
 * reading marks depends on it. Marks taken are also recorded in a multiset, which tells a release
 * whether there is anything to give up and whether another registration of the same load remains.
 * Reading marks asks the system or the server instead of that record, so marks of other holders
 * are seen too.
 */
#include "usage/CLoadRunLocks.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "platform/MAdoHelper.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

constexpr long kFileAccessError = 75;

// Reads errno for the text, so it has to be called before another system call can overwrite it.
[[noreturn]] void RaiseFileError(const std::string& what, const std::string& file) {
    throw vb::RuntimeError(kFileAccessError,
                           what + " '" + file + "': " + std::strerror(errno));
}

/// The two-key advisory lock arguments of load `id` in table `oid`.
std::string LockKeys(int64_t oid, int32_t id) {
    // PostgreSQL's two-key locks take signed 32-bit integers while an oid is unsigned, so large
    // oids wrap: 3000000000 becomes -1294967296. The bits stay the same, and `Running` compares
    // them as unsigned again.
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(oid))) + "," +
           std::to_string(id);
}

/// One byte at offset `id`, of lock kind `type`.
struct flock Byte(short type, int32_t id) {
    // Zeroed as a whole because the open-file-description lock commands require l_pid to be 0. The
    // byte need not exist: a lock may lie past the end of the file, so load 42 locks byte 42 of an
    // empty file.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = id;
    lock.l_len = 1;
    return lock;
}

}  // namespace

CLoadRunLocks::CLoadRunLocks(std::shared_ptr<ado::Connection> Conn, EDBType Kind,
                             std::string Table)
    : conn_(std::move(Conn)), kind_(Kind), table_(std::move(Table)) {}

// `Release` erases an id before it talks to the server, so the loop moves on with every pass and
// ends even when a statement fails.
CLoadRunLocks::~CLoadRunLocks() {
    if (kind_ == EDBType_PostgreSQL) {
        while (!held_.empty()) {
            try {
                Release(*held_.begin());
            } catch (...) {
                // The session is gone, and its locks with it.
                held_.clear();
            }
        }
    }
    if (fd_ >= 0) ::close(fd_);  // drops every mark of the descriptor
}

void CLoadRunLocks::Resolve() {
    if (resolved_) return;
    // Set before the queries, so the lookup is tried once per object, whatever it finds.
    resolved_ = true;
    if (kind_ == EDBType_SQLite) {
        auto rs = conn_->Execute("PRAGMA database_list");
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            if (vb::CStr(rs->Fields("name").Value()) != "main") continue;
            const std::string file = vb::CStr(rs->Fields("file").Value());
            if (file.empty()) return;  // a database in memory
            std::error_code ec;
            // Resolves symbolic links and relative parts, so that processes opening the database
            // by different paths arrive at the same lock file.
            const std::filesystem::path path = std::filesystem::weakly_canonical(file, ec);
            databaseFile_ = (ec ? std::filesystem::path(file) : path).string();
            lockFile_ = databaseFile_ + "-loadlocks";
            supported_ = true;
        }
        return;
    }
    if (kind_ == EDBType_PostgreSQL) {
        // to_regclass gives NULL for an unknown table instead of raising an error; the object then
        // stays unsupported.
        auto rs = conn_->Execute("SELECT CAST(CAST(to_regclass('" + MAdoHelper::QuoteSqlString(table_) + "'" +
                                 ") AS oid) AS bigint) AS TableOid");
        if (!rs || rs->Eof()) return;
        const vb::Variant oid = rs->Fields(0L).Value();
        if (oid.IsNull()) return;
        tableOid_ = static_cast<int64_t>(vb::CDbl(oid));
        supported_ = true;
    }
}

bool CLoadRunLocks::WriteLockIsFree() {
    Resolve();
    if (kind_ != EDBType_SQLite || databaseFile_.empty()) return true;
    sqlite3* db = nullptr;
    // Opened without the create flag, so a missing database file is not made by this probe.
    if (sqlite3_open_v2(databaseFile_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return true;  // the statements that follow tell why the file cannot be used
    }
    // BEGIN IMMEDIATE asks for the write lock at once. A new connection has no busy time-out, so a
    // held lock is reported without waiting.
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The low byte is the primary result code; an extended code such as 261 (5 + 256) still counts
    // as SQLITE_BUSY. Other errors count as free.
    return (rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED;
}

bool CLoadRunLocks::Supported() {
    Resolve();
    return supported_;
}

int CLoadRunLocks::OpenLockFile() const {
    // O_EXCL lets just one process succeed in creating the file, and that one sets the
    // permissions; the others get EEXIST and open the existing file below.
    int fd = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // Whoever may use the database may mark its loads.
        struct stat db {};
        // fchmod is needed because the mode given to open is narrowed by the umask. The mask keeps
        // read and write bits only: a 0750 database gives a 0640 lock file.
        if (::stat(databaseFile_.c_str(), &db) == 0) ::fchmod(fd, db.st_mode & 0666);
        return fd;
    }
    if (errno != EEXIST) RaiseFileError("Unable to create the load lock file", lockFile_);
    fd = ::open(lockFile_.c_str(), O_RDWR | O_CLOEXEC);
    // Read access is enough for a shared lock, so a user who may not write the file can still mark
    // loads.
    if (fd < 0 && errno == EACCES) fd = ::open(lockFile_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseFileError("Unable to open the load lock file", lockFile_);
    return fd;
}

bool CLoadRunLocks::Hold(int32_t LoadTrackingUID) {
    if (!Supported()) return false;
    if (kind_ == EDBType_SQLite) {
        if (fd_ < 0) fd_ = OpenLockFile();
        struct flock lock = Byte(F_RDLCK, LoadTrackingUID);
        // Does not wait. Shared locks do not conflict with each other, so several holders can mark
        // the same load.
        if (::fcntl(fd_, F_OFD_SETLK, &lock) != 0)
            RaiseFileError("Unable to mark load #" + std::to_string(LoadTrackingUID) +
                               " as running in",
                           lockFile_);
        held_.insert(LoadTrackingUID);
        return true;
    }
    // The server stacks repeated locks of one session, and `held_` gets one entry for each, so
    // every successful `Hold` needs its own `Release`.
    auto rs = conn_->Execute("SELECT pg_try_advisory_lock(" + LockKeys(tableOid_, LoadTrackingUID) +
                             ") AS Held");
    if (!rs || rs->Eof() || !vb::CBool(rs->Fields(0L).Value())) return false;
    held_.insert(LoadTrackingUID);
    return true;
}

void CLoadRunLocks::Release(int32_t LoadTrackingUID) {
    const auto at = held_.find(LoadTrackingUID);
    if (at == held_.end()) return;
    held_.erase(at);
    if (kind_ == EDBType_SQLite) {
        // File locks do not stack: one unlock would end the mark for all registrations of this id.
        // With two entries for load 42 the first release stops here and the second unlocks.
        if (held_.count(LoadTrackingUID) != 0) return;  // still held through another registration
        struct flock lock = Byte(F_UNLCK, LoadTrackingUID);
        ::fcntl(fd_, F_OFD_SETLK, &lock);
        return;
    }
    conn_->Execute("SELECT pg_advisory_unlock(" + LockKeys(tableOid_, LoadTrackingUID) + ")");
}

std::set<int32_t> CLoadRunLocks::Running(const std::set<int32_t>& Ids) {
    std::set<int32_t> running;
    if (Ids.empty() || !Supported()) return running;
    if (kind_ == EDBType_SQLite) {
        // A descriptor of its own, so that the marks of this object count too.
        const int fd = OpenLockFile();
        for (int32_t id : Ids) {
            // Asks whether an exclusive lock would be possible, without taking it. Any shared mark
            // conflicts and is reported; F_UNLCK means that nobody holds the byte.
            struct flock lock = Byte(F_WRLCK, id);
            if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
                // Closing the descriptor may change errno, which the error text is built from.
                const int error = errno;
                ::close(fd);
                errno = error;
                RaiseFileError("Unable to read the load marks of", lockFile_);
            }
            if (lock.l_type != F_UNLCK) running.insert(id);
        }
        ::close(fd);
        return running;
    }
    // For two-key locks pg_locks shows objsubid 2, the first key in classid and the second in
    // objid, both unsigned. The database is compared because table ids are unique only within one.
    auto rs = conn_->Execute(
        "SELECT CAST(objid AS bigint) AS LoadId FROM pg_locks WHERE locktype='advisory' AND "
        "objsubid=2 AND CAST(classid AS bigint)=" +
        std::to_string(static_cast<uint32_t>(tableOid_)) +
        " AND database=(SELECT oid FROM pg_database WHERE datname=current_database())");
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        // Turns the unsigned objid back into the signed id that `LockKeys` sent.
        const auto id = static_cast<int32_t>(static_cast<uint32_t>(vb::CDbl(rs->Fields(0L).Value())));
        if (Ids.count(id) != 0) running.insert(id);
    }
    return running;
}

}  // namespace tavo
