#pragma once

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "IProvider.h"
#include "OdbcDiagnostics.h"

namespace tavo::ado {

/// An ODBC connection handle and the calls on it. Private to the layer.
class OdbcSession : public IProviderSession {
  public:
    /// The smallest batch a server-side cursor fetches at once.
    static constexpr std::size_t kMinServerBatchRows = 1024;
    /// Takes over a connected handle.
    explicit OdbcSession(SQLHDBC dbc);
    ~OdbcSession() override;

    std::unique_ptr<IProviderCursor> Execute(const std::string& sql,
                                             const std::vector<Parameter>& params,
                                             long timeoutSeconds, long& rowsAffected,
                                             Errors& errors) override;
    /// On PostgreSQL a query is read through an OdbcServerCursor in batches
    /// of at least kMinServerBatchRows rows.
    std::unique_ptr<IProviderCursor> ExecuteStreaming(const std::string& sql,
                                                      std::size_t batchRows, long timeoutSeconds,
                                                      Errors& errors) override;
    std::unique_ptr<IProviderStatement> Prepare(const std::string& sql,
                                                const std::vector<Parameter>& params,
                                                Errors& errors) override;
    void Cancel() override;
    void SetAutoCommit(bool autoCommit, Errors& errors) override;
    void EndTransaction(bool commit, Errors& errors) override;
    void ReadProperties(Properties& properties) override;
    std::unique_ptr<IProviderCursor> CatalogQuery(CatalogFunction function,
                                                  const std::vector<CatalogArgument>& args,
                                                  Errors& errors) override;
    /// SQL_ATTR_CURRENT_CATALOG, read now.
    std::string CurrentCatalog() override;
    /// Binds every parameter as text (SQL_C_CHAR) of its declared SQL type;
    /// output buffers hold Size() characters (8,000 when 0).
    std::unique_ptr<IProviderCursor> ExecuteProcedure(const std::string& callText,
                                                      std::vector<Parameter>& params,
                                                      long timeoutSeconds, Errors& errors) override;

    const std::string& DriverName() const { return driver_; }
    /// The connection handle, kept alive by what is made on it.
    const std::shared_ptr<odbc::ConnectionHandle>& Handle() const { return connection_; }
    /// True on SQLite, which keeps dates as "YYYY-MM-DD HH:MM:SS" text.
    bool DatesAsText() const { return datesAsText_; }
    /// True when the server is PostgreSQL.
    bool IsPostgreSQL() const { return postgres_; }
    /// Marks the statement that runs now (SQL_NULL_HSTMT when none), for Cancel.
    void Running(SQLHSTMT stmt);
    /// Judges the return code of a statement that ran: like odbc::Check, but a
    /// failure after Cancel reached the statement is DB_E_CANCELED.
    void CheckRun(SQLRETURN rc, SQLHSTMT stmt, const char* what, Errors& errors);

  private:
    std::string Info(SQLUSMALLINT infoType) const;
    bool postgres_ = false;
    bool autoCommit_ = true;  // false while a transaction is open

    std::shared_ptr<odbc::ConnectionHandle> connection_;
    SQLHDBC dbc_;
    std::string driver_;
    bool datesAsText_ = false;
    std::mutex runningMutex_;
    SQLHSTMT running_ = SQL_NULL_HSTMT;
    std::atomic<bool> cancelled_{false};  // Cancel reached the running statement
};

}  // namespace tavo::ado
