#include "MemoryCursor.h"

namespace tavo::ado {

bool MemoryCursor::Fetch(std::size_t maxRows, std::vector<Row>& rows, Errors&) {
    while (maxRows > 0 && next_ < rows_.size()) {
        rows.push_back(std::move(rows_[next_++]));
        --maxRows;
    }
    return next_ < rows_.size();
}

}  // namespace tavo::ado
