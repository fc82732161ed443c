#pragma once

#include <memory>
#include <string>

#include <vector>

#include "ado/ParameterRecords.h"
#include "platform/CDBArrayBatchBuilder.h"
#include "platform/CDBBulkLoadRows.h"
#include "platform/IDBBulkLoad.h"

namespace tavo::ado {
class Command;
}

namespace tavo {

class IDBInfo;

/// The bulk loader that works on any connection: batches of rows sent
/// through the caller's own connection, so the rows belong to whatever
/// transaction the caller holds there (outside one, each batch is its own).
/// - Where the dialect has an array insert (IDBInfo::FormatArrayInsert:
///   PostgreSQL), a batch of ArrayBatchSize rows is one execution of that
///   statement with one array literal per column. The literals are written
///   on a second thread (CDBArrayBatchBuilder) while the caller reads the
///   next rows; the statement runs on the caller's thread.
/// - Otherwise batches of BatchSize rows go with a prepared INSERT and a
///   parameter array (on SQLite the INSERT carries 100 rows, in the form its
///   driver keeps compiled, and the connection keeps its temporary files,
///   among them the INSERTs' statement journals, in memory until the load
///   ends). The rows wait in parameter records that the driver reads in place.
/// A row is sent only when its batch fills or at Finish; AbortLoad, or
/// releasing the loader without Finish, drops the rows of the unfinished
/// batch. Batches sent earlier are not rolled back by the loader.
class CDBBulkLoadADO : public IDBBulkLoad {
  public:
    /// Rows per batch of the INSERT forms.
    static constexpr std::size_t BatchSize = 500;
    /// Rows per batch of the array insert: the server parses the arrays in one
    /// pass and streams them into the table, so thousands of rows a statement
    /// keep its per-statement costs (round trip, the driver's savepoint pair)
    /// small while a batch's texts stay well below a megabyte a column.
    static constexpr std::size_t ArrayBatchSize = 4000;

    CDBBulkLoadADO();
    ~CDBBulkLoadADO() override;
    CDBBulkLoadADO(const CDBBulkLoadADO&) = delete;
    CDBBulkLoadADO& operator=(const CDBBulkLoadADO&) = delete;

    std::string LastErrorMessage() const override { return lastError_; }
    /// Rows of this load sent so far (kept after Finish; 0 again at Initialize).
    long NumberOfRecordsInserted() const override { return inserted_; }

    /// Keeps the connection and the table. On DB2 the table is locked in
    /// exclusive mode first. False with the reason when the connection is not
    /// open, the name is not a table name, or the lock fails.
    bool Initialize(const std::shared_ptr<ado::Connection>& AdoConnection,
                    const std::string& TableName, long ColumnCount) override;
    /// After the last column, checks the columns with "SELECT <columns> FROM
    /// <table> WHERE 1=0" (upper case on DB2) and prepares the INSERT; a
    /// failure there gives the provider's text.
    bool AddColumnDefinition(const std::string& ColumnName, ado::DataTypeEnum ColumnType,
                             long ColumnSize) override;
    /// Drops the unsent rows and resets the loader.
    void AbortLoad() override;
    /// Converts the value to its column's type, then keeps it as AddTypedValue does.
    bool AddRowValue(const vb::Variant& Value) override;
    /// Keeps a value of its column's type (NULL for any column) without a
    /// Variant: in the column's array literal, or in the row's parameter
    /// record. A value of another type goes through AddRowValue's conversion.
    bool AddTypedValue(const TBulkValue& Value) override;
    /// Ends the row (columns without a value are NULL) and sends the batch
    /// when it is full; false with the provider's text when that fails (the
    /// batch is dropped either way).
    bool CommitRow() override;
    /// Begins a row; a row begun before and not committed is dropped.
    bool StartNewRow() override;
    /// Sends the last batch and resets the loader.
    bool Finish() override;

    /// Rows of a batch in the form chosen for the load (BatchSize before the
    /// columns are all declared).
    std::size_t BatchRows() const { return form_ == Form::Array ? ArrayBatchSize : BatchSize; }

  private:
    enum class Form { None, Array, Records };

    void ResetBulkLoader();
    /// On SQLite: PRAGMA temp_store=MEMORY for the load, the former value kept.
    void KeepTemporaryFilesInMemory();
    /// Sets temp_store back to the value it had before the load.
    void RestoreTemporaryFiles();
    /// The INSERT of `Rows` rows in the form prepared for the load.
    std::string RecordsInsert(std::size_t Rows) const;
    void BeginRow();
    /// Drops the values of a row begun and not committed.
    void DropOpenRow();
    /// Keeps `Value` (of the column's type, or NULL) as column `Column`'s.
    void Store(std::size_t Column, const TBulkValue& Value);
    std::size_t Buffered() const;
    bool FlushBatch();
    bool FlushArrays();
    bool FlushRecords();
    /// The provider's text when the connection reports errors after a batch.
    bool Checked();

    std::shared_ptr<ado::Connection> conn_;
    std::unique_ptr<ado::Command> insert_;
    Form form_ = Form::None;
    /// The INSERT forms: on SQLite one statement carries statementRows_ rows
    /// (one execution, one step of the engine for many rows); elsewhere one
    /// row a statement with a parameter array of the batch.
    std::size_t statementRows_ = 1;
    ado::ParameterRecords records_;
    /// The array insert: the rows of the batch and their literals.
    std::unique_ptr<CDBArrayBatchBuilder> arrays_;
    bool rowOpen_ = false;
    CDBBulkLoadRows rows_;
    std::shared_ptr<IDBInfo> dbInfo_;
    /// temp_store's value before the load changed it; empty when unchanged.
    std::string formerTempStore_;
    std::string lastError_;
    long inserted_ = 0;
};

}  // namespace tavo
