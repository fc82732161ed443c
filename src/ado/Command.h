#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "IProvider.h"
#include "Parameter.h"

namespace tavo::ado {

class Connection;
class Recordset;

/// A statement with "?" parameters on a connection.
///
///     ado::Command cmd(conn);
///     cmd.CommandText("INSERT INTO T (A, B) VALUES (?, ?)");
///     cmd.AppendParameter("A", ado::adInteger);
///     cmd.AppendParameter("B", ado::adVarChar, 20);
///     cmd.ExecuteArray(rows);          // prepared once, 500 rows per array
class Command {
  public:
    Command() = default;
    explicit Command(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void ActiveConnection(std::shared_ptr<Connection> connection);
    const std::shared_ptr<Connection>& ActiveConnection() const { return connection_; }
    /// Setting the text drops a prepared statement.
    void CommandText(std::string sql);
    const std::string& CommandText() const { return sql_; }

    std::vector<Parameter>& Parameters() { return params_; }
    const std::vector<Parameter>& Parameters() const { return params_; }
    /// Appends a parameter (and drops a prepared statement).
    Parameter& AppendParameter(const std::string& name, DataTypeEnum type, long size = 0,
                               vb::Variant value = {});

    /// Runs the text once with the parameters' values, like Connection::Execute
    /// (adExecuteNoRecords gives nullptr). Raises ComError.
    std::shared_ptr<Recordset> Execute(long* recordsAffected = nullptr, long options = -1);

    /// Rows per parameter array of ExecuteArray; 500 by default.
    std::size_t ArraySize() const { return arraySize_; }
    void ArraySize(std::size_t rows) { arraySize_ = rows == 0 ? 1 : rows; }
    /// Runs the text once per row of `rows` (one value per parameter, in
    /// parameter order), prepared once and sent as column-wise parameter
    /// arrays of ArraySize rows. Returns the rows that executed. Outside a
    /// transaction the call runs in one of its own (all rows or none, and no
    /// commit per row); inside the caller's transaction it is part of it.
    /// Raises ComError.
    long ExecuteArray(const std::vector<Row>& rows);
    /// The same for rows [begin, end) of `records`, read where they are: one
    /// execution per `rowsPerExecution` records, whose fields are the
    /// statement's parameters in order (Parameters() declares them all).
    /// Returns the executions that succeeded. Raises ComError.
    long ExecuteRecords(const ParameterRecords& records, std::size_t begin, std::size_t end,
                        std::size_t rowsPerExecution);

  private:
    /// The session's statement, prepared on first use or after a change.
    IProviderStatement& Prepared();

    std::shared_ptr<Connection> connection_;
    std::string sql_;
    std::vector<Parameter> params_;
    std::size_t arraySize_ = 500;
    std::unique_ptr<IProviderStatement> prepared_;
    std::weak_ptr<const void> preparedOn_;  // the session `prepared_` belongs to
};

}  // namespace tavo::ado
