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
    arrayForm_ = false;
    arrays_.clear();
    arrayRows_ = 0;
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
    std::vector<IDBInfo::ArrayInsertColumn> arrayColumns;
    for (const TBulkLoadColumn& column : rows_.Columns())
        arrayColumns.push_back({column.Name, column.Type});
    const std::string arrayInsert =
        dbInfo_ ? dbInfo_->FormatArrayInsert(rows_.TableName(), arrayColumns) : std::string();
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
        if (!arrayInsert.empty()) {
            // One text parameter per column, each the column's array literal.
            insert_->CommandText(arrayInsert);
            for (const TBulkLoadColumn& column : rows_.Columns())
                insert_->AppendParameter(column.Name, ado::adVarChar);
            arrays_.assign(rows_.Columns().size(), CDBArrayLiteral());
            arrayForm_ = true;
            oneStatement_ = false;
            statementRows_ = 1;
        } else if (oneStatement_) {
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
    if (arrayForm_) {
        AppendRowToArrays();
        rows_.StartRow();
        if (++arrayRows_ >= ArrayBatchSize) return FlushArrays();
        return true;
    }
    rows_.EndRow();
    if (rows_.Buffered() >= BatchSize) return FlushBatch();
    return true;
}

void CDBBulkLoadADO::AppendRowToArrays() {
    const ado::Row& row = rows_.CurrentRow();
    for (std::size_t c = 0; c < arrays_.size(); ++c) {
        CDBArrayLiteral& array = arrays_[c];
        if (c >= row.size() || row[c].IsNull() || row[c].IsEmpty()) {
            array.AddNull();
            continue;
        }
        // The values are already of their column's type (CDBBulkLoadRows::SetValue).
        const auto& raw = row[c].Raw();
        if (const auto* i = std::get_if<int32_t>(&raw)) {
            array.AddInteger(*i);
        } else if (const auto* d = std::get_if<double>(&raw)) {
            array.AddDouble(*d);
        } else if (const auto* t = std::get_if<vb::Date>(&raw)) {
            array.AddTimestamp(*t);
        } else if (const auto* s = std::get_if<std::string>(&raw)) {
            array.AddText(*s);
        } else {
            array.AddText(vb::NzStr(row[c]));
        }
    }
}

bool CDBBulkLoadADO::FlushArrays() {
    if (arrayRows_ == 0) return true;
    if (!insert_) {
        lastError_ = "IDBBulkLoad_CommitRow: The columns of the load are not all declared.";
        return false;
    }
    const auto rows = static_cast<long>(arrayRows_);
    arrayRows_ = 0;
    ado::Row literals;
    literals.reserve(arrays_.size());
    for (CDBArrayLiteral& array : arrays_) literals.emplace_back(array.Take());
    try {
        insert_->ExecuteArray({std::move(literals)});
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn_.get());
        return false;
    }
    inserted_ += rows;
    if (!MAdoHelper::HasAdoErrors(dbInfo_.get(), conn_->Errors())) return true;
    lastError_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
    return false;
}

bool CDBBulkLoadADO::FlushBatch() {
    if (arrayForm_) return FlushArrays();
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
