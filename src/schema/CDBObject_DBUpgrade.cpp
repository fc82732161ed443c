#include "schema/CDBObject_DBUpgrade.h"

#include <optional>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/MAdoHelper.h"

namespace tavo {
namespace {

constexpr long kErrorsOccurred = 265946;

}  // namespace

bool CDBObject_DBUpgrade::PassesOverInCreate(const ado::Error& Item) const {
    const EDBType type = Dialect()->DBType();
    switch (Item.Number()) {
        case ado::DB_E_ERRORSINCOMMAND:
            if (type == EDBType_DB2 || type == EDBType_Oracle) return false;
            return SaysAlreadyExists(Item, type);
        case ado::DB_E_NOTABLE:
            return true;
        case kErrorsOccurred:
            return type == EDBType_Oracle;
        default:
            return false;
    }
}

bool CDBObject_DBUpgrade::WaitForCompletion() {
    while (!conn_->Poll()) {
        if (cancelCheck_) cancelCheck_(cancelFlag_);
        if (cancelFlag_) {
            lastError_ = "Cancelled by user";
            // The cancelled statement must end before the connection can run another;
            // the cancel is repeated because the statement may not have reached the
            // driver yet when it was first asked.
            while (!conn_->Poll()) {
                conn_->Cancel();
                host::Yield();
            }
            return false;
        }
        host::Yield();
    }
    return true;
}

bool CDBObject_DBUpgrade::RunCreateStatement(long, const CDBObjectStatement& Statement,
                                             const std::string& Sql) {
    std::optional<vb::RuntimeError> raised;
    try {
        conn_->Execute(Sql, nullptr,
                       ado::adCmdText | ado::adAsyncExecute | ado::adExecuteNoRecords);
    } catch (const vb::RuntimeError& e) {
        raised = e;
    }
    if (!raised) {
        if (!WaitForCompletion()) return false;
        if (conn_->AsyncResult().Error) raised = *conn_->AsyncResult().Error;
    }
    if (!raised || !Statement.ReportError()) return true;
    const ado::Error* item = FirstFailure();
    if (item && PassesOverInCreate(*item)) return true;
    lastError_ = MAdoHelper::BuildErrorMessage(&*raised, &conn_->Errors());
    return false;
}

}  // namespace tavo
