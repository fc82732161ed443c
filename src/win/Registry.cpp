/*
 * Stores typed values under key paths in SQLite files, one per hive, and hands failures back as
 * Windows codes. A public call goes through WriteTransaction or ReadTransaction, which opens a
 * HiveFile, begins a transaction and passes a HiveBatch to the work; the batch turns names into
 * row ids and values into column data. Inside, failures travel as thrown RegFailure objects until
 * a catch turns them into a code and leaves the reason in a thread-local string. That string and
 * the count of committed writes are the state that outlives a call, as the connection is closed
 * when the call ends.
 */
#include "win/Registry.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/SqliteStatement_p.h"

namespace tavo::win {

// `t` must be SZ or ExpandSZ: Encode picks the field to store by type, so with Binary it would
// write the empty `bytes` and drop the text.
RegData RegData::String(std::string name, std::string value, RegType t) {
    RegData d;
    d.name = std::move(name);
    d.type = t;
    d.text = std::move(value);
    return d;
}

RegData RegData::DWord(std::string name, uint32_t value) {
    RegData d;
    d.name = std::move(name);
    d.type = RegType::DWord;
    d.dword = value;
    return d;
}

RegData RegData::Multi(std::string name, std::vector<std::string> values) {
    RegData d;
    d.name = std::move(name);
    d.type = RegType::MultiSZ;
    d.multi = std::move(values);
    return d;
}

// `t` must be None, Binary or a number RegType does not list, since Encode takes `bytes` for those
// alone.
RegData RegData::Bytes(std::string name, RegType t, std::vector<uint8_t> bytes) {
    RegData d;
    d.name = std::move(name);
    d.type = t;
    d.bytes = std::move(bytes);
    return d;
}

namespace {

/// A store failure with the Windows code it reports and the store's own
/// reason (SQLite's or the system's text; "" when the code says it all).
struct RegFailure {
    long code;
    std::string reason;
};

/// The reason of the last failing call of this thread (Registry::LastFailureReason).
thread_local std::string lastFailureReason;
/// Writes committed by this process, for Registry::CommittedWrites.
std::atomic<uint64_t> committedWrites{0};

// Missing permission and a read-only file system become 5; any other errno, such as ENOSPC,
// becomes 1011, and the system's text then tells the cases apart.
long CodeOfErrno(int err) {
    return err == EACCES || err == EROFS ? RegAccessDenied : RegCantOpen;
}

/// Keeps the failure's reason for LastFailureReason; its code.
long Noted(const RegFailure& failure) {
    lastFailureReason = failure.reason;
    return failure.code;
}

long CodeOfSqlite(int rc) {
    // The low byte of an extended SQLite code is its primary code, so SQLITE_READONLY_DBMOVED (8 +
    // 4 * 256 = 1032) is masked to 8 and matches SQLITE_READONLY. Busy, full and damaged files
    // take the default.
    switch (rc & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return RegAccessDenied;
        default:
            return RegCantOpen;
    }
}

/// The comparison form of a key or value name: ASCII letters and the letters
/// of Latin-1 (the characters the single-byte code page shares with Unicode's
/// U+00C0..U+00DE) lower-cased, everything else kept.
std::string Fold(std::string_view name) {
    // Works on the UTF-8 bytes and keeps the length, which SameName relies on. The result is
    // stored in the `fold` columns, so a change here would leave names already in a hive
    // unfindable under the new form.
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // In UTF-8 these letters are 0xC3 and a second byte, with the lower case 0x20 higher:
            // C3 80 (U+00C0) becomes C3 A0 (U+00E0). 0x97 is the multiplication sign, which has no
            // case, and 0x9F, the sharp s, lies past the range.
            auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                out[i + 1] = static_cast<char>(next + 0x20);
            // Steps over the second byte, which has been dealt with.
            ++i;
        }
    }
    return out;
}

