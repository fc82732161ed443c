#include "platform/CDBBulkLoadADO.h"

#include "ado/Command.h"
#include "ado/Connection.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MBulkCopy.h"
#include "vb/Strings.h"

namespace tavo {

CDBBulkLoadADO::CDBBulkLoadADO() = default;

CDBBulkLoadADO::~CDBBulkLoadADO() = default;

void CDBBulkLoadADO::ResetBulkLoader() {
    insert_.reset();
    oneStatement_ = false;
    statementRows_ = 1;
    rows_.Reset();
    dbInfo_.reset();
    conn_.reset();
}

bool CDBBulkLoadADO::Initialize(const std::shared_ptr<ado::Connection>& AdoConnection,
                                const std::string& TableName, long ColumnCount) {
    ResetBulkLoader();
    lastError_.clear();
    inserted_ = 0;
    if (!MAdoHelper::IsConnectionOpen(AdoConnection)) {
        lastError_ = "IDBBulkLoad_Initialize: The ADO connection is not open.";
        return false;
    }
    if (!CDBBulkLoadRows::IsTableName(TableName)) {
        lastError_ = "IDBBulkLoad_Initialize: '" + TableName + "' is not a table name.";
        return false;
    }
    conn_ = AdoConnection;
    rows_.Reset(TableName, ColumnCount);
    MAdoHelper::GetDBInfoFromADOConnection(conn_, dbInfo_, /*ShowWarning=*/false);
    if (dbInfo_->DBType() != EDBType_DB2) return true;
    try {
        conn_->Execute("LOCK TABLE " + TableName + " IN EXCLUSIVE MODE", nullptr,
                       ado::adCmdText | ado::adExecuteNoRecords);
        if (!MAdoHelper::HasAdoErrors(dbInfo_.get(), conn_->Errors())) return true;
        lastError_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn_.get());
    }
    ResetBulkLoader();
    return false;
}

bool CDBBulkLoadADO::AddColumnDefinition(const std::string& ColumnName,
                                         ado::DataTypeEnum ColumnType, long ColumnSize) {
    if (!rows_.DeclareColumn(ColumnName, ColumnType, ColumnSize, lastError_)) return false;
    if (!rows_.AllDeclared()) return true;
    if (!conn_) {
        lastError_ = "IDBBulkLoad_AddColumnDefinition: The loader is not initialised.";
        return false;
    }
    const bool db2 = dbInfo_ && dbInfo_->DBType() == EDBType_DB2;
    // One statement per batch where the driver takes that many parameters.
    statementRows_ = dbInfo_ && dbInfo_->DBType() == EDBType_SQLite ? 100 : BatchSize;
    oneStatement_ = dbInfo_ && statementRows_ * rows_.Columns().size() <=
                                   CDBBulkLoadRows::StatementParameterLimit(dbInfo_->DBType());
    if (!oneStatement_) statementRows_ = 1;
    std::string names;
    for (const TBulkLoadColumn& column : rows_.Columns())
        names += (names.empty() ? "" : ",") + column.Name;
    std::string select = "SELECT " + names + " FROM " + rows_.TableName() + " WHERE 1=0";
    std::string insert = rows_.InsertStatement(" ");
    if (db2) {
        select = vb::UCase(select);
        insert = vb::UCase(insert);
    }
    try {
        conn_->Execute(select);
        insert_ = std::make_unique<ado::Command>(conn_);
        if (oneStatement_) {
            rows_.PrepareCommand(*insert_, rows_.InsertStatement(" ", statementRows_),
                                 statementRows_);
        } else {
            rows_.PrepareCommand(*insert_, insert);
        }
        return true;
    } catch (const std::exception& e) {
        insert_.reset();
        lastError_ = MBulkCopy::ErrorText(e, conn_.get());
        return false;
    }
}

bool CDBBulkLoadADO::StartNewRow() {
    rows_.StartRow();
    return true;
}

bool CDBBulkLoadADO::AddRowValue(const vb::Variant& Value) {
    return rows_.SetValue(Value, EBulkLoadBlanks::AsNull, lastError_);
}

bool CDBBulkLoadADO::CommitRow() {
    rows_.EndRow();
    if (rows_.Buffered() >= BatchSize) return FlushBatch();
    return true;
}

bool CDBBulkLoadADO::FlushBatch() {
    if (rows_.Buffered() == 0) return true;
    // Rows past the last whole statement go in a statement of their own length.
    const std::size_t tailRows = oneStatement_ ? rows_.Buffered() % statementRows_ : 0;
    std::unique_ptr<ado::Command> tail;
    if (tailRows > 0 && insert_) {
        tail = std::make_unique<ado::Command>(conn_);
        rows_.PrepareCommand(*tail, rows_.InsertStatement(" ", tailRows), tailRows);
    }
    const bool sent =
        rows_.SendRows(insert_.get(), inserted_, lastError_, statementRows_, tail.get());
    if (!sent) return false;
    if (!MAdoHelper::HasAdoErrors(dbInfo_.get(), conn_->Errors())) return true;
    lastError_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
    return false;
}

bool CDBBulkLoadADO::Finish() {
    lastError_.clear();
    const bool ok = FlushBatch();
    ResetBulkLoader();
    return ok;
}

void CDBBulkLoadADO::AbortLoad() {
    ResetBulkLoader();
}

}  // namespace tavo
