/*
 * Checks the text rules of a rate code form: which list entry a stored flag picks, how box texts
 * become numbers or are refused, where a factor is cut and how a group entry carries its number.
 * The functions take and return plain values, so no form or database is needed. The factor test
 * alone touches shared state, the host locale, and sets it back before checking its result.
 */
#include "rates/forms/MRateCodeRules.h"

#include <memory>

#include <gtest/gtest.h>

#include "host/Scripted.h"

namespace tavo {
namespace {

using namespace MRateCodeRules;

TEST(MRateCodeRules, StoredFlagsChooseTheirEntryAndAnyOtherValueDefault) {
    EXPECT_EQ(EntryOf(ConversionEntries(), "#"), 6);
    EXPECT_STREQ(ConversionEntries()[6].text, "Multiply By Conversion Factor");
    EXPECT_EQ(EntryOf(ConversionEntries(), "5"), 5);
    EXPECT_EQ(EntryOf(ConversionEntries(), "9"), 0);
    EXPECT_EQ(EntryOf(DecimalsEntries(), "0"), 1);
    EXPECT_EQ(EntryOf(SubtotalEntries(), "T"), 2);
    // The compare minds case, so "t" is not "T" and falls to entry 0.
    EXPECT_EQ(EntryOf(SubtotalEntries(), "t"), 0);
    EXPECT_EQ(EntryOf(SubtotalEntries(), ""), 0);
    EXPECT_TRUE(Ticked("$", "$"));
    EXPECT_FALSE(Ticked("$ ", "$"));
    // Leading blanks are dropped and one character is kept; blanks alone give an empty flag.
    EXPECT_EQ(ReportFlag("  xy"), "x");
    EXPECT_EQ(ReportFlag("   "), "");
}

TEST(MRateCodeRules, BoxTextsBecomeNumbersOrAreOutOfRange) {
    long index = -7;
    EXPECT_TRUE(RateIndexOf("2.5", index));
    EXPECT_EQ(index, 2);  // halves to even
    // Results below 1 are raised to 1, and so is a text without a number; both still count as
    // accepted.
    EXPECT_TRUE(RateIndexOf("-1", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(RateIndexOf("x", index));
    EXPECT_EQ(index, 1);
    // 3000000000 would fit a 64-bit long but is past 2147483647, the top of a signed 32-bit
    // number, and is refused.
    EXPECT_FALSE(RateIndexOf("3000000000", index));
    EXPECT_FALSE(RateIndexOf("1E+300", index));
    EXPECT_FALSE(RateIndexOf("9E+999", index));
    EXPECT_TRUE(RateIndexOf("E+999", index));  // no number at all
    EXPECT_EQ(index, 1);
    double value = -1;
    EXPECT_TRUE(NumberOf("", value));
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(NumberOf("1E+300", value));
    EXPECT_FALSE(NumberOf("1E+400", value));
    // The letter d marks an exponent just as E does, so this is a number far too large and not
    // plain text.
    EXPECT_FALSE(NumberOf("-2.5d999", value));
    EXPECT_TRUE(NumberOf("1E+400x", value));  // no number: 0
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ((OutOfRange{"Rate Index", "1E+300"}.Message()),
              "The number in 'Rate Index' is out of range: 1E+300");
}

TEST(MRateCodeRules, TheFactorIsCutAfterTheUsersDecimalSeparator) {
    // Eight decimals stay and the ninth is dropped without rounding, which would have given
    // 1.12345679.
    EXPECT_EQ(CutFactorText("1.123456789"), "1.12345678");
    EXPECT_EQ(CutFactorText("1.12345678"), "1.12345678");
    EXPECT_EQ(CutFactorText("123456789"), "123456789");
    vb::RegionalSettings comma;
    comma.decimalSeparator = ',';
    comma.groupSeparator = '.';
    host::SetLocale(std::make_shared<host::FixedLocale>(comma));
    const std::string cut = CutFactorText("0,9999999999");
    host::SetLocale(nullptr);
    EXPECT_EQ(cut, "0,99999999");
}

TEST(MRateCodeRules, GroupEntriesEndInTheirSixDigitNumber) {
    const std::string entry = GroupEntry("All Unassigned", 1);
    EXPECT_EQ(entry, "All Unassigned                  000001");
    EXPECT_EQ(GroupOfEntry(entry), 1);
    const std::string longTitle = GroupEntry(std::string(40, 'T'), 123456);
    // The six digits leave 32 of the 38 places, so the title of 40 letters is cut and the number
    // stays whole.
    EXPECT_EQ(longTitle.size(), 38u);
    EXPECT_EQ(GroupOfEntry(longTitle), 123456);
    EXPECT_EQ(GroupOfEntry("no number"), -1);
}

}  // namespace
}  // namespace tavo
