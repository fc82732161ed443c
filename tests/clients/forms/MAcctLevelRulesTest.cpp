/*
 * Tests the arithmetic behind account level entry without a window or database. One group checks
 * how typed lengths and offsets are forced into 1 to 128, the next how level lengths add up, and
 * the last how far levels may reach from a given start offset. That last test also feeds the same
 * levels through RunningTotals, so the stored form and the typed form must agree on which levels
 * are too long.
 */
#include "clients/forms/MAcctLevelRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo {
namespace {

using namespace MAcctLevelRules;

TEST(AcctLevelRules, LengthsAndOffsetsStayWithinOneTo128) {
    const std::pair<const char*, const char*> lengths[] = {
        {"", "1"},    {"x", "1"},     {"0", "1"},     {"-5", "1"},
        {" 7 ", "7"}, {"128", "128"}, {"129", "128"}, {"999", "128"}};
    for (const auto& [typed, kept] : lengths) EXPECT_EQ(LengthAfterEdit(typed), kept) << typed;

    // An empty field is left alone while typing, so the user can clear it and enter a new number;
    // OffsetWhenLeft below turns the same empty text into 1.
    const std::pair<const char*, const char*> typing[] = {
        {"", ""}, {"1x", "1"}, {"0", "1"}, {"200", "128"}, {"12", "12"}};
    for (const auto& [typed, kept] : typing) EXPECT_EQ(OffsetWhileTyping(typed), kept) << typed;
    const std::pair<const char*, const char*> left[] = {
        {"", "1"}, {"x", "1"}, {"0", "1"}, {"300", "128"}, {"5", "5"}};
    for (const auto& [typed, kept] : left) EXPECT_EQ(OffsetWhenLeft(typed), kept) << typed;
}

TEST(AcctLevelRules, RunningTotalsPassOverLevelsWithoutALength) {
    // The blank level is marked as not numeric and adds nothing: 100, then 100 + 20 = 120, then
    // 120 + 9 = 129, which is one above the limit of 128 for offset 1.
    const auto totals = RunningTotals({"100", "", "20", "9"}, /*startOffset=*/1);
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_TRUE(totals[0].numeric);
    EXPECT_EQ(totals[0].total, 100);
    EXPECT_FALSE(totals[1].numeric);
    EXPECT_EQ(totals[2].total, 120);
    EXPECT_FALSE(totals[2].over);
    EXPECT_EQ(totals[3].total, 129);
    EXPECT_TRUE(totals[3].over);
}

// The levels run from the start offset to the end of an account code's 128
// characters: the same full lengths may be stored from one offset and not
// from another.
TEST(AcctLevelRules, ALevelEndsWithinTheAccountCodeFromTheStartOffset) {
    // The full lengths are cumulative, each counted from the start of the first level to the end
    // of its own. An empty refusal means the levels are accepted.
    struct Case {
        long offset;
        std::vector<long> fullLengths;
        long most;
        std::string refusal;
    };
    // The limit is 128 - offset + 1, so offset 10 leaves 119 and offset 128 leaves 1. With 20, 120
    // and 130 from offset 10, levels 2 and 3 are both too long, and the refusal names the first of
    // them. The offset is mentioned only when it is above 1.
    const Case cases[] = {
        {1, {100, 128}, 128, ""},
        {1, {100, 140}, 128, "The full length of level 2 is 140; it cannot be above 128."},
        {10, {119}, 119, ""},
        {10,
         {128},
         119,
         "The full length of level 1 is 128; it cannot be above 119 from start offset 10."},
        {10,
         {20, 120, 130},
         119,
         "The full length of level 2 is 120; it cannot be above 119 from start offset 10."},
        {128, {1}, 1, ""},
        {128,
         {2},
         1,
         "The full length of level 1 is 2; it cannot be above 1 from start offset 128."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        EXPECT_EQ(MaxFullLength(c.offset), c.most);
        EXPECT_EQ(FullLengthRefusal(c.fullLengths, c.offset), c.refusal);
        std::vector<std::string> lengths;
        long previous = 0;
        for (long full : c.fullLengths) {
            // Turns cumulative lengths back into single ones: 20, 120, 130 becomes 20, 100, 10,
            // which RunningTotals must add up to the same three values.
            lengths.push_back(std::to_string(full - previous));
            previous = full;
        }
        const auto totals = RunningTotals(lengths, c.offset);
        ASSERT_EQ(totals.size(), c.fullLengths.size());
        for (std::size_t i = 0; i < totals.size(); ++i) {
            EXPECT_EQ(totals[i].total, c.fullLengths[i]);
            // Every level past the limit is flagged here, not just the first one as in the refusal
            // text.
            EXPECT_EQ(totals[i].over, c.fullLengths[i] > c.most) << "level " << i + 1;
        }
    }
}

}  // namespace
}  // namespace tavo
