/*
 * Checks a decimal number type held in 96 bits with up to 28 fraction digits: how it is made from
 * doubles and text, how it rounds, calculates and compares, and which error numbers its failures
 * raise. Results are mostly compared as text, which also shows that trailing zeros are dropped.
 * The rounding tables run each value through several methods side by side, and a second table runs
 * the longer chain from double to decimal and back.
 */
#include "vb/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RegionalScope.h"

namespace tavo::vb {
namespace {

using test::ErrorNumberOf;

// Parse returns an optional that is not checked here, so pass only text that is known to parse;
// tests of refused text call Parse directly.
Decimal D(const char* text) {
    return *Decimal::Parse(text);
}

struct FromDoubleCase {
    const char* name;
    double value;
    const char* text;
};

class DecimalFromDouble : public testing::TestWithParam<FromDoubleCase> {};

// A double is taken through 15 significant digits, which removes binary noise: 267.49999999999997
// has 17 digits, becomes 267.500000000000 at 15, and prints as 267.5.
TEST_P(DecimalFromDouble, KeepsFifteenSignificantDigits) {
    EXPECT_EQ(Decimal::FromDouble(GetParam().value).ToString(), GetParam().text);
}

// A value too small for 28 fraction digits becomes zero without an error: 1e-28 is the last one
// kept and 1.5e-30 gives 0. The price of the 15 digits shows in the big integer, whose last three
// digits 678 round to 000 after the 5 before them turns into 6.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalFromDouble,
    testing::Values(FromDoubleCase{"ExactBinaryNeighbour", 2.675, "2.675"},
                    FromDoubleCase{"ProductJustBelowAHalf", 267.49999999999997, "267.5"},
                    FromDoubleCase{"TenthPlusTwoTenths", 0.1 + 0.2, "0.3"},
                    FromDoubleCase{"Negative", -1.5, "-1.5"}, FromDoubleCase{"Zero", 0.0, "0"},
                    FromDoubleCase{"BigIntegerLosesDigitsBeyondFifteen", 123456789012345678.0,
                                   "123456789012346000"},
                    FromDoubleCase{"TinyValueBeyondScale28", 1.5e-30, "0"},
                    FromDoubleCase{"SmallestAtScale28", 1e-28, "0.0000000000000000000000000001"},
                    FromDoubleCase{"OneThird", 1.0 / 3.0, "0.333333333333333"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decimal, DoubleTwoSixSevenFiveRoundsUpAtTwoPlaces) {
    // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value would
    // give 2.67. FromDouble restores 2.675 first, and the half then goes up.
    EXPECT_EQ(Decimal::FromDouble(2.675).RoundHalfUp(2).ToString(), "2.68");
}

TEST(Decimal, FromDoubleOverflowsBeyondTheRange) {
    // The largest value is about 7.9e28, so 1e29 does not fit; infinity raises the same error 6.
    EXPECT_EQ(ErrorNumberOf([] { Decimal::FromDouble(1e29); }), 6);
    EXPECT_EQ(ErrorNumberOf([] { Decimal::FromDouble(1.0 / 0.0); }), 6);
}

struct RoundCase {
    const char* name;
    const char* value;
    // Number of fraction digits to keep. The four results differ mainly at halves and below zero:
    // -2.5 to no digits gives -3 half up, since that half goes away from zero, -2 half even, -2
    // truncated and -3 floored.
    int digits;
    const char* halfUp;
    const char* halfEven;
    const char* truncated;
    const char* floored;
};

class DecimalRounding : public testing::TestWithParam<RoundCase> {};

TEST_P(DecimalRounding, RoundsEachWay) {
    const RoundCase& c = GetParam();
    const Decimal v = D(c.value);
    EXPECT_EQ(v.RoundHalfUp(c.digits).ToString(), c.halfUp);
    EXPECT_EQ(v.RoundHalfEven(c.digits).ToString(), c.halfEven);
    EXPECT_EQ(v.Truncate(c.digits).ToString(), c.truncated);
    EXPECT_EQ(v.Floor(c.digits).ToString(), c.floored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecimalRounding,
    testing::Values(
        RoundCase{"HalfAtTwoPlaces", "2.675", 2, "2.68", "2.68", "2.67", "2.67"},
        RoundCase{"EvenHalf", "2.665", 2, "2.67", "2.66", "2.66", "2.66"},
        RoundCase{"HalfToInteger", "2.5", 0, "3", "2", "2", "2"},
        RoundCase{"OddHalfToInteger", "3.5", 0, "4", "4", "3", "3"},
        RoundCase{"NegativeHalf", "-2.5", 0, "-3", "-2", "-2", "-3"},
        RoundCase{"NegativeCut", "-1.234", 2, "-1.23", "-1.23", "-1.23", "-1.24"},
        RoundCase{"AboveHalfWithMoreDigits", "1.2451", 2, "1.25", "1.25", "1.24", "1.24"},
        RoundCase{"FewerDigitsThanAsked", "1.23456", 5, "1.23456", "1.23456", "1.23456", "1.23456"},
        RoundCase{"CarryIntoInteger", "9.995", 2, "10", "10", "9.99", "9.99"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChainCase {
    const char* name;
    double value;
    int digits;
    const char* rounded;    // half up: (value * 10^n through 15 digits + 0.5), floored, / 10^n
    const char* truncated;  // value * 10^n through 15 digits, floored, / 10^n
};

class DecimalRoundingChain : public testing::TestWithParam<ChainCase> {};

// The chain the number helpers build on Decimal: the double product goes
// through 15 significant digits before the half is added, so binary noise such
// as 267.49999999999997 cannot pull a half down.
TEST_P(DecimalRoundingChain, RoundsDoublesOnTheirDecimalValue) {
    const ChainCase& c = GetParam();
    const Decimal f = Decimal::FromDouble(std::pow(10.0, c.digits));
    const Decimal product = Decimal::FromDouble(c.value * f.ToDouble());
    // For 2.675 and two digits f is 100 and the product 267.5; adding 0.5 gives 268, which Floor
    // keeps, and the division gives 2.68. For -1.235 the product -123.5 becomes -123 and then
    // -1.23, so here a negative half goes up, unlike in RoundHalfUp.
    const Decimal up = Decimal::FromDouble((product + D("0.5")).ToDouble()).Floor(0) / f;
    EXPECT_EQ(up.ToString(), c.rounded);
    // Floor, not Truncate, is what makes the cut go down for negative values: -1.234 gives the
    // product -123.4, then -124, then -1.24.
    EXPECT_EQ((product.Floor(0) / f).ToString(), c.truncated);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecimalRoundingChain,
    testing::Values(ChainCase{"TwoSixSevenFive", 2.675, 2, "2.68", "2.67"},
                    ChainCase{"HalfToInteger", 2.5, 0, "3", "2"},
                    ChainCase{"NegativeHalfGoesUp", -2.5, 0, "-2", "-3"},
                    ChainCase{"NegativeHalfAtTwoPlaces", -1.235, 2, "-1.23", "-1.24"},
                    ChainCase{"AllDigitsKept", 1.23456, 5, "1.23456", "1.23456"},
                    ChainCase{"TruncationKeepsDigitsBelow", 2.679, 2, "2.68", "2.67"},
                    ChainCase{"NegativeTruncationGoesDown", -1.234, 2, "-1.23", "-1.24"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decimal, RoundingWithNegativeDigitsIsInvalid) {
    EXPECT_EQ(ErrorNumberOf([] { D("1.5").RoundHalfUp(-1); }), 5);
}

TEST(Decimal, AddsSubtractsAndMultipliesExactly) {
    EXPECT_EQ((D("0.1") + D("0.2")).ToString(), "0.3");
    EXPECT_EQ((D("1.005") - D("2")).ToString(), "-0.995");
    EXPECT_EQ((D("-1.5") * D("-2.25")).ToString(), "3.375");
    EXPECT_EQ((D("12345678901234567890.123") + D("0.877")).ToString(), "12345678901234567891");
    EXPECT_EQ((D("5") - D("5")).ToString(), "0");
    // Zero from a subtraction must carry no minus sign.
    EXPECT_FALSE((D("5") - D("5")).IsNegative());
}

TEST(Decimal, DividesToTwentyEightPlacesWithHalvesToEven) {
    EXPECT_EQ((D("1") / D("3")).ToString(), "0.3333333333333333333333333333");
    EXPECT_EQ((D("2") / D("3")).ToString(), "0.6666666666666666666666666667");
    EXPECT_EQ((D("1") / D("4")).ToString(), "0.25");
    EXPECT_EQ((D("-10") / D("4")).ToString(), "-2.5");
    // The quotient is limited by its total size as well as by 28 places: with 21 integer digits
    // only 8 fraction digits still fit in 96 bits.
    EXPECT_EQ((D("1000000000000000000000") / D("3")).ToString(), "333333333333333333333.33333333");
    EXPECT_EQ(ErrorNumberOf([] { D("1") / D("0"); }), 11);
}

TEST(Decimal, ResultsBeyondNinetySixBitsOverflow) {
    // This is 2^96 - 1, the largest value. Adding 1 or doubling it cannot be saved by dropping
    // fraction digits, so both raise error 6.
    const Decimal max = D("79228162514264337593543950335");
    EXPECT_EQ(max.ToString(), "79228162514264337593543950335");
    EXPECT_EQ(ErrorNumberOf([&] { max + D("1"); }), 6);
    EXPECT_EQ(ErrorNumberOf([&] { max* D("2"); }), 6);
    // A sum with too many digits drops fraction digits instead of overflowing.
    EXPECT_EQ((max - D("0.4")).ToString(), "79228162514264337593543950335");
    // Text one above the maximum gives an empty optional, not the overflow error that arithmetic
    // raises.
    EXPECT_FALSE(Decimal::Parse("79228162514264337593543950336").has_value());
}

TEST(Decimal, ParsesInvariantTextOnly) {
    EXPECT_EQ(D("  -123.4500 ").ToString(), "-123.45");
    EXPECT_EQ(D("1.5e3").ToString(), "1500");
    EXPECT_EQ(D("25E-1").ToString(), "2.5");
    EXPECT_EQ(D(".5").ToString(), "0.5");
    EXPECT_FALSE(Decimal::Parse("1,5").has_value());
    EXPECT_FALSE(Decimal::Parse("abc").has_value());
    EXPECT_FALSE(Decimal::Parse("").has_value());
    EXPECT_FALSE(Decimal::Parse("1e").has_value());
    // A zero stays zero whatever its exponent, so a large exponent alone is no reason to refuse
    // the text.
    EXPECT_EQ(D("0e100").ToString(), "0");
    // More digits than fit round on the first digit that does not.
    EXPECT_EQ(D("0.12345678901234567890123456785").ToString(), "0.1234567890123456789012345678");
    // The line above has exactly a half after 28 places, and it goes to the even digit 8. The
    // extra 1 here lies above the half, so the last digit becomes 9.
    EXPECT_EQ(D("0.123456789012345678901234567851").ToString(), "0.1234567890123456789012345679");
}

TEST(Decimal, ComparesAcrossScalesAndSigns) {
    EXPECT_TRUE(D("1.50") == D("1.5"));
    EXPECT_TRUE(D("-2") < D("1"));
    EXPECT_TRUE(D("-2") < D("-1.5"));
    // Zero equals negated zero, so equality cannot simply compare a sign.
    EXPECT_TRUE(D("0") == -D("0"));
    EXPECT_EQ(Compare(D("10"), D("9.999")), 1);
    EXPECT_DOUBLE_EQ(D("2.675").ToDouble(), 2.675);
}

}  // namespace
}  // namespace tavo::vb
