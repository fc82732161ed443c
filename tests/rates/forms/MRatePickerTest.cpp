/*
 * Fixes two decisions of a rate picker: which rows of table and code are left out, and which rows
 * start out selected. Matches judges a row against one pair, and Excluded leaves the row out as
 * soon as one pair of a list matches. RowsToSelect works on row numbers alone.
 */
#include "rates/forms/MRatePicker.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using MRatePicker::ExclusionPair;

struct ExclusionCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    ExclusionPair pair;
    const char* table;
    const char* code;
    bool excluded;
};

class PickerExclusion : public ::testing::TestWithParam<ExclusionCase> {};

TEST_P(PickerExclusion, MatchesItsRows) {
    const ExclusionCase& c = GetParam();
    EXPECT_EQ(MRatePicker::Matches(c.pair, c.table, c.code), c.excluded);
}

// An empty table stands for any table, and an empty code for any code if a table is given. With
// both empty the code is compared as it is, so CPU stays and only an empty code is left out.
// Trailing blanks make no difference on either side.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PickerExclusion,
    ::testing::Values(
        ExclusionCase{"WholeTable", {"STD", ""}, "STD", "CPU", true},
        ExclusionCase{"WholeTableOtherTable", {"STD", ""}, "NIGHT", "CPU", false},
        ExclusionCase{"CodeInEveryTable", {"", "CPU"}, "NIGHT", "CPU", true},
        ExclusionCase{"CodeInEveryTableOtherCode", {"", "CPU"}, "NIGHT", "DISK", false},
        ExclusionCase{"CodeOfOneTable", {"STD", "CPU"}, "STD", "CPU", true},
        ExclusionCase{"CodeOfOneTableElsewhere", {"STD", "CPU"}, "NIGHT", "CPU", false},
        ExclusionCase{"EmptyPairOnlyEmptyCodes", {"", ""}, "STD", "CPU", false},
        ExclusionCase{"EmptyPairEmptyCode", {"", ""}, "STD", "", true},
        ExclusionCase{"CaseCounts", {"", "cpu"}, "STD", "CPU", false},
        ExclusionCase{"TableCaseCounts", {"std", ""}, "STD", "CPU", false},
        ExclusionCase{"LeadingBlanksCount", {"", " CPU"}, "STD", "CPU", false},
        ExclusionCase{"CharPaddingIsNoDifference", {"", "CPU"}, "STD", "CPU     ", true},
        ExclusionCase{"PaddedPairMatchesTrimmedRow", {"STD     ", "CPU     "}, "STD", "CPU", true}),
    [](const ::testing::TestParamInfo<ExclusionCase>& info) { return info.param.name; });

TEST(PickerExclusion, AnyPairOfTheListLeavesARowOut) {
    const std::vector<ExclusionPair> pairs{{"STD", "CPU"}, {"", "DISK"}};
    EXPECT_TRUE(MRatePicker::Excluded(pairs, "STD", "CPU"));
    EXPECT_TRUE(MRatePicker::Excluded(pairs, "NIGHT", "DISK"));
    EXPECT_FALSE(MRatePicker::Excluded(pairs, "NIGHT", "CPU"));
    EXPECT_FALSE(MRatePicker::Excluded({}, "STD", "CPU"));
}

TEST(PickerSelection, TheRememberedRowTakesOverOrJoinsTheFirst) {
    using Rows = std::vector<int>;
    // The arguments are the row count, the remembered row (-1 for none) and whether it joins the
    // first row or replaces it.
    EXPECT_EQ(MRatePicker::RowsToSelect(0, -1, false), Rows{});
    EXPECT_EQ(MRatePicker::RowsToSelect(0, 3, true), Rows{});
    EXPECT_EQ(MRatePicker::RowsToSelect(5, -1, false), Rows{0});
    EXPECT_EQ(MRatePicker::RowsToSelect(5, -1, true), Rows{0});
    // The remembered row is the first row itself and must not be listed twice.
    EXPECT_EQ(MRatePicker::RowsToSelect(5, 0, true), Rows{0});
    EXPECT_EQ(MRatePicker::RowsToSelect(5, 3, false), Rows{3});
    EXPECT_EQ(MRatePicker::RowsToSelect(5, 3, true), (Rows{0, 3}));
    // With three rows the last index is 2, so a remembered 3 is stale and the first row is taken.
    EXPECT_EQ(MRatePicker::RowsToSelect(3, 3, true), Rows{0});
}

}  // namespace
}  // namespace tavo
