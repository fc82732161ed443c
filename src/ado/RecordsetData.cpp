#include "RecordsetData.h"

#include "ComError.h"
#include "Connection.h"

namespace tavo::ado {

vb::Variant* RecordsetData::Current() {
    if (!open) {
        throw ComError::ObjectClosed("ADODB.Recordset");
    }
    if (!HasCurrent()) {
        throw ComError::NoCurrentRecord("ADODB.Recordset");
    }
    return rows.Row(static_cast<std::size_t>(position));
}

namespace {
/// Fetches from `cursor`, reporting into the connection's Errors (or a local
/// collection when there is none).
bool FetchFrom(IProviderCursor& cursor, const std::shared_ptr<Connection>& connection,
               std::size_t maxRows, RowStore& out) {
    if (!connection) {
        Errors local;
        return cursor.Fetch(maxRows, out, local);
    }
    return cursor.Fetch(maxRows, out, connection->Errors());
}
}  // namespace

bool RecordsetData::FetchBlock() {
    rows.Clear();
    if (!cursor) return false;
    Errors local;
    Errors& errors = connection ? connection->Errors() : local;
    errors.Clear();
    bool more = cursor->Fetch(blockRows, rows, errors);
    if (!more) cursor.reset();
    return !rows.Empty();
}

void RecordsetData::FetchAll() {
    if (!cursor) return;
    // One allocation for a result whose size the driver tells: growing the
    // store step by step writes every value again and touches twice the
    // memory, which costs more than the reading on a machine where fresh
    // pages are dear.
    rows.Reserve(cursor->RowsHeld());
    while (FetchFrom(*cursor, connection, 4096, rows)) {
    }
    cursor.reset();
}
void RecordsetData::Reset() {
    cursor.reset();
    rows.Reset(0);
    infos.clear();
    position = -1;
    open = false;
    inMemory = false;
    streaming = false;
    passedFirstBlock = false;
    connection.reset();
    weakConnection.reset();
}

}  // namespace tavo::ado
