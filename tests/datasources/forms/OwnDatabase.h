#pragma once

#include <filesystem>
#include <string>

#include "testsupport/Database.h"

namespace tavo::test {

/// A database of its own that a test's ODBC data source reaches, with the
/// product's tables once initialised: an SQLite file in a folder made then,
/// or on PostgreSQL a database owned by a role that logs in with its
/// password (given in the data-source store, as an administrator gives it).
class OwnDatabase {
  public:
    OwnDatabase(DbKind kind, const std::filesystem::path& folder);
    ~OwnDatabase();
    OwnDatabase(const OwnDatabase&) = delete;
    OwnDatabase& operator=(const OwnDatabase&) = delete;

    bool Available() const { return available_; }
    const std::string& SkipReason() const { return skipReason_; }
    /// The odbc.ini lines of the data source after its section line.
    const std::string& OdbcEntry() const { return entry_; }
    /// Makes the product's tables through the data source `dsn`.
    void Initialise(const std::string& dsn) const;
    /// The connection string through the data source `dsn`, with the login.
    std::string ConnectionString(const std::string& dsn) const;
    /// PostgreSQL: whether the server lets the role log in.
    void AllowLogin(bool allow) const;
    /// The database ends every connection to it under the programs that hold
    /// them: on PostgreSQL the server ends their sessions, as when it
    /// restarts; on SQLite the database file is removed (a copy is kept).
    void EndConnections() const;
    /// SQLite: the copy kept by EndConnections takes the file's place again.
    void PutBack() const;
    /// SQLite: a copy of the database (the one kept by EndConnections, else
    /// the file itself) is put at `file`, in a folder made for it.
    void CopyTo(const std::filesystem::path& file) const;
    /// PostgreSQL: the server gives the role a new password (`password`
    /// follows); the sessions already open go on.
    void ChangePassword(const std::string& newPassword);
    /// PostgreSQL: the database's name ("" on SQLite).
    const std::string& Name() const { return database_; }

    std::string user;
    std::string password;

  private:
    std::filesystem::path Kept() const { return file_.parent_path() / "kept.db"; }

    DbKind kind_;
    bool available_ = false;
    std::string skipReason_;
    std::string entry_;
    std::filesystem::path file_;
    std::string role_;
    std::string database_;
};

/// Runs one statement as the PostgreSQL test server's administrator.
void PgAdmin(const std::string& statement);

}  // namespace tavo::test
