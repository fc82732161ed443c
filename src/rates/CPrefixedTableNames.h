#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavo {

/// The names a data-access class puts into its statements: base names (from the
/// table registry, or fixed view names) with the configuration's object prefix
/// in front. The prefixed names are made again from the base names each time a
/// prefix is applied, so a second configuration with another prefix gives
/// "b.TAVORate", never "a.b.TAVORate".
class CPrefixedTableNames {
  public:
    explicit CPrefixedTableNames(std::vector<std::string> BaseNames);

    /// Makes every name `Prefix` + its base name ("" gives the base names).
    void ApplyPrefix(const std::string& Prefix);
    /// The name at `Index` as statements use it.
    const std::string& operator[](std::size_t Index) const { return names_[Index]; }
    std::size_t size() const { return names_.size(); }

  private:
    std::vector<std::string> base_;
    std::vector<std::string> names_;
};

}  // namespace tavo
