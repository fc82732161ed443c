#pragma once

#include <string>
#include <vector>

#include "Property.h"

namespace tavo::ado {

/// The dynamic properties of a connection ("DBMS Name", "DBMS Version",
/// "Driver Name", "Driver Version", "Data Source Name", "User Name",
/// "Current Catalog", "Server Name"), read from the driver when the connection
/// opens. Names are compared without regard to letter case.
class Properties {
  public:
    long Count() const { return static_cast<long>(items_.size()); }
    /// By 0-based index; raises ComError adErrItemNotFound outside.
    const Property& Item(long index) const;
    /// By name; raises ComError adErrItemNotFound when absent.
    const Property& Item(const std::string& name) const;
    /// By name; nullptr when absent.
    const Property* Find(const std::string& name) const;

    /// Adds or replaces the value of `name`.
    void Set(const std::string& name, vb::Variant value);
    void Clear() { items_.clear(); }

    std::vector<Property>::const_iterator begin() const { return items_.begin(); }
    std::vector<Property>::const_iterator end() const { return items_.end(); }

  private:
    std::vector<Property> items_;
};

}  // namespace tavo::ado
