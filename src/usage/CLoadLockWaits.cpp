#include "usage/CLoadLockWaits.h"

#include "ado/Connection.h"
#include "platform/IDBInfo.h"

namespace tavo {

CLoadLockWaits::CLoadLockWaits(ado::Connection& Conn, const IDBInfo& Dialect, long Seconds)
    : conn_(Conn), limit_(Conn, Dialect, Seconds) {
    if (Seconds > 0 || Dialect.FormatLockWaitLimit(1000).empty() || Conn.CommandTimeout() == 0)
        return;
    unlimited_ = Conn.CommandTimeout();
    Conn.CommandTimeout(0);
}

CLoadLockWaits::~CLoadLockWaits() {
    if (unlimited_) conn_.CommandTimeout(*unlimited_);
}

}  // namespace tavo
