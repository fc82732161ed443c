#pragma once

#include <memory>
#include <string>

#include <vector>

#include "platform/CDBArrayLiteral.h"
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
///   statement with one array literal per column.
/// - Otherwise batches of BatchSize rows go with a prepared INSERT and a
///   parameter array (on SQLite the INSERT carries 100 rows).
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
    bool AddRowValue(const vb::Variant& Value) override;
    /// Sends the batch when it holds 500 rows; false with the provider's text
    /// when that fails (the batch is dropped either way).
    bool CommitRow() override;
    bool StartNewRow() override;
    /// Sends the last batch and resets the loader.
    bool Finish() override;

    /// Rows of a batch in the form chosen for the load (BatchSize before the
    /// columns are all declared).
    std::size_t BatchRows() const { return arrayForm_ ? ArrayBatchSize : BatchSize; }

  private:
    void ResetBulkLoader();
    bool FlushBatch();
    bool FlushArrays();
    /// Appends the current row's values to the column arrays.
    void AppendRowToArrays();

    std::shared_ptr<ado::Connection> conn_;
    std::unique_ptr<ado::Command> insert_;
    /// On SQLite and PostgreSQL a batch goes as INSERTs of many rows: their
    /// drivers run a parameter array row by row (SQLite's re-prepares the
    /// statement for every row, psqlODBC makes a round trip per row).
    bool oneStatement_ = false;
    /// Rows of one such INSERT: a batch is a parameter array of them. SQLite
    /// compiles a shorter statement faster (100 rows); PostgreSQL takes the
    /// whole batch in one round trip.
    std::size_t statementRows_ = 1;
    /// The array insert: one literal per column and the rows they hold.
    bool arrayForm_ = false;
    std::vector<CDBArrayLiteral> arrays_;
    std::size_t arrayRows_ = 0;
    CDBBulkLoadRows rows_;
    std::shared_ptr<IDBInfo> dbInfo_;
    std::string lastError_;
    long inserted_ = 0;
};

}  // namespace tavo
