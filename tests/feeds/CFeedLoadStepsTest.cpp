#include "feeds/CFeedLoadSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tavo {
namespace {

struct LineCase {
    const char* name;
    std::string text;
    std::string shown;  // what follows "Line#7\r\nLine Text: '"
};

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

}  // namespace
}  // namespace tavo
