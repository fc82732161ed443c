#pragma once

#include <cstddef>
#include <vector>

#include "Error.h"

namespace tavo::ado {

/// The Errors collection of a connection: cleared when a call on the connection
/// starts, then one Error per diagnostic record of that call, in the driver's
/// order.
class Errors {
  public:
    long Count() const { return static_cast<long>(items_.size()); }
    /// The entry at a 0-based index; raises ComError adErrItemNotFound outside.
    const Error& Item(long index) const;
    const Error& operator[](long index) const { return Item(index); }

    void Clear() { items_.clear(); }
    void Add(Error error) { items_.push_back(std::move(error)); }
    /// True when an entry has a Number other than 0.
    bool HasFailure() const;

    std::vector<Error>::const_iterator begin() const { return items_.begin(); }
    std::vector<Error>::const_iterator end() const { return items_.end(); }

  private:
    std::vector<Error> items_;
};

}  // namespace tavo::ado
