#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vb/OleDate.h"

namespace tavo {

/// The text of one array parameter of an array insert (IDBInfo::FormatArrayInsert):
/// "{1,NULL,3}", "{\"a\",\"b \\\"c\\\"\"}", "{\"2004-02-29 13:05:09\"}". Values are
/// appended one at a time in their own form (no intermediate Variant), so a
/// column of thousands of rows is one growing buffer:
/// - integers in decimal; NULL unquoted;
/// - doubles with the fewest digits that read back as the same value, the
///   non-finite ones as NaN, Infinity and -Infinity;
/// - date-times as "YYYY-MM-DD HH:MM:SS" to the second, between quotes;
/// - texts always between quotes, with '"' and '\' escaped by a backslash.
///
/// Mark/Rewind take back the values of a row that was not completed.
class CDBArrayLiteral {
  public:
    CDBArrayLiteral() { Clear(); }

    /// Back to the empty array.
    void Clear();
    /// Elements appended since Clear.
    std::size_t Count() const { return count_; }

    void AddNull();
    void AddInteger(int32_t Value);
    void AddDouble(double Value);
    void AddTimestamp(vb::Date Value);
    /// `Value` in UTF-8, as the connection sends text.
    void AddText(std::string_view Value);

    /// A position to come back to with Rewind.
    struct Position {
        std::size_t Length = 0, Count = 0;
    };
    Position Mark() const { return {text_.size(), count_}; }
    /// Drops the elements appended after `At`.
    void Rewind(Position At);

    /// The finished literal; the builder is empty again afterwards.
    std::string Take();
    /// The literal so far, closed ("{...}"), for inspection.
    std::string Text() const { return text_ + "}"; }

  private:
    void Separate();

    std::string text_;
    std::size_t count_ = 0;
};

}  // namespace tavo
