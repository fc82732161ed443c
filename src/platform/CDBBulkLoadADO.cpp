/*
 * Loads rows into one table over the caller's connection, a batch at a time. Initialize takes the
 * connection, and the last AddColumnDefinition prepares the statement and sets form_, which from
 * then on decides whether values go to arrays_ or records_ and how FlushBatch sends them. Each
 * value passes through rows_, which tracks the position in the row and converts or checks it,
 * before Store keeps it. CommitRow flushes a full batch and Finish the rest; both Finish and
 * AbortLoad end in ResetBulkLoader, which leaves lastError_ and inserted_ readable.
 */
#include "platform/CDBBulkLoadADO.h"

#include <algorithm>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MBulkCopy.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using Kind = TBulkValue::Kind;

/// True when `value` needs no conversion for a column of `type`.
bool Fits(ado::DataTypeEnum type, Kind kind) {
    // The match is exact: an Integer for an adDouble column does not fit and takes the converting
    // path in AddTypedValue.
    switch (kind) {
        case Kind::Null:
            return true;
        case Kind::Integer:
            return type == ado::adInteger;
        case Kind::Double:
            return type == ado::adDouble;
        case Kind::Date:
            return type == ado::adDBTimeStamp;
        case Kind::Text:
            return type == ado::adChar || type == ado::adVarChar;
    }
    return false;
}

/// A value converted by CDBBulkLoadRows::SetValue (its column's type, or
/// Null) as a typed value; a text stays a view of the Variant's string.
TBulkValue Typed(const vb::Variant& value) {
    const auto& raw = value.Raw();
    if (const auto* i = std::get_if<int32_t>(&raw)) return TBulkValue::Integer(*i);
    if (const auto* d = std::get_if<double>(&raw)) return TBulkValue::Double(*d);
    if (const auto* t = std::get_if<vb::Date>(&raw)) return TBulkValue::Date(*t);
    if (const auto* s = std::get_if<std::string>(&raw)) return TBulkValue::Text(*s);
    return TBulkValue::Null();
}

}  // namespace

CDBBulkLoadADO::CDBBulkLoadADO() = default;

CDBBulkLoadADO::~CDBBulkLoadADO() {
    RestoreTemporaryFiles();
}

void CDBBulkLoadADO::KeepTemporaryFilesInMemory() {
    // A multi-row INSERT inside a transaction writes a statement journal, a
    // temporary file by default: in memory it costs no system calls. A
    // connection that cannot change the setting (its temporary database in
    // use inside a transaction) loads as it is.
    try {
        auto rs = conn_->Execute("PRAGMA temp_store");
        if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) return;
        const std::string former = vb::NzStr(rs->Fields(0L).Value());
        rs->Close();
        if (former != "0" && former != "1") return;  // 2: in memory already
        conn_->Execute("PRAGMA temp_store=MEMORY", nullptr, ado::adExecuteNoRecords);
        // Set only after the change went through, so RestoreTemporaryFiles never undoes one that
        // failed.
        formerTempStore_ = former;
    } catch (const std::exception&) {
        // Left in place, these errors could be taken by Checked for those of a later batch.
        conn_->Errors().Clear();
    }
}

void CDBBulkLoadADO::RestoreTemporaryFiles() {
    if (formerTempStore_.empty() || !conn_) return;
    const std::string former = formerTempStore_;
    // Cleared before the attempt, so a failed restore is not tried again by a later reset or the
    // destructor.
    formerTempStore_.clear();
    try {
        conn_->Execute("PRAGMA temp_store=" + former, nullptr, ado::adExecuteNoRecords);
    } catch (const std::exception&) {
        conn_->Errors().Clear();
    }
}

std::string CDBBulkLoadADO::RecordsInsert(std::size_t Rows) const {
    std::string insert = rows_.InsertStatement(" ", Rows);
    if (!dbInfo_) return insert;
    if (dbInfo_->DBType() == EDBType_DB2) insert = vb::UCase(insert);
    return dbInfo_->FormatPreparedInsert(insert);
}

