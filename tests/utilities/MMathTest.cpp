/*
 * Checks the number helpers of MMath: parsing with implied decimals, text with a decimal point,
 * rounding and truncating. Most tests run under both decimal separators through MMathUnderLocale,
 * because the regional settings are shared by the whole process and must not affect the results.
 * Each test that changes them puts the defaults back.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "utilities/MMath.h"
#include "vb/Regional.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

/// Runs each test once with the US settings and once with "," as the decimal
/// separator (and "." grouping): the results must be the same.
class MMathUnderLocale : public testing::TestWithParam<char> {
protected:
    void SetUp() override {
        vb::RegionalSettings s;
        if (GetParam() == ',') {
            s.decimalSeparator = ',';
            s.groupSeparator = '.';
            s.shortDateFormat = "dd.MM.yyyy";
            s.timeFormat = "HH:mm:ss";
        }
        vb::SetRegional(s);
    }
    void TearDown() override { vb::SetRegional(vb::RegionalSettings{}); }
};

// Returns 0 when nothing is raised, so a call that wrongly succeeds shows up as a mismatch with
// the expected number. Other exception types pass through and fail the test.
long ErrorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::RuntimeError& e) {
        return e.Number;
    }
    return 0;
}

TEST_P(MMathUnderLocale, ImpliedDecimals) {
    using MMath::ParseImpliedDecimal;
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("12345", 2), 123.45);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("12345-", 2), -123.45);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("-12345", 2), -123.45);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal(" 12345 ", 2), 123.45);
    // The text must have at least as many digits as there are implied decimals: "05" gives 0.05,
    // while "5" is too short for two and gives 0.
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("005", 2), 0.05);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("05", 2), 0.05);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("5", 2), 0);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("ABC", 2), 0);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("12A45", 2), 0);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("", 2), 0);
    // With zero or fewer decimals the text is read as an ordinary number with its own point, in
    // either locale; a trailing minus still counts.
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("12.5-", 0), -12.5);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal(" 7 ", 0), 7);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("-0.25", -1), -0.25);
    EXPECT_DOUBLE_EQ(ParseImpliedDecimal("", 0), 0);
}

TEST_P(MMathUnderLocale, ImpliedDecimalErrors) {
    // A numeric field with its own decimal point is outside the implied form.
    const std::string ownPoint = GetParam() == ',' ? "12,345" : "12.345";
    EXPECT_EQ(ErrorNumberOf([&] { MMath::ParseImpliedDecimal(ownPoint, 2); }), 13);
    // The same kind of text gives 0 when decimals are implied, as "ABC" does above, but raises a
    // type mismatch, error 13, when none are.
    EXPECT_EQ(ErrorNumberOf([] { MMath::ParseImpliedDecimal("abc", 0); }), 13);
}

TEST_P(MMathUnderLocale, NumberTextUsesAPoint) {
    EXPECT_EQ(MMath::NumberToInvariantText(1.5), "1.5");
    EXPECT_EQ(MMath::NumberToInvariantText(-1234567.25), "-1234567.25");
    EXPECT_EQ(MMath::NumberToInvariantText(3), "3");
    // As a double the sum is 0.30000000000000004, so the text has to be rounded to fewer digits
    // than the value holds.
    EXPECT_EQ(MMath::NumberToInvariantText(0.1 + 0.2), "0.3");
}

TEST_P(MMathUnderLocale, RoundHalfUp) {
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67; the tie has to be judged on the decimal digits.
    EXPECT_EQ(MMath::RoundHalfUp(2.675, 2).ToString(), "2.68");
    EXPECT_EQ(MMath::RoundHalfUp(2.5, 0).ToString(), "3");
    // Ties go up, toward the larger number, and not away from zero: -2.5 gives -2, and -1.235
    // gives -1.23.
    EXPECT_EQ(MMath::RoundHalfUp(-2.5, 0).ToString(), "-2");
    EXPECT_EQ(MMath::RoundHalfUp(-1.235, 2).ToString(), "-1.23");
    EXPECT_EQ(MMath::RoundHalfUp(1.23456, 5).ToString(), "1.23456");
    EXPECT_EQ(MMath::RoundHalfUp(1.005, 2).ToString(), "1.01");
    EXPECT_EQ(MMath::RoundHalfUp(1250, -2).ToString(), "1300");
    EXPECT_EQ(ErrorNumberOf([] { MMath::RoundHalfUp(1e30, 2); }), 6);
}

TEST_P(MMathUnderLocale, TruncateDecimals) {
    EXPECT_EQ(MMath::TruncateDecimals(2.679, 2).ToString(), "2.67");
    // Goes down to the next lower step and not toward zero, so -1.234 becomes -1.24, while -1.23
    // has nothing to cut and stays.
    EXPECT_EQ(MMath::TruncateDecimals(-1.234, 2).ToString(), "-1.24");
    EXPECT_EQ(MMath::TruncateDecimals(-1.23, 2).ToString(), "-1.23");
    // In doubles, 4.35 * 100 is 434.99999999999994, which would be cut to 4.34.
    EXPECT_EQ(MMath::TruncateDecimals(4.35, 2).ToString(), "4.35");
    EXPECT_EQ(ErrorNumberOf([] { MMath::TruncateDecimals(-1e30, 2); }), 6);
}

// Test names may hold only letters, digits and underscores, so the two separators are spelled out.
INSTANTIATE_TEST_SUITE_P(Separators, MMathUnderLocale, testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

TEST(MMath, NormalizeDecimalSeparator) {
    vb::SetRegional(vb::RegionalSettings{});
    // With a point as separator there is nothing to convert, and the value keeps its Double type;
    // under the comma settings a number comes back as text.
    const vb::Variant same = MMath::NormalizeDecimalSeparator(vb::Variant(1.5));
    EXPECT_EQ(same.Type(), vb::VarType::Double);
    EXPECT_EQ(vb::CDbl(same), 1.5);

    vb::RegionalSettings comma;
    comma.decimalSeparator = ',';
    comma.groupSeparator = '.';
    vb::SetRegional(comma);
    const vb::Variant fromNumber = MMath::NormalizeDecimalSeparator(vb::Variant(1.5));
    const vb::Variant fromText = MMath::NormalizeDecimalSeparator(vb::Variant("2,25"));
    const vb::Variant other = MMath::NormalizeDecimalSeparator(vb::Variant("a,b"));
    const vb::Variant null = MMath::NormalizeDecimalSeparator(vb::Variant::Null());
    const double parsedWithComma = MMath::ParseImpliedDecimal("1,5", 0);
    // The results are collected first, so the settings are back to the defaults before the checks
    // below convert them.
    vb::SetRegional(vb::RegionalSettings{});

    EXPECT_EQ(fromNumber.Type(), vb::VarType::String);
    EXPECT_EQ(vb::CStr(fromNumber), "1.5");
    EXPECT_EQ(vb::CStr(fromText), "2.25");
    EXPECT_EQ(vb::CStr(other), "a,b");
    EXPECT_TRUE(null.IsNull());
    EXPECT_DOUBLE_EQ(parsedWithComma, 1.5);
}

}  // namespace
}  // namespace tavo
