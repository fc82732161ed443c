#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IProvider.h"
#include "OdbcDiagnostics.h"
#include "OdbcParameterArrays.h"

namespace tavo::ado {

class OdbcSession;

/// A prepared ODBC statement executed with column-wise parameter arrays.
/// Private to the layer.
class OdbcStatement : public IProviderStatement {
  public:
    /// Prepares `sql` on the session; raises ComError when the driver refuses it.
    OdbcStatement(OdbcSession& session, const std::string& sql, std::vector<Parameter> params,
                  Errors& errors);

    long ExecuteArray(const std::vector<Row>& rows, std::size_t arraySize, long timeoutSeconds,
                      Errors& errors) override;
    /// Binds the records row-wise where they are: parameter (r, f) of
    /// execution s is field f of record begin + s * rowsPerExecution + r.
    long ExecuteRecords(const ParameterRecords& records, std::size_t begin, std::size_t end,
                        std::size_t rowsPerExecution, long timeoutSeconds, Errors& errors) override;

  private:
    /// Executes the prepared statement with the parameters bound and closes
    /// its cursor; raises ComError (CheckRun) when the execution failed.
    void Execute(SQLHSTMT stmt, long timeoutSeconds, Errors& errors);

    OdbcSession& session_;
    std::shared_ptr<odbc::ConnectionHandle> connection_;  // outlives stmt_
    odbc::StatementHandle stmt_;
    std::vector<Parameter> params_;
    OdbcParameterArrays arrays_;
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN processed_ = 0;
};

}  // namespace tavo::ado
