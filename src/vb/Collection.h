#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "vb/Variant.h"

namespace tavo::vb {

/// The VB `Collection`: Variants in insertion order, 1-based, each optionally
/// under a text key. Keys are compared without regard to case.
class Collection {
  public:
    /// Appends an item; an empty key adds it without a key. Raises 457 when the
    /// key is already in use.
    void Add(const Variant& item, const std::string& key = "");
    /// The item at a 1-based position; raises 9 when there is none.
    const Variant& Item(long index) const;
    const Variant& Item(int index) const { return Item(static_cast<long>(index)); }
    /// The item under a key; raises 5 when there is none.
    const Variant& Item(const std::string& key) const;
    const Variant& Item(const char* key) const { return Item(std::string(key)); }
    /// By position for a number, by key for a text (VB's Item(Index)).
    const Variant& Item(const Variant& indexOrKey) const;
    /// Removes by position (raises 9) or by key (raises 5).
    void Remove(long index);
    void Remove(const std::string& key);
    long Count() const { return static_cast<long>(items_.size()); }
    bool Exists(const std::string& key) const;

  private:
    struct Entry {
        Variant value;
        std::string foldedKey;  // "" when the item has no key
    };
    void Reindex();
    std::size_t PositionOf(const std::string& key) const;
    std::vector<Entry> items_;
    std::unordered_map<std::string, std::size_t> byKey_;  // folded key -> position (0-based)
};

}  // namespace tavo::vb
