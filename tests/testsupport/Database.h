#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "testsupport/TempDir.h"

namespace tavo::ado {
class Connection;
}

namespace tavo::test {

/// The database products the tests run on for real.
enum class DbKind { SQLite, PostgreSQL };

/// "SQLite" or "PostgreSQL" (the suffix of parameterised test names).
std::string DbKindName(DbKind kind);
/// Prints the product in test failure messages.
void PrintTo(DbKind kind, std::ostream* out);

/// A fresh, empty database for one test:
/// - SQLite: a new database file in a temporary folder, reached through the
///   real SQLite ODBC driver with the DSN-less string "Driver=SQLite3;Database=<file>";
/// - PostgreSQL: a new schema in the test server's database (scripts/test-env),
///   made the connection's search path; dropped with the object.
class TestDatabase {
  public:
    explicit TestDatabase(DbKind kind);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    DbKind Kind() const { return kind_; }
    /// False when the product is not reachable here; SkipReason() says why.
    bool Available() const { return available_; }
    const std::string& SkipReason() const { return skipReason_; }

    /// The connection string of the database (ODBC form; opens with ado::Connection::Open).
    const std::string& ConnectionString() const { return connectionString_; }
    /// A new open connection to the database.
    std::shared_ptr<ado::Connection> Open() const;

    /// The SQLite file ("" on PostgreSQL).
    const std::filesystem::path& File() const { return file_; }
    /// The PostgreSQL schema ("" on SQLite).
    const std::string& Schema() const { return schema_; }

  private:
    DbKind kind_;
    bool available_ = false;
    std::string skipReason_;
    std::string connectionString_;
    std::filesystem::path file_;
    std::string schema_;
    std::unique_ptr<TempDir> dir_;
};

/// An INSERT of one row per number n from `first` to `last` into `table`,
/// with the values `values` (an expression list over the column n):
/// generate_series on PostgreSQL, a recursive WITH on SQLite.
std::string InsertSeries(DbKind kind, const std::string& table, long first, long last,
                         const std::string& values);

/// Base of tests that run on both products: `GetParam()` is the product;
/// SetUp makes `db` and opens `conn`, and skips (with the reason) when the
/// product is not available.
///
///     class MyTest : public tavo::test::DatabaseTest {};
///     TEST_P(MyTest, Works) { conn->Execute("CREATE TABLE T (A INTEGER)"); }
///     TAVO_INSTANTIATE_DATABASE_TEST_BOTH(MyTest);
class DatabaseTest : public ::testing::TestWithParam<DbKind> {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestDatabase> db;
    std::shared_ptr<ado::Connection> conn;
};

/// Readable names of the parameter rows: "SQLite", "PostgreSQL".
struct DbKindParamName {
    std::string operator()(const ::testing::TestParamInfo<DbKind>& info) const {
        return DbKindName(info.param);
    }
};

}  // namespace tavo::test

/// Runs every TEST_P of `Fixture` on SQLite and on PostgreSQL (names end in
/// "/SQLite" and "/PostgreSQL").
#define TAVO_INSTANTIATE_DATABASE_TEST_BOTH(Fixture)                                       \
    INSTANTIATE_TEST_SUITE_P(                                                              \
        Db, Fixture,                                                                       \
        ::testing::Values(::tavo::test::DbKind::SQLite, ::tavo::test::DbKind::PostgreSQL), \
        ::tavo::test::DbKindParamName())
