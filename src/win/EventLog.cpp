/*
 * Stores event records as rows of one SQLite table and hands them back as packed byte records. A
 * write opens the store, creates whatever is missing, inserts one row and closes again, while a
 * reader keeps one read-only connection for its whole life and remembers the number of the last
 * record it copied. Inside, failures travel as a thrown StoreFailure; the reporting, opening and
 * reading calls catch it and return its code.
 */
#include "win/EventLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "win/Registry.h"
#include "win/SqliteStatement_p.h"

namespace tavo::win {
namespace {

// How long SQLite keeps retrying on a locked database, here 10 seconds, before the call fails and
// the caller gets EBUSY.
constexpr int BusyTimeoutMs = 10000;
/// Rows fetched per query while filling one read buffer.
constexpr int RowsPerQuery = 256;

/// A store failure: the errno-style code handed to the caller.
struct StoreFailure {
    long code;
};

// Extended SQLite result codes carry the primary code in their low byte, hence the mask: 517
// (SQLITE_BUSY_SNAPSHOT) & 0xff is 5, SQLITE_BUSY, and becomes EBUSY. Codes without a case of
// their own become EIO.
long CodeOfSqlite(int rc) {
    switch (rc & 0xff) {
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return EACCES;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return EBUSY;
        case SQLITE_NOMEM:
            return ENOMEM;
        case SQLITE_FULL:
            return ENOSPC;
        case SQLITE_CANTOPEN:
            return ENOENT;
        default:
            return EIO;
    }
}

struct ThrowStoreFailure {
    [[noreturn]] void operator()(int rc) const { throw StoreFailure{CodeOfSqlite(rc)}; }
};
using Statement = detail::SqliteStatement<ThrowStoreFailure>;

void Exec(sqlite3* db, const char* sql) { detail::SqliteExec<ThrowStoreFailure>(db, sql); }

/// The store's file, opened for one call (a write) or one scan (a reader).
class StoreFile {
  public:
    enum class Mode { Write, Read };

    /// Writing creates the folder, the file (0640) and the table when missing.
    /// Reading opens an existing store read-only (so members of the file's
    /// group can read it); without a store or its table there is nothing to read.
    explicit StoreFile(Mode mode) {
        auto path = EventLog::StorePath();
        // Returning here leaves `db_` null and `empty_` true, so a reader has to ask Empty()
        // before it uses db().
        if (mode == Mode::Read) {
            if (::access(path.c_str(), F_OK) != 0) return;
            Open(path, SQLITE_OPEN_READONLY);
            try {
                Statement s(db_, "SELECT 1 FROM sqlite_master WHERE name = 'EventRecords'");
                empty_ = !s.Step();
            } catch (const StoreFailure&) {
                // The destructor does not run when a constructor throws, so the connection is
                // closed by hand. The statement lives inside the try block and is already gone at
                // this point.
                sqlite3_close(db_);
                throw;
            }
            return;
        }
        // A folder that cannot be made fails the open below with its reason.
        int folderError = 0;
        Registry::MakePrivateFolder(path.parent_path(), folderError);
        // Creating the file before SQLite sees it fixes its mode at 0640, less what the umask
        // removes. An existing file keeps its mode. The SQLite open that follows has no create
        // flag and relies on this step.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        if (fd < 0) throw StoreFailure{errno};
        ::close(fd);
        Open(path, SQLITE_OPEN_READWRITE);
        // Records are only ever added: changing or removing one is refused.
        Exec(db_,
             "CREATE TABLE IF NOT EXISTS EventRecords("
             " RecordNumber INTEGER PRIMARY KEY AUTOINCREMENT, Log TEXT NOT NULL,"
             " TimeGenerated INTEGER NOT NULL, TimeWritten INTEGER NOT NULL,"
             " EventID INTEGER NOT NULL, EventType INTEGER NOT NULL,"
             " Category INTEGER NOT NULL, Source TEXT NOT NULL, Computer TEXT NOT NULL,"
             " User TEXT NOT NULL, Strings BLOB, Data BLOB);"
             "CREATE INDEX IF NOT EXISTS EventRecordsByLog ON EventRecords(Log, RecordNumber);"
             "CREATE TRIGGER IF NOT EXISTS EventRecordsNoUpdate BEFORE UPDATE ON EventRecords"
             " BEGIN SELECT RAISE(ABORT, 'event records are append-only'); END;"
             "CREATE TRIGGER IF NOT EXISTS EventRecordsNoDelete BEFORE DELETE ON EventRecords"
             " BEGIN SELECT RAISE(ABORT, 'event records are append-only'); END;");
        empty_ = false;
    }
    // Closing a null handle does nothing, so an absent store needs no special case. Statements
    // must be destroyed before this object, which holds where they are declared after it.
    ~StoreFile() { sqlite3_close(db_); }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    sqlite3* db() const { return db_; }
    /// True when there is no store or no table to read.
    bool Empty() const { return empty_; }

