/*
 * Navigates rows that come from a provider cursor or are appended in memory. Opening on a source
 * runs it through the connection's session and passes the cursor to OpenOnCursor, which loads all
 * rows or, when streaming, the first block. The position is an index into the loaded rows and
 * restarts at 0 with each block fetched by MoveNext, which is why backward moves are limited when
 * streaming. Apart from opening, closing, State and the field and connection accessors, the
 * operations require an open recordset.
 */
#include "Recordset.h"

#include "ComError.h"
#include "Connection.h"
#include "RecordsetData.h"

namespace tavo::ado {

namespace {
// The cast through int keeps the code negative where long has 64 bits: -2147217884 instead of
// 2147749412.
constexpr long DB_E_CANTFETCHBACKWARDS = static_cast<long>(static_cast<int>(0x80040E24u));

[[noreturn]] void CannotFetchBackwards() {
    throw ComError(DB_E_CANTFETCHBACKWARDS, "Rowset does not support fetching backward.",
                   "ADODB.Recordset");
}
}  // namespace

// The fields receive a raw pointer to the data, so the methods reset that object in place and do
// not replace it.
Recordset::Recordset() : data_(std::make_unique<RecordsetData>()), fields_(data_.get()) {}

Recordset::~Recordset() = default;

void Recordset::RequireOpen() const {
    if (!data_->open) {
        throw ComError::ObjectClosed("ADODB.Recordset");
    }
}

void Recordset::Open(const std::string& source, const std::shared_ptr<Connection>& connection,
                     FetchMode mode, std::size_t blockRows) {
    if (data_->open) {
        throw ComError::ObjectOpen("ADODB.Recordset");
    }
    if (!connection) {
        throw ComError(adErrInvalidArgument, "The recordset has no connection to open on.",
                       "ADODB.Recordset");
    }
    IProviderSession& session = connection->Session();
    // Cleared before the run, so errors of earlier operations are not mixed with those of this
    // one.
    connection->Errors().Clear();
    std::unique_ptr<IProviderCursor> cursor;
    if (mode == FetchMode::Streaming) {
        cursor = session.ExecuteStreaming(source, blockRows, connection->CommandTimeout(),
                                          connection->Errors());
    } else {
        long affected = -1;
        cursor = session.Execute(source, {}, connection->CommandTimeout(), affected,
                                 connection->Errors());
    }
    // A source that yields no cursor leaves the recordset closed without raising.
    if (cursor) OpenOnCursor(std::move(cursor), connection, mode, blockRows);
}

void Recordset::OpenOnCursor(std::unique_ptr<IProviderCursor> cursor,
                             std::shared_ptr<Connection> connection, FetchMode mode,
                             std::size_t blockRows) {
    data_->Reset();
    // The field descriptions are read before the cursor is moved away below.
    data_->infos = cursor->Fields();
    data_->rows.Reset(data_->infos.size());
    data_->cursor = std::move(cursor);
    data_->connection = std::move(connection);
    // A block holds at least one row, so a request for 0 becomes 1.
    data_->blockRows = blockRows == 0 ? 1 : blockRows;
    data_->streaming = mode == FetchMode::Streaming;
    fields_.Reset(data_->infos);
    if (data_->streaming) {
        data_->FetchBlock();
    } else {
        data_->FetchAll();
    }
    data_->position = 0;
    // Set last, so a fetch that raises does not get as far as marking the recordset open.
    data_->open = true;
}

void Recordset::Open() {
    if (data_->open) {
        throw ComError::ObjectOpen("ADODB.Recordset");
    }
    // Starts without rows but keeps the field descriptions already present. The inMemory flag set
    // below is what lets AddNew and Update through.
    data_->rows.Reset(data_->infos.size());
    data_->position = 0;
    data_->inMemory = true;
    data_->open = true;
}

void Recordset::Close() {
    if (!data_->open) return;
    data_->Reset();
    fields_.Reset({});
}

long Recordset::State() const {
    return data_->open ? adStateOpen : adStateClosed;
}

bool Recordset::Eof() const {
    RequireOpen();
    return data_->Eof();
}

bool Recordset::Bof() const {
    RequireOpen();
    return data_->Bof();
}

void Recordset::MoveNext() {
    RequireOpen();
    if (data_->Eof()) throw ComError::NoCurrentRecord("ADODB.Recordset");
    ++data_->position;
    // With 100 rows loaded, stepping from 99 to 100 fetches the next block, and position 0 then
    // means the 101st row. Without a cursor the position stays past the last row.
    if (data_->streaming && data_->position >= static_cast<long>(data_->rows.Count()) &&
        data_->cursor) {
        data_->passedFirstBlock = true;
        data_->FetchBlock();
        data_->position = 0;
    }
}

void Recordset::MovePrevious() {
    RequireOpen();
    if (data_->Bof()) throw ComError::NoCurrentRecord("ADODB.Recordset");
    // Inside a block stepping back works; at the start of a later block the preceding row is no
    // longer loaded. From the first row of all, the position becomes -1.
    if (data_->streaming && data_->position == 0 && data_->passedFirstBlock) CannotFetchBackwards();
    --data_->position;
}

void Recordset::MoveFirst() {
    RequireOpen();
    if (data_->streaming && data_->passedFirstBlock) CannotFetchBackwards();
    data_->position = 0;
}

void Recordset::MoveLast() {
    RequireOpen();
    // Refused even in the first block, because the last row is unknown until the whole result has
    // been fetched.
    if (data_->streaming) CannotFetchBackwards();
    data_->position = static_cast<long>(data_->rows.Count()) - 1;
    // Without rows the subtraction gives -1; 0 is the position an empty recordset has after
    // opening.
    if (data_->position < 0) data_->position = 0;
}

long Recordset::RecordCount() const {
    RequireOpen();
    // When streaming, the loaded rows are just one block, so the total is reported as unknown.
    return data_->streaming ? -1 : static_cast<long>(data_->rows.Count());
}

ado::Fields& Recordset::Fields() {
    return fields_;
}

const ado::Fields& Recordset::Fields() const {
    return fields_;
}

// Takes up to `rows` rows from the current one on, or all that remain when `rows` is negative, and
// leaves the position after the last one taken. The rows are collected first because the array
// needs their number for its bounds.
vb::Variant Recordset::GetRows(long rows) {
    RequireOpen();
    const long fieldCount = static_cast<long>(data_->infos.size());
    std::vector<Row> taken;
    while (!data_->Eof() && (rows < 0 || static_cast<long>(taken.size()) < rows)) {
        if (data_->Bof()) data_->position = 0;
        const vb::Variant* row = data_->Current();
        // Copied before MoveNext, which may load another block in place of the row pointed to.
        taken.emplace_back(row, row + fieldCount);
        MoveNext();
    }
    // Fields are the first dimension and rows the second: 3 fields and 5 rows give 0 to 2 and 0 to
    // 4. If no row was taken, the second upper bound is -1.
    vb::VariantArray array({vb::VariantArray::Bound{0, fieldCount - 1},
                            vb::VariantArray::Bound{0, static_cast<long>(taken.size()) - 1}});
    for (std::size_t r = 0; r < taken.size(); ++r) {
        for (long f = 0; f < fieldCount; ++f) {
            array.At(f, static_cast<long>(r)) = std::move(taken[r][static_cast<std::size_t>(f)]);
        }
    }
    return vb::Variant(std::move(array));
}

void Recordset::AddNew() {
    RequireOpen();
    if (!data_->inMemory) {
        throw ComError(adErrInvalidArgument, "The recordset is read-only.", "ADODB.Recordset");
    }
    data_->rows.AppendNulls();
    // The new row becomes the current one.
    data_->position = static_cast<long>(data_->rows.Count()) - 1;
}

// Stores nothing itself: AddNew has already appended the row, so the state checks are all that
// happens here.
void Recordset::Update() {
    RequireOpen();
    if (!data_->inMemory) {
        throw ComError(adErrInvalidArgument, "The recordset is read-only.", "ADODB.Recordset");
    }
}

std::shared_ptr<Connection> Recordset::ActiveConnection() const {
    // Yields null when no connection was set or when a weakly held one has been destroyed.
    return data_->connection ? data_->connection : data_->weakConnection.lock();
}

void Recordset::ReferToConnectionWeakly() {
    if (data_->cursor) return;  // a streaming recordset still fetches through it
    // The weak reference must be taken before the reset, which may release the last owner.
    // Afterwards the recordset no longer keeps the connection alive.
    data_->weakConnection = data_->connection;
    data_->connection.reset();
}

}  // namespace tavo::ado
