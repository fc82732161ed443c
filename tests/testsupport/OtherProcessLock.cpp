#include "testsupport/OtherProcessLock.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "testsupport/Database.h"
#include "testsupport/TestChild.h"

namespace tavo::test {
namespace {

constexpr const char* FileVariable = "TAVO_OTHER_LOCK_FILE";
constexpr const char* ConnectionVariable = "TAVO_OTHER_LOCK_CONNECTION";
constexpr const char* TablesVariable = "TAVO_OTHER_LOCK_TABLES";
constexpr const char* HoldVariable = "TAVO_OTHER_LOCK_HOLD";

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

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
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            failure_ = "cannot open " + file;
    }
    ~SqliteHolder() {
        if (db_ != nullptr) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    SqliteHolder(const SqliteHolder&) = delete;
    SqliteHolder& operator=(const SqliteHolder&) = delete;

    /// The write lock, or a read transaction that has read `table`.
    bool Take(bool write, const std::string& table) {
        if (!failure_.empty()) return false;
        if (write) return Run("BEGIN IMMEDIATE");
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
    for (const std::string& table : tables) list += (list.empty() ? "" : ",") + table;
    child_ = std::make_unique<HeldByChild>(
        "OtherProcessLockChild.HoldsTheLock",
        std::vector<std::string>{
            std::string(FileVariable) + "=" + db.File().string(),
            std::string(ConnectionVariable) + "=" + db.ConnectionString(),
            std::string(TablesVariable) + "=" + list,
            std::string(HoldVariable) + "=" + (hold == Hold::Write ? "write" : "read")});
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

/// The other process of `OtherProcessLock`; skipped when not started so.
TEST(OtherProcessLockChild, HoldsTheLock) {
    if (!HeldByChild::InChild()) GTEST_SKIP() << "started by other tests only";
    const std::vector<std::string> tables = Split(Variable(TablesVariable));
    const bool write = Variable(HoldVariable) == "write";
    const std::string file = Variable(FileVariable);
    std::string failure;
    std::unique_ptr<SqliteHolder> sqlite;
    std::shared_ptr<ado::Connection> conn;
    if (!file.empty()) {
        sqlite = std::make_unique<SqliteHolder>(file);
        if (!sqlite->Take(write, tables.empty() ? std::string("sqlite_master") : tables.front()))
            failure = sqlite->Failure();
    } else {
        try {
            conn = std::make_shared<ado::Connection>();
            conn->Open(Variable(ConnectionVariable));
            conn->BeginTrans();
            for (const std::string& table : tables)
                conn->Execute("SELECT * FROM " + table + (write ? " FOR UPDATE" : " FOR SHARE"));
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
    HeldByChild::WaitWhileChildHolds();
    if (conn) conn->RollbackTrans();
}

}  // namespace tavo::test
