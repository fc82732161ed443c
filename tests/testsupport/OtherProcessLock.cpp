/*
 * Holds database locks from a second process, so that a test can see what its own process does
 * when it meets them. The constructors start the test at the end of the file as a child and
 * describe the lock wanted in environment variables. That child takes the lock over a connection
 * of its own, reports success or failure, and keeps its transaction open until it is released. A
 * database with a file is treated as SQLite, one without as PostgreSQL, and the helpers that make
 * tables unreadable or end a session branch the same way.
 */
#include "testsupport/OtherProcessLock.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/TestChild.h"
#include "vb/Variant.h"

namespace tavo::test {
namespace {

// Parent and child share only these names: the constructors set them, the child test reads them.
// One left unset reads as empty, and an empty file name selects the PostgreSQL branch.
constexpr const char* FileVariable = "TAVO_OTHER_LOCK_FILE";
constexpr const char* ConnectionVariable = "TAVO_OTHER_LOCK_CONNECTION";
constexpr const char* TablesVariable = "TAVO_OTHER_LOCK_TABLES";
constexpr const char* HoldVariable = "TAVO_OTHER_LOCK_HOLD";
constexpr const char* ReplacementVariable = "TAVO_OTHER_LOCK_REPLACEMENT";

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// Empty parts are dropped, so an empty list gives no tables rather than one with an empty name.
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> parts;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

/// The SQLite side of the other process: its own libsqlite3 connection.
class SqliteHolder {
  public:
    explicit SqliteHolder(const std::string& file) {
        // Without the create flag a missing file is a failure, not a new empty database.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            failure_ = "cannot open " + file;
    }
    // The handle is closed even after a failed open, since SQLite usually returns one then too.
    // The rollback result is ignored because there may be no open transaction.
    ~SqliteHolder() {
        if (db_ != nullptr) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    SqliteHolder(const SqliteHolder&) = delete;
    SqliteHolder& operator=(const SqliteHolder&) = delete;

    /// The write lock, the exclusive lock, or a read transaction that has
    /// read `table`.
    bool Take(const std::string& hold, const std::string& table) {
        if (!failure_.empty()) return false;
        if (hold == "write") return Run("BEGIN IMMEDIATE");
        if (hold == "exclusive") return Run("BEGIN EXCLUSIVE");
        // A plain BEGIN takes no lock until the first read, so the count is what starts the read
        // transaction; BEGIN IMMEDIATE and BEGIN EXCLUSIVE lock at once and need no table.
        return Run("BEGIN") && Run("SELECT COUNT(*) FROM " + table);
    }
    const std::string& Failure() const { return failure_; }

  private:
    bool Run(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        failure_ = sql + ": " + (message != nullptr ? message : "failed");
        sqlite3_free(message);
        return false;
    }

    sqlite3* db_ = nullptr;
    std::string failure_;
};

}  // namespace

const std::vector<OtherProcessLock::NamedHold>& OtherProcessLock::Kinds() {
    static const std::vector<NamedHold> holds = {{"write lock", Hold::Write},
                                                 {"read transaction", Hold::Read}};
    return holds;
}

OtherProcessLock::OtherProcessLock(const TestDatabase& db, const std::vector<std::string>& tables,
                                   Hold hold) {
    std::string list;
    // Builds the form that Split undoes: "a" and "b" become "a,b". A table name must therefore
    // hold no comma.
    for (const std::string& table : tables) list += (list.empty() ? "" : ",") + table;
    child_ = std::make_unique<HeldByChild>(
        "OtherProcessLockChild.HoldsTheLock",
        std::vector<std::string>{std::string(FileVariable) + "=" + db.File().string(),
                                 std::string(ConnectionVariable) + "=" + db.ConnectionString(),
                                 std::string(TablesVariable) + "=" + list,
                                 std::string(HoldVariable) + "=" +
                                     (hold == Hold::Write  ? "write"
                                      : hold == Hold::Read ? "read"
                                                           : "exclusive")});
    EXPECT_TRUE(child_->Holds()) << "the other process did not take its lock: "
                                 << child_->Failure();
}

// For SQLite only, as no connection string is passed. The child holds a read transaction and moves
// `replacement` over the database file once this process sleeps waiting for the lock.
OtherProcessLock::OtherProcessLock(const TestDatabase& db, const std::string& table,
                                   const std::filesystem::path& replacement) {
    child_ = std::make_unique<HeldByChild>(
        "OtherProcessLockChild.HoldsTheLock",
        std::vector<std::string>{std::string(FileVariable) + "=" + db.File().string(),
                                 std::string(TablesVariable) + "=" + table,
                                 std::string(HoldVariable) + "=read",
                                 std::string(ReplacementVariable) + "=" + replacement.string()});
    EXPECT_TRUE(child_->Holds()) << "the other process did not take its lock: "
                                 << child_->Failure();
}

OtherProcessLock::~OtherProcessLock() = default;

bool OtherProcessLock::Holds() const {
    return child_->Holds();
}

void OtherProcessLock::Release() {
    child_->Release();
}

UnreadableTables::UnreadableTables(const TestDatabase& db, std::shared_ptr<ado::Connection> conn,
                                   std::vector<std::string> tables)
    : conn_(std::move(conn)), tables_(std::move(tables)) {
    if (!db.File().empty()) {
        lock_ = std::make_unique<OtherProcessLock>(db, tables_, OtherProcessLock::Hold::Exclusive);
        return;
    }
    // Statements that name the old table then fail at once, where a lock would make them wait.
    for (const std::string& table : tables_)
        conn_->Execute("ALTER TABLE " + table + " RENAME TO " + table + "_unreadable");
    renamed_ = true;
}

UnreadableTables::~UnreadableTables() {
    if (!renamed_) return;
    for (const std::string& table : tables_) {
        // Caught for each table, so that one failure does not keep the others from being renamed
        // back and no exception leaves the destructor.
        try {
            conn_->Execute("ALTER TABLE " + table + "_unreadable RENAME TO " + table);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the table " << table << " was not given back: " << e.what();
        }
    }
}

bool UnreadableTables::Holds() const {
    return renamed_ || (lock_ && lock_->Holds());
}

void EndConnection(const TestDatabase& db, ado::Connection& conn) {
    if (!db.File().empty()) {
        std::error_code error;
        // A file that was already missing also fails here, as remove returns false for it.
        EXPECT_TRUE(std::filesystem::remove(db.File(), error)) << error.message();
        return;
    }
    // Has to be asked through `conn`, since the function names the session that runs it.
    const std::string pid = vb::CStr(conn.Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
    std::shared_ptr<ado::Connection> admin = db.Open();
    // Waits up to 10000 milliseconds for the session to be gone and gives false if it is not. A
    // second session asks, because one that ended itself could not receive the answer.
    EXPECT_TRUE(vb::CBool(
        admin->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")->Fields(0L).Value()))
        << "the session " << pid << " did not end";
    admin->Close();
}

/// The other process of `OtherProcessLock`; skipped when not started so.
TEST(OtherProcessLockChild, HoldsTheLock) {
    if (!HeldByChild::InChild()) GTEST_SKIP() << "started by other tests only";
    const std::vector<std::string> tables = Split(Variable(TablesVariable));
    const std::string hold = Variable(HoldVariable);
    const std::string file = Variable(FileVariable);
    std::string failure;
    std::unique_ptr<SqliteHolder> sqlite;
    std::shared_ptr<ado::Connection> conn;
    if (!file.empty()) {
        sqlite = std::make_unique<SqliteHolder>(file);
        // One table is enough, because SQLite locks the file and not single tables; sqlite_master
        // exists in every database.
        if (!sqlite->Take(hold, tables.empty() ? std::string("sqlite_master") : tables.front()))
            failure = sqlite->Failure();
    } else {
        try {
            conn = std::make_shared<ado::Connection>();
            conn->Open(Variable(ConnectionVariable));
            conn->BeginTrans();
            // FOR SHARE and FOR UPDATE lock the rows selected, so plain reads still pass; ACCESS
            // EXCLUSIVE holds back those too.
            for (const std::string& table : tables)
                conn->Execute(hold == "exclusive"
                                  ? "LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE"
                                  : "SELECT * FROM " + table +
                                        (hold == "write" ? " FOR UPDATE" : " FOR SHARE"));
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        HeldByChild::ChildFailed(failure);
        FAIL() << failure;
    }
    HeldByChild::ChildHolds();
    // Ending the transaction (or the connection) lets the lock go.
    const std::string replacement = Variable(ReplacementVariable);
    if (replacement.empty()) {
        HeldByChild::WaitWhileChildHolds();
    } else {
        HeldByChild::WaitWhileChildHolds([&] {
            // The parent must already be waiting when the file is swapped, and the lock is still
            // held then, so its statement cannot finish on the old file first.
            if (!AsleepInSqliteLockWait(::getppid())) return false;
            std::error_code ec;
            std::filesystem::rename(replacement, file, ec);
            return true;
        });
    }
    // The SQLite side needs no call here: the destructor of SqliteHolder rolls back.
    if (conn) conn->RollbackTrans();
}

}  // namespace tavo::test
