/*
 * Keeps named values in a vector, in the order they were first set, and finds them by a linear
 * scan that ignores letter case. Item raises where Find returns nullptr.
 */
#include "Properties.h"

#include "ComError.h"
#include "ConnectionString.h"

namespace tavo::ado {

namespace {
[[noreturn]] void NotFound() {
    throw ComError::ItemNotFound("ADODB.Properties");
}
}  // namespace

const Property& Properties::Item(long index) const {
    if (index < 0 || index >= Count()) NotFound();
    return items_[static_cast<std::size_t>(index)];
}

const Property& Properties::Item(const std::string& name) const {
    const Property* p = Find(name);
    if (!p) NotFound();
    return *p;
}

const Property* Properties::Find(const std::string& name) const {
    for (const Property& p : items_) {
        if (EqualsNoCase(p.Name(), name)) return &p;
    }
    return nullptr;
}

void Properties::Set(const std::string& name, vb::Variant value) {
    for (Property& p : items_) {
        if (EqualsNoCase(p.Name(), name)) {
            // Keeps the stored spelling and position, so setting "USER NAME" after "User Name"
            // changes the value alone and indexes stay the same.
            p = Property(p.Name(), std::move(value));
            return;
        }
    }
    items_.emplace_back(name, std::move(value));
}

}  // namespace tavo::ado