/// The names of a key path "A\B\C"; empty parts (leading, trailing or doubled
/// separators) are dropped.
std::vector<std::string> SplitPath(const std::string& key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // For "\A\\B" the parts found are "" (0 to 0), "A" (1 to 2), "" (3 to 3) and "B" (4 to 5), and
    // the empty ones are skipped; start then is 6, past the size of 5, and the loop ends. An empty
    // key gives no parts, which Find takes as the root.
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos) end = key.size();
        if (end > start) parts.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Plugs the store's failure type into the shared statement wrapper. It gets the code alone,
// without the connection, so the reason is SQLite's general text for that code.
struct ThrowRegFailure {
    [[noreturn]] void operator()(int rc) const {
        throw RegFailure{CodeOfSqlite(rc), sqlite3_errstr(rc)};
    }
};
using Statement = detail::SqliteStatement<ThrowRegFailure>;

void Exec(sqlite3* db, const char* sql) {
    detail::SqliteExec<ThrowRegFailure>(db, sql);
}

constexpr int SchemaVersion = 1;
// The root has no row in `keys`; top-level keys just carry it as parent. SQLite numbers new rows
// from 1, so no stored key gets this id.
constexpr int64_t RootId = 0;
/// How long a call waits for another process's write before it gives up.
constexpr int BusyTimeoutMs = 60'000;

void MakeDirs(const std::filesystem::path& dir) {
    int error = 0;
    std::filesystem::path failed;
    if (!Registry::MakePrivateFolder(dir, error, &failed))
        throw RegFailure{CodeOfErrno(error), "the folder '" + failed.string() +
                                                 "' cannot be made: " + std::strerror(error)};
}

/// One open hive file; closed with the object.
class HiveFile {
  public:
    /// Opens the hive for reading. False when the file does not exist yet: the
    /// hive is then empty and nothing is created.
    bool OpenForRead(Hive hive) {
        auto path = Registry::HivePath(hive);
        if (::access(path.c_str(), F_OK) != 0) return false;
        // A file this user may not write is still readable this way. Neither flag lets SQLite
        // create the file, so one that vanishes after the check gives an error and not a new hive.
        int flags =
            ::access(path.c_str(), W_OK) == 0 ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        Open(path, flags);
        return true;
    }

    /// Opens the hive for writing, creating its folder (0700) and file (0600).
    void OpenForWrite(Hive hive) {
        auto path = Registry::HivePath(hive);
        MakeDirs(path.parent_path());
        // The file is made here, not by SQLite, so that it has mode 0600 from the start; SQLite
        // takes an empty file as a new database. EEXIST is the usual case of a hive already there,
        // whose mode is left alone.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != EEXIST) {
            // Saved first, because later library calls may change errno.
            const int err = errno;
            throw RegFailure{CodeOfErrno(err), std::strerror(err)};
        }
        Open(path, SQLITE_OPEN_READWRITE);
    }

    // Closing a null handle does nothing, which covers a hive without a file. Closing also rolls
    // back a transaction still open, and needs the statements finalized before; the batch methods
    // keep theirs local.
    ~HiveFile() { sqlite3_close(db_); }

    sqlite3* db() const { return db_; }

    // Gives 0 for a file whose tables were never committed, as that is SQLite's initial
    // user_version.
    int Version() {
        Statement s(db_, "PRAGMA user_version");
        return s.Step() ? static_cast<int>(s.Int(0)) : 0;
    }

    /// Makes the tables when the hive is new; call inside a write transaction.
    void EnsureSchema() {
        // The version is set in the same transaction as the tables, so a rollback takes back both
        // and the hive goes on reading as empty. The UNIQUE pairs allow one entry per folded name,
        // and SetValue's ON CONFLICT needs the one on `vals`.
        if (Version() >= SchemaVersion) return;
        Exec(db_,
             "CREATE TABLE IF NOT EXISTS keys("
             " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
             " fold TEXT NOT NULL, UNIQUE(parent, fold));"
             "CREATE TABLE IF NOT EXISTS vals("
             " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name TEXT NOT NULL,"
             " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB, UNIQUE(key, fold));"
             "PRAGMA user_version = 1;");
    }

  private:
    void Open(const std::filesystem::path& path, int flags) {
        // NOMUTEX means that one connection must not be used by two threads at once; each call has
        // its own. After a failed open SQLite may still have set `db_`, and the destructor
        // releases it.
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) throw RegFailure{CodeOfSqlite(rc), sqlite3_errstr(rc)};
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
    }

    sqlite3* db_ = nullptr;
};

