#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "AnswerWatch.h"
#include "IProvider.h"
#include "OdbcDiagnostics.h"

namespace tavo::ado {

class OdbcCursor;

/// A query read forward through a PostgreSQL server-side cursor: the query is
/// declared as a cursor and its rows come in batches of "FETCH FORWARD n", so
/// the driver never holds more than one batch, whatever the size of the
/// result. Each batch is a complete statement, so other statements can run on
/// the connection between two fetches.
///
/// Inside a transaction the cursor belongs to it (rows the transaction wrote
/// are seen, and the rows come as the server produces them); ending the
/// transaction closes it, after which a fetch fails with the server's text.
/// Outside a transaction it is declared WITH HOLD and the server keeps the
/// result for it. The cursor is closed on the server at the end of the rows,
/// and when the object goes before that. Private to the layer.
class OdbcServerCursor : public IProviderCursor {
  public:
    /// Declares the cursor for `query` and fetches the first batch (which
    /// gives the fields). `inTransaction` tells whether the session has a
    /// transaction open. Raises ComError with the server's records when the
    /// query fails. `watch`, the session's answer watch (or null), bounds the
    /// wait of each statement for the server's answer by `answerWait`.
    OdbcServerCursor(std::shared_ptr<odbc::ConnectionHandle> connection, std::string driver,
                     const std::string& query, bool inTransaction, std::size_t batchRows,
                     long timeoutSeconds, Errors& errors,
                     std::shared_ptr<AnswerWatch> watch = nullptr, AnswerWait answerWait = {});
    ~OdbcServerCursor() override;

    const std::vector<FieldInfo>& Fields() const override;
    bool Fetch(std::size_t maxRows, RowStore& rows, Errors& errors) override;

    /// Whether `sql` is a query that a cursor can be declared for (its first
    /// word, after blanks, comments and opening parentheses, is SELECT, WITH,
    /// VALUES or TABLE).
    static bool IsQuery(const std::string& sql);
    /// The name of the cursor on the server ("tavo_stream_<n>").
    const std::string& Name() const { return name_; }

  private:
    /// Runs `sql` on a new statement; returns it when it has a result.
    odbc::StatementHandle Run(const std::string& sql, Errors& errors);
    /// Fetches the next batch into batch_.
    void NextBatch(Errors& errors);
    /// Closes the cursor on the server (once).
    void CloseOnServer();

    std::shared_ptr<odbc::ConnectionHandle> connection_;
    std::string driver_;
    std::string name_;
    std::size_t batchRows_;
    long timeoutSeconds_;
    std::shared_ptr<AnswerWatch> watch_;
    AnswerWait answerWait_;
    std::vector<FieldInfo> fields_;
    std::unique_ptr<OdbcCursor> batch_;
    std::size_t batchRead_ = 0;  // rows read from batch_
    bool open_ = false;          // declared and not yet closed on the server
    bool done_ = false;
};

}  // namespace tavo::ado