void CDBBulkLoadADO::ResetBulkLoader() {
    // Comes first because it still needs conn_, released below.
    RestoreTemporaryFiles();
    insert_.reset();
    form_ = Form::None;
    statementRows_ = 1;
    records_.Define({}, false);
    arrays_.reset();
    rowOpen_ = false;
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
    // The name is joined into the LOCK TABLE and SELECT texts as it stands, so anything else is
    // refused here.
    if (!CDBBulkLoadRows::IsTableName(TableName)) {
        lastError_ = "IDBBulkLoad_Initialize: '" + TableName + "' is not a table name.";
        return false;
    }
    conn_ = AdoConnection;
    rows_.Reset(TableName, ColumnCount);
    MAdoHelper::GetDBInfoFromADOConnection(conn_, dbInfo_, /*ShowWarning=*/false);
    if (dbInfo_->DBType() == EDBType_SQLite) KeepTemporaryFilesInMemory();
    if (dbInfo_->DBType() != EDBType_DB2) return true;
    try {
        conn_->Execute("LOCK TABLE " + TableName + " IN EXCLUSIVE MODE", nullptr,
                       ado::adCmdText | ado::adExecuteNoRecords);
        // A failure can show up as an exception or as entries in the connection's error list, so
        // both are looked at.
        if (!MAdoHelper::HasAdoErrors(dbInfo_.get(), conn_->Errors())) return true;
        lastError_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn_.get());
    }
    // Releases the connection again, while lastError_ keeps the reason.
    ResetBulkLoader();
    return false;
}

bool CDBBulkLoadADO::AddColumnDefinition(const std::string& ColumnName,
                                         ado::DataTypeEnum ColumnType, long ColumnSize) {
    if (!rows_.DeclareColumn(ColumnName, ColumnType, ColumnSize, lastError_)) return false;
    // Everything below waits for the last column, since the statement texts name all of them.
    if (!rows_.AllDeclared()) return true;
    if (!conn_) {
        lastError_ = "IDBBulkLoad_AddColumnDefinition: The loader is not initialised.";
        return false;
    }
    const EDBType type = dbInfo_ ? dbInfo_->DBType() : EDBType_Unknown;
    const auto& columns = rows_.Columns();
    std::vector<IDBInfo::ArrayInsertColumn> arrayColumns;
    for (const TBulkLoadColumn& column : columns)
        arrayColumns.push_back({column.Name, column.Type});
    const std::string arrayInsert =
        dbInfo_ ? dbInfo_->FormatArrayInsert(rows_.TableName(), arrayColumns) : std::string();
    // One statement of many rows where the driver takes that many parameters.
    statementRows_ = type == EDBType_SQLite ? 100 : BatchSize;
    // With 12 columns, 100 rows need 1,200 parameters; above the limit for the database the
    // statement drops straight to one row, with no size in between.
    if (statementRows_ * columns.size() > CDBBulkLoadRows::StatementParameterLimit(type))
        statementRows_ = 1;
    std::string names;
    for (const TBulkLoadColumn& column : columns) names += (names.empty() ? "" : ",") + column.Name;
    std::string select = "SELECT " + names + " FROM " + rows_.TableName() + " WHERE 1=0";
    if (type == EDBType_DB2) select = vb::UCase(select);
    try {
        conn_->Execute(select);
        insert_ = std::make_unique<ado::Command>(conn_);
        if (!arrayInsert.empty()) {
            // One text parameter per column, each the column's array literal.
            insert_->CommandText(arrayInsert);
            for (const TBulkLoadColumn& column : columns)
                insert_->AppendParameter(column.Name, ado::adVarChar);
            arrays_ = std::make_unique<CDBArrayBatchBuilder>(columns.size());
            // Set once the statement is ready, as in the other branch: if anything throws earlier,
            // form_ stays None, Store ignores values and CommitRow refuses the row.
            form_ = Form::Array;
            return true;
        }
        std::vector<std::pair<ado::ParameterRecords::Kind, std::size_t>> fields;
        for (const TBulkLoadColumn& column : columns) {
            switch (column.Type) {
                case ado::adInteger:
                    fields.emplace_back(ado::ParameterRecords::Kind::Integer, 0);
                    break;
                case ado::adDouble:
                    fields.emplace_back(ado::ParameterRecords::Kind::Double, 0);
                    break;
                case ado::adDBTimeStamp:
                    fields.emplace_back(ado::ParameterRecords::Kind::DateTime, 0);
                    break;
                // A declared size of 50 reserves 200 bytes, and an unsized column 8,000.
                default:
                    // Up to four UTF-8 bytes a character; 2,000 characters when unsized.
                    fields.emplace_back(
                        ado::ParameterRecords::Kind::Text,
                        4 * static_cast<std::size_t>(column.Size > 0 ? column.Size : 2000));
                    break;
            }
        }
        // SQLite keeps date-times as their text.
        records_.Define(fields, type == EDBType_SQLite);
        rows_.PrepareCommand(*insert_, RecordsInsert(statementRows_), statementRows_);
        form_ = Form::Records;
        return true;
    } catch (const std::exception& e) {
        insert_.reset();
        lastError_ = MBulkCopy::ErrorText(e, conn_.get());
        return false;
    }
}

