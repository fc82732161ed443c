/*
 * Checks the sorting routines of MListSort for strings, compared without case, and for 32-bit
 * numbers. The whole-array sorts take a flag for the direction, while the quick sorts take a range
 * with both ends included and a dir of +1 or -1. The tests also pin down what happens with empty
 * arrays, bounds beyond the end and equal elements.
 */
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utilities/MListSort.h"

namespace tavo {
namespace {

using Strings = std::vector<std::string>;
using Longs = std::vector<int32_t>;

TEST(MListSort, StringsIgnoreCaseBothWays) {
    Strings values{"b", "A", "a", "C"};
    MListSort::SortStrings(values, /*ascending=*/true);
    EXPECT_EQ(values, (Strings{"A", "a", "b", "C"}));
    MListSort::SortStrings(values, /*ascending=*/false);
    EXPECT_EQ(values, (Strings{"C", "b", "A", "a"}));
}

TEST(MListSort, LongsBothWaysAndTrivialArrays) {
    // Includes the smallest and largest 32-bit values, which would break a comparison done by
    // subtracting. The smallest is written as a difference because 2147483648 does not fit into a
    // 32-bit int literal.
    Longs values{5, -1, 2147483647, 0, -2147483647 - 1, 12, 3, 7, 9, 1, 4, 8, 6, 2, 11};
    MListSort::SortLongs(values, /*ascending=*/true);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    MListSort::SortLongs(values, /*ascending=*/false);
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    Longs empty, one{7};
    MListSort::SortLongs(empty, true);
    MListSort::SortLongs(one, false);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, Longs{7});
}

TEST(MListSort, QuickSortLongsSortsOnlyTheGivenRange) {
    // 40 elements: beyond the small ranges that finish by insertion.
    Longs values;
    // 17 and 40 share no factor, so this gives each number from 0 to 39 exactly once, in mixed
    // order; hence 39 comes first after the descending sort.
    for (int32_t i = 0; i < 40; ++i) values.push_back((i * 17) % 40);
    const Longs before = values;
    MListSort::QuickSortLongs(values, 3, 36, /*dir=*/+1);
    EXPECT_TRUE(std::equal(values.begin(), values.begin() + 3, before.begin()));
    // Position 36 belongs to the range, so the untouched part starts at 37.
    EXPECT_TRUE(std::equal(values.begin() + 37, values.end(), before.begin() + 37));
    EXPECT_TRUE(std::is_sorted(values.begin() + 3, values.begin() + 37));
    EXPECT_TRUE(std::is_permutation(values.begin(), values.end(), before.begin()));

    MListSort::QuickSortLongs(values, 0, values.size() - 1, /*dir=*/-1);
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    EXPECT_EQ(values.front(), 39);
}

TEST(MListSort, QuickSortStringsRangeIgnoresCase) {
    Strings values{"zeta", "Delta", "alpha", "charlie", "Bravo", "echo"};
    MListSort::QuickSortStrings(values, 1, 4, /*dir=*/+1);
    EXPECT_EQ(values, (Strings{"zeta", "alpha", "Bravo", "charlie", "Delta", "echo"}));
    MListSort::QuickSortStrings(values, 0, 5, /*dir=*/-1);
    EXPECT_EQ(values, (Strings{"zeta", "echo", "Delta", "charlie", "Bravo", "alpha"}));
}

TEST(MListSort, QuickSortEmptyRangeChangesNothingAndABoundBeyondTheArrayThrows) {
    Longs values{3, 1, 2};
    MListSort::QuickSortLongs(values, 2, 2, +1);
    // A range whose end lies before its start is empty, not an error.
    MListSort::QuickSortLongs(values, 2, 0, +1);
    EXPECT_EQ(values, (Longs{3, 1, 2}));
    EXPECT_THROW(MListSort::QuickSortLongs(values, 0, 3, +1), std::out_of_range);
    Strings empty;
    MListSort::QuickSortStrings(empty, 0, 0, -1);
    // On an empty array, size() - 1 wraps around to the largest size_t. Callers may pass it all
    // the same: with no elements, the bounds are not checked.
    MListSort::QuickSortStrings(empty, 0, empty.size() - 1, +1);
    EXPECT_TRUE(empty.empty());
    Strings two{"b", "a"};
    EXPECT_THROW(MListSort::QuickSortStrings(two, 0, 2, -1), std::out_of_range);
    // The bound is refused before anything moves; a sort that had already begun would have swapped
    // the two.
    EXPECT_EQ(two, (Strings{"b", "a"}));
}

TEST(MListSort, InsertionSortKeepsEqualElementsInTheirOrder) {
    Strings values{"b", "B", "a", "A", "b"};
    MListSort::InsertionSortStrings(values, /*ascending=*/true);
    EXPECT_EQ(values, (Strings{"a", "A", "b", "B", "b"}));
    MListSort::InsertionSortStrings(values, /*ascending=*/false);
    // Descending order is not the ascending result reversed: "b", "B", "b" keep their order among
    // themselves, and so do "a" and "A".
    EXPECT_EQ(values, (Strings{"b", "B", "b", "a", "A"}));

    Longs numbers{4, -2, 9, 0, 4};
    MListSort::InsertionSortLongs(numbers, true);
    EXPECT_EQ(numbers, (Longs{-2, 0, 4, 4, 9}));
    MListSort::InsertionSortLongs(numbers, false);
    EXPECT_EQ(numbers, (Longs{9, 4, 4, 0, -2}));

    Strings one{"only"};
    Longs none;
    MListSort::InsertionSortStrings(one, false);
    MListSort::InsertionSortLongs(none, true);
    EXPECT_EQ(one, Strings{"only"});
    EXPECT_TRUE(none.empty());
}

TEST(MListSort, SwapStringsExchangesTheTextsWithoutCopyingThem) {
    // Both texts are too long for the buffer that common std::string implementations keep inside
    // the object. They live on the heap, where a swap can exchange the pointers; short texts would
    // have to be copied and the address checks would fail.
    std::string a(100, 'a');
    std::string b(200, 'b');
    const char* aText = a.data();
    const char* bText = b.data();
    MListSort::SwapStrings(a, b);
    EXPECT_EQ(a, std::string(200, 'b'));
    EXPECT_EQ(b, std::string(100, 'a'));
    EXPECT_EQ(a.data(), bText);
    EXPECT_EQ(b.data(), aText);
}

}  // namespace
}  // namespace tavo
