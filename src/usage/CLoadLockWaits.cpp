/*
 * Swaps the connection's time-out on construction and back on destruction, around a lock-wait
 * limit.
 */
#include "usage/CLoadLockWaits.h"

#include "ado/Connection.h"
#include "platform/IDBInfo.h"

namespace tavo {

CLoadLockWaits::CLoadLockWaits(ado::Connection& Conn, const IDBInfo& Dialect, long Seconds)
    : conn_(Conn) {
    if (Dialect.FormatLockWaitLimit(1000).empty()) return;
    ownTimeout_ = Conn.CommandTimeout();
    Conn.CommandTimeout(Seconds > 0 ? Seconds : 0);
    // A constructor that throws never reaches its destructor, so the old time-out is put back
    // here.
    try {
        limit_.emplace(Conn, Dialect, Seconds);
    } catch (...) {
        Conn.CommandTimeout(*ownTimeout_);
        throw;
    }
}

CLoadLockWaits::~CLoadLockWaits() {
    limit_.reset();
    if (ownTimeout_) conn_.CommandTimeout(*ownTimeout_);
}

}  // namespace tavo
