#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CDBArrayLiteral.h"
#include "platform/IDBBulkLoad.h"

namespace tavo {

/// The array literals of a batch of rows (one CDBArrayLiteral per column),
/// written on a thread of its own while the caller goes on reading rows: the
/// caller keeps each value as it comes (numbers as they are, texts copied
/// into one buffer) and hands the committed rows over in groups; the worker
/// turns them into literal text. Take waits for the rows handed over and
/// returns the literals, so a batch sent after Take holds every committed row
/// in order, as if the caller had written the literals itself.
class CDBArrayBatchBuilder {
  public:
    /// Rows kept on the caller's side before they go to the worker.
    static constexpr std::size_t GroupRows = 256;

    explicit CDBArrayBatchBuilder(std::size_t Columns);
    /// Stops the worker (rows not taken are dropped).
    ~CDBArrayBatchBuilder();
    CDBArrayBatchBuilder(const CDBArrayBatchBuilder&) = delete;
    CDBArrayBatchBuilder& operator=(const CDBArrayBatchBuilder&) = delete;

    /// Begins a row whose columns are all NULL; an open row is dropped first.
    void BeginRow();
    /// Keeps `Value` as column `Column`'s of the open row (a text is copied).
    void Set(std::size_t Column, const TBulkValue& Value);
    /// Drops the open row, if any.
    void DropRow();
    /// Ends the open row; it belongs to the next Take.
    void CommitRow();
    /// Committed rows not taken yet.
    std::size_t Rows() const { return rows_; }
    /// The literals of every committed row, one per column, and the builder
    /// empty again; the open row, if any, is dropped. Raises what the worker
    /// met (std::bad_alloc), the rows then being dropped.
    std::vector<std::string> Take();

  private:
    /// One value as it came; a text as its place in the group's buffer.
    struct Slot {
        TBulkValue::Kind kind = TBulkValue::Kind::Null;
        int32_t integer = 0;
        double number = 0;
        std::size_t offset = 0, length = 0;
    };
    /// Committed rows (and on the caller's side the open one after them).
    struct Group {
        std::vector<Slot> slots;  // row after row, `columns_` a row
        std::string texts;
        std::size_t rows = 0;
    };

    void HandOver();
    void Work();
    void Write(const Group& group);

    const std::size_t columns_;
    std::unique_ptr<Group> open_;
    bool rowOpen_ = false;
    std::size_t textsAtRowStart_ = 0;
    std::size_t rows_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::unique_ptr<Group>> queue_;
    std::vector<std::unique_ptr<Group>> spare_;
    bool busy_ = false, stop_ = false;
    std::exception_ptr failure_;
    std::vector<CDBArrayLiteral> literals_;  // the worker's, read by Take when it is idle
    std::thread worker_;
};

}  // namespace tavo
