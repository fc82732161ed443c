#pragma once

#include <string>

#include "vb/Variant.h"

namespace tavo::ado {

/// One named value of a Properties collection.
class Property {
  public:
    Property() = default;
    Property(std::string name, vb::Variant value)
        : name_(std::move(name)), value_(std::move(value)) {}

    const std::string& Name() const { return name_; }
    const vb::Variant& Value() const { return value_; }

  private:
    std::string name_;
    vb::Variant value_;
};

}  // namespace tavo::ado