  private:
    // SQLite can hand out a handle even when opening fails, so it is closed here and `db_` set
    // back to null. SQLITE_OPEN_NOMUTEX leaves out the connection's own lock: only one thread may
    // use a connection at a time.
    void Open(const std::filesystem::path& path, int flags) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreFailure{CodeOfSqlite(rc)};
        }
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
    }

    sqlite3* db_ = nullptr;
    bool empty_ = true;
};

std::string HostName() {
    // The zeroed buffer and the size less one keep the name NUL-terminated even when gethostname
    // cuts it short.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
    return host;
}

/// The strings as the store keeps them: each one followed by a NUL.
std::vector<uint8_t> JoinStrings(const std::vector<std::string>& strings) {
    std::vector<uint8_t> bytes;
    for (const auto& s : strings) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    return bytes;
}

// Undoes JoinStrings: the bytes "a", 0, 0, "b", 0 give "a", "" and "b". Empty strings survive,
// bytes after the last NUL are dropped, and a string that itself contained a NUL comes back as
// two.
std::vector<std::string> SplitStrings(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> strings;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != 0) continue;
        strings.emplace_back(reinterpret_cast<const char*>(bytes.data()) + start, i - start);
        start = i + 1;
    }
    return strings;
}

// Writes the low byte first whatever the host's byte order: 0x654c664c is stored as 4c 66 4c 65.
// The four bytes must already exist in `out`.
void Put32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& out, std::size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Append(std::vector<uint8_t>& out, const std::string& s, bool nul) {
    out.insert(out.end(), s.begin(), s.end());
    if (nul) out.push_back(0);
}
// Pads relative to the start of the vector, which in Pack is the start of the record: 63 bytes
// grow to 64, and 64 stay 64.
void PadTo4(std::vector<uint8_t>& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

/// Reads the records of one log of this machine in record-number order.
class StoreReader : public IEventLogReader {
  public:
    // The store is opened by the initializer of `file_`, so construction can throw StoreFailure. A
    // reader made while there is no store stays empty for its lifetime.
    explicit StoreReader(std::string log) : log_(std::move(log)) {}

    long NumberOfRecords(uint32_t& count) override {
        count = 0;
        if (file_.Empty()) return EvtOk;
        try {
            Statement s(file_.db(), "SELECT COUNT(*) FROM EventRecords WHERE Log = ?");
            s.Bind(1, log_);
            if (s.Step()) count = static_cast<uint32_t>(s.Int(0));
            return EvtOk;
        } catch (const StoreFailure& f) {
            return f.code;
        }
    }

    long Read(bool backwards, uint8_t* buffer, uint32_t maxBytes, uint32_t& bytesRead,
              uint32_t& bytesNeeded) override {
        bytesRead = 0;
        bytesNeeded = 0;
        if (file_.Empty()) return EvtEndOfLog;
        try {
            return Fill(backwards, buffer, maxBytes, bytesRead, bytesNeeded);
        } catch (const StoreFailure& f) {
            return f.code;
        }
    }

  private:
    // Fetches pages of RowsPerQuery rows, each starting beyond `position_`, until the next record
    // does not fit or the log runs out.
    long Fill(bool backwards, uint8_t* buffer, uint32_t maxBytes, uint32_t& bytesRead,
              uint32_t& bytesNeeded) {
        while (true) {
            Statement s(file_.db(),
                        backwards ? "SELECT RecordNumber, TimeGenerated, TimeWritten, EventID,"
                                    " EventType, Category, Source, Computer, User, Strings, Data"
                                    " FROM EventRecords WHERE Log = ?1 AND RecordNumber < ?2"
                                    " ORDER BY RecordNumber DESC LIMIT ?3"
                                  : "SELECT RecordNumber, TimeGenerated, TimeWritten, EventID,"
                                    " EventType, Category, Source, Computer, User, Strings, Data"
                                    " FROM EventRecords WHERE Log = ?1 AND RecordNumber > ?2"
                                    " ORDER BY RecordNumber LIMIT ?3");
            // Both bounds are exclusive and record numbers start at 1, so 0 takes in the oldest
            // record. The two directions share the position: after reading 1 to 5 forwards, a
            // backward read continues with 4.
            int64_t from = position_ ? *position_ : (backwards ? INT64_MAX : 0);
            s.Bind(1, log_).Bind(2, from).Bind(3, RowsPerQuery);
            int rows = 0;
            while (s.Step()) {
                ++rows;
                EventRecord r;
                r.recordNumber = static_cast<uint32_t>(s.Int(0));
                r.timeGenerated = s.Int(1);
                r.timeWritten = s.Int(2);
                r.eventId = static_cast<uint32_t>(s.Int(3));
                r.eventType = static_cast<uint16_t>(s.Int(4));
                r.category = static_cast<uint16_t>(s.Int(5));
                r.source = s.Bytes(6);
                r.computer = s.Bytes(7);
                r.user = s.Bytes(8);
                r.strings = SplitStrings(s.Blob(9));
                r.data = s.Blob(10);
                auto packed = EventLog::Pack(r);
                // `bytesRead` never exceeds `maxBytes`, so the unsigned subtraction cannot wrap.
                // With 120-byte records and a 200-byte buffer, the second fails 120 > 80 and the
                // call succeeds with 120 bytes; with a 100-byte buffer the first already fails and
                // `bytesNeeded` is 120.
                if (packed.size() > maxBytes - bytesRead) {
                    if (bytesRead > 0) return EvtOk;
                    bytesNeeded = static_cast<uint32_t>(packed.size());
                    return EvtBufferTooSmall;
                }
                std::memcpy(buffer + bytesRead, packed.data(), packed.size());
                bytesRead += static_cast<uint32_t>(packed.size());
                // Moved only after the copy, so a record that did not fit is the first one of the
                // next read.
                position_ = s.Int(0);
            }
            // A short page means nothing is left. After exactly 256 rows one more query runs,
            // finds none and ends the read with the bytes already copied.
            if (rows < RowsPerQuery) return bytesRead > 0 ? EvtOk : EvtEndOfLog;
        }
    }

    std::string log_;
    StoreFile file_{StoreFile::Mode::Read};
    /// Number of the record the last read ended with.
    std::optional<int64_t> position_;
};

}  // namespace

