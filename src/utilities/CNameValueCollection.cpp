/*
 * Keeps name and value pairs in one vector and searches it linearly, so names and positions
 * address the same entries. Lookups by name go through Find, which lower-cases the name it is
 * given; that matches only because SetItem and Add lower-case names before storing them. Methods
 * taking a position check InRange first and subtract 1 to get the vector index.
 */
#include "utilities/CNameValueCollection.h"

#include <algorithm>

#include "vb/Strings.h"

namespace tavo {

CNameValueCollection::Entries::iterator CNameValueCollection::Find(const std::string& name) {
    const std::string key = vb::LCase(name);
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const auto& e) { return e.first == key; });
}

CNameValueCollection::Entries::const_iterator CNameValueCollection::Find(
    const std::string& name) const {
    // The cast only borrows the non-const search, which changes nothing; the result converts to a
    // const iterator.
    return const_cast<CNameValueCollection*>(this)->Find(name);
}

std::string CNameValueCollection::Item(const std::string& name) const {
    const auto it = Find(name);
    return it == entries_.end() ? std::string() : it->second;
}

void CNameValueCollection::SetItem(const std::string& name, const std::string& value) {
    const auto it = Find(name);
    if (it == entries_.end()) {
        entries_.emplace_back(vb::LCase(name), value);
        return;
    }
    it->second = value;
}

std::string CNameValueCollection::ItemByIndex(long index) const {
    return InRange(index) ? entries_[static_cast<std::size_t>(index - 1)].second : std::string();
}

void CNameValueCollection::SetItemByIndex(long index, const std::string& value) {
    if (InRange(index)) entries_[static_cast<std::size_t>(index - 1)].second = value;
}

void CNameValueCollection::Clear() {
    entries_.clear();
}

void CNameValueCollection::Add(const std::string& name, const std::string& value) {
    // Removing first keeps names unique. With a, b stored, adding "A" gives b, a, so b moves from
    // position 2 to 1.
    Remove(name);
    entries_.emplace_back(vb::LCase(name), value);
}

bool CNameValueCollection::Exists(const std::string& name) const {
    return Find(name) != entries_.end();
}

void CNameValueCollection::Remove(const std::string& name) {
    const auto it = Find(name);
    if (it != entries_.end()) entries_.erase(it);
}

void CNameValueCollection::RemoveAt(long index) {
    if (InRange(index)) entries_.erase(entries_.begin() + (index - 1));
}

}  // namespace tavo
