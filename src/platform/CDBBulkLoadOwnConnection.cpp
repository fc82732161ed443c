/*
 * Runs one bulk load, from opening to commit, on a connection separate from the lent one, with
 * `product_` deciding where the databases differ. Initialize opens the connection and begins the
 * transaction, AddColumnDefinition prepares the INSERT once the columns are complete, CommitRow
 * buffers rows and sends each full array, and Finish sends the rest and commits. A set `conn_` is
 * the sign that a load is open. A failed array is remembered in `arrayFailed_`, which turns a
 * later Finish into a rollback.
 */
#include "platform/CDBBulkLoadOwnConnection.h"

#include "ado/Command.h"
#include "ado/Connection.h"
#include "platform/MAdoHelper.h"
#include "platform/MBulkCopy.h"

namespace tavo {

namespace {
constexpr const char* NoCredentials = "Unable to get connection information from ADO connection";
constexpr const char* NotOpen = " called when a connection is not open.";
}  // namespace

CDBBulkLoadOwnConnection::CDBBulkLoadOwnConnection(TBulkLoadProduct product)
    : product_(std::move(product)) {}

CDBBulkLoadOwnConnection::~CDBBulkLoadOwnConnection() {
    CloseConnection();
}

// Number 0 marks a message that is not an error; records with other numbers are left out.
void CDBBulkLoadOwnConnection::KeepInfoMessages() {
    if (!conn_) return;
    for (const ado::Error& record : conn_->Errors())
        if (record.Number() == 0) info_.push_back(record.Description());
}

// Drops the command before the connection it was made on. The row count, last error and messages
// are kept, so they can still be read after Finish.
void CDBBulkLoadOwnConnection::CloseConnection() {
    insert_.reset();
    rows_.Reset();
    dbInfo_.reset();
    if (conn_) {
        try {
            conn_->Close();  // rolls back what was not committed
        } catch (const std::exception&) {
            // The connection is dropped either way.
        }
    }
    conn_.reset();
    arrayFailed_ = false;
}

// Returns false so that a failing path can end with it. The caller sets `lastError_` beforehand,
// and it is left as it is.
bool CDBBulkLoadOwnConnection::RollBackAndClose() {
    try {
        if (conn_ && conn_->TransactionLevel() > 0) conn_->RollbackTrans();
    } catch (const std::exception&) {
        // Closing rolls back what the explicit rollback could not.
    }
    CloseConnection();
    inserted_ = 0;
    return false;
}

// Each false return leaves `conn_` empty, so the loader does not count as open after a failed
// attempt.
bool CDBBulkLoadOwnConnection::OpenOwnConnection(const ado::Connection& lent) {
    std::string dsn, uid, pwd;
    if (!MAdoHelper::GetConnectionCredentials(lent, dsn, uid, pwd)) {
        lastError_ = NoCredentials;
        return false;
    }
    std::string server;
    if (product_.NeedsServerName) {
        server = MAdoHelper::GetConnectionStringValue(lent.ConnectionString(), "DATA SOURCE");
        if (server.empty()) {
            lastError_ = "Unable to get " + product_.Name + " server name";
            return false;
        }
    }
    conn_ = std::make_shared<ado::Connection>();
    try {
        MBulkCopy::OpenDataSource(*conn_, dsn, uid, pwd);
    } catch (const std::exception& e) {
        // The error text is read from the connection, so it is built before the reset.
        lastError_ = (product_.NeedsServerName ? "Unable to open database: " : "") +
                     MBulkCopy::ErrorText(e, conn_.get());
        conn_.reset();
        return false;
    }
    KeepInfoMessages();
    MAdoHelper::GetDBInfoFromADOConnection(conn_, dbInfo_, /*ShowWarning=*/false);
    // The product can only be asked for once the connection is open, so a mismatch has to close it
    // again.
    if (dbInfo_->DBType() != product_.DBType) {
        // Picks the article for the message: "an Oracle", but "a SQL Server".
        const bool vowel = product_.Name.find_first_of("AEIOU") == 0;
        lastError_ = "The data source '" + dsn + "' is not " + (vowel ? "an " : "a ") +
                     product_.Name + " database: its ODBC driver reports '" +
                     MAdoHelper::GetDBMSName(*conn_) + "'.";
        CloseConnection();
        return false;
    }
    try {
        conn_->BeginTrans();
        KeepInfoMessages();
        return true;
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn_.get());
        CloseConnection();
        return false;
    }
}