/// The operations of the store on one open hive. Used inside a transaction:
/// a write one for the writes and Transact, a read one for the reads.
class HiveBatch : public Registry::Batch {
  public:
    /// `empty`: the hive has no tables yet, so every key but the root is missing.
    HiveBatch(sqlite3* db, bool empty) : db_(db), empty_(empty) {}

    // A key that exists already is a success too, and nothing is inserted.
    long CreateKey(const std::string& key) override {
        return Guard([&] {
            FindOrCreate(key);
            return RegOk;
        });
    }

    bool KeyExists(const std::string& key) override {
        bool exists = false;
        Guard([&] {
            // Stays false when Find throws; the bool cannot carry a code, so the failure shows
            // just in the reason Guard keeps.
            exists = Find(key) >= 0;
            return RegOk;
        });
        return exists;
    }

    long DeleteKey(const std::string& key) override {
        return Guard([&]() -> long {
            int64_t id = Find(key);
            if (id < 0) return RegFileNotFound;
            // The root is tested first, so on an empty hive HasSubkeys does not query a table that
            // is not there.
            if (id == RootId || HasSubkeys(id)) return RegAccessDenied;
            // The tables have no foreign key, so the values must be deleted by hand. SQLite may
            // give a freed id to the next key: with 7 the highest id, deleting key 7 and creating
            // another yields 7 again, and values left behind would show up in it.
            Statement(db_, "DELETE FROM vals WHERE key = ?").Bind(1, id).Step();
            Statement(db_, "DELETE FROM keys WHERE id = ?").Bind(1, id).Step();
            return RegOk;
        });
    }

    long EnumKeys(const std::string& key, std::vector<std::string>& names) override {
        names.clear();
        return Guard([&]() -> long {
            int64_t id = Find(key);
            if (id < 0) return RegFileNotFound;
            // On an empty hive just the root gets this far; it exists but has no subkeys.
            if (empty_) return RegOk;
            Statement s(db_, "SELECT name FROM keys WHERE parent = ? ORDER BY fold");
            s.Bind(1, id);
            while (s.Step()) names.push_back(s.Bytes(0));
            return RegOk;
        });
    }

