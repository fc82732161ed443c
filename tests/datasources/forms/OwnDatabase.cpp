/*
 * Gives a test a database of its own, either an SQLite file or a PostgreSQL database with its own
 * role, and takes it through set-up, lost connections, restoring and a password change. The
 * constructor prepares the names, the login and the odbc.ini lines; Initialise then creates the
 * tables through a data source built from those lines. Server-side changes go through PgAdmin, and
 * the destructor drops what was created on the server.
 */
#include "OwnDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "testsupport/SchemaTables.h"

namespace fs = std::filesystem;

namespace tavo::test {
namespace {

std::string PgDsn() {
    const char* dsn = std::getenv("TAVO_TEST_PG_DSN");
    // A std::string must not be built from a null pointer, so an unset variable becomes an empty
    // string.
    return dsn != nullptr ? dsn : "";
}

}  // namespace

void PgAdmin(const std::string& statement) {
    ado::Connection admin;
    admin.Open("DSN=" + PgDsn());
    // Each statement is sent alone on a fresh connection. PostgreSQL refuses CREATE DATABASE and
    // DROP DATABASE inside a transaction block.
    admin.Execute(statement, nullptr, ado::adExecuteNoRecords);
    admin.Close();
}

OwnDatabase::OwnDatabase(DbKind kind, const fs::path& folder) : kind_(kind) {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test runs apart and the counter keeps objects within one run
    // apart: the second object of process 4242 gets "4242_2" and the role "tavo_road_4242_2".
    const std::string id = std::to_string(::getpid()) + "_" + std::to_string(++counter);
    if (kind == DbKind::SQLite) {
        // In a folder made by Initialise: before, the driver cannot open it.
        file_ = folder / ("data" + id) / "tavo.db";
        entry_ = "Driver=SQLite3\nDatabase=" + file_.string() + "\n";
        available_ = true;
        return;
    }
    const char* socket = std::getenv("TAVO_TEST_PG_SOCKET_DIR");
    // Returning here leaves `role_` empty, which tells the destructor that there is nothing to
    // drop.
    if (PgDsn().empty() || socket == nullptr) {
        skipReason_ = "the PostgreSQL test server is not available (TAVO_TEST_PG_DSN is not set)";
        return;
    }
    role_ = "tavo_road_" + id;
    database_ = "tavo_road_db_" + id;
    password = "pw-" + id + "-right";
    // The role is created first because the database names it as its owner.
    PgAdmin("CREATE ROLE " + role_ + " LOGIN PASSWORD '" + password +
            "' IN ROLE tavo_password_login");
    PgAdmin("CREATE DATABASE " + database_ + " OWNER " + role_);
    user = role_;
    entry_ = "Driver=PostgreSQL ANSI\nServername=" + std::string(socket) +
             "\nPort=5432\nDatabase=" + database_ + "\n";
    available_ = true;
}

OwnDatabase::~OwnDatabase() {
    if (role_.empty()) return;
    try {
        // The database goes before the role, since PostgreSQL will not drop a role that still owns
        // one. FORCE ends sessions a test left open. Exceptions are caught because one leaving a
        // destructor would end the whole test program.
        PgAdmin("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
        PgAdmin("DROP ROLE IF EXISTS " + role_);
    } catch (const std::exception&) {
        // The cluster is thrown away after the run.
    }
}

std::string OwnDatabase::ConnectionString(const std::string& dsn) const {
    // SQLite has no user, so the string is just "DSN=name". On PostgreSQL the current `password`
    // is used, so strings built after ChangePassword carry the new one.
    return "DSN=" + dsn + (user.empty() ? "" : ";UID=" + user + ";PWD=" + password);
}

void OwnDatabase::Initialise(const std::string& dsn) const {
    if (kind_ == DbKind::SQLite) fs::create_directories(file_.parent_path());
    // A failure is recorded with EXPECT, so the calling test continues after it.
    EXPECT_EQ(test::InitializeDatabase(ConnectionString(dsn)), "");
}

void OwnDatabase::AllowLogin(bool allow) const {
    // PostgreSQL checks this attribute at login only; sessions already open are not ended by it.
    PgAdmin("ALTER ROLE " + role_ + (allow ? " LOGIN" : " NOLOGIN"));
}

void OwnDatabase::EndConnections() const {
    if (kind_ == DbKind::SQLite) {
        // The copy is made before the removal, or the data would be lost. copy_file throws if
        // kept.db already exists.
        fs::copy_file(file_, Kept());
        fs::remove(file_);
        return;
    }
    // The second argument makes the server wait up to 10000 ms for each session to end, so callers
    // do not race with sessions still closing.
    PgAdmin("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '" +
            database_ + "'");
}

void OwnDatabase::PutBack() const {
    if (kind_ != DbKind::SQLite) return;
    const fs::path back = file_.parent_path() / "back.db";
    fs::copy_file(Kept(), back);
    // The copy is completed under another name and then renamed within the same folder, so a
    // program that reopens the file never finds it half written.
    fs::rename(back, file_);
}

void OwnDatabase::CopyTo(const fs::path& file) const {
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::exists(Kept()) ? Kept() : file_, file);
}

void OwnDatabase::ChangePassword(const std::string& newPassword) {
    PgAdmin("ALTER ROLE " + role_ + " PASSWORD '" + newPassword + "'");
    // The member changes only after the server has accepted the new password; if PgAdmin throws,
    // it still holds the old one.
    password = newPassword;
}

}  // namespace tavo::test
