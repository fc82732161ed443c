/*
 * Gives the table classes their common ground: a connection, a configuration, prefixed table names
 * and one error state. A derived method first calls CheckConnection or CheckReferences, which
 * clear the error state on success, and then does its work inside Guarded. There Refuse records a
 * refusal and Fail a caught exception, and both return False so that the caller can pass it on.
 * SetConfigSettingsRef or EnsureConfiguration has to run before a statement is built, since they
 * put the prefix on the names.
 */
#include "clients/CTableFrame.h"

#include <utility>

#include "ado/Connection.h"
#include "ado/DuplicateKey.h"
#include "ado/Recordset.h"
#include "platform/CConfigSettings.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MDuplicateKey.h"
#include "schema/CTableManager.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// Raises a RuntimeError, so Guarded turns a missing object into an error text like any other
// failure.
[[noreturn]] void ObjectRequired() {
    throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
}

}  // namespace

CTableFrame::CTableFrame(const std::vector<long>& tableIds) {
    const CTableManager registry;
    for (long id : tableIds) tables_.push_back(registry.GetTableName(id));
}

CTableFrame::~CTableFrame() = default;

void CTableFrame::SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) {
    conn_ = std::move(Conn);
}

// With the prefix "X_", the name "Client" becomes "X_Client", and a second call finds the prefix
// and stops. Null takes the configuration away but leaves the names as they are. The object must
// outlive its use here, as only the pointer is kept.
void CTableFrame::SetConfigSettingsRef(CConfigSettings* Settings) {
    settings_ = Settings;
    if (!settings_ || tables_.empty()) return;
    const std::string prefix = settings_->DatabaseObjectPrefix();
    if (prefix.empty() || tables_.front().compare(0, prefix.size(), prefix) == 0) return;
    for (std::string& table : tables_) table = prefix + table;
}

bool CTableFrame::CheckConnection() {
    if (!conn_) return Refuse("The ADO Connection reference has not been set.");
    lastErrorMessage_.clear();
    lastFailureWasAnError_ = false;
    return true;
}

// The old error text is cleared only when both references are there; with both missing, the
// connection is the one reported.
bool CTableFrame::CheckReferences() {
    if (!conn_) return Refuse("The ADO Connection reference has not been set.");
    if (!settings_) return Refuse("The Config Settings reference has not been set.");
    lastErrorMessage_.clear();
    lastFailureWasAnError_ = false;
    return true;
}

bool CTableFrame::Refuse(const std::string& text) {
    lastErrorMessage_ = text;
    lastFailureWasAnError_ = false;
    return false;
}

bool CTableFrame::Fail(const std::exception& error) {
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&error);
    // An exception that is not a RuntimeError is reported under this error number with its own
    // text. The object is made in either case because the message builder takes a pointer to it.
    const vb::RuntimeError other(vb::ErrInvalidProcedureCall, error.what());
    lastErrorMessage_ = MAdoHelper::BuildErrorMessage(runtime ? runtime : &other,
                                                      conn_ ? &conn_->Errors() : nullptr);
    lastFailureWasAnError_ = true;
    return false;
}

// Expects the text that Fail has just set, because it looks for the provider's description in it.
// When no record fits, that text stays.
bool CTableFrame::KeyTaken(const std::string& What, const std::string& Key) {
    if (!conn_) return false;
    // Only a duplicate key of the failure at hand: the records of an earlier
    // call stay until the next call on the connection.
    for (const ado::Error& error : conn_->Errors()) {
        if (!ado::IsDuplicateKey(error) ||
            lastErrorMessage_.find(error.Description()) == std::string::npos)
            continue;
        lastErrorMessage_ = MDuplicateKey::AlreadyExists(What, Key, lastErrorMessage_);
        // The text has just been replaced, so further records could no longer be compared with it.
        break;
    }
    return false;
}

// Needs a connection, which the reference checks ensure. An empty error list passes without asking
// the dialect.
bool CTableFrame::Tested() {
    if (!settings_) ObjectRequired();
    if (conn_->Errors().Count() == 0) return true;
    // A copy, so the records judged below stay the same whatever the DBInfo call does.
    const ado::Errors records = conn_->Errors();
    const std::shared_ptr<IDBInfo> dbInfo = settings_->DBInfo();
    return !MAdoHelper::HasAdoErrors(dbInfo.get(), records);
}

std::shared_ptr<IDBInfo> CTableFrame::Dialect() {
    if (!settings_) ObjectRequired();
    std::shared_ptr<IDBInfo> dialect = settings_->DBInfo();
    if (!dialect) ObjectRequired();
    return dialect;
}

bool CTableFrame::TableExists(const std::string& table) {
    // A lookup the database could not answer (another program's lock, a
    // lost connection) raises: it is never taken for a missing table, whose
    // rows a removal would then count as removed.
    return Dialect()->ObjectExistsOrRaise(table, EDBObjectTypes_Table);
}

void CTableFrame::Execute(const std::string& sql) {
    // The option tells ADO that no recordset is to be built for the statement.
    conn_->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
}

std::shared_ptr<ado::Recordset> CTableFrame::Query(const std::string& sql) {
    return conn_->Execute(sql, nullptr, ado::adCmdText);
}

void CTableFrame::EnsureConfiguration() {
    if (settings_) return;
    // The connection's string is handed over as it stands and never shown:
    // the configuration reads its options through it.
    ownSettings_ = std::make_unique<CConfigSettings>();
    ownSettings_->SetConnectionString(conn_->ConnectionString());
    ownSettings_->Load();
    // Adopted only after Load: if that raises, settings_ stays null and the next call starts again
    // with a new object.
    SetConfigSettingsRef(ownSettings_.get());
}

std::string CTableFrame::Literal(const std::string& Text) {
    if (Text.find('\0') != std::string::npos)
        throw vb::RuntimeError(vb::ErrInvalidProcedureCall,
                               "A text holds a NUL character, which cannot be stored.");
    return "'" + MAdoHelper::QuoteSqlString(Text) + "'";
}

bool CTableFrame::IsBlank(const std::string& Text) {
    return vb::Trim(Text).empty();
}

vb::VariantArray CTableFrame::EmptyList(long columns) {
    // The row bounds 1 to 0 mean no rows. Rows are the last dimension because that is the one a
    // Redim Preserve can change.
    return vb::VariantArray({{1, columns}, {1, 0}});
}

}  // namespace tavo
