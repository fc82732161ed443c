#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// In-place sorts of text and whole-number arrays. Qt-free, so core code may
/// use it as well.
namespace tavo::MListSort {

/// Sorts texts without regard to the case of the letters A to Z (other
/// characters by their code point); texts that differ only in case keep their
/// relative order.
void SortStrings(std::vector<std::string>& values, bool ascending);
/// Sorts 32-bit integers numerically.
void SortLongs(std::vector<int32_t>& values, bool ascending);

}  // namespace tavo::MListSort
