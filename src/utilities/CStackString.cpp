/*
 * Takes texts off a stack kept in a vector whose back is the top; an empty stack raises instead of
 * touching the vector.
 */
#include "utilities/CStackString.h"

#include "vb/RuntimeError.h"

namespace tavo {

namespace {
[[noreturn]] void Empty() {
    throw vb::RuntimeError(vb::ErrSubscriptOutOfRange, "Subscript out of range", "CStackString");
}
}  // namespace

std::string CStackString::Pop() {
    if (items_.empty()) Empty();
    // Moved out before pop_back destroys it.
    std::string top = std::move(items_.back());
    items_.pop_back();
    return top;
}

std::string CStackString::Peek() const {
    if (items_.empty()) Empty();
    return items_.back();
}

}  // namespace tavo
