#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "IProvider.h"
#include "Parameter.h"

namespace tavo::ado {

class Command;
class Connection;
class Recordset;

/// Kind of a command's text.
enum CommandTypeEnum : long {
    adCmdUnknown = 8,
    adCmdStoredProc = 4,
};

/// The parameters of a Command, in marker order.
class ParameterCollection : public std::vector<Parameter> {
  public:
    explicit ParameterCollection(Command& owner) : owner_(owner) {}
    /// Replaces the parameters by those the catalog reports for the command's
    /// stored procedure (SQLProcedureColumns; the return value first). Raises
    /// ComError when the command is no stored procedure or the procedure is unknown.
    void Refresh();

  private:
    Command& owner_;
};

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

    /// adCmdText (1) by default; adCmdStoredProc makes the text a procedure
    /// name ("name", "schema.name", quoted parts allowed, an optional ";n"
    /// number suffix) that Execute calls with every parameter bound.
    long CommandType() const { return commandType_; }
    void CommandType(long type);

    ParameterCollection& Parameters() { return params_; }
    const ParameterCollection& Parameters() const { return params_; }
    /// Appends a parameter (and drops a prepared statement).
    Parameter& AppendParameter(const std::string& name, DataTypeEnum type, long size = 0,
                               vb::Variant value = {});

    /// Runs the text once with the parameters' values, like Connection::Execute
    /// (adExecuteNoRecords gives nullptr). A stored procedure runs as an ODBC
    /// call escape with every parameter bound by its direction; its first
    /// result set is read whole (a closed recordset when it gave none), the
    /// further results are drained and then the output values are stored in
    /// Parameters(). Raises ComError.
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

    /// The procedure call of a stored-procedure command: "{? = call name(?, ?)}"
    /// (the return value parameter first), a ";1" suffix left out.
    std::string ProcedureCall() const;

    /// A procedure name split into its schema (may be ""), name and number
    /// (1 when it has no ";n" suffix); quotes ([...] or "...") removed.
    struct ProcedureName {
        std::string Schema;
        std::string Name;
        long Number = 1;
    };
    static ProcedureName SplitProcedureName(const std::string& text);

  private:
    /// The session's statement, prepared on first use or after a change.
    IProviderStatement& Prepared();

    std::shared_ptr<Connection> connection_;
    std::string sql_;
    long commandType_ = 1;
    ParameterCollection params_{*this};
    std::size_t arraySize_ = 500;
    std::unique_ptr<IProviderStatement> prepared_;
    std::weak_ptr<const void> preparedOn_;  // the session `prepared_` belongs to
};

}  // namespace tavo::ado
