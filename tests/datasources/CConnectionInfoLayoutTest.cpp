#include "datasources/CConnectionInfoLayout.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(CConnectionInfoLayout, ExpandsToTheDesignNumbersAndCollapsesBack) {
    // Design: frame top 240 height 1815, OK top 2400 height 375, window 3210,
    // connection-string box top 2040 height 514.
    const CConnectionInfoLayout layout(3210, 2400, 1815);
    const auto expanded = CConnectionInfoLayout::Expanded(240, 1815, 2400, 375, 3210, 2040, 514);
    EXPECT_EQ(expanded, (CConnectionInfoLayout::Heights{3053, 3638, 4448}));
    EXPECT_EQ(layout.Collapsed(), (CConnectionInfoLayout::Heights{1815, 2400, 3210}));
}

TEST(CConnectionInfoLayout, KeepsTheGapsOfAnotherLayout) {
    // Frame 100..1100, OK 1200..1500, window 1700; box ends at 1300 inside the frame.
    const auto expanded = CConnectionInfoLayout::Expanded(100, 1000, 1200, 300, 1700, 1000, 300);
    EXPECT_EQ(expanded.frameHeight, 1300 + 200);
    EXPECT_EQ(expanded.okTop, 100 + 1500 + 100);
    EXPECT_EQ(expanded.windowHeight, 1700 + 300 + 200);
}

}  // namespace
}  // namespace tavo
