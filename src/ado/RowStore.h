#pragma once

#include <cstddef>
#include <vector>

#include "vb/Variant.h"

namespace tavo::ado {

/// Rows of a result held one after the other in one vector, `Width()` values
/// per row, so that storing a result costs no allocation per row. Clear keeps
/// the values (and the text they hold) for the rows appended next, which
/// read into them in place. Appending may move the values: pointers to rows
/// last until the next Append. Private to the layer.
class RowStore {
  public:
    explicit RowStore(std::size_t width = 0) : width_(width) {}

    std::size_t Width() const { return width_; }
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

    /// The first value of row `index` (< Count()).
    vb::Variant* Row(std::size_t index) { return cells_.data() + index * width_; }
    const vb::Variant* Row(std::size_t index) const { return cells_.data() + index * width_; }

    /// Appends a row and returns its first value: the values a cleared row
    /// left there, or Empty ones.
    vb::Variant* Append() {
        const std::size_t end = (count_ + 1) * width_;
        if (cells_.size() < end) cells_.resize(end);
        return Row(count_++);
    }
    /// Appends a row of Nulls (rows built in memory).
    vb::Variant* AppendNulls() {
        vb::Variant* row = Append();
        for (std::size_t c = 0; c < width_; ++c) row[c] = vb::Variant::Null();
        return row;
    }
    /// Makes room for `count` rows in all, so that appending up to them moves
    /// no value.
    void Reserve(std::size_t count) { cells_.reserve(count * width_); }
    /// Drops every row, keeping their storage for reuse.
    void Clear() { count_ = 0; }
    /// Drops every row and its storage; rows to come have `width` values.
    void Reset(std::size_t width) {
        cells_.clear();
        count_ = 0;
        width_ = width;
    }

  private:
    std::size_t width_;
    std::size_t count_ = 0;
    std::vector<vb::Variant> cells_;
};

}  // namespace tavo::ado
