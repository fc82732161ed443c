/*
 * Keeps the items in a vector and, beside it, a map from case-folded key to vector index. Adding
 * extends both; removing shifts the later items, so the map is then rebuilt from the folded keys
 * stored with the entries.
 */
#include "vb/Collection.h"

#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo::vb {

namespace {

[[noreturn]] void MissingKey() {
    throw RuntimeError(ErrInvalidProcedureCall, "Invalid procedure call or argument");
}
[[noreturn]] void BadIndex() {
    throw RuntimeError(ErrSubscriptOutOfRange, "Subscript out of range");
}

}  // namespace

void Collection::Add(const Variant& item, const std::string& key) {
    std::string folded = LCase(key);
    if (!key.empty()) {
        // Checked before anything is changed, so a duplicate key leaves the collection as it was.
        if (byKey_.count(folded) != 0)
            throw RuntimeError(ErrDuplicateKey,
                               "This key is already associated with an element of this collection");
        // The size before push_back is the index the new item is about to get.
        byKey_.emplace(folded, items_.size());
    }
    items_.push_back(Entry{item, std::move(folded)});
}

const Variant& Collection::Item(long index) const {
    if (index < 1 || index > Count()) BadIndex();
    return items_[static_cast<std::size_t>(index - 1)].value;
}

const Variant& Collection::Item(const std::string& key) const {
    return items_[PositionOf(key)].value;
}

// A text is taken as a key even when it looks like a number: "2" does not mean position 2.
const Variant& Collection::Item(const Variant& indexOrKey) const {
    if (indexOrKey.IsString()) return Item(std::get<std::string>(indexOrKey.Raw()));
    return Item(static_cast<long>(CLng(indexOrKey)));
}

void Collection::Remove(long index) {
    if (index < 1 || index > Count()) BadIndex();
    items_.erase(items_.begin() + (index - 1));
    // After removing position 2 of 4, the old indexes 2 and 3 have become 1 and 2, and the map
    // would still point one too far.
    Reindex();
}

void Collection::Remove(const std::string& key) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(PositionOf(key)));
    Reindex();
}

bool Collection::Exists(const std::string& key) const {
    return !key.empty() && byKey_.count(LCase(key)) != 0;
}

void Collection::Reindex() {
    byKey_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].foldedKey.empty()) byKey_.emplace(items_[i].foldedKey, i);
}

std::size_t Collection::PositionOf(const std::string& key) const {
    auto it = byKey_.find(LCase(key));
    if (key.empty() || it == byKey_.end()) MissingKey();
    return it->second;
}

}  // namespace tavo::vb
