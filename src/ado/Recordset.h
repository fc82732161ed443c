#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Fields.h"
#include "IProvider.h"
#include "vb/Variant.h"

namespace tavo::ado {

class Connection;
class RecordsetData;

/// How a recordset reads its rows.
enum class FetchMode {
    /// Every row is read when the recordset opens and the statement is closed
    /// at once, so other statements can run on the connection while the
    /// recordset stays open. Moves in both directions; RecordCount is known.
    All,
    /// Forward-only: rows are read in blocks as MoveNext reaches them, for
    /// unloading and viewing big tables. The statement stays open until the
    /// recordset closes or its last row has been read; RecordCount is -1 and
    /// MoveFirst is refused once the first block has been passed. On
    /// PostgreSQL a query is read through a server-side cursor, so memory
    /// stays flat whatever the size of the result and other statements can
    /// run on the connection meanwhile; inside a transaction the cursor is
    /// the transaction's (ending it ends the rows: the next block fails),
    /// outside one the server keeps the result until the recordset closes.
    Streaming,
};

/// A set of rows with a current position, read from a statement or built in
/// memory (`Fields().Append(...)`, `Open()`, then `AddNew`, field values and
/// `Update` per row).
class Recordset {
  public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    /// Runs `source` on `connection` and opens on its result (at the first row).
    /// Raises ComError like Connection::Execute; a statement without a result
    /// set leaves the recordset closed.
    void Open(const std::string& source, const std::shared_ptr<Connection>& connection,
              FetchMode mode = FetchMode::All, std::size_t blockRows = 1000);
    /// Opens a recordset built in memory on its appended fields, with no rows.
    void Open();
    /// Closes; a streaming recordset closes its statement. Closing a closed
    /// recordset does nothing.
    void Close();
    /// adStateOpen (1) or adStateClosed (0).
    long State() const;

    /// True past the last row (and for an empty recordset).
    bool Eof() const;
    /// True before the first row (and for an empty recordset).
    bool Bof() const;
    /// Raise adErrObjectClosed when closed; MoveNext at EOF raises adErrNoCurrentRecord.
    void MoveNext();
    void MovePrevious();
    void MoveFirst();
    void MoveLast();
    /// Number of rows; -1 for a streaming recordset.
    long RecordCount() const;

    ado::Fields& Fields();
    const ado::Fields& Fields() const;
    Field& Fields(long index) { return Fields().Item(index); }
    Field& Fields(const std::string& name) { return Fields().Item(name); }

    /// ADO GetRows: the rows from the current one on (at most `rows`, all when
    /// negative) as a 2-D array (field, row), both 0-based; the position moves
    /// past them. Empty array (upper bounds -1) at EOF.
    vb::Variant GetRows(long rows = -1);

    /// Adds a row to a recordset built in memory and makes it current; its
    /// values start as Null.
    void AddNew();
    /// Ends the row started by AddNew (kept in memory).
    void Update();

    /// The connection it was opened on; nullptr for one built in memory.
    std::shared_ptr<Connection> ActiveConnection() const;

    /// Opens the recordset on a provider cursor (used by Connection and Command).
    void OpenOnCursor(std::unique_ptr<IProviderCursor> cursor,
                      std::shared_ptr<Connection> connection, FetchMode mode,
                      std::size_t blockRows);
    /// Keeps a recordset whose rows are all read from keeping its connection
    /// alive; ActiveConnection stays the connection while something else holds
    /// it. For a recordset that the connection holds itself (Connection's
    /// AsyncResult), which would otherwise keep both for ever.
    void ReferToConnectionWeakly();

  private:
    void RequireOpen() const;

    std::unique_ptr<RecordsetData> data_;
    ado::Fields fields_;
};

}  // namespace tavo::ado
