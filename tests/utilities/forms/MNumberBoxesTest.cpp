/*
 * Checks number entry at three points: IsNumber judges a finished text, AcceptNumbers filters keys
 * while the user types, and CheckNumbers reports the first bad box of a window. The first two
 * follow the decimal and group separators of the current locale, which ScopedLocale swaps for a
 * test. Typing has to be more lenient than the final check, because a valid number passes through
 * unfinished forms.
 */
#include "utilities/forms/MNumberBoxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "vb/Regional.h"

namespace tavo::test {
namespace {

using MNumberBoxes::Form;

/// Sets a locale for the life of a test and restores the US default.
class ScopedLocale {
  public:
    // Replaces the locale for the whole process. The destructor goes back to the default and not
    // to the locale set before, so two of these must not be nested.
    ScopedLocale(char decimal, char group) {
        vb::RegionalSettings settings;
        settings.decimalSeparator = decimal;
        settings.groupSeparator = group;
        host::SetLocale(std::make_shared<host::FixedLocale>(settings));
    }
    ~ScopedLocale() { host::SetLocale(nullptr); }
};

struct NumberCase {
    const char* name;
    const char* text;
    Form form;
    bool emptyAllowed;
    bool us;      // a number under "." and ","
    bool german;  // a number under "," and "."
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, IsANumberOfItsFormInTheUsersLocale) {
    const NumberCase& c = GetParam();
    // Checked before the German locale is set, as it relies on the default one.
    EXPECT_EQ(MNumberBoxes::IsNumber(c.text, c.form, c.emptyAllowed), c.us) << "US";
    const ScopedLocale german(',', '.');
    EXPECT_EQ(MNumberBoxes::IsNumber(c.text, c.form, c.emptyAllowed), c.german) << "German";
}

// "1,2" shows the difference between the locales: with US separators the comma starts a group that
// lacks its three digits, while in German it is one and two tenths. "1E+400" exceeds the range of
// a double but still has the form of a number. Blanks at the ends are ignored, so "  " counts as
// empty and passes where empty is allowed. A lone sign or point is refused even there.
INSTANTIATE_TEST_SUITE_P(
    MNumberBoxes, NumberText,
    ::testing::Values(NumberCase{"Plain", "12", Form::Decimal, false, true, true},
                      NumberCase{"Blanks", "  12 ", Form::Decimal, false, true, true},
                      NumberCase{"Negative", "-12.5", Form::Decimal, false, true, false},
                      NumberCase{"DecimalComma", "1,5", Form::Decimal, false, false, true},
                      NumberCase{"Groups", "1,234.5", Form::Decimal, false, true, false},
                      NumberCase{"GermanGroups", "1.234,5", Form::Decimal, false, false, true},
                      NumberCase{"BadGroup", "1,2", Form::Decimal, false, false, true},
                      NumberCase{"LetterInside", "12x.5", Form::Decimal, false, false, false},
                      NumberCase{"TrailingLetters", "1,2x", Form::Decimal, false, false, false},
                      NumberCase{"Budget", "12a", Form::Decimal, false, false, false},
                      NumberCase{"TwoPoints", "1.2.3", Form::Decimal, false, false, false},
                      NumberCase{"SignAfterDigits", "12-", Form::Decimal, false, false, false},
                      NumberCase{"Sign", "-", Form::Decimal, true, false, false},
                      NumberCase{"Point", ".", Form::Decimal, true, false, false},
                      NumberCase{"LeadingPoint", ".5", Form::Decimal, false, true, false},
                      NumberCase{"Exponent", "1E+300", Form::Decimal, false, true, true},
                      NumberCase{"BeyondADouble", "1E+400", Form::Decimal, false, true, true},
                      NumberCase{"Hex", "&H10", Form::Decimal, false, false, false},
                      NumberCase{"Parentheses", "(5)", Form::Decimal, false, false, false},
                      NumberCase{"EmptyAllowed", "  ", Form::Decimal, true, true, true},
                      NumberCase{"EmptyRefused", "", Form::Decimal, false, false, false},
                      NumberCase{"Whole", "2026", Form::Whole, false, true, true},
                      NumberCase{"WholeWithPoint", "20.5", Form::Whole, false, false, false},
                      NumberCase{"WholeWithComma", "20,5", Form::Whole, false, false, false},
                      NumberCase{"WholeYearTypo", "20a6", Form::Whole, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MNumberBoxes, TheValidatorKeepsLettersAndStraySignsOut) {
    QLineEdit box;
    MNumberBoxes::AcceptNumbers(box, Form::Decimal);
    // Keys arrive one at a time, and a refused one is dropped while typing goes on: without the
    // "x" the box holds "12.5".
    QTest::keyClicks(&box, "12x.5");
    EXPECT_EQ(box.text().toStdString(), "12.5");
    box.clear();
    QTest::keyClicks(&box, "-1.2.3-");
    // The second point and the last minus are dropped, so the 3 joins the decimals.
    EXPECT_EQ(box.text().toStdString(), "-1.23");
    box.clear();
    // On the way the box holds "1,2", which IsNumber refuses with US separators. The validator
    // must let such a beginning pass, or the group could not be typed.
    QTest::keyClicks(&box, "1,234.5");
    EXPECT_EQ(box.text().toStdString(), "1,234.5");

    QLineEdit whole;
    MNumberBoxes::AcceptNumbers(whole, Form::Whole);
    QTest::keyClicks(&whole, "20a6.5");
    // The letter and the point are dropped and the digits around them close up.
    EXPECT_EQ(whole.text().toStdString(), "2065");
}

TEST(MNumberBoxes, TheValidatorFollowsTheUsersDecimalSeparator) {
    const ScopedLocale german(',', '.');
    QLineEdit box;
    MNumberBoxes::AcceptNumbers(box, Form::Decimal);
    // The comma is now the decimal separator, so the first is kept and the second refused along
    // with the "x".
    QTest::keyClicks(&box, "1,2x,5");
    EXPECT_EQ(box.text().toStdString(), "1,25");
}

TEST(MNumberBoxes, TheCheckNamesTheFirstBadBoxAndFocusesIt) {
    host::ScopedScriptedHost host;
    QWidget window;
    auto* good = new QLineEdit("1.5", &window);
    // Text given in code is not filtered, as no validator is attached, so the bad value reaches
    // the check.
    auto* bad = new QLineEdit("12x.5", &window);
    auto* later = new QLineEdit("abc", &window);
    window.show();
    // A widget has focus only in the active window, so the window is activated and its events
    // handled before the focus check below.
    window.activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(MNumberBoxes::CheckNumbers(
        {{good, "Rate Index"}, {bad, "Rate Value"}, {later, "Discount"}}));
    // "abc" is wrong too, but the check stops at the first bad box, giving one message.
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{"Rate Value must be a number."});
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbExclamation);
    EXPECT_TRUE(bad->hasFocus());
    EXPECT_EQ(bad->selectedText().toStdString(), "12x.5");

    bad->setText("");
    later->setText("7");
    // An empty box passes when its entry gives no more than a label. The next call refuses the
    // same empty box, because its last value is false.
    EXPECT_TRUE(MNumberBoxes::CheckNumbers({{good, "Rate Index"}, {bad, "Rate Value"}}));
    EXPECT_FALSE(MNumberBoxes::CheckNumbers({{bad, "Year", Form::Whole, false}}));
    EXPECT_EQ(host.msgBox->Prompts().back(), "Year must be a whole number.");
}

}  // namespace
}  // namespace tavo::test