std::filesystem::path EventLog::StorePath() {
    return Registry::MachineDir() / "eventlog.db";
}

long EventLog::Report(const std::string& log, EventRecord record, bool* opened) {
    if (opened) *opened = false;
    try {
        StoreFile file(StoreFile::Mode::Write);
        // Reached only once the file is open and its table, index and triggers are in place.
        if (opened) *opened = true;
        int64_t now = static_cast<int64_t>(std::time(nullptr));
        // `record` is a copy, so filling in defaults leaves the caller's object alone. Zero counts
        // as "not set"; the caller's `recordNumber` is ignored because the table assigns the
        // number.
        if (record.timeGenerated == 0) record.timeGenerated = now;
        if (record.timeWritten == 0) record.timeWritten = now;
        if (record.computer.empty()) record.computer = HostName();
        Statement s(file.db(),
                    "INSERT INTO EventRecords(Log, TimeGenerated, TimeWritten, EventID, EventType,"
                    " Category, Source, Computer, User, Strings, Data)"
                    " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.Bind(1, log)
            .Bind(2, record.timeGenerated)
            .Bind(3, record.timeWritten)
            .Bind(4, static_cast<int64_t>(record.eventId))
            .Bind(5, static_cast<int64_t>(record.eventType))
            .Bind(6, static_cast<int64_t>(record.category))
            .Bind(7, record.source)
            .Bind(8, record.computer)
            .Bind(9, record.user)
            .BindBlob(10, JoinStrings(record.strings))
            .BindBlob(11, record.data);
        s.Step();
        return EvtOk;
    } catch (const StoreFailure& f) {
        return f.code;
    }
}

long EventLog::Open(const std::string& machine, const std::string& log,
                    std::unique_ptr<IEventLogReader>& reader) {
    // Cleared first, so the caller holds no reader after a failure.
    reader.reset();
    if (!Registry::IsLocalMachine(machine)) return EvtMachineUnavailable;
    try {
        reader = std::make_unique<StoreReader>(log);
        return EvtOk;
    } catch (const StoreFailure& f) {
        return f.code;
    }
}

// Appends the variable parts behind a zeroed header, noting each offset from the record's start,
// and fills in the header last. Source "App", computer "pc", user "bob", one string "x" and two
// data bytes give 56 + 4 + 3 = 63, padded to 64 (user), 67 (strings), 69 (data), end 71, padded to
// 72, length 76.
std::vector<uint8_t> EventLog::Pack(const EventRecord& r) {
    std::vector<uint8_t> out(HeaderSize, 0);
    Append(out, r.source, /*nul=*/true);
    Append(out, r.computer, /*nul=*/true);
    PadTo4(out);
    const auto sidOffset = static_cast<uint32_t>(out.size());
    Append(out, r.user, /*nul=*/false);
    const auto stringOffset = static_cast<uint32_t>(out.size());
    for (const auto& s : r.strings) Append(out, s, /*nul=*/true);
    const auto dataOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), r.data.begin(), r.data.end());
    PadTo4(out);
    // The 4 added bytes hold the closing copy of the length, so the length counts them as well and
    // stays a multiple of 4.
    const auto length = static_cast<uint32_t>(out.size() + 4);
    out.resize(length);
    Put32(out, 0, length);
    Put32(out, 4, 0x654c664c);  // "LfLe"
    Put32(out, 8, r.recordNumber);
    // The packed layout has 32 bits for each time, so only the low 32 bits of the stored seconds
    // go in.
    Put32(out, 12, static_cast<uint32_t>(r.timeGenerated));
    Put32(out, 16, static_cast<uint32_t>(r.timeWritten));
    Put32(out, 20, r.eventId);
    Put16(out, 24, r.eventType);
    Put16(out, 26, static_cast<uint16_t>(r.strings.size()));
    Put16(out, 28, r.category);
    Put16(out, 30, 0);
    Put32(out, 32, 0);
    Put32(out, 36, stringOffset);
    Put32(out, 40, static_cast<uint32_t>(r.user.size()));
    Put32(out, 44, sidOffset);
    Put32(out, 48, static_cast<uint32_t>(r.data.size()));
    Put32(out, 52, dataOffset);
    Put32(out, length - 4, length);
    return out;
}

}  // namespace tavo::win
