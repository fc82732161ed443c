#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/IDBInfo.h"

namespace tavo {

namespace ado {
class Connection;
}

/// Marks loads of one registry table as running while a process works on
/// them, and tells which registered loads are marked, whoever holds the mark.
/// A mark ends with its holder: released here, or dropped by the system when
/// the holding process (or its database session) ends, so a registration
/// whose load is not marked is provably not being loaded by anyone.
///
/// - SQLite: a shared byte-range lock at offset id of the lock file beside
///   the database file ("<database file>-loadlocks", made with the database
///   file's permissions), held on an open file description of this object;
///   the kernel drops it when the process ends. Loads of every registry table
///   of the database share the file, so marks are never missed, only shared.
/// - PostgreSQL: a session advisory lock keyed by the registry table's object
///   id and the load id; the server drops it when the session ends. A session
///   sees its own marks too.
/// - Other products: nothing can be marked (`Supported` is false) and no load
///   is proven not running.
///
/// Members raise the ado layer's error or `vb::RuntimeError` when a mark
/// cannot be taken or read.
class CLoadRunLocks {
  public:
    CLoadRunLocks(std::shared_ptr<ado::Connection> Conn, EDBType Kind, std::string Table);
    /// Releases every mark this object holds.
    ~CLoadRunLocks();
    CLoadRunLocks(const CLoadRunLocks&) = delete;
    CLoadRunLocks& operator=(const CLoadRunLocks&) = delete;

    /// True when marks can be taken and read on this product and database (a
    /// SQLite database held only in memory has no file to lock).
    bool Supported();
    /// Marks load `LoadTrackingUID` running. False when another session
    /// holds it (PostgreSQL) or the product cannot mark loads.
    bool Hold(int32_t LoadTrackingUID);
    /// Ends the mark `Hold` took; nothing when this object holds none.
    void Release(int32_t LoadTrackingUID);
    /// Of `Ids`, those marked running by any holder, this process included.
    std::set<int32_t> Running(const std::set<int32_t>& Ids);
    /// False when another connection holds the write lock of the SQLite
    /// database file at this moment (tried without waiting, through a
    /// connection of its own that writes nothing); True when it is free and
    /// on the other products, whose writers wait row by row.
    bool WriteLockIsFree();

  private:
    void Resolve();
    int OpenLockFile() const;

    std::shared_ptr<ado::Connection> conn_;
    EDBType kind_;
    std::string table_;
    bool resolved_ = false;
    bool supported_ = false;
    std::string databaseFile_;  // SQLite
    std::string lockFile_;
    int fd_ = -1;           // SQLite: the descriptor holding this object's marks
    int64_t tableOid_ = 0;  // PostgreSQL
    std::multiset<int32_t> held_;
};

}  // namespace tavo
