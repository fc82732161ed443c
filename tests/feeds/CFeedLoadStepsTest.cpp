/*
 * Checks the text CFeedLoadSteps::LineDetails builds for a feed line: its number, then the line in
 * quotes, cut after 1000 characters. The first suite feeds it lines around that limit, in one-byte
 * and two-byte characters. The second checks at compile time that the feed readers count lines in
 * int64_t, then at run time that large numbers are printed whole.
 */
#include "feeds/CFeedLoadSteps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "feedfiles/CTavoCBSDetailFile.h"
#include "feedfiles/CTavoCBSIdentFile.h"
#include "feedfiles/CTavoCBSResourceUtilFile.h"
#include "feedfiles/CTavoCBSSummaryFile.h"
#include "feedfiles/CTavoMVSFile.h"

namespace tavo {
namespace {

struct LineCase {
    const char* name;
    std::string text;
    std::string shown;  // what follows "Line#7\r\nLine Text: '"
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const LineCase& row, std::ostream* out) {
    *out << row.name;
}

class FailingLineDetails : public testing::TestWithParam<LineCase> {};

TEST_P(FailingLineDetails, ShowTheFirstThousandCharactersAndTheLengthOfALongerLine) {
    EXPECT_EQ(CFeedLoadSteps::LineDetails(7, GetParam().text),
              "Line#7\r\nLine Text: '" + GetParam().shown);
}

std::string Times(std::size_t n, const std::string& piece) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += piece;
    return text;
}

// In the last row the a and 999 two-byte characters make up the 1000 shown. The leading a puts the
// two-byte characters at odd offsets, so a cut after 1000 bytes would split one.
INSTANTIATE_TEST_SUITE_P(
    , FailingLineDetails,
    testing::Values(
        LineCase{"Empty", "", "'"}, LineCase{"Short", "991,A,B", "991,A,B'"},
        LineCase{"ExactlyTheLimit", std::string(1000, 'x'), std::string(1000, 'x') + "'"},
        LineCase{"OneOver", std::string(1001, 'x'),
                 std::string(1000, 'x') + "\u2026' (1001 characters)"},
        LineCase{"TenMegabytes", std::string(10u << 20, 'y'),
                 std::string(1000, 'y') + "\u2026' (10485760 characters)"},
        // Two-byte characters count once and are never split.
        LineCase{"NonAsciiAtTheLimit", Times(1000, "\u00e4"), Times(1000, "\u00e4") + "'"},
        LineCase{"NonAsciiOver", "a" + Times(1200, "\u00e4"),
                 "a" + Times(999, "\u00e4") + "\u2026' (1201 characters)"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The return type must match exactly: an int32_t would fail here, although it converts to int64_t
// without complaint.
template <class File>
constexpr bool CountsIn64Bits =
    std::is_same_v<decltype(std::declval<const File&>().FileLineNumber()), int64_t>;

TEST(FeedLineNumbers, GoBeyondTwoToTheThirtyFirst) {
    // Every feed reader counts its lines in 64 bits, as the details do.
    static_assert(CountsIn64Bits<CTavoCBSDetailFile>);
    static_assert(CountsIn64Bits<CTavoCBSSummaryFile>);
    static_assert(CountsIn64Bits<CTavoCBSResourceUtilFile>);
    static_assert(CountsIn64Bits<CTavoCBSIdentFile>);
    static_assert(CountsIn64Bits<CTavoMVSFile>);
    // 2147483655 is 2^31 + 7 and would turn negative in 32 bits; 5000000001 is also past 2^32 and
    // would come out as 705032705.
    const std::pair<int64_t, std::string> rows[] = {{2147483647, "Line#2147483647"},
                                                    {2147483655, "Line#2147483655"},
                                                    {5000000001, "Line#5000000001"}};
    for (const auto& [number, shown] : rows)
        EXPECT_EQ(CFeedLoadSteps::LineDetails(number, "x"), shown + "\r\nLine Text: 'x'");
}

}  // namespace
}  // namespace tavo
