#include "clients/forms/MAcctLevelRules.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using namespace MAcctLevelRules;

TEST(AcctLevelRules, LengthsAndOffsetsStayWithinOneTo128) {
    const std::pair<const char*, const char*> lengths[] = {
        {"", "1"}, {"x", "1"}, {"0", "1"}, {"-5", "1"}, {" 7 ", "7"}, {"128", "128"},
        {"129", "128"}, {"999", "128"}};
    for (const auto& [typed, kept] : lengths) EXPECT_EQ(LengthAfterEdit(typed), kept) << typed;

    const std::pair<const char*, const char*> typing[] = {
        {"", ""}, {"1x", "1"}, {"0", "1"}, {"200", "128"}, {"12", "12"}};
    for (const auto& [typed, kept] : typing) EXPECT_EQ(OffsetWhileTyping(typed), kept) << typed;
    const std::pair<const char*, const char*> left[] = {
        {"", "1"}, {"x", "1"}, {"0", "1"}, {"300", "128"}, {"5", "5"}};
    for (const auto& [typed, kept] : left) EXPECT_EQ(OffsetWhenLeft(typed), kept) << typed;
}

TEST(AcctLevelRules, RunningTotalsPassOverLevelsWithoutALength) {
    const auto totals = RunningTotals({"100", "", "20", "9"});
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_TRUE(totals[0].numeric);
    EXPECT_EQ(totals[0].total, 100);
    EXPECT_FALSE(totals[1].numeric);
    EXPECT_EQ(totals[2].total, 120);
    EXPECT_FALSE(totals[2].over);
    EXPECT_EQ(totals[3].total, 129);
    EXPECT_TRUE(totals[3].over);
}

}  // namespace
}  // namespace tavo