void CDBBulkLoadADO::DropOpenRow() {
    if (!rowOpen_) return;
    rowOpen_ = false;
    if (form_ == Form::Records) {
        records_.DropLastRow();
    } else if (form_ == Form::Array) {
        arrays_->DropRow();
    }
}

void CDBBulkLoadADO::BeginRow() {
    DropOpenRow();
    // The next value goes to the first column again, also when the row before was dropped half
    // filled.
    rows_.RestartPosition();
    if (form_ == Form::Records) {
        // The row counts in records_ from here on, not from CommitRow, so an abandoned one must be
        // removed by DropOpenRow before a flush.
        records_.AddRow();
    } else if (form_ == Form::Array) {
        arrays_->BeginRow();
    }
    rowOpen_ = true;
}

bool CDBBulkLoadADO::StartNewRow() {
    BeginRow();
    return true;
}

void CDBBulkLoadADO::Store(std::size_t Column, const TBulkValue& Value) {
    // Before all columns are declared the value is ignored; CommitRow is what reports it.
    if (form_ == Form::None || Column >= rows_.Columns().size()) return;
    if (form_ == Form::Array) {
        arrays_->Set(Column, Value);
        return;
    }
    switch (Value.kind) {
        case Kind::Null:
            records_.SetNull(Column);
            break;
        case Kind::Integer:
            records_.SetInteger(Column, Value.integer);
            break;
        case Kind::Double:
            records_.SetDouble(Column, Value.number);
            break;
        case Kind::Date:
            records_.SetDateTime(Column, Value.date);
            break;
        case Kind::Text:
            records_.SetText(Column, Value.text);  // fits: at most 4 bytes a character
            break;
    }
}

bool CDBBulkLoadADO::AddRowValue(const vb::Variant& Value) {
    if (!rowOpen_) BeginRow();
    if (!rows_.SetValue(Value, EBulkLoadBlanks::AsNull, lastError_)) return false;
    // Position counts from 1 and SetValue has just moved it: after the third value it is 3 and the
    // column index 2.
    const auto column = static_cast<std::size_t>(rows_.Position() - 1);
    Store(column, Typed(rows_.CurrentRow()[column]));
    return true;
}

