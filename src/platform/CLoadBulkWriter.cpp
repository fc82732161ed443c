/*
 * Feeds the rows of one load at a time into a bulk loader that suits the database product. AddRow
 * is the entry: the first row of a load opens a loader, later rows reuse it, and Finish ends and
 * releases it. The open loader, the load's id and the closed flag carry the state between calls,
 * so a failure or a finish shuts that load until a row with another id arrives.
 */
#include "platform/CLoadBulkWriter.h"

#include <algorithm>

#include "platform/CDBBulkLoadADO.h"
#include "platform/CDBBulkLoadDB2.h"
#include "platform/CDBBulkLoadMSSQLServer.h"
#include "platform/CDBBulkLoadOracle.h"

namespace tavo {

namespace {

std::unique_ptr<IDBBulkLoad> MakeLoader(EDBType type, bool fallback) {
    if (!fallback) {
        switch (type) {
            case EDBType_SQLServer:
                return std::make_unique<CDBBulkLoadMSSQLServer>();
            case EDBType_Oracle:
                return std::make_unique<CDBBulkLoadOracle>();
            case EDBType_DB2:
                return std::make_unique<CDBBulkLoadDB2>();
            default:
                break;
        }
    }
    return std::make_unique<CDBBulkLoadADO>();
}

}  // namespace

CLoadBulkWriter::CLoadBulkWriter(std::string Table, std::string PrefixedTable,
                                 std::vector<BulkColumn> Columns,
                                 std::vector<EDBType> ProductLoaders)
    : table_(std::move(Table)),
      prefixedTable_(std::move(PrefixedTable)),
      columns_(std::move(Columns)),
      productLoaders_(std::move(ProductLoaders)),
      factory_(MakeLoader) {}

CLoadBulkWriter::~CLoadBulkWriter() = default;

// Releases the loader without calling its Finish and closes the load, so that later rows are
// refused instead of being added to a load that has already lost one. The text is copied first
// because it may belong to the loader that the reset destroys.
bool CLoadBulkWriter::Fail(const std::string& text) {
    lastError_ = text;
    loader_.reset();
    closed_ = true;
    closedReason_ = "an earlier bulk-load call failed.";
    return false;
}

bool CLoadBulkWriter::Open(const std::shared_ptr<ado::Connection>& conn, EDBType type) {
    const bool product =
        std::find(productLoaders_.begin(), productLoaders_.end(), type) != productLoaders_.end();
    loader_ = factory_(type, !product);
    loaderIsAdo_ = !product;
    const auto columns = static_cast<long>(columns_.size());
    // The second attempt is made only after a product loader; when the first choice was already
    // the ADO loader, its failure ends the call.
    if (!loader_->Initialize(conn, loaderIsAdo_ ? prefixedTable_ : table_, columns)) {
        if (loaderIsAdo_) return Fail(loader_->LastErrorMessage());
        loader_ = factory_(type, /*Fallback=*/true);
        loaderIsAdo_ = true;
        if (!loader_->Initialize(conn, prefixedTable_, columns))
            return Fail(loader_->LastErrorMessage());
    }
    for (const BulkColumn& c : columns_)
        if (!loader_->AddColumnDefinition(c.Name, c.Type, c.Size))
            return Fail(loader_->LastErrorMessage());
    return true;
}

bool CLoadBulkWriter::AddRow(const std::shared_ptr<ado::Connection>& Conn, EDBType Type,
                             int32_t LoadTrackingUID, std::span<const TBulkValue> Values) {
    lastError_.clear();
    if (LoadTrackingUID != uid_) {
        // A loader still open for another load is finished, never dropped.
        if (loader_ && !Finish()) {
            // uid_ still names the old load here. The new load is not marked as closed, so its
            // next row tries again to open a loader.
            lastError_ = "The bulk load of load " + std::to_string(uid_) +
                         " could not be finished: " + lastError_;
            return false;
        }
        uid_ = LoadTrackingUID;
        closed_ = false;
        if (!Open(Conn, Type)) return false;
    } else if (closed_) {
        lastError_ =
            "No further rows are accepted for load " + std::to_string(uid_) + ": " + closedReason_;
        return false;
    }
    loader_->StartNewRow();
    for (const TBulkValue& value : Values)
        if (!loader_->AddTypedValue(value)) return Fail(loader_->LastErrorMessage());
    if (!loader_->CommitRow()) return Fail(loader_->LastErrorMessage());
    return true;
}

bool CLoadBulkWriter::Finish() {
    lastError_.clear();
    if (!loader_) return false;
    const bool finished = loader_->Finish();
    // The text has to be fetched before the loader is released.
    if (!finished) lastError_ = loader_->LastErrorMessage();
    loader_.reset();
    closed_ = true;
    closedReason_ = finished ? "its bulk load was finished." : "an earlier bulk-load call failed.";
    return finished;
}

}  // namespace tavo
