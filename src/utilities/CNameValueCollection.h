#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavo {

/// An ordered list of text values under names compared without regard to case
/// (stored lower-cased); a name occurs at most once; positions are 1-based in
/// insertion order. Names cannot be listed, only looked up. A missing name or a
/// position out of range gives "" or does nothing.
class CNameValueCollection {
public:
    long Count() const { return static_cast<long>(entries_.size()); }
    /// The value stored under `name`; "" when there is none.
    std::string Item(const std::string& name) const;
    /// Replaces the value of an existing entry in its place, or appends a new one.
    void SetItem(const std::string& name, const std::string& value);
    /// The value at the 1-based `index`; "" outside 1..Count.
    std::string ItemByIndex(long index) const;
    /// Replaces the value at `index`; nothing outside 1..Count.
    void SetItemByIndex(long index, const std::string& value);
    void Clear();
    /// Removes an entry of that name, then appends the value (so a re-added
    /// name moves to the end).
    void Add(const std::string& name, const std::string& value);
    bool Exists(const std::string& name) const;
    void Remove(const std::string& name);
    /// Removes the entry at the 1-based `index` when there is one.
    void RemoveAt(long index);

private:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    Entries::iterator Find(const std::string& name);
    Entries::const_iterator Find(const std::string& name) const;
    bool InRange(long index) const { return index >= 1 && index <= Count(); }

    Entries entries_;  // (lower-cased name, value)
};

}  // namespace tavo
