#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/CDBBulkLoadRows.h"
#include "platform/IDBBulkLoad.h"
#include "platform/IDBInfo.h"

namespace tavo::ado {
class Command;
}

namespace tavo {

/// What sets one product's loader apart.
struct TBulkLoadProduct {
    EDBType DBType = EDBType_Unknown;
    /// The product's name in texts ("SQL Server").
    std::string Name;
    /// Rows per parameter array.
    std::size_t ArraySize = 1000;
    /// Put between the table name and the column list of the INSERT.
    std::string TableHint;
    EBulkLoadBlanks Blanks = EBulkLoadBlanks::AsNull;
    /// Initialize fails while a load is open (instead of starting over).
    bool RefuseSecondInitialize = true;
    /// AbortLoad rolls the load back and closes (instead of doing nothing).
    bool AbortRollsBack = true;
    /// The lent connection's string must name the server ("Data Source").
    bool NeedsServerName = false;
    /// Put before the reason when Finish fails.
    std::string FinishFailurePrefix;
};

/// The common work of the SQL Server, Oracle and DB2 loaders: each opens a
/// connection of its own to the data source of the lent connection (DSN, user
/// and password read back from its connection string), checks that the
/// database behind it is its product, and inserts the rows in one transaction
/// of that connection through a prepared INSERT sent as parameter arrays;
/// Finish sends the rest and commits. So the rows are not part of a
/// transaction the caller holds on the lent connection. When the database is
/// not the loader's product, Initialize fails with a text that says so, and
/// the caller goes on with CDBBulkLoadADO.
///
/// A failed array fails CommitRow (or Finish); Finish after a failed array
/// rolls the whole load back and fails. Releasing the loader without Finish
/// rolls back. Informational messages of the database (success with
/// information) do not fail a call: they are kept in InfoMessages.
class CDBBulkLoadOwnConnection : public IDBBulkLoad {
  public:
    ~CDBBulkLoadOwnConnection() override;
    CDBBulkLoadOwnConnection(const CDBBulkLoadOwnConnection&) = delete;
    CDBBulkLoadOwnConnection& operator=(const CDBBulkLoadOwnConnection&) = delete;

    std::string LastErrorMessage() const override { return lastError_; }
    /// Rows handed to the database in arrays so far; 0 after a Finish that
    /// rolled back.
    long NumberOfRecordsInserted() const override { return inserted_; }

    bool Initialize(const std::shared_ptr<ado::Connection>& AdoConnection,
                    const std::string& TableName, long ColumnCount) override;
    bool AddColumnDefinition(const std::string& ColumnName, ado::DataTypeEnum ColumnType,
                             long ColumnSize) override;
    void AbortLoad() override;
    bool AddRowValue(const vb::Variant& Value) override;
    bool CommitRow() override;
    bool StartNewRow() override;
    bool Finish() override;

    /// The informational messages of the loader's own connection since Initialize.
    const std::vector<std::string>& InfoMessages() const { return info_; }

  protected:
    explicit CDBBulkLoadOwnConnection(TBulkLoadProduct product);
    void SetLastErrorMessage(std::string text) { lastError_ = std::move(text); }

  private:
    bool OpenOwnConnection(const ado::Connection& lent);
    bool SendArray();
    void KeepInfoMessages();
    void CloseConnection();
    bool RollBackAndClose();

    TBulkLoadProduct product_;
    std::shared_ptr<ado::Connection> conn_;
    std::shared_ptr<IDBInfo> dbInfo_;
    std::unique_ptr<ado::Command> insert_;
    CDBBulkLoadRows rows_;
    std::string lastError_;
    std::vector<std::string> info_;
    long inserted_ = 0;
    bool arrayFailed_ = false;
};

}  // namespace tavo
