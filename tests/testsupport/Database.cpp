/*
 * Gives each test an empty database and a connection to it. SetUp builds a TestDatabase for the
 * test's parameter and opens a connection from its string; TearDown closes that connection before
 * the database object goes. When PostgreSQL cannot be reached, the constructor records a reason
 * instead of throwing, and SetUp turns it into a skip.
 */
#include "testsupport/Database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "ado/Connection.h"

namespace tavo::test {

namespace {
// The process id keeps parallel test processes on one server apart, and the atomic counter keeps
// schemas within a process apart: process 4711 gets tavo_t4711_1, then tavo_t4711_2.
std::string UniqueSchemaName() {
    static std::atomic<int> counter{0};
    return "tavo_t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

std::string PostgresDsn() {
    const char* dsn = std::getenv("TAVO_TEST_PG_DSN");
    return dsn ? dsn : "";
}
}  // namespace

std::string DbKindName(DbKind kind) {
    return kind == DbKind::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(DbKind kind, std::ostream* out) { *out << DbKindName(kind); }

std::string InsertSeries(DbKind kind, const std::string& table, long first, long last,
                         const std::string& values) {
    const std::string from = std::to_string(first);
    const std::string to = std::to_string(last);
    if (kind == DbKind::PostgreSQL) {
        return "INSERT INTO " + table + " SELECT " + values + " FROM generate_series(" + from +
               ", " + to + ") AS s(n)";
    }
    // The seed row is produced before WHERE is tested, so both products insert the same rows only
    // for first <= last. From 3 to 5, the seed 3 leads to 4 and 5, and 5 < 5 ends the recursion.
    return "WITH RECURSIVE s(n) AS (SELECT " + from + " UNION ALL SELECT n + 1 FROM s WHERE n < " +
           to + ") INSERT INTO " + table + " SELECT " + values + " FROM s";
}

TestDatabase::TestDatabase(DbKind kind) : kind_(kind) {
    if (kind == DbKind::SQLite) {
        dir_ = std::make_unique<TempDir>();
        file_ = dir_->path() / "test.sqlite";
        connectionString_ = "Driver=SQLite3;Database=" + file_.string();
        available_ = true;
        return;
    }
    const std::string dsn = PostgresDsn();
    if (dsn.empty()) {
        skipReason_ =
            "the PostgreSQL test server is not available (TAVO_TEST_PG_DSN is not set; run the "
            "tests "
            "through scripts/test or source scripts/test-env first)";
        return;
    }
    schema_ = UniqueSchemaName();
    try {
        ado::Connection admin;
        admin.Open("DSN=" + dsn);
        admin.Execute("CREATE SCHEMA " + schema_, nullptr, ado::adExecuteNoRecords);
    } catch (const std::exception& e) {
        skipReason_ = std::string("the PostgreSQL test server did not answer: ") + e.what();
        // An empty name tells the destructor that there is no schema to drop.
        schema_.clear();
        return;
    }
    // The driver runs ConnSettings as it connects, so unqualified table names resolve to this
    // schema on each connection opened from the string.
    connectionString_ = "DSN=" + dsn + ";ConnSettings=SET search_path TO " + schema_;
    available_ = true;
}

TestDatabase::~TestDatabase() {
    if (schema_.empty()) return;
    try {
        ado::Connection admin;
        admin.Open("DSN=" + PostgresDsn());
        admin.Execute("DROP SCHEMA " + schema_ + " CASCADE", nullptr, ado::adExecuteNoRecords);
    } catch (const std::exception&) {
        // The cluster is thrown away after the run; a schema left behind harms nothing.
    }
}

std::shared_ptr<ado::Connection> TestDatabase::Open() const {
    auto connection = std::make_shared<ado::Connection>();
    connection->Open(connectionString_);
    return connection;
}

void DatabaseTest::SetUp() {
    db = std::make_unique<TestDatabase>(GetParam());
    if (!db->Available()) GTEST_SKIP() << db->SkipReason();
    conn = db->Open();
}

// Also runs after a skipped SetUp, when conn is still null.
void DatabaseTest::TearDown() {
    if (conn) conn->Close();
    conn.reset();
    db.reset();
}

}  // namespace tavo::test
