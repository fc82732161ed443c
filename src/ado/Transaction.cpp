/*
 * Ties a transaction level to a scope; `active_` lets only the first commit or rollback reach the
 * connection.
 */
#include "Transaction.h"

#include "Connection.h"

namespace tavo::ado {

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.BeginTrans();
    active_ = true;
}

Transaction::~Transaction() {
    if (!active_) return;
    try {
        rollback();
    } catch (const std::exception&) {
    }
}

void Transaction::commit() {
    if (!active_) return;
    // Cleared first, so a CommitTrans that throws is not followed by a rollback from the
    // destructor.
    active_ = false;
    connection_.CommitTrans();
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    connection_.RollbackTrans();
}

}  // namespace tavo::ado
