#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Error.h"
#include "IProvider.h"
#include "Properties.h"

namespace tavo::ado {

/// One row of a scripted SQLProcedureColumns reply (FakeResult::ProcedureColumns).
struct FakeProcedureColumn {
    std::string Procedure;  ///< "name;1", as SQL Server's catalog names procedures
    std::string Name;       ///< "@RETURN_VALUE", "@Account", ...
    int ColumnType = 1;     ///< SQL_PARAM_INPUT 1, INPUT_OUTPUT 2, RESULT_COL 3, OUTPUT 4, RETURN_VALUE 5
    int SqlType = 12;       ///< SQL_VARCHAR 12, SQL_INTEGER 4, SQL_NUMERIC 2, ...
    long Size = 0;
    bool Nullable = true;
    std::string Schema = "dbo";
};

/// A scripted reply of FakeProvider to one statement.
struct FakeResult {
    /// Fields and rows of the result set; no fields: the statement has none.
    std::vector<FieldInfo> Fields;
    std::vector<Row> Rows;
    long RecordsAffected = 0;
    /// Records reported with the reply; the call fails when `Fails` is set.
    std::vector<Error> Records;
    bool Fails = false;
    /// Values a procedure call leaves in its output, input-output and return
    /// parameters, by parameter name (any letter case).
    std::vector<std::pair<std::string, vb::Variant>> Outputs;

    /// A result set with text fields (adVarChar) of these names.
    static FakeResult Table(const std::vector<std::string>& names, std::vector<Row> rows);
    /// A result set with the given fields.
    static FakeResult Table(std::vector<FieldInfo> fields, std::vector<Row> rows);
    /// The result of SQLProcedureColumns for these rows (ordinal positions in
    /// row order per procedure, from 0).
    static FakeResult ProcedureColumns(const std::vector<FakeProcedureColumn>& columns);
    /// A statement without result set.
    static FakeResult Affected(long records);
    /// A failure with one record (Number DB_E_ERRORSINCOMMAND, or DB_E_NOTABLE
    /// when `sqlState` is "42S02").
    static FakeResult Failure(const std::string& description, const std::string& sqlState = "42000",
                              long nativeError = 1);
};

/// One call that reached a FakeProvider.
struct FakeCall {
    enum Kind {
        Connect,
        Execute,
        Prepare,
        ExecuteArray,
        AutoCommitOff,
        AutoCommitOn,
        Commit,
        Rollback,
        Catalog,   ///< Text: "SQLColumns(NULL,dbo,TAVOConfig,NULL)" (NULL for a missing argument)
        Procedure  ///< Text: the call escape; Values: one row of the parameters' values
    };
    Kind What = Execute;
    /// The ODBC connection string (Connect) or the SQL text.
    std::string Text;
    /// Parameter values (Execute) or the rows of a parameter array (ExecuteArray).
    std::vector<Row> Values;
};

/// A recording fake provider for the code paths of database products that do
/// not run here (SQL Server, Oracle, DB2). It records every call and replies
/// with scripted results: the first rule whose text is contained in the
/// statement (without regard to letter case) answers; a rule added with
/// `times` > 0 is used that many times. A statement no rule matches succeeds
/// without a result set (a catalog call: with an empty result). A session's
/// "Current Catalog" is the property of that name. Thread-safe (asynchronous executions run on a worker).
///
///     auto fake = std::make_shared<ado::FakeProvider>("Microsoft SQL Server");
///     fake->Script("FROM sysobjects", ado::FakeResult::Table({"name"}, {{"TAVOConfig"}}));
///     ado::FakeProvider::Register("SqlDsn", fake);   // Open of "...;DSN=SqlDsn;..." uses it
class FakeProvider : public IProvider, public std::enable_shared_from_this<FakeProvider> {
  public:
    /// `dbmsName` is reported as the "DBMS Name" property.
    explicit FakeProvider(std::string dbmsName = "Microsoft SQL Server");

    /// Routes Open of connection strings whose DSN is `dsn` (any letter case)
    /// to `provider`; a null provider removes the route.
    static void Register(const std::string& dsn, std::shared_ptr<FakeProvider> provider);
    /// The provider registered for `dsn`, or nullptr.
    static std::shared_ptr<FakeProvider> Registered(const std::string& dsn);
    /// Removes every route.
    static void UnregisterAll();

    /// The Provider name that connections report ("MSDASQL" by default).
    void SetProviderName(std::string name);
    /// Sets a dynamic property ("DBMS Version", "Driver Name", ...).
    void SetProperty(const std::string& name, vb::Variant value);
    /// Makes the next Connect fail with `record`.
    void FailConnect(Error record);

    /// Adds a reply rule for statements containing `sqlPart`.
    void Script(const std::string& sqlPart, FakeResult result, int times = 0);

    /// Every call so far, in order.
    std::vector<FakeCall> Calls() const;
    /// The SQL texts of the Execute, Prepare calls so far, in order.
    std::vector<std::string> Statements() const;
    void ClearCalls();

    std::string Name() const override;
    std::string ShareKey(const std::string& odbcConnectionString) const override;
    std::unique_ptr<IProviderSession> Connect(const std::string& odbcConnectionString,
                                              long loginTimeoutSeconds, Errors& errors) override;

    /// Records a call and returns the reply (used by the fake's sessions).
    FakeResult Reply(FakeCall call);

  private:
    struct Rule {
        std::string part;
        FakeResult result;
        int remaining;  // 0: unlimited
    };
    friend class FakeSession;

    mutable std::mutex mutex_;
    std::string providerName_ = "MSDASQL";
    Properties properties_;
    std::vector<Rule> rules_;
    std::vector<FakeCall> calls_;
    std::vector<Error> connectFailure_;
};

}  // namespace tavo::ado