bool CDBBulkLoadADO::AddTypedValue(const TBulkValue& Value) {
    if (!rowOpen_) BeginRow();
    // Only looks ahead: the position must not move yet, because AddRowValue moves it itself on the
    // path below.
    const long position = rows_.Position() + 1;
    // The bounds test comes first since it guards the index into Columns; a value too many is left
    // to AddRowValue.
    if (position > static_cast<long>(rows_.Columns().size()) ||
        !Fits(rows_.Columns()[static_cast<std::size_t>(position - 1)].Type, Value.kind)) {
        return AddRowValue(Value.ToVariant());  // the conversions and texts of the Variant path
    }
    if (!rows_.Advance(lastError_)) return false;
    if (Value.kind == Kind::Text) {
        // TooLong hands back the error text, empty when the value fits.
        lastError_ = rows_.TooLong(position, CDBBulkLoadRows::CharacterCount(Value.text));
        if (!lastError_.empty()) return false;
    }
    Store(static_cast<std::size_t>(position - 1), Value);
    return true;
}

// arrays_ counts committed rows only, records_ also an open one, so this is exact just when no row
// is open, as in CommitRow and in Finish after DropOpenRow.
std::size_t CDBBulkLoadADO::Buffered() const {
    return form_ == Form::Array ? arrays_->Rows() : records_.Rows();
}

bool CDBBulkLoadADO::CommitRow() {
    if (form_ == Form::None) {
        rowOpen_ = false;
        lastError_ = "IDBBulkLoad_CommitRow: The columns of the load are not all declared.";
        return false;
    }
    // A commit without any value still adds a row, all NULL.
    if (!rowOpen_) BeginRow();
    if (form_ == Form::Array) arrays_->CommitRow();  // columns without a value stay NULL
    rowOpen_ = false;
    if (Buffered() >= BatchRows()) return FlushBatch();
    return true;
}

bool CDBBulkLoadADO::Checked() {
    if (!MAdoHelper::HasAdoErrors(dbInfo_.get(), conn_->Errors())) return true;
    lastError_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
    return false;
}

bool CDBBulkLoadADO::FlushArrays() {
    // Read before Take, which sets the count back to 0.
    const auto rows = static_cast<long>(arrays_->Rows());
    try {
        ado::Row literals;
        // Take waits for the worker and rethrows its failure, so it belongs inside the try; it
        // also empties the batch, which is therefore gone if ExecuteArray fails.
        for (std::string& text : arrays_->Take()) literals.emplace_back(std::move(text));
        insert_->ExecuteArray({std::move(literals)});
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn_.get());
        return false;
    }
    inserted_ += rows;
    return Checked();
}

bool CDBBulkLoadADO::FlushRecords() {
    const std::size_t rows = records_.Rows();
    // Rows past the last whole statement go in a statement of their own length.
    const std::size_t whole = rows / statementRows_ * statementRows_;
    try {
        // With 250 rows and 100 a statement, whole is 200 and the tail 50. A full batch of 500
        // divides evenly by 100, 500 and 1, so a tail arises only from Finish.
        if (whole > 0) insert_->ExecuteRecords(records_, 0, whole, statementRows_);
        if (whole < rows) {
            // A command of its own, so insert_ stays prepared for whole statements.
            ado::Command tail(conn_);
            rows_.PrepareCommand(tail, RecordsInsert(rows - whole), rows - whole);
            tail.ExecuteRecords(records_, whole, rows, rows - whole);
        }
    } catch (const std::exception& e) {
        // The failed batch is dropped, or its rows would be sent again with the next one.
        records_.Clear();
        lastError_ = MBulkCopy::ErrorText(e, conn_.get());
        return false;
    }
    records_.Clear();
    inserted_ += static_cast<long>(rows);
    return Checked();
}

bool CDBBulkLoadADO::FlushBatch() {
    // Nothing to send counts as success, so Finish on an empty or undeclared load returns true.
    if (form_ == Form::None || Buffered() == 0) return true;
    return form_ == Form::Array ? FlushArrays() : FlushRecords();
}

bool CDBBulkLoadADO::Finish() {
    lastError_.clear();
    // Must precede the flush: in the records form the unfinished row would otherwise be sent too.
    DropOpenRow();
    const bool ok = FlushBatch();
    ResetBulkLoader();
    return ok;
}

void CDBBulkLoadADO::AbortLoad() {
    ResetBulkLoader();
}

}  // namespace tavo
