#pragma once

#include <memory>
#include <string>
#include <vector>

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
///   PostgreSQL every row of `tables` shared (SELECT ... FOR SHARE).
/// The constructor returns once the lock is held (a test assertion fails when
/// it never is); the lock is held until `Release` or the end of the object.
class OtherProcessLock {
  public:
    enum class Hold { Write, Read };
    struct NamedHold {
        const char* name;
        Hold hold;
    };
    /// Every kind of hold with its name, for a table of cases.
    static const std::vector<NamedHold>& Kinds();

    OtherProcessLock(const TestDatabase& db, const std::vector<std::string>& tables,
                     Hold hold = Hold::Write);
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

}  // namespace tavo::test
