#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// In-place sorts of text and whole-number arrays.
///
/// Texts compare without regard to the case of the letters A to Z (other
/// characters by their code point); texts that differ only in case keep their
/// relative order. A direction argument `dir` is +1 for ascending and -1 for
/// descending (any negative value sorts descending, anything else ascending).
namespace tavo::MListSort {

/// Sorts the whole array.
void SortStrings(std::vector<std::string>& values, bool ascending);
/// Sorts the whole array numerically.
void SortLongs(std::vector<int32_t>& values, bool ascending);

/// Sorts the elements from index `lo` to index `hi` (both included, counted
/// from 0) and leaves the rest of the array alone; `lo >= hi` and an empty
/// array (whatever the bounds, so `size() - 1` may be passed) change nothing.
/// Throws std::out_of_range when `hi` is not an index of a non-empty array.
void QuickSortStrings(std::vector<std::string>& values, std::size_t lo, std::size_t hi, int dir);
/// As QuickSortStrings, for 32-bit integers in numeric order.
void QuickSortLongs(std::vector<int32_t>& values, std::size_t lo, std::size_t hi, int dir);

/// Sorts the whole array so that equal elements keep their order (the result
/// of an insertion sort); fewer than two elements are left unchanged.
void InsertionSortStrings(std::vector<std::string>& values, bool ascending);
/// As InsertionSortStrings, for 32-bit integers.
void InsertionSortLongs(std::vector<int32_t>& values, bool ascending);

/// Exchanges two texts without copying their characters.
void SwapStrings(std::string& a, std::string& b) noexcept;

}  // namespace tavo::MListSort
