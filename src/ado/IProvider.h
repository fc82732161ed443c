#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Field.h"
#include "Parameter.h"
#include "ParameterRecords.h"
#include "RowStore.h"
#include "vb/Variant.h"

namespace tavo::ado {

class Error;
class Errors;
class Properties;

/// One row of values, one per field.
using Row = std::vector<vb::Variant>;

// The provider under the layer. Every member that talks to the database adds
// the call's diagnostic records to `errors` (informational ones too) and, when
// the call fails, throws ComError::FromErrors(errors, ...). Members are called
// from one thread at a time, except IProviderSession::Cancel.

/// The open result set of a statement.
class IProviderCursor {
  public:
    virtual ~IProviderCursor() = default;
    virtual const std::vector<FieldInfo>& Fields() const = 0;
    /// Appends up to `maxRows` rows to `rows` (whose width is the number of
    /// fields); returns false once the end of the result set has been reached
    /// (rows may still have been appended). The values of rows that `rows`
    /// cleared before may be reused in place.
    virtual bool Fetch(std::size_t maxRows, RowStore& rows, Errors& errors) = 0;
    /// The number of rows of the result when the driver holds it whole and
    /// tells it before the first fetch; 0 when unknown.
    virtual std::size_t RowsHeld() const { return 0; }
};

/// A prepared statement with "?" markers, for bulk inserts.
class IProviderStatement {
  public:
    virtual ~IProviderStatement() = default;
    /// Executes the statement once per row (one value per declared parameter),
    /// sending the rows as column-wise parameter arrays of at most
    /// `arraySize` rows. Returns the number of rows that executed successfully.
    virtual long ExecuteArray(const std::vector<Row>& rows, std::size_t arraySize,
                              long timeoutSeconds, Errors& errors) = 0;
    /// Executes the statement once per group of `rowsPerExecution` records
    /// of rows [begin, end) of `records` (the statement's parameters are the
    /// fields of that many records, in order; end - begin a multiple of it).
    /// Returns the executions that succeeded. This form turns the records into
    /// rows of Variants for ExecuteArray; the ODBC statement binds them in place.
    virtual long ExecuteRecords(const ParameterRecords& records, std::size_t begin, std::size_t end,
                                std::size_t rowsPerExecution, long timeoutSeconds, Errors& errors) {
        std::vector<Row> rows;
        const std::size_t fields = records.Fields().size();
        for (std::size_t first = begin; first + rowsPerExecution <= end;
             first += rowsPerExecution) {
            Row row;
            row.reserve(rowsPerExecution * fields);
            for (std::size_t r = first; r < first + rowsPerExecution; ++r)
                for (std::size_t f = 0; f < fields; ++f) row.push_back(records.Value(r, f));
            rows.push_back(std::move(row));
        }
        return ExecuteArray(rows, rows.size() == 0 ? 1 : rows.size(), timeoutSeconds, errors);
    }
};

/// The ODBC catalog functions a session answers (CatalogQuery).
enum class CatalogFunction {
    Tables,            ///< SQLTables(catalog, schema, table, types)
    Columns,           ///< SQLColumns(catalog, schema, table, column)
    Statistics,        ///< SQLStatistics(catalog, schema, table): every index, quick
    PrimaryKeys,       ///< SQLPrimaryKeys(catalog, schema, table)
    ForeignKeys,       ///< SQLForeignKeys(pk catalog, pk schema, pk table, fk catalog, fk schema, fk table)
    ProcedureColumns,  ///< SQLProcedureColumns(catalog, schema, procedure, column)
};

/// The name of a catalog function ("SQLTables", ...).
const char* CatalogFunctionName(CatalogFunction function);

/// An argument of a catalog function: a name (or pattern) or, when empty, NULL.
using CatalogArgument = std::optional<std::string>;

/// An open database session.
class IProviderSession {
  public:
    virtual ~IProviderSession() = default;
    /// Runs `sql` with `params` bound to its "?" markers. Returns the cursor
    /// of its result set, or nullptr when it has none; `rowsAffected` gets
    /// the driver's count (-1 when unknown). `timeoutSeconds` 0 waits forever.
    virtual std::unique_ptr<IProviderCursor> Execute(const std::string& sql,
                                                     const std::vector<Parameter>& params,
                                                     long timeoutSeconds, long& rowsAffected,
                                                     Errors& errors) = 0;
    /// Runs `sql` for a forward-only read of its rows in batches of about
    /// `batchRows`. A provider whose plain result would be held whole in
    /// client memory reads it through a server-side cursor instead (psqlODBC:
    /// a declared cursor, on a lent connection inside a transaction too); the
    /// others run Execute.
    virtual std::unique_ptr<IProviderCursor> ExecuteStreaming(const std::string& sql,
                                                              std::size_t batchRows,
                                                              long timeoutSeconds,
                                                              Errors& errors) {
        (void)batchRows;
        long affected = -1;
        return Execute(sql, {}, timeoutSeconds, affected, errors);
    }
    /// Prepares `sql` whose markers take values of the declared `params`.
    virtual std::unique_ptr<IProviderStatement> Prepare(const std::string& sql,
                                                        const std::vector<Parameter>& params,
                                                        Errors& errors) = 0;
    /// Asks the statement running now (on another thread) to stop. Safe from
    /// any thread; does nothing when none runs.
    virtual void Cancel() = 0;
    /// With `milliseconds` > 0, a statement that waits for a lock another
    /// session holds gives up after about that long (`EndedLockWait` knows
    /// its error); 0 gives the session its own wait again. False, with
    /// nothing changed, where the product has no such setting.
    virtual bool SliceLockWaits(long milliseconds, Errors& errors) {
        (void)milliseconds;
        (void)errors;
        return false;
    }
    /// True when `error`, a record of a failed statement, says that the
    /// statement gave up waiting for a lock another session holds.
    virtual bool EndedLockWait(const Error& error) const {
        (void)error;
        return false;
    }
    /// True when `error`, a record of a failed call, says that the database
    /// has ended the session's connection (the server shut down, restarted
    /// or ended the session): nothing more runs on it.
    virtual bool EndedConnection(const Error& error) const {
        (void)error;
        return false;
    }
    /// True once the database has ended the session's connection under it: a
    /// call failed with a record that EndedConnection knows or after which
    /// the driver reports the connection dead, or the database file the
    /// session opened has been removed or replaced. A server's error that
    /// leaves the session working never makes it so. It stays so; a
    /// new session reaches the database anew.
    virtual bool Lost() const { return false; }
    /// Finds out whether the database still holds the session's connection,
    /// as the next call would, at the least cost: a failure that ended the
    /// connection makes the session Lost; any other leaves it as it was. A
    /// session found Lost leaves a failure record in `errors` that says so.
    /// Raises nothing. By default nothing is asked.
    virtual void Probe(long timeoutSeconds, Errors& errors) {
        (void)timeoutSeconds;
        (void)errors;
    }
    /// The session's own longest wait for a lock another session holds, in
    /// milliseconds, for a statement run with `timeoutSeconds` (0: none); -1
    /// when it waits as long as the lock is held.
    virtual long LockWaitLimit(long timeoutSeconds, Errors& errors) {
        (void)errors;
        return timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1;
    }
    /// Keeps a bound on the wait for the server's answer of the statements
    /// that run without a time-out of their own (`timeoutSeconds` 0 in the
    /// calls above) because the server ends their waits for another
    /// session's lock itself, after `lockWaitSeconds`: where the session can
    /// tell a server that stopped answering, such a statement waits no
    /// longer than that lock wait, `timeoutSeconds` (the time-out it would
    /// run with otherwise) and a short margin, and then fails, its
    /// connection gone. `timeoutSeconds` 0 ends the bound: such statements
    /// wait as long as the answer takes (the default). By default nothing is
    /// bounded.
    virtual void BoundAnswersUnderLockWaits(long lockWaitSeconds, long timeoutSeconds) {
        (void)lockWaitSeconds;
        (void)timeoutSeconds;
    }
    /// Starts (autoCommit false) or ends the manual-commit mode.
    virtual void SetAutoCommit(bool autoCommit, Errors& errors) = 0;
    /// Commits or rolls back the current transaction, waiting for the
    /// server's answer as a statement run with `timeoutSeconds` does.
    virtual void EndTransaction(bool commit, long timeoutSeconds, Errors& errors) = 0;
    /// Starts a transaction: by default the manual-commit mode. A product
    /// whose begin waits for another session's lock waits at most about
    /// `lockWaitSliceMs` when it is > 0 (EndedLockWait knows its error), as
    /// long as its own wait otherwise.
    virtual void BeginTransaction(long lockWaitSliceMs, Errors& errors) {
        (void)lockWaitSliceMs;
        SetAutoCommit(false, errors);
    }
    /// Commits or rolls back the transaction BeginTransaction started and
    /// leaves the session in the autocommit mode, also when the end fails
    /// (EndTransaction with `timeoutSeconds`).
    virtual void FinishTransaction(bool commit, long timeoutSeconds, Errors& errors);
    /// The session's dynamic properties ("DBMS Name", "Driver Name", ...).
    virtual void ReadProperties(Properties& properties) = 0;
    /// Runs a catalog function with its arguments in the function's order and
    /// returns its result set, whose columns are the function's in ODBC order.
    virtual std::unique_ptr<IProviderCursor> CatalogQuery(CatalogFunction function,
                                                          const std::vector<CatalogArgument>& args,
                                                          Errors& errors) = 0;
    /// The session's current catalog (database); "" when the driver has none.
    virtual std::string CurrentCatalog() = 0;
    /// Runs an ODBC procedure call escape ("{? = call p(?, ?)}") with one
    /// marker per parameter of `params`, bound by its direction (a return
    /// value first). Reads the first result set whole and returns it (nullptr
    /// when the call gave none), drains the further results, then stores the
    /// output, input-output and return values in `params`.
    virtual std::unique_ptr<IProviderCursor> ExecuteProcedure(const std::string& callText,
                                                              std::vector<Parameter>& params,
                                                              long timeoutSeconds,
                                                              Errors& errors) = 0;
};

/// Opens sessions.
class IProvider {
  public:
    virtual ~IProvider() = default;
    /// The connection's Provider text ("MSDASQL" for ODBC).
    virtual std::string Name() const = 0;
    /// Sessions whose ODBC connection strings give the same non-empty key are
    /// shared inside the process (one SQLite database file: one session).
    virtual std::string ShareKey(const std::string& odbcConnectionString) const = 0;
    /// Opens a session, waiting at most `loginTimeoutSeconds` for the login
    /// (0: the driver's own limit); throws ComError (with the records in
    /// `errors`) when it cannot.
    virtual std::unique_ptr<IProviderSession> Connect(const std::string& odbcConnectionString,
                                                      long loginTimeoutSeconds,
                                                      Errors& errors) = 0;
};

}  // namespace tavo::ado
