/*
 * Gives the rate model's data classes their connection checks, SQL literals, statement calls and
 * error texts. A derived class sets the references, passes CheckConnection or CheckReferences,
 * then builds and runs its SQL, typically inside Guarded, which turns an exception into
 * LastErrorMessage through Fail. Execute and Query use conn_ without testing it, so the check has
 * to come first.
 */
#include "rates/CRateDataAccess.h"

#include <utility>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/CConfigSettings.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "utilities/MMath.h"
#include "vb/RuntimeError.h"

namespace tavo {

CRateDataAccess::CRateDataAccess(std::vector<std::string> BaseNames)
    : names_(std::move(BaseNames)) {}

CRateDataAccess::~CRateDataAccess() = default;

void CRateDataAccess::SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) {
    conn_ = std::move(Conn);
}

void CRateDataAccess::SetConfigSettingsRef(CConfigSettings* Settings) {
    settings_ = Settings;
    // The prefix is read here only; a later change in the settings needs another call. A null
    // pointer leaves the names with the prefix they had.
    if (settings_) names_.ApplyPrefix(settings_->DatabaseObjectPrefix());
}

bool CRateDataAccess::CheckConnection() {
    if (!conn_) return Refuse(NoConnectionText);
    lastErrorMessage_.clear();
    return true;
}

bool CRateDataAccess::CheckReferences() {
    // With both references missing, the connection is the one reported.
    if (!conn_) return Refuse(NoConnectionText);
    if (!settings_) return Refuse(NoSettingsText);
    lastErrorMessage_.clear();
    return true;
}

bool CRateDataAccess::Refuse(const std::string& Text) {
    lastErrorMessage_ = Text;
    return false;
}

void CRateDataAccess::Fail(const std::exception& Error) {
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&Error);
    // Any other exception type is wrapped as an invalid procedure call with its own text, so that
    // every error reaches the same message builder.
    const vb::RuntimeError other(vb::ErrInvalidProcedureCall, Error.what());
    lastErrorMessage_ = MAdoHelper::BuildErrorMessage(runtime ? runtime : &other,
                                                      conn_ ? &conn_->Errors() : nullptr);
}

std::string CRateDataAccess::Text(const std::string& Value) {
    if (Value.find('\0') != std::string::npos)
        throw vb::RuntimeError(vb::ErrInvalidProcedureCall,
                               "A text holds a NUL character, which cannot be stored.");
    // The value It's becomes 'It''s', outer quotes included.
    return "'" + MAdoHelper::QuoteSqlString(Value) + "'";
}

std::string CRateDataAccess::Number(double Value) {
    return MMath::NumberToInvariantText(Value);
}

std::shared_ptr<IDBInfo> CRateDataAccess::Dialect() {
    // The configuration's dialect wins; the connection is asked only when there are no settings.
    if (settings_) return settings_->DBInfo();
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(conn_, dialect, /*ShowWarning=*/false);
    return dialect;
}

std::string CRateDataAccess::DateLiteral(vb::Date Value) {
    const std::shared_ptr<IDBInfo> dialect = Dialect();
    if (Value.IsNoDate()) return "NULL";
    return dialect->FormatDateUS(Value);
}

void CRateDataAccess::Execute(const std::string& Sql) {
    conn_->Execute(Sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
}

std::shared_ptr<ado::Recordset> CRateDataAccess::Query(const std::string& Sql) {
    auto rs = conn_->Execute(Sql, nullptr, ado::adCmdText);
    // A missing recordset is raised as an error, so callers can use the result without a null
    // test.
    if (!rs) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
    return rs;
}

bool CRateDataAccess::NoProviderError() {
    // An empty error list settles the answer without a dialect. Otherwise the dialect is passed on
    // as null when there are no settings, without the fallback that Dialect has.
    if (conn_->Errors().Count() == 0) return true;
    const std::shared_ptr<IDBInfo> dialect = settings_ ? settings_->DBInfo() : nullptr;
    return !MAdoHelper::HasAdoErrors(dialect.get(), conn_->Errors());
}

}  // namespace tavo