    long EnumValues(const std::string& key, std::vector<RegData>& values) override {
        values.clear();
        return Guard([&]() -> long {
            int64_t id = Find(key);
            if (id < 0) return RegFileNotFound;
            if (empty_) return RegOk;
            // An overwritten value keeps its row and so its place, while one deleted and written
            // again gets a higher id and moves to the end.
            Statement s(db_, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id");
            s.Bind(1, id);
            while (s.Step()) values.push_back(Decode(s));
            return RegOk;
        });
    }

    long QueryValue(const std::string& key, const std::string& name, RegData& out) override {
        return Guard([&]() -> long {
            int64_t id = Find(key);
            // The root is found even in an empty hive, yet there is no `vals` table to ask. `out`
            // keeps its old content unless a row is found.
            if (id < 0 || empty_) return RegFileNotFound;
            Statement s(db_, "SELECT name, type, data FROM vals WHERE key = ? AND fold = ?");
            s.Bind(1, id).Bind(2, Fold(name));
            if (!s.Step()) return RegFileNotFound;
            out = Decode(s);
            return RegOk;
        });
    }

    long SetValue(const std::string& key, const RegData& value) override {
        return Guard([&] {
            // Creates the missing keys along the path first, in the same transaction, so they
            // vanish again if it is rolled back.
            int64_t id = FindOrCreate(key);
            // The name keeps the case it was first written in, and the value
            // its place in the key's order.
            Statement s(db_,
                        "INSERT INTO vals(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?) "
                        "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, "
                        "data = excluded.data");
            s.Bind(1, id).Bind(2, value.name).Bind(3, Fold(value.name));
            s.Bind(4, static_cast<int64_t>(value.type));
            Encode(s, 5, value);
            s.Step();
            return RegOk;
        });
    }

    long DeleteValue(const std::string& key, const std::string& name) override {
        return Guard([&]() -> long {
            int64_t id = Find(key);
            if (id < 0 || empty_) return RegFileNotFound;
            Statement s(db_, "DELETE FROM vals WHERE key = ? AND fold = ?");
            s.Bind(1, id).Bind(2, Fold(name));
            s.Step();
            // Counts the rows of the DELETE just finished, so no other write may come between it
            // and this line.
            return sqlite3_changes(db_) > 0 ? RegOk : RegFileNotFound;
        });
    }

  private:
    // Turns a RegFailure into a return code, so `work` in Transact has to pass that code on for
    // the transaction to roll back. Other exceptions, such as std::bad_alloc, go through to
    // WriteTransaction, which rolls back and rethrows.
    template <class F>
    long Guard(F&& f) {
        try {
            return f();
        } catch (const RegFailure& failure) {
            return Noted(failure);
        }
    }

    /// The id of a key, -1 when it does not exist.
    int64_t Find(const std::string& key) {
        // Walks down from the root, one lookup per part: for "A\B" it looks for "A" under 0, then
        // "B" under the id of "A". A path without parts gives the root, also in an empty hive.
        int64_t id = RootId;
        for (const auto& part : SplitPath(key)) {
            if (empty_) return -1;
            id = Child(id, part);
            if (id < 0) return -1;
        }
        return id;
    }

    // Like Find, but inserts each missing part under the id reached so far, so a parent's row
    // exists before its child's. Names keep the case given at that first insert.
    int64_t FindOrCreate(const std::string& key) {
        if (empty_) throw RegFailure{RegAccessDenied, ""};  // a read-only batch
        int64_t id = RootId;
        for (const auto& part : SplitPath(key)) {
            int64_t child = Child(id, part);
            if (child < 0) {
                Statement s(db_, "INSERT INTO keys(parent, name, fold) VALUES(?, ?, ?)");
                s.Bind(1, id).Bind(2, part).Bind(3, Fold(part));
                s.Step();
                // `id` is an INTEGER PRIMARY KEY and thus the rowid; it must be read before
                // anything else is inserted on this connection.
                child = sqlite3_last_insert_rowid(db_);
            }
            id = child;
        }
        return id;
    }

    // Matches the folded name, so "Soft" and "SOFT" are one key; UNIQUE(parent, fold) means at
    // most one row fits.
    int64_t Child(int64_t parent, const std::string& name) {
        Statement s(db_, "SELECT id FROM keys WHERE parent = ? AND fold = ?");
        s.Bind(1, parent).Bind(2, Fold(name));
        return s.Step() ? s.Int(0) : -1;
    }

    bool HasSubkeys(int64_t id) {
        Statement s(db_, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
        s.Bind(1, id);
        return s.Step();
    }

    // Decode must mirror this choice of form for each type, as hives already written hold data in
    // it. A type number the enum does not list passes the switch and is stored as raw bytes.
    static void Encode(Statement& s, int col, const RegData& v) {
        switch (v.type) {
            case RegType::SZ:
            case RegType::ExpandSZ:
                s.BindBlob(col, v.text.data(), v.text.size());
                return;
            case RegType::DWord:
                // Widening an unsigned value keeps it positive: 0xFFFFFFFF is stored as 4294967295
                // and cut back to 32 bits in Decode.
                s.Bind(col, static_cast<int64_t>(v.dword));
                return;
            case RegType::MultiSZ: {
                // Each string followed by one NUL, so empty strings survive.
                std::string joined;
                // {"a", "", "b"} becomes the five bytes a, NUL, NUL, b, NUL, while an empty list
                // becomes no bytes and so differs from {""}, which is one NUL. The items must hold
                // no NUL themselves, since Decode splits there.
                for (const auto& item : v.multi) {
                    joined += item;
                    joined += '\0';
                }
                s.BindBlob(col, joined.data(), joined.size());
                return;
            }
            case RegType::None:
            case RegType::Binary:
                break;
        }
        s.BindBlob(col, v.bytes.data(), v.bytes.size());
    }

    static RegData Decode(const Statement& s) {
        RegData d;
        d.name = s.Bytes(0);
        // Keeps numbers outside the enum as they are; such a value comes back with its own type
        // and its data in `bytes`.
        d.type = static_cast<RegType>(static_cast<uint32_t>(s.Int(1)));
        switch (d.type) {
            case RegType::SZ:
            case RegType::ExpandSZ:
                d.text = s.Bytes(2);
                return d;
            case RegType::DWord:
                d.dword = static_cast<uint32_t>(s.Int(2));
                return d;
            case RegType::MultiSZ: {
                std::string joined = s.Bytes(2);
                std::size_t start = 0;
                // Undoes the joining: with a, NUL, NUL, b, NUL the pieces are 0 to 1, 2 to 2 and 3
                // to 4, then start is 5, the size, and no extra empty string is added after the
                // last NUL.
                while (start < joined.size()) {
                    std::size_t end = joined.find('\0', start);
                    // Accepts a last string without its NUL.
                    if (end == std::string::npos) end = joined.size();
                    d.multi.push_back(joined.substr(start, end - start));
                    start = end + 1;
                }
                return d;
            }
            case RegType::None:
            case RegType::Binary:
                break;
        }
        std::string raw = s.Bytes(2);
        d.bytes.assign(raw.begin(), raw.end());
        return d;
    }

    // Borrowed from the HiveFile, which must outlive the batch. Null when the hive has no file;
    // `empty_` is then true, and each method must test it, directly or through Find, before it
    // prepares a statement.
    sqlite3* db_;
    bool empty_;
};

/// `rc`, with the hive file named in front of the reason of a failure that has one.
long WithHive(Hive hive, long rc) {
    // An empty reason stays empty, so a missing key is reported by its code alone. Noted has to
    // run before this, as it overwrites the reason.
    if (rc != RegOk && !lastFailureReason.empty())
        lastFailureReason = Registry::HivePath(hive).string() + ": " + lastFailureReason;
    return rc;
}

/// Runs `work` in a write transaction of the hive: committed when it returns
/// RegOk, rolled back otherwise or when it throws (the exception goes on).
long WriteTransaction(Hive hive, const std::function<long(Registry::Batch&)>& work) {
    // Cleared at the start so that a reason from an earlier call on this thread is not taken for
    // this one's.
    lastFailureReason.clear();
    HiveFile file;
    try {
        file.OpenForWrite(hive);
        // IMMEDIATE takes the write lock at once, so the wait for other processes happens here. A
        // transaction that read first and asked for the lock later could fail as busy halfway
        // through. It also lets one process at a time check and create the tables.
        Exec(file.db(), "BEGIN IMMEDIATE");
        file.EnsureSchema();
    } catch (const RegFailure& failure) {
        // No ROLLBACK is needed when EnsureSchema failed: `file` closes on return, which drops the
        // open transaction.
        return WithHive(hive, Noted(failure));
    }
    HiveBatch batch(file.db(), /*empty=*/false);
    long rc = RegOk;
    try {
        rc = work(batch);
    } catch (...) {
        // Called directly and its result ignored: Exec could throw and replace the exception under
        // way, and after some errors, such as a full disk, SQLite may have rolled back already.
        sqlite3_exec(file.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (rc != RegOk) {
        sqlite3_exec(file.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        return WithHive(hive, rc);
    }
    // The commit can still fail, for instance on a full disk, so success is reported and counted
    // after it and not before.
    int commit = sqlite3_exec(file.db(), "COMMIT", nullptr, nullptr, nullptr);
    if (commit == SQLITE_OK) {
        committedWrites.fetch_add(1, std::memory_order_relaxed);
        return RegOk;
    }
    // Copies the connection's message before the ROLLBACK below, which would replace it.
    const RegFailure failure{CodeOfSqlite(commit), sqlite3_errmsg(file.db())};
    sqlite3_exec(file.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    return WithHive(hive, Noted(failure));
}

/// Runs `work` in a read transaction of the hive; a hive without a file
/// reads as empty.
template <class F>
long ReadTransaction(Hive hive, F&& work) {
    lastFailureReason.clear();
    HiveFile file;
    // Stays true when there is no file; the batch then works with a null connection and answers
    // from this flag.
    bool empty = true;
    try {
        if (file.OpenForRead(hive)) {
            Exec(file.db(), "BEGIN");
            // A file can exist without tables, since OpenForWrite creates it before its
            // transaction commits. As a plain BEGIN takes no lock, this first read fixes the state
            // of the hive that `work` will see.
            empty = file.Version() < SchemaVersion;
        }
    } catch (const RegFailure& failure) {
        return WithHive(hive, Noted(failure));
    }
    HiveBatch batch(file.db(), empty);
    long rc = work(batch);
    // Ends the read and frees its lock; nothing was written, so the result does not matter.
    if (file.db()) sqlite3_exec(file.db(), "COMMIT", nullptr, nullptr, nullptr);
    return WithHive(hive, rc);
}

// Tries $HOME, then the account's entry in the user database, then "/"; an empty $HOME counts as
// unset.
std::filesystem::path HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::filesystem::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

/// True when the folder exists and is writable, or can be made in its parent.
bool Writable(const std::filesystem::path& dir) {
    // Adding files to a folder takes both write and search permission, hence W_OK with X_OK. For a
    // missing folder just the direct parent is checked, so a missing parent gives false.
    if (::access(dir.c_str(), F_OK) == 0) return ::access(dir.c_str(), W_OK | X_OK) == 0;
    return ::access(dir.parent_path().c_str(), W_OK | X_OK) == 0;
}

// "\\HOST" gives "HOST", and a name made of backslashes alone gives "", which IsLocalMachine takes
// as this host.
std::string StripMachine(const std::string& machine) {
    std::size_t start = machine.find_first_not_of('\\');
    return start == std::string::npos ? std::string() : machine.substr(start);
}

}  // namespace

bool Registry::MakePrivateFolder(const std::filesystem::path& dir, int& error,
                                 std::filesystem::path* failed) {
    std::error_code ec;
    if (dir.empty() || std::filesystem::exists(dir, ec)) return true;
    // Makes the parents first, going up until a folder exists or the path is empty, as above a
    // relative "a". When a parent fails, `error` and `failed` describe that parent and the outer
    // calls leave them so.
    if (!MakePrivateFolder(dir.parent_path(), error, failed)) return false;
    // EEXIST means that another process made the folder after the check above, which is as good as
    // making it here.
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return true;
    error = errno;
    if (failed != nullptr) *failed = dir;
    return false;
}

// Worked out anew on each call, so a change of the environment or of the permissions on the system
// folder can lead later calls to another hive file.
std::filesystem::path Registry::MachineDir() {
    if (auto dir = EnvPath("TAVO_MACHINE_DIR"); !dir.empty()) return dir;
    std::filesystem::path system = "/var/lib/tavo";
    if (Writable(system)) return system;
    auto data = EnvPath("XDG_DATA_HOME");
    if (data.empty()) data = HomeDir() / ".local" / "share";
    return data / "tavo" / "machine";
}

std::filesystem::path Registry::UserDir() {
    if (auto dir = EnvPath("TAVO_USER_DIR"); !dir.empty()) return dir;
    auto config = EnvPath("XDG_CONFIG_HOME");
    if (config.empty()) config = HomeDir() / ".config";
    return config / "tavo";
}

// Machine and classes share a folder but are separate files, so one transaction cannot cover both.
std::filesystem::path Registry::HivePath(Hive hive) {
    switch (hive) {
        case Hive::LocalMachine:
            return MachineDir() / "machine.hive";
        case Hive::ClassesRoot:
            return MachineDir() / "classes.hive";
        case Hive::CurrentUser:
            return UserDir() / "user.hive";
    }
    return {};
}

bool Registry::IsLocalMachine(const std::string& machine) {
    std::string name = Fold(StripMachine(machine));
    if (name.empty() || name == "." || name == "localhost") return true;
    // Zeroed, with one byte held back from gethostname, so a name cut to fit still ends in NUL.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return false;
    std::string self = Fold(host);
    // A host called "pc1.lan" answers to "pc1.lan" and "pc1". Without a dot, find gives npos and
    // substr the whole name; a host called just "pc1" does not answer to "pc1.lan".
    return name == self || name == self.substr(0, self.find('.'));
}

bool Registry::SameName(const std::string& a, const std::string& b) {
    // Fold never changes the length, so names of different size cannot match and are not folded at
    // all.
    return a.size() == b.size() && Fold(a) == Fold(b);
}

long Registry::CreateKey(Hive hive, const std::string& key) {
    return WriteTransaction(hive, [&](Batch& b) { return b.CreateKey(key); });
}

bool Registry::KeyExists(Hive hive, const std::string& key) {
    bool exists = false;
    long rc = ReadTransaction(hive, [&](Batch& b) {
        exists = b.KeyExists(key);
        return RegOk;
    });
    // A hive that cannot be opened counts as not having the key; LastFailureReason tells the two
    // apart.
    return rc == RegOk && exists;
}

long Registry::DeleteKey(Hive hive, const std::string& key) {
    return WriteTransaction(hive, [&](Batch& b) { return b.DeleteKey(key); });
}

long Registry::EnumKeys(Hive hive, const std::string& key, std::vector<std::string>& names) {
    // Cleared here too, because the batch that also clears it is not reached when the hive fails
    // to open.
    names.clear();
    return ReadTransaction(hive, [&](Batch& b) { return b.EnumKeys(key, names); });
}

long Registry::EnumValues(Hive hive, const std::string& key, std::vector<RegData>& values) {
    values.clear();
    return ReadTransaction(hive, [&](Batch& b) { return b.EnumValues(key, values); });
}

long Registry::QueryValue(Hive hive, const std::string& key, const std::string& name,
                          RegData& out) {
    return ReadTransaction(hive, [&](Batch& b) { return b.QueryValue(key, name, out); });
}

long Registry::SetValue(Hive hive, const std::string& key, const RegData& value) {
    return WriteTransaction(hive, [&](Batch& b) { return b.SetValue(key, value); });
}

long Registry::DeleteValue(Hive hive, const std::string& key, const std::string& name) {
    return WriteTransaction(hive, [&](Batch& b) { return b.DeleteValue(key, name); });
}

// `work` runs while the write lock is held, so it must write through the Batch it is given.
// Calling Registry::SetValue on the same hive inside it would open a second connection, wait the
// full 60 seconds for the lock and fail.
long Registry::Transact(Hive hive, const std::function<long(Batch&)>& work) {
    return WriteTransaction(hive, work);
}

uint64_t Registry::CommittedWrites() {
    // Relaxed order is enough for a plain count; it orders no other data between threads.
    // Transactions that changed nothing are counted too, such as creating an existing key.
    return committedWrites.load(std::memory_order_relaxed);
}

std::string Registry::LastFailureReason() {
    // Belongs to the calling thread, and the next call there that opens a hive clears it, so read
    // it right after the failure.
    return lastFailureReason;
}

}  // namespace tavo::win
