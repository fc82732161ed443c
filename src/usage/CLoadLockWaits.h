#pragma once

#include <optional>

#include "platform/MAdoHelper.h"

namespace tavo {

class IDBInfo;
namespace ado {
class Connection;
}

/// For its life, a statement of a load that meets another program's lock
/// waits as long as the command time-out stored when the load started
/// (`Seconds`), not the connection's own. Where the product ends such a wait
/// only by the statement's time-out (PostgreSQL), the transaction open on
/// `Conn` ends it after `Seconds` with the product's error of an ended lock
/// wait (MAdoHelper::LockWaitLimit), and with `Seconds` 0 or less (no limit)
/// the statements of `Conn` run without a time-out of their own, so that
/// they wait as long as the lock is held. Nothing changes where the driver
/// bounds lock waits itself (SQLite: the data source's Timeout). The
/// CommandTimeout of `Conn` comes back as the object ends. Raises what the
/// statement raises.
class CLoadLockWaits {
  public:
    CLoadLockWaits(ado::Connection& Conn, const IDBInfo& Dialect, long Seconds);
    ~CLoadLockWaits();
    CLoadLockWaits(const CLoadLockWaits&) = delete;
    CLoadLockWaits& operator=(const CLoadLockWaits&) = delete;

  private:
    ado::Connection& conn_;
    MAdoHelper::LockWaitLimit limit_;
    /// The CommandTimeout of `conn_` while its statements wait without a limit.
    std::optional<long> unlimited_;
};

}  // namespace tavo