bool CDBBulkLoadOwnConnection::Initialize(const std::shared_ptr<ado::Connection>& AdoConnection,
                                          const std::string& TableName, long ColumnCount) {
    // Stands before CloseConnection, so a refused call leaves the open load untouched. Where a
    // second call is allowed, closing rolls the open load back.
    if (conn_ && product_.RefuseSecondInitialize) {
        lastError_ = "Bulk Insert initialize called when a connection is already opened.";
        return false;
    }
    CloseConnection();
    inserted_ = 0;
    info_.clear();
    lastError_.clear();
    if (!AdoConnection) {
        lastError_ = NoCredentials;
        return false;
    }
    if (!CDBBulkLoadRows::IsTableName(TableName)) {
        lastError_ = "IDBBulkLoad_Initialize: '" + TableName + "' is not a table name.";
        return false;
    }
    if (!OpenOwnConnection(*AdoConnection)) return false;
    rows_.Reset(TableName, ColumnCount);
    return true;
}

bool CDBBulkLoadOwnConnection::AddColumnDefinition(const std::string& ColumnName,
                                                   ado::DataTypeEnum ColumnType, long ColumnSize) {
    if (!conn_) {
        lastError_ = std::string("Bulk Insert AddColumnDefinition") + NotOpen;
        return false;
    }
    if (!rows_.DeclareColumn(ColumnName, ColumnType, ColumnSize, lastError_)) return false;
    // The INSERT names all the columns, so it cannot be built earlier. Until then `insert_` is
    // null, and sending rows fails with a message.
    if (rows_.AllDeclared()) {
        insert_ = std::make_unique<ado::Command>(conn_);
        insert_->ArraySize(product_.ArraySize);
        rows_.PrepareCommand(*insert_, rows_.InsertStatement(product_.TableHint));
    }
    return true;
}

bool CDBBulkLoadOwnConnection::StartNewRow() {
    rows_.StartRow();
    return true;
}

bool CDBBulkLoadOwnConnection::AddRowValue(const vb::Variant& Value) {
    return rows_.SetValue(Value, product_.Blanks, lastError_);
}

bool CDBBulkLoadOwnConnection::CommitRow() {
    if (!conn_) {
        lastError_ = std::string("Bulk Insert CommitRow") + NotOpen;
        return false;
    }
    rows_.EndRow();
    // With arrays of 1000, a load of 2500 rows sends at rows 1000 and 2000 and leaves 500 for
    // Finish.
    if (rows_.Buffered() < product_.ArraySize) return true;
    return SendArray();
}

bool CDBBulkLoadOwnConnection::SendArray() {
    if (rows_.SendRows(insert_.get(), inserted_, lastError_)) {
        KeepInfoMessages();
        return true;
    }
    // The rows of the failed array are already gone from the buffer, so the load can no longer be
    // completed; Finish reads this flag.
    arrayFailed_ = true;
    return false;
}

bool CDBBulkLoadOwnConnection::Finish() {
    lastError_.clear();
    // Without an open load there is nothing to commit, so a repeated Finish succeeds.
    if (!conn_) return true;
    if (arrayFailed_) {
        lastError_ = product_.FinishFailurePrefix +
                     "An earlier array of rows failed; the load was rolled back.";
        return RollBackAndClose();
    }
    // SendArray has put the reason in `lastError_`, and the product's prefix is set in front of
    // it.
    if (rows_.Buffered() > 0 && !SendArray()) {
        lastError_ = product_.FinishFailurePrefix + lastError_;
        return RollBackAndClose();
    }
    try {
        conn_->CommitTrans();
        KeepInfoMessages();
    } catch (const std::exception& e) {
        lastError_ = product_.FinishFailurePrefix + MBulkCopy::ErrorText(e, conn_.get());
        return RollBackAndClose();
    }
    CloseConnection();
    return true;
}

void CDBBulkLoadOwnConnection::AbortLoad() {
    if (product_.AbortRollsBack) RollBackAndClose();
}

}  // namespace tavo
