/*
 * Covers the rules for editing the shifts of a rate: which texts a cell takes, when all values
 * count as zero and what the answer to the zero-value question leads to. RateValuesToDecideOn
 * builds a list of values of the kind AllRateValuesZero judges, and ZeroValueActionOf turns the
 * pressed button into an action. Numbers are read by the host locale, so the tests run under a
 * scripted host.
 */
#include "rates/forms/MRateShiftRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Scripted.h"

namespace tavo {
namespace {

using namespace MRateShiftRules;

TEST(MRateShiftRules, TheRateValueTakesNumbersOnlyAndTheDescriptionAnything) {
    host::ScopedScriptedHost host;
    struct Case {
        int column;
        const char* text;
        bool accepted;
    };
    // A rate value may have blanks around it or an exponent, but it may not be empty.
    const Case cases[] = {{ColumnRateValue, "12.5", true},  {ColumnRateValue, " -3 ", true},
                          {ColumnRateValue, "1E3", true},   {ColumnRateValue, "", false},
                          {ColumnRateValue, "abc", false},  {ColumnRateValue, "1.2.3", false},
                          {ColumnDescription, "abc", true}, {ColumnDescription, "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in column " + std::to_string(c.column));
        EXPECT_EQ(AcceptsEdit(c.column, c.text), c.accepted);
    }
    EXPECT_STREQ(DeletedText, "");
}

TEST(MRateShiftRules, ADecimalCommaLocaleReadsItsOwnNumbers) {
    host::ScopedScriptedHost host;
    vb::RegionalSettings comma;
    comma.decimalSeparator = ',';
    comma.groupSeparator = '.';
    host::SetLocale(std::make_shared<host::FixedLocale>(comma));
    const bool commaAccepted = AcceptsEdit(ColumnRateValue, "2,5");
    // "0,5" reads as one half under this locale, so the list is not all zero.
    const bool allZero = AllRateValuesZero({"0,0", "0,5"});
    host::SetLocale(nullptr);
    EXPECT_TRUE(commaAccepted);
    EXPECT_FALSE(allZero);
}

TEST(MRateShiftRules, TheZeroValueQuestionAsksWhatYesDoes) {
    host::ScopedScriptedHost host;
    // Empty texts and texts without a number count as zero, and a list without shifts counts as
    // all zero too.
    EXPECT_TRUE(AllRateValuesZero({"0", "", "0.00", "-0", "x"}));
    EXPECT_TRUE(AllRateValuesZero({}));
    EXPECT_FALSE(AllRateValuesZero({"0", "", "0.01"}));
    EXPECT_EQ(ZeroValueQuestion(),
              "All rate shifts have a zero value.\r\n\r\n Do you want to remove all shifts?");
    EXPECT_STREQ(ZeroValueTitle, "Remove Rate Shifts");
    // No is the default, so confirming without a choice does not remove the shifts.
    EXPECT_EQ(host::DefaultButtonOf(ZeroValueStyle), host::vbNo);
    EXPECT_EQ(ZeroValueActionOf(host::vbYes), ZeroValueAction::RemoveAllShifts);
    EXPECT_EQ(ZeroValueActionOf(host::vbNo), ZeroValueAction::SaveZeroRates);
    EXPECT_EQ(ZeroValueActionOf(host::vbCancel), ZeroValueAction::StayOpen);
}

// Of each shift, the value the user typed where he changed it, else the one
// stored now: another administrator's 5 counts where the user left the zero
// he read.
TEST(MRateShiftRules, TheQuestionCountsTheStoredValueWhereTheUserChangedNothing) {
    using Values = std::vector<std::string>;
    // The lists are the values read, shown now and stored now. The second shift is unchanged (0
    // and 0), so the stored 5 counts; the third went from 1.5 to 0, so the typed 0 counts.
    EXPECT_EQ(RateValuesToDecideOn({"0", "0", "1.5"}, {"0", "0", "0"}, {"0", "5", "1.5"}),
              (Values{"0", "5", "0"}));
    EXPECT_EQ(RateValuesToDecideOn({"0", "2"}, {"", "2"}, {"3", "0"}), (Values{"", "0"}));
    EXPECT_EQ(RateValuesToDecideOn({"0"}, {"0", "4"}, {}), (Values{"0", "4"}))
        << "shifts without a stored value keep what is shown";
}

}  // namespace
}  // namespace tavo
