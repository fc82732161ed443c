#pragma once

#include <memory>
#include <string>

#include "IProvider.h"

namespace tavo::ado {

/// The real provider: unixODBC with the driver that the connection string
/// names. Statements run with SQLExecDirect (SQLPrepare/SQLExecute with
/// column-wise parameter arrays for prepared ones), values are read with
/// SQLGetData and dynamic properties come from SQLGetInfo. Sessions on SQLite
/// (driver "SQLite3", directly or through a DSN) are shared per database file.
class OdbcProvider : public IProvider {
  public:
    /// The process's provider.
    static std::shared_ptr<OdbcProvider> Instance();

    std::string Name() const override { return "MSDASQL"; }
    std::string ShareKey(const std::string& odbcConnectionString) const override;
    std::unique_ptr<IProviderSession> Connect(const std::string& odbcConnectionString,
                                              long loginTimeoutSeconds, Errors& errors) override;
};

}  // namespace tavo::ado
