/*
 * Checks the Variant type, its conversions to text, numbers, dates and decimals, its equality and
 * its arrays. The C++ type passed to a constructor fixes the VarType, and the conversion functions
 * then branch on it, so rows spell out types such as int16_t where it matters. Failures are
 * compared by VB error number: 13 for a value of the wrong kind, 6 for one out of range, 9 for a
 * bad subscript and 424 for a missing object. Apart from the German and C locale tests, the tests
 * rely on the settings in force having US forms.
 */
#include "vb/Variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "RegionalScope.h"

namespace tavo::vb {
namespace {

using test::ErrorNumberOf;
using test::RegionalScope;

// The value is built by implicit conversion, so the literal in a row chooses the type: 2.5 is a
// Double, 1.1f a Single.
struct CStrCase {
    const char* name;
    Variant value;
    const char* text;
};

class CStrUs : public testing::TestWithParam<CStrCase> {};

TEST_P(CStrUs, WritesTheVbForm) {
    EXPECT_EQ(CStr(GetParam().value), GetParam().text);
}

// Doubles are written with 15 significant digits, so 0.1 + 0.2, really 0.30000000000000004, shows
// as 0.3; Singles get 7. From 1E+15 on the number no longer fits 15 places and takes an exponent
// of at least two digits. Currency holds ten-thousandths, so 15000 is 1.5. A date at midnight
// shows no time, and a serial with day 0 shows no date, so serial 0 appears as 12:00:00 AM.
INSTANTIATE_TEST_SUITE_P(
    Table, CStrUs,
    testing::Values(
        CStrCase{"Half", 2.5, "2.5"}, CStrCase{"FifteenDigitsHideBinaryNoise", 0.1 + 0.2, "0.3"},
        CStrCase{"FifteenDigitInteger", 123456789012345.0, "123456789012345"},
        CStrCase{"ExponentFromTenToTheFifteen", 1e15, "1E+15"},
        CStrCase{"SmallDecimal", 0.00001, "0.00001"},
        CStrCase{"SmallExponent", -1.5e-7, "-1.5E-07"},
        CStrCase{"SingleHasSevenDigits", 1.1f, "1.1"}, CStrCase{"Integer", int16_t{-5}, "-5"},
        CStrCase{"Long", int32_t{2147483647}, "2147483647"}, CStrCase{"Byte", uint8_t{255}, "255"},
        CStrCase{"True", true, "True"}, CStrCase{"False", false, "False"},
        CStrCase{"Empty", Variant(), ""}, CStrCase{"Currency", Currency{15000}, "1.5"},
        CStrCase{"Decimal", *Decimal::Parse("-0.125"), "-0.125"},
        CStrCase{"DateAtMidnight", MakeDate(2026, 1, 31), "1/31/2026"},
        CStrCase{"DateWithTime", MakeDate(2026, 1, 31, 13, 5, 0), "1/31/2026 1:05:00 PM"},
        CStrCase{"TimeOnly", Date{0.5}, "12:00:00 PM"},
        CStrCase{"ZeroDate", Date{0.0}, "12:00:00 AM"},
        CStrCase{"NoDate", Date::NoDate(), "1/1/0100"},
        CStrCase{"ErrorValue", Variant::Error(5), "Error 5"},
        CStrCase{"Infinity", -std::numeric_limits<double>::infinity(), "-1.#INF"}),
    [](const auto& info) { return std::string(info.param.name); });

// Null cannot become text, while Empty becomes "". NzStr gives "" for both and otherwise writes
// the value as CStr does.
TEST(Variant, CStrOfNullIsTypeMismatch) {
    EXPECT_EQ(ErrorNumberOf([] { CStr(Variant::Null()); }), 13);
    EXPECT_EQ(NzStr(Variant::Null()), "");
    EXPECT_EQ(NzStr(Variant()), "");
    EXPECT_EQ(NzStr(Variant(5)), "5");
}

TEST(Variant, TextUnderCommaDecimals) {
    RegionalScope regional(RegionalScope::German());
    EXPECT_EQ(CStr(Variant(2.5)), "2,5");
    EXPECT_EQ(CStr(Variant(-1.5e-7)), "-1,5E-07");
    EXPECT_EQ(CStr(Variant(Currency{15000})), "1,5");
    EXPECT_EQ(CStr(Variant(MakeDate(2026, 1, 31, 13, 5, 0))), "31.01.2026 13:05:00");
    EXPECT_DOUBLE_EQ(CDbl(Variant("1.234,5")), 1234.5);
    EXPECT_DOUBLE_EQ(CDbl(Variant("-123,45")), -123.45);  // implied decimals put back
    EXPECT_EQ(CStr(Variant(1.5)), "1,5");
    // The group separator is dropped without looking at the size of the groups, so "2.5" reads as
    // 25 and raises no error.
    EXPECT_DOUBLE_EQ(CDbl(Variant("2.5")), 25.0);  // "." groups digits here
    // The text is 2.5 here, and the half goes to the even neighbour 2.
    EXPECT_EQ(CLng(Variant("2,5")), 2);
    EXPECT_EQ(ToIsoDate(CDate(Variant("01.02.2026"))), "2026-02-01");
    // Val reads "." whatever the region says.
    EXPECT_DOUBLE_EQ(Val("2.5"), 2.5);
}

struct IntegerCase {
    const char* name;
    Variant value;
    long long expected;  // ignored when error != 0
    long error;
};

class CLngTable : public testing::TestWithParam<IntegerCase> {};

TEST_P(CLngTable, RoundsHalvesToEven) {
    const IntegerCase& c = GetParam();
    int32_t result = 0;
    // ErrorNumberOf gives 0 when nothing was raised; after an error, result still holds its
    // initial 0 and is not compared.
    EXPECT_EQ(ErrorNumberOf([&] { result = CLng(c.value); }), c.error);
    if (c.error == 0) {
        EXPECT_EQ(result, c.expected);
    }
}

// Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -3.5 to -4. The range is checked after
// rounding, so 2147483647.5 becomes 2147483648 and overflows, while -2147483648.5 becomes
// -2147483648 and still fits. The same rounding applies to Currency (25000 is 2.5), to Decimal and
// to dates, where 18:00 on day 46053 is 46053.75 and gives 46054.
INSTANTIATE_TEST_SUITE_P(
    Table, CLngTable,
    testing::Values(IntegerCase{"TwoAndAHalf", 2.5, 2, 0}, IntegerCase{"ThreeAndAHalf", 3.5, 4, 0},
                    IntegerCase{"MinusTwoAndAHalf", -2.5, -2, 0},
                    IntegerCase{"MinusThreeAndAHalf", -3.5, -4, 0},
                    IntegerCase{"AboveHalf", 2.51, 3, 0}, IntegerCase{"Text", " 12 ", 12, 0},
                    IntegerCase{"TextHalf", "0.5", 0, 0}, IntegerCase{"True", true, -1, 0},
                    IntegerCase{"Empty", Variant(), 0, 0},
                    IntegerCase{"CurrencyHalf", Currency{25000}, 2, 0},
                    IntegerCase{"CurrencyNegativeHalf", Currency{-35000}, -4, 0},
                    IntegerCase{"DecimalHalf", *Decimal::Parse("6.5"), 6, 0},
                    IntegerCase{"Date", MakeDate(2026, 1, 31, 18, 0, 0), 46054, 0},
                    IntegerCase{"LargestLong", 2147483647.4, 2147483647, 0},
                    IntegerCase{"RoundsPastLargest", 2147483647.5, 0, 6},
                    IntegerCase{"SmallestLong", -2147483648.5, -2147483648LL, 0},
                    IntegerCase{"LongLongTooBig", int64_t{1} << 40, 0, 6},
                    IntegerCase{"NotANumber", "abc", 0, 13},
                    IntegerCase{"Null", Variant::Null(), 0, 13}),
    [](const auto& info) { return std::string(info.param.name); });

// As with CLng, rounding comes before the range check: 32767.5 goes to 32768 and overflows,
// -32768.5 goes to -32768 and fits. For a Byte 254.5 gives 254, while 255.5 gives 256 and is
// refused.
TEST(Variant, CIntAndCByteRanges) {
    EXPECT_EQ(CInt(Variant(32767.4)), 32767);
    EXPECT_EQ(ErrorNumberOf([] { CInt(Variant(32767.5)); }), 6);
    EXPECT_EQ(CInt(Variant(-32768.5)), -32768);
    EXPECT_EQ(CInt(Variant(0.5)), 0);
    EXPECT_EQ(CInt(Variant(1.5)), 2);
    EXPECT_EQ(CByte(Variant(254.5)), 254);
    EXPECT_EQ(ErrorNumberOf([] { CByte(Variant(255.5)); }), 6);
    EXPECT_EQ(ErrorNumberOf([] { CByte(Variant(-1)); }), 6);
}

TEST(Variant, CDblAndCSng) {
    // The group comma is dropped and the exponent applied: -1234.5 times 10.
    EXPECT_DOUBLE_EQ(CDbl(Variant("  -1,234.5e1 ")), -12345.0);
    EXPECT_DOUBLE_EQ(CDbl(Variant("&H1F")), 31.0);
    EXPECT_DOUBLE_EQ(CDbl(Variant()), 0.0);
    EXPECT_DOUBLE_EQ(CDbl(Variant(true)), -1.0);
    EXPECT_DOUBLE_EQ(CDbl(Variant(Date{-1.25})), -1.25);
    // Text that reads as a date is not turned into its serial, although a Date value is, as the
    // check above shows.
    EXPECT_EQ(ErrorNumberOf([] { CDbl(Variant("1/2/2026")); }), 13);
    EXPECT_FLOAT_EQ(CSng(Variant("1.5")), 1.5f);
    // 1e39 is a valid Double but lies above the largest Single, about 3.4E38.
    EXPECT_EQ(ErrorNumberOf([] { CSng(Variant(1e39)); }), 6);
}

// Text is True when it is that word in any mix of case or a number other than zero; other words
// are a type mismatch and do not count as False.
TEST(Variant, CBool) {
    EXPECT_TRUE(CBool(Variant("True")));
    EXPECT_FALSE(CBool(Variant("fAlSe")));
    EXPECT_TRUE(CBool(Variant("1.5")));
    EXPECT_FALSE(CBool(Variant("0")));
    EXPECT_TRUE(CBool(Variant(-2)));
    EXPECT_FALSE(CBool(Variant(0.0)));
    EXPECT_FALSE(CBool(Variant()));
    // The value is compared with zero as it is; rounding it to an integer first would make this
    // False.
    EXPECT_TRUE(CBool(Variant(*Decimal::Parse("0.0001"))));
    EXPECT_EQ(ErrorNumberOf([] { CBool(Variant("yes")); }), 13);
    EXPECT_EQ(ErrorNumberOf([] { CBool(Variant::Null()); }), 13);
}

// Numbers are taken as serials, and the range begins at -657434, so one day less is an overflow
// (6), while text that is no date is a type mismatch (13).
TEST(Variant, CDate) {
    EXPECT_EQ(ToIsoDateTime(CDate(Variant("2026-01-31 13:05:09"))), "2026-01-31 13:05:09");
    EXPECT_EQ(ToIsoDate(CDate(Variant("1/31/2026"))), "2026-01-31");
    EXPECT_EQ(ToIsoDateTime(CDate(Variant(46053.25))), "2026-01-31 06:00:00");
    EXPECT_EQ(ToIsoDate(CDate(Variant(Date::NoDateSerial))), "0100-01-01");
    EXPECT_EQ(ErrorNumberOf([] { CDate(Variant("abc")); }), 13);
    EXPECT_EQ(ErrorNumberOf([] { CDate(Variant(1e10)); }), 6);
    EXPECT_EQ(ErrorNumberOf([] { CDate(Variant(-657435.0)); }), 6);
}

// The value is scaled by 10000 and halves go to the even neighbour: 1.23455 gives 12345.5 and then
// 12346, 1.23445 gives 12344.5 and then 12344, and -0.00015 gives -1.5 and then -2.
TEST(Variant, CCurRoundsToFourPlacesHalvesToEven) {
    EXPECT_EQ(CCur(Variant("1.23455")).scaled, 12346);
    EXPECT_EQ(CCur(Variant("1.23445")).scaled, 12344);
    EXPECT_EQ(CCur(Variant(2.5)).scaled, 25000);
    EXPECT_EQ(CCur(Variant(*Decimal::Parse("-0.00005"))).scaled, 0);
    EXPECT_EQ(CCur(Variant(*Decimal::Parse("-0.00015"))).scaled, -2);
    EXPECT_EQ(CCur(Variant(int64_t{3})).scaled, 30000);
    EXPECT_EQ(ErrorNumberOf([] { CCur(Variant(1e20)); }), 6);
    EXPECT_EQ(ErrorNumberOf([] { CCur(Variant("1e20")); }), 6);
    // 0.00025 and 0.00035 have no exact binary form, so the half must be judged on their decimal
    // digits: 2.5 goes to 2 and 3.5 to 4. Rounding the raw product could fall on either side.
    EXPECT_EQ(Currency::FromDouble(0.00025).scaled, 2);
    EXPECT_EQ(Currency::FromDouble(0.00035).scaled, 4);
    EXPECT_EQ(Currency::FromDouble(-0.12345).scaled, -1234);
    EXPECT_DOUBLE_EQ(Currency{12345}.ToDouble(), 1.2345);
}

// The double nearest to 2.675 is a little below it, and 0.1f is about 0.1000000015. Limiting the
// digits to 15 and 7 gives back the number as it was written and keeps the binary remainder out of
// the Decimal.
TEST(Variant, CDecTakesFifteenDigitsOfDoublesAndSevenOfSingles) {
    EXPECT_EQ(CDec(Variant(2.675)).ToString(), "2.675");
    EXPECT_EQ(CDec(Variant(0.1f)).ToString(), "0.1");
    EXPECT_EQ(CDec(Variant(Currency{-12345})).ToString(), "-1.2345");
    EXPECT_EQ(CDec(Variant("  12.50 ")).ToString(), "12.5");
    EXPECT_EQ(CDec(Variant(true)).ToString(), "-1");
}

struct ValCase {
    const char* name;
    const char* text;
    double value;
};

class ValTable : public testing::TestWithParam<ValCase> {};

TEST_P(ValTable, ReadsTheLeadingNumber) {
    EXPECT_DOUBLE_EQ(Val(GetParam().text), GetParam().value);
}

// Val skips blanks even between digits, so "1615 198th" reads as 1615198 and stops at the "t". A
// comma ends the number, since groups are not known here. Text without a leading number gives 0
// and raises no error, unlike CDbl.
INSTANTIATE_TEST_SUITE_P(
    Table, ValTable,
    testing::Values(ValCase{"BlanksInsideAreSkipped", "  1615 198th Street", 1615198.0},
                    ValCase{"Hex", "&H1F", 31.0}, ValCase{"HexFourDigitsIsInteger", "&HFFFF", -1.0},
                    ValCase{"Exponent", "1.5e2x", 150.0}, ValCase{"NegativeFraction", "-.5", -0.5},
                    ValCase{"CommaStops", "12,5", 12.0}, ValCase{"NoNumber", "abc", 0.0},
                    ValCase{"Empty", "", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct EqualsCase {
    const char* name;
    Variant a, b;
    bool equal;
};

class VariantEqualsTable : public testing::TestWithParam<EqualsCase> {};

TEST_P(VariantEqualsTable, ComparesLikeVb) {
    EXPECT_EQ(VariantEquals(GetParam().a, GetParam().b), GetParam().equal);
    // The sides are swapped as well, because the operands differ in type and the answer must not
    // depend on which one comes first.
    EXPECT_EQ(VariantEquals(GetParam().b, GetParam().a), GetParam().equal);
}

// Equality does not carry over from one pair to the next: Empty equals both "" and 0, yet a number
// and a text are unequal even for 1 and "1". Null does not equal even itself, so it has to be
// tested by type. Numeric types are compared by value, with True as -1 and a Date as its serial.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantEqualsTable,
    testing::Values(EqualsCase{"LongAndDouble", 1, 1.0, true},
                    EqualsCase{"IntegerAndLong", int16_t{7}, int32_t{7}, true},
                    EqualsCase{"DifferentNumbers", 1, 2, false},
                    EqualsCase{"NumberAndText", 1, "1", false},
                    EqualsCase{"TextIsCaseSensitive", "a", "A", false},
                    EqualsCase{"SameText", "abc", "abc", true},
                    EqualsCase{"EmptyAndEmptyText", Variant(), "", true},
                    EqualsCase{"EmptyAndZero", Variant(), 0, true},
                    EqualsCase{"NullIsNeverEqual", Variant::Null(), Variant::Null(), false},
                    EqualsCase{"CurrencyAndDouble", Currency{15000}, 1.5, true},
                    EqualsCase{"DecimalAndLong", *Decimal::Parse("2.0"), 2, true},
                    EqualsCase{"TrueIsMinusOne", true, -1, true},
                    EqualsCase{"DateAndSerial", Date{2.0}, 2.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain int becomes a Long. A string literal must reach String: as a pointer it would convert to
// bool more readily than to std::string. IsNumber is narrower than IsNumeric, which also accepts a
// Boolean.
TEST(Variant, TypesAreReported) {
    EXPECT_EQ(Variant().Type(), VarType::Empty);
    EXPECT_EQ(Variant::Null().Type(), VarType::Null);
    EXPECT_EQ(Variant(int16_t{1}).Type(), VarType::Integer);
    EXPECT_EQ(Variant(1).Type(), VarType::Long);
    EXPECT_EQ(Variant(1.0f).Type(), VarType::Single);
    EXPECT_EQ(Variant(Currency{}).Type(), VarType::Currency);
    EXPECT_EQ(Variant(Date{}).Type(), VarType::Date);
    EXPECT_EQ(Variant("x").Type(), VarType::String);
    EXPECT_EQ(Variant(true).Type(), VarType::Boolean);
    EXPECT_EQ(Variant(Decimal{}).Type(), VarType::Decimal);
    EXPECT_EQ(Variant(uint8_t{1}).Type(), VarType::Byte);
    EXPECT_EQ(Variant(int64_t{1}).Type(), VarType::LongLong);
    EXPECT_EQ(Variant(VariantArray({{0, 1}})).Type(), VarType::Array);
    EXPECT_TRUE(Variant(uint8_t{1}).IsNumber());
    EXPECT_FALSE(Variant(true).IsNumber());
    EXPECT_FALSE(Variant(Date{}).IsNumber());
}

// Bounds are given as lower and upper, both included. A dimension that does not exist or a wrong
// number of subscripts is error 9, just like an index outside the bounds.
TEST(Variant, ArraysHaveTheirOwnBounds) {
    VariantArray a({{1, 3}});
    EXPECT_EQ(a.Dimensions(), 1);
    EXPECT_EQ(a.LBound(), 1);
    EXPECT_EQ(a.UBound(), 3);
    a.At(3) = "last";
    EXPECT_EQ(CStr(a.At(3)), "last");
    EXPECT_EQ(ErrorNumberOf([&] { a.At(0); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { a.At(4); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { a.UBound(2); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { a.At(1, 1); }), 9);
    // The argument is the new upper bound, not a count: 1 to 5 holds five elements, the new ones
    // Empty, and 1 to 0 further down holds none.
    a.RedimPreserve(5);
    EXPECT_EQ(a.UBound(), 5);
    EXPECT_EQ(CStr(a.At(3)), "last");
    EXPECT_TRUE(a.At(5).IsEmpty());
    a.RedimPreserve(0);
    EXPECT_TRUE(a.Elements().empty());
}

// The first subscript runs fastest: with two columns, (column, row) is stored at column + 2 * row,
// so (1, 0) is element 1 and (0, 1) element 2. Growing the last dimension therefore adds elements
// at the end and leaves the earlier ones in place.
TEST(Variant, TwoDimensionalArraysAreColumnMajorAndGrowInTheLastDimension) {
    VariantArray a({{0, 1}, {0, 1}});  // (column, row)
    a.At(0, 0) = "c0r0";
    a.At(1, 0) = "c1r0";
    a.At(0, 1) = "c0r1";
    EXPECT_EQ(CStr(a.Elements()[1]), "c1r0");
    EXPECT_EQ(CStr(a.Elements()[2]), "c0r1");
    a.RedimPreserve(2);
    EXPECT_EQ(a.UBound(2), 2);
    EXPECT_EQ(CStr(a.At(1, 0)), "c1r0");
    EXPECT_EQ(CStr(a.At(0, 1)), "c0r1");
    a.At(1, 2) = "c1r2";
    EXPECT_EQ(CStr(a.At(1, 2)), "c1r2");
}

// Copy construction and assignment are tested apart, as each could end up sharing the elements on
// its own.
TEST(Variant, CopyingAnArrayCopiesTheElements) {
    Variant original(VariantArray({{0, 1}}));
    original.Array().At(0) = "kept";
    Variant copy = original;
    copy.Array().At(0) = "changed";
    EXPECT_EQ(CStr(original.Array().At(0)), "kept");
    Variant assigned;
    assigned = original;
    assigned.Array().At(1) = 5;
    EXPECT_TRUE(original.Array().At(1).IsEmpty());
    EXPECT_EQ(ErrorNumberOf([] { Variant(1).Array(); }), 13);
}

// Unlike arrays, objects are shared by copies, and two references are equal when they point to the
// same object; a second Object built the same way is not equal.
TEST(Variant, ObjectReferencesAreShared) {
    auto object = std::make_shared<Object>();
    Variant a(object);
    Variant b = a;
    EXPECT_EQ(a.ObjectRef(), b.ObjectRef());
    EXPECT_TRUE(VariantEquals(a, b));
    EXPECT_FALSE(VariantEquals(a, Variant(std::make_shared<Object>())));
    EXPECT_EQ(ErrorNumberOf([] { Variant(1).ObjectRef(); }), 424);
    EXPECT_EQ(ErrorNumberOf([] { CStr(Variant(std::make_shared<Object>())); }), 13);
}

// A windowed host sets the C locale from the environment; number text must not follow it.
TEST(Variant, NumberTextIgnoresTheCLocale) {
    // Copied into a string at once, because a later setlocale call may overwrite the buffer it
    // returned.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Systems spell the name of this locale in different ways. A call that fails leaves the locale
    // unchanged, so skipping the test needs no restoring.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    // The three results are taken while the German locale is active, and the locale is put back
    // before they are checked, so it does not leak into later tests.
    const std::string cstr = CStr(Variant(2.5));
    const std::string dec = Decimal::FromDouble(2.675).ToString();
    const double dbl = CDbl(Variant("2.5"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(cstr, "2.5");
    EXPECT_EQ(dec, "2.675");
    EXPECT_DOUBLE_EQ(dbl, 2.5);
}

}  // namespace
}  // namespace tavo::vb
