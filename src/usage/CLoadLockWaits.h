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
/// (`Seconds`), not the connection's own: where the product ends such a wait
/// only by the statement's time-out (PostgreSQL), the statements of `Conn`
/// run with `Seconds` as their time-out, and the transaction open on `Conn`
/// ends a lock wait after `Seconds` with the product's error of an ended
/// lock wait (MAdoHelper::LockWaitLimit, which keeps their wait for the
/// server's answer bounded by the lock wait, `Seconds` and a margin). With
/// `Seconds` 0 or less (no limit) the statements of `Conn` run without a
/// time-out of their own, so that they wait as long as the lock is held, and
/// as long as the server takes to answer. Nothing changes where the driver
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
    /// The CommandTimeout of `conn_` while its statements run with the stored one.
    std::optional<long> ownTimeout_;
    std::optional<MAdoHelper::LockWaitLimit> limit_;
};

}  // namespace tavo
