#include "Command.h"

#include "ComError.h"
#include "Connection.h"
#include "Recordset.h"
#include "Transaction.h"

namespace tavo::ado {

namespace {
constexpr const char* kSource = "ADODB.Command";
}

Command::~Command() = default;

void Command::ActiveConnection(std::shared_ptr<Connection> connection) {
    connection_ = std::move(connection);
    prepared_.reset();
}

void Command::CommandText(std::string sql) {
    sql_ = std::move(sql);
    prepared_.reset();
}

Parameter& Command::AppendParameter(const std::string& name, DataTypeEnum type, long size,
                                    vb::Variant value) {
    prepared_.reset();
    params_.emplace_back(name, type, adParamInput, size, std::move(value));
    return params_.back();
}

std::shared_ptr<Recordset> Command::Execute(long* recordsAffected, long options) {
    if (!connection_)
        throw ComError(adErrObjectClosed, "The command has no active connection.", kSource);
    return connection_->ExecuteWithParameters(sql_, params_, recordsAffected, options);
}

long Command::ExecuteArray(const std::vector<Row>& rows) {
    if (!connection_)
        throw ComError(adErrObjectClosed, "The command has no active connection.", kSource);
    for (const Row& row : rows) {
        if (row.size() != params_.size()) {
            throw ComError(adErrInvalidArgument,
                           "A row has " + std::to_string(row.size()) + " values for " +
                               std::to_string(params_.size()) + " parameters.",
                           kSource);
        }
    }
    IProviderSession& session = connection_->Session();
    connection_->Errors().Clear();
    const auto identity = connection_->SessionIdentity();
    if (!prepared_ || preparedOn_.lock() != identity) {
        prepared_.reset();
        prepared_ = session.Prepare(sql_, params_, connection_->Errors());
        preparedOn_ = identity;
    }
    if (rows.empty()) return 0;
    if (connection_->InTransaction()) {
        return prepared_->ExecuteArray(rows, arraySize_, connection_->CommandTimeout(),
                                       connection_->Errors());
    }
    Transaction tx(*connection_);
    long executed = prepared_->ExecuteArray(rows, arraySize_, connection_->CommandTimeout(),
                                            connection_->Errors());
    tx.commit();
    return executed;
}

}  // namespace tavo::ado
