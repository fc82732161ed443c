/*
 * Provides checked access to the collected records and separates failures from informational
 * entries.
 */
#include "Errors.h"

#include <algorithm>

#include "ComError.h"

namespace tavo::ado {

const Error& Errors::Item(long index) const {
    // Rejecting negative indexes here keeps the cast below from wrapping to a huge position.
    if (index < 0 || index >= Count()) {
        throw ComError::ItemNotFound("ADODB.Errors");
    }
    return items_[static_cast<std::size_t>(index)];
}

bool Errors::HasFailure() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const Error& e) { return e.Number() != 0; });
}

}  // namespace tavo::ado
