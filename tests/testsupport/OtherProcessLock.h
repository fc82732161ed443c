#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavo::ado {
class Connection;
}

namespace tavo::test {

class HeldByChild;
class TestDatabase;

/// A lock that another program holds on a test database, from a process of
/// its own (this test program started again, running the test
/// "OtherProcessLockChild.HoldsTheLock"), as a second administrator's program
/// or a `sqlite3` shell would hold it:
/// - `Hold::Write`: on SQLite the file's write lock (BEGIN IMMEDIATE); on
///   PostgreSQL every row of `tables` (SELECT ... FOR UPDATE in an open
///   transaction), which a write of those rows waits for;
/// - `Hold::Read`: on SQLite a read transaction on the first of `tables`
///   (BEGIN, then a SELECT), which keeps a writer from committing; on
///   PostgreSQL every row of `tables` shared (SELECT ... FOR SHARE);
/// - `Hold::Exclusive`: readers locked out too, as a large write of another
///   program does: on SQLite BEGIN EXCLUSIVE; on PostgreSQL each of `tables`
///   locked in ACCESS EXCLUSIVE mode. Not among `Kinds`.
/// The constructor returns once the lock is held (a test assertion fails when
/// it never is); the lock is held until `Release` or the end of the object.
class OtherProcessLock {
  public:
    enum class Hold { Write, Read, Exclusive };
    struct NamedHold {
        const char* name;
        Hold hold;
    };
    /// Every kind of hold with its name, for a table of cases.
    static const std::vector<NamedHold>& Kinds();

    OtherProcessLock(const TestDatabase& db, const std::vector<std::string>& tables,
                     Hold hold = Hold::Write);
    /// On SQLite: a read transaction on `table` (as Hold::Read) that, once
    /// this process waits for it (asleep in the engine's wait for a busy
    /// database, as a commit waits for the readers to end), puts the file
    /// `replacement` in the database file's place and then lets go: another
    /// program that replaces the database file while this one commits.
    OtherProcessLock(const TestDatabase& db, const std::string& table,
                     const std::filesystem::path& replacement);
    ~OtherProcessLock();
    OtherProcessLock(const OtherProcessLock&) = delete;
    OtherProcessLock& operator=(const OtherProcessLock&) = delete;

    /// Whether the other process took its lock and has not let it go.
    bool Holds() const;
    /// Lets the lock go and waits for the other process to end.
    void Release();

  private:
    std::unique_ptr<HeldByChild> child_;
};

/// Keeps `tables` of a test database from being read while it lives, as
/// another program's large write does: on SQLite through that program's
/// exclusive lock (`Hold::Exclusive`). On PostgreSQL a reader waits for an
/// exclusive lock as long as its command time-out allows, without limit
/// unless one is configured, so there the tables are renamed away through
/// `conn` instead, and back at the end.
class UnreadableTables {
  public:
    UnreadableTables(const TestDatabase& db, std::shared_ptr<ado::Connection> conn,
                     std::vector<std::string> tables);
    ~UnreadableTables();
    UnreadableTables(const UnreadableTables&) = delete;
    UnreadableTables& operator=(const UnreadableTables&) = delete;

    /// Whether the tables cannot be read now.
    bool Holds() const;

  private:
    std::unique_ptr<OtherProcessLock> lock_;
    std::shared_ptr<ado::Connection> conn_;
    std::vector<std::string> tables_;
    bool renamed_ = false;
};

/// The database ends `conn` under it, as a restarted server or a removed
/// database file does: on PostgreSQL another session terminates its backend
/// (and waits until it has ended); on SQLite the database file is removed.
/// A test assertion fails when it cannot.
void EndConnection(const TestDatabase& db, ado::Connection& conn);

}  // namespace tavo::test
