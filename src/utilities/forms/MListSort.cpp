/*
 * Sorts vectors in place: texts through a three-way comparison whose sign is turned for descending
 * order, numbers through the standard comparisons.
 */
#include "utilities/forms/MListSort.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace tavo::MListSort {
namespace {

int CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values other than EOF, hence the unsigned char.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // The common part is equal here, so the shorter text ranks first: "ab" before "abc".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

void SortStrings(std::vector<std::string>& values, bool ascending) {
    const int dir = ascending ? 1 : -1;
    std::stable_sort(values.begin(), values.end(),
                     [dir](const std::string& a, const std::string& b) {
                         // Equal texts give 0 in both directions, so descending sorts stay stable
                         // too.
                         return CompareNoCase(a, b) * dir < 0;
                     });
}

void SortLongs(std::vector<int32_t>& values, bool ascending) {
    if (ascending)
        std::sort(values.begin(), values.end());
    else
        std::sort(values.begin(), values.end(), std::greater<>());
}

}  // namespace tavo::MListSort
