/*
 * Hands out rows held in memory in blocks, moving each one to the caller's store.
 */
#include "MemoryCursor.h"

namespace tavo::ado {

MemoryCursor::MemoryCursor(std::vector<FieldInfo> fields, const std::vector<Row>& rows)
    : fields_(std::move(fields)), rows_(fields_.size()) {
    for (const Row& row : rows) {
        vb::Variant* out = rows_.AppendNulls();
        // Values beyond the last field are ignored.
        for (std::size_t c = 0; c < row.size() && c < fields_.size(); ++c) out[c] = row[c];
    }
}

bool MemoryCursor::Fetch(std::size_t maxRows, RowStore& rows, Errors&) {
    const std::size_t width = fields_.size();
    for (; maxRows > 0 && next_ < rows_.Count(); --maxRows) {
        // The values are moved out, so a row can be fetched once; next_ does not go back.
        vb::Variant* from = rows_.Row(next_++);
        vb::Variant* to = rows.Append();
        for (std::size_t c = 0; c < width; ++c) to[c] = std::move(from[c]);
    }
    return next_ < rows_.Count();
}

}  // namespace tavo::ado
