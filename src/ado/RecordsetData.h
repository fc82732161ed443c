#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Field.h"
#include "IProvider.h"
#include "Recordset.h"

namespace tavo::ado {

class Connection;

/// The rows and position behind a Recordset and its Fields. Private to the layer.
class RecordsetData {
  public:
    std::vector<FieldInfo> infos;
    /// All rows, or the current block of a streaming recordset.
    RowStore rows;
    /// Index into `rows`: -1 is BOF, rows.size() is EOF.
    long position = -1;
    bool open = false;
    bool inMemory = false;
    bool streaming = false;
    /// A streaming recordset has moved past its first block.
    bool passedFirstBlock = false;
    std::unique_ptr<IProviderCursor> cursor;  // streaming only, until its end
    std::size_t blockRows = 1000;
    std::shared_ptr<Connection> connection;
    /// The connection of a recordset that the connection itself holds (the
    /// result of an asynchronous execution): referred to without keeping it
    /// alive, so the two do not keep each other for ever.
    std::weak_ptr<Connection> weakConnection;

    bool Eof() const { return rows.Empty() || position >= static_cast<long>(rows.Count()); }
    bool Bof() const { return rows.Empty() || position < 0; }
    bool HasCurrent() const { return !Eof() && !Bof(); }
    /// The first value of the current row; raises adErrObjectClosed or
    /// adErrNoCurrentRecord.
    vb::Variant* Current();
    /// Reads the next block of a streaming recordset into `rows`; false at the end.
    bool FetchBlock();
    /// Reads every remaining row of the cursor and releases it.
    void FetchAll();
    void Reset();
};

}  // namespace tavo::ado
