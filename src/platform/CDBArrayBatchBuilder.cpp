/*
 * Buffers rows on the caller's side and turns them into one array literal per column on a worker
 * thread. Rows gather in open_, which only the caller touches; a full group moves through queue_
 * to Work, is written into literals_ and comes back emptied through spare_ for reuse. The mutex
 * guards queue_, spare_ and the flags, while literals_ needs no lock because Take reads them only
 * once the queue is empty and busy_ is false.
 */
#include "platform/CDBArrayBatchBuilder.h"

#include <string_view>
#include <utility>

namespace tavo {

using Kind = TBulkValue::Kind;

CDBArrayBatchBuilder::CDBArrayBatchBuilder(std::size_t Columns)
    : columns_(Columns), open_(std::make_unique<Group>()), literals_(Columns) {}

CDBArrayBatchBuilder::~CDBArrayBatchBuilder() {
    {
        // Work tests stop_ before the queue, so groups still waiting are dropped and the join
        // waits at most for the group being written.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void CDBArrayBatchBuilder::BeginRow() {
    DropRow();
    open_->slots.resize(open_->slots.size() + columns_);
    // Remembered so DropRow can cut off the texts of this row along with its slots.
    textsAtRowStart_ = open_->texts.size();
    rowOpen_ = true;
}

void CDBArrayBatchBuilder::Set(std::size_t Column, const TBulkValue& Value) {
    if (!rowOpen_ || Column >= columns_) return;
    // The open row is the last columns_ slots: with 3 columns and two committed rows there are 9
    // slots, so Column 1 is slot 9 - 3 + 1 = 7.
    Slot& slot = open_->slots[open_->slots.size() - columns_ + Column];
    slot.kind = Value.kind;
    switch (Value.kind) {
        case Kind::Null:
            break;
        case Kind::Integer:
            slot.integer = Value.integer;
            break;
        case Kind::Double:
            slot.number = Value.number;
            break;
        case Kind::Date:
            slot.number = Value.date.serial;
            break;
        case Kind::Text:
            // An offset stays valid when texts reallocates as it grows; a pointer would not.
            slot.offset = open_->texts.size();
            slot.length = Value.text.size();
            open_->texts.append(Value.text);
            break;
    }
}

void CDBArrayBatchBuilder::DropRow() {
    if (!rowOpen_) return;
    rowOpen_ = false;
    open_->slots.resize(open_->slots.size() - columns_);
    open_->texts.resize(textsAtRowStart_);
}

void CDBArrayBatchBuilder::CommitRow() {
    if (!rowOpen_) BeginRow();
    rowOpen_ = false;
    ++open_->rows;
    ++rows_;
    if (open_->rows >= GroupRows) HandOver();
}

void CDBArrayBatchBuilder::HandOver() {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(std::move(open_));
    if (!spare_.empty()) {
        open_ = std::move(spare_.back());
        spare_.pop_back();
    } else {
        open_ = std::make_unique<Group>();
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    lock.unlock();
    wake_.notify_one();
}

std::vector<std::string> CDBArrayBatchBuilder::Take() {
    DropRow();
    if (open_->rows > 0) HandOver();
    std::vector<std::string> out;
    out.reserve(columns_);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    // Every literal is taken before a failure is rethrown, so the builder is empty for the next
    // batch either way.
    for (CDBArrayLiteral& literal : literals_) out.push_back(literal.Take());
    rows_ = 0;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return out;
}

void CDBArrayBatchBuilder::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        std::unique_ptr<Group> group = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Writing runs unlocked so the caller can queue more groups meanwhile; busy_ keeps Take
        // waiting although the queue may already be empty.
        lock.unlock();
        try {
            Write(*group);
        } catch (...) {
            const std::lock_guard<std::mutex> failed(mutex_);
            if (!failure_) failure_ = std::current_exception();
        }
        group->slots.clear();
        group->texts.clear();
        group->rows = 0;
        lock.lock();
        spare_.push_back(std::move(group));
        busy_ = false;
        if (queue_.empty()) done_.notify_all();
    }
}

void CDBArrayBatchBuilder::Write(const Group& group) {
    for (std::size_t c = 0; c < columns_; ++c) {
        CDBArrayLiteral& literal = literals_[c];
        for (std::size_t r = 0; r < group.rows; ++r) {
            const Slot& slot = group.slots[r * columns_ + c];
            switch (slot.kind) {
                case Kind::Null:
                    literal.AddNull();
                    break;
                case Kind::Integer:
                    literal.AddInteger(slot.integer);
                    break;
                case Kind::Double:
                    literal.AddDouble(slot.number);
                    break;
                case Kind::Date:
                    literal.AddTimestamp(vb::Date{slot.number});
                    break;
                case Kind::Text:
                    literal.AddText(std::string_view(group.texts).substr(slot.offset, slot.length));
                    break;
            }
        }
    }
}

}  // namespace tavo
