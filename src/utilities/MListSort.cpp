/*
 * Sorts vectors of text or 32-bit integers in place, with one stable sort behind all the sorting
 * functions, whatever their names. The direction multiplies the comparison result by 1 or -1, so
 * equal elements keep their order when descending too. The functions with bounds pass through
 * RangeSort, which checks them; the others sort the whole vector.
 */
#include "utilities/MListSort.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tavo::MListSort {
namespace {

// Compares byte by byte in lower case; if one text is the start of the other, the shorter comes
// first, so "AB" precedes "abc".
int Compare(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Compares instead of subtracting, since a difference such as INT32_MIN - 1 would overflow.
int Compare(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int Direction(int dir) {
    return dir < 0 ? -1 : 1;
}

/// Sorts [first, last) stably, a placed before b when compare(a, b) * dir < 0.
template <typename It>
void StableRange(It first, It last, int dir) {
    std::stable_sort(first, last,
                     [dir](const auto& a, const auto& b) { return Compare(a, b) * dir < 0; });
}

template <typename T>
void RangeSort(std::vector<T>& values, std::size_t lo, std::size_t hi, int dir) {
    // This must precede the bounds check: on an empty vector `size() - 1` wraps to a huge `hi`,
    // which would otherwise throw.
    if (lo >= hi || values.empty()) return;
    if (hi >= values.size())
        throw std::out_of_range("The upper sort bound " + std::to_string(hi) +
                                " is not an index of an array of " + std::to_string(values.size()) +
                                " elements.");
    const auto first = values.begin() + static_cast<std::ptrdiff_t>(lo);
    // The added 1 turns the inclusive `hi` into an exclusive end: bounds 1 and 3 sort indexes 1, 2
    // and 3.
    StableRange(first, values.begin() + static_cast<std::ptrdiff_t>(hi) + 1, Direction(dir));
}

}  // namespace

void SortStrings(std::vector<std::string>& values, bool ascending) {
    StableRange(values.begin(), values.end(), ascending ? 1 : -1);
}

void SortLongs(std::vector<int32_t>& values, bool ascending) {
    StableRange(values.begin(), values.end(), ascending ? 1 : -1);
}

void QuickSortStrings(std::vector<std::string>& values, std::size_t lo, std::size_t hi, int dir) {
    RangeSort(values, lo, hi, dir);
}

void QuickSortLongs(std::vector<int32_t>& values, std::size_t lo, std::size_t hi, int dir) {
    RangeSort(values, lo, hi, dir);
}

void InsertionSortStrings(std::vector<std::string>& values, bool ascending) {
    StableRange(values.begin(), values.end(), ascending ? 1 : -1);
}

void InsertionSortLongs(std::vector<int32_t>& values, bool ascending) {
    StableRange(values.begin(), values.end(), ascending ? 1 : -1);
}

void SwapStrings(std::string& a, std::string& b) noexcept {
    a.swap(b);
}

}  // namespace tavo::MListSort
