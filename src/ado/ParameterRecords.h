#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo::ado {

/// Rows of parameter values in the layout a driver reads with row-wise
/// binding: one fixed-size record per row, each value at its field's offset
/// beside its length indicator. A bulk writer fills the records in place (no
/// Variant per value) and the driver reads them where they are.
///
/// Field kinds: 32-bit whole numbers, doubles, date-times (as the
/// "YYYY-MM-DD HH:MM:SS" text when `DatesAsText`, else a timestamp structure)
/// and texts of up to a given number of bytes. Every field starts as NULL.
class ParameterRecords {
  public:
    enum class Kind : uint8_t { Integer, Double, DateTime, Text };
    struct Field {
        Kind kind = Kind::Integer;
        /// Bytes of the value's slot (a text's bytes plus its terminator).
        std::size_t width = 0;
        std::size_t offset = 0;
        std::size_t lengthOffset = 0;
    };

    /// Sets the fields (for a text, `MaxBytes` is its longest value in bytes;
    /// ignored for the others) and empties the rows.
    void Define(const std::vector<std::pair<Kind, std::size_t>>& Fields, bool DatesAsText);
    const std::vector<Field>& Fields() const { return fields_; }
    bool DatesAsText() const { return datesAsText_; }
    std::size_t RecordSize() const { return recordSize_; }

    std::size_t Rows() const { return rows_; }
    /// Drops every row (the storage is kept for the next ones).
    void Clear() { rows_ = 0; }
    /// Appends a row whose fields are all NULL.
    void AddRow();
    /// Drops the last row.
    void DropLastRow() {
        if (rows_ > 0) --rows_;
    }

    /// Setters of the last row's field `F`; the kind must be the field's.
    void SetNull(std::size_t F);
    void SetInteger(std::size_t F, int32_t Value);
    void SetDouble(std::size_t F, double Value);
    void SetDateTime(std::size_t F, vb::Date Value);
    /// False (the field unchanged) when the text has more bytes than the field holds.
    bool SetText(std::size_t F, std::string_view Value);

    /// The record of row `Row` (0-based), for binding.
    char* Record(std::size_t Row) { return data_.data() + Row * recordSize_; }
    const char* Record(std::size_t Row) const { return data_.data() + Row * recordSize_; }
    /// The value of a field as a Variant (Null for NULL): for providers that
    /// take their parameters as Variants.
    vb::Variant Value(std::size_t Row, std::size_t F) const;

  private:
    char* Slot(std::size_t F) { return Record(rows_ - 1) + fields_[F].offset; }
    void SetLength(std::size_t F, int64_t Length);

    std::vector<Field> fields_;
    bool datesAsText_ = false;
    std::size_t recordSize_ = 0;
    std::size_t rows_ = 0;
    std::vector<char> data_;
    /// A record of NULLs, copied in by AddRow.
    std::vector<char> empty_;
};

}  // namespace tavo::ado
