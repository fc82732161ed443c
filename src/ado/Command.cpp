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
    connection_->Errors().Clear();
    IProviderStatement& prepared = Prepared();
    if (rows.empty()) return 0;
    if (connection_->InTransaction()) {
        return prepared.ExecuteArray(rows, arraySize_, connection_->CommandTimeout(),
                                     connection_->Errors());
    }
    Transaction tx(*connection_);
    long executed = prepared.ExecuteArray(rows, arraySize_, connection_->CommandTimeout(),
                                          connection_->Errors());
    tx.commit();
    return executed;
}

IProviderStatement& Command::Prepared() {
    const auto identity = connection_->SessionIdentity();
    if (!prepared_ || preparedOn_.lock() != identity) {
        prepared_.reset();
        prepared_ = connection_->Session().Prepare(sql_, params_, connection_->Errors());
        preparedOn_ = identity;
    }
    return *prepared_;
}

long Command::ExecuteRecords(const ParameterRecords& records, std::size_t begin, std::size_t end,
                             std::size_t rowsPerExecution) {
    if (!connection_)
        throw ComError(adErrObjectClosed, "The command has no active connection.", kSource);
    if (rowsPerExecution == 0 || records.Fields().size() * rowsPerExecution != params_.size() ||
        (end - begin) % rowsPerExecution != 0 || end > records.Rows() || begin > end) {
        throw ComError(adErrInvalidArgument,
                       "The records do not match the command's " + std::to_string(params_.size()) +
                           " parameters.",
                       kSource);
    }
    connection_->Errors().Clear();
    IProviderStatement& prepared = Prepared();
    if (begin == end) return 0;
    const long timeout = connection_->CommandTimeout();
    if (connection_->InTransaction())
        return prepared.ExecuteRecords(records, begin, end, rowsPerExecution, timeout,
                                       connection_->Errors());
    Transaction tx(*connection_);
    long executed = prepared.ExecuteRecords(records, begin, end, rowsPerExecution, timeout,
                                            connection_->Errors());
    tx.commit();
    return executed;
}

}  // namespace tavo::ado
