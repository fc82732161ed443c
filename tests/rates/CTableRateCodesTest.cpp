/*
 * Checks the rate code members of CTableRate, and the table name helper, by calling them and
 * reading the tables back with SQL. A rate code belongs to a rate table and has an index there,
 * while its link to a rate group is shared by all rate tables that hold the code. Adding a code
 * therefore may create a link, and removing one may have to leave it. The members report failure
 * by their return value and a text in LastErrorMessage. The parameterised tests run on the
 * databases instantiated at the end; two plain tests need none.
 */
#include "rates/CTableRate.h"

#include <gtest/gtest.h>

#include "RateFixture.h"
#include "rates/CPrefixedTableNames.h"
#include "vb/RegionalScope.h"

namespace tavo::test {
namespace {

// Adds nothing to RateTest; it gives the tests a suite name of their own to instantiate.
class RateCodes : public RateTest {};

TEST(CPrefixedTableNames, EachPrefixGoesBeforeTheBaseNamesOnce) {
    CPrefixedTableNames names({"TAVORate", "vwTAVORateDetailUIDLine"});
    EXPECT_EQ(names[0], "TAVORate");
    names.ApplyPrefix("a.");
    // A prefix replaces the one before it and does not pile up: "a." twice gives a.TAVORate, then
    // "b." gives b.TAVORate, and an empty prefix restores the base name.
    names.ApplyPrefix("a.");
    EXPECT_EQ(names[0], "a.TAVORate");
    names.ApplyPrefix("b.");
    EXPECT_EQ(names[0], "b.TAVORate");
    EXPECT_EQ(names[1], "b.vwTAVORateDetailUIDLine");
    names.ApplyPrefix("");
    EXPECT_EQ(names[0], "TAVORate");
}

TEST(CTableRateReferences, MissingReferencesAreNamed) {
    CTableRate rates;
    EXPECT_FALSE(rates.AddRateCode(0, "STD", "A"));
    EXPECT_EQ(rates.LastErrorMessage(), "The ADO Connection reference has not been set.");
    // The count has no failure value of its own. A caller tells 0 codes from an error by the
    // message.
    EXPECT_EQ(rates.GetRateCodeCount("STD"), 0);
    EXPECT_EQ(rates.LastErrorMessage(), "The ADO Connection reference has not been set.");
    // A connection that was never opened is enough, because the settings reference is checked
    // before any statement runs.
    rates.SetAdoConnectionRef(std::make_shared<ado::Connection>());
    EXPECT_FALSE(rates.RemoveAllRates());
    EXPECT_EQ(rates.LastErrorMessage(), "The Config Settings reference has not been set.");
}

TEST_P(RateCodes, NewCodesTakeTheNextIndexOfTheirTableAndLandUnassigned) {
    ASSERT_TRUE(rates.AddRateCode(7, "STD", "CPU")) << rates.LastErrorMessage();
    ASSERT_TRUE(rates.AddRateCode(7, "STD", "DISK"));
    // The next index is the highest of the rate table plus one, not the number of codes plus one:
    // with DISK at 10, TAPE gets 11. OTHER has no codes yet and starts at 1.
    conn->Execute("UPDATE TAVORate SET RateIndex=10 WHERE RateCode='DISK'");
    ASSERT_TRUE(rates.AddRateCode(8, "STD", "TAPE"));
    ASSERT_TRUE(rates.AddRateCode(8, "OTHER", "TAPE"));
    EXPECT_EQ(Query("SELECT RateTable, RateCode, RateIndex, LoadTrackingUID, RateValue5 FROM "
                    "TAVORate"),
              (std::vector<std::string>{"OTHER|TAPE|1|8|2|", "STD|CPU|1|7|2|", "STD|DISK|10|7|2|",
                                        "STD|TAPE|11|8|2|"}));
    const long unassigned = rates.GetUnassignedRateGroup();
    // The first code without a group brings the "All Unassigned" group into being, at the top
    // level with parent 0.
    EXPECT_EQ(Query("SELECT GroupTitle, GroupTitleLong, ParentUID FROM TAVORateGroup"),
              std::vector<std::string>{"All Unassigned|All unassigned rate codes|0|"});
    // TAPE is in two rate tables but has one link, since links are kept by code alone.
    EXPECT_EQ(Query("SELECT RateCode, RateGroup FROM TAVORateToRateGroup"),
              (std::vector<std::string>{"CPU|" + std::to_string(unassigned) + "|",
                                        "DISK|" + std::to_string(unassigned) + "|",
                                        "TAPE|" + std::to_string(unassigned) + "|"}));

    // Adding a code that is there already changes nothing.
    conn->Execute("UPDATE TAVORate SET Description='kept' WHERE RateCode='CPU'");
    // The repeated add reports success, yet the load tracking number stays 7 and does not become
    // 99.
    EXPECT_TRUE(rates.AddRateCode(99, "STD", "CPU"));
    EXPECT_EQ(Scalar("SELECT Description || '/' || LoadTrackingUID FROM TAVORate WHERE "
                     "RateCode='CPU'"),
              "kept/7");
}

TEST_P(RateCodes, AddingACodeToASecondTableKeepsItsGroup) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    long group = 0;
    ASSERT_TRUE(rates.AddRateGroup(0, "Compute", "Compute charges", group, 0));
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU", group));
    // The code already has a link from STD, so the second add must not move it to the unassigned
    // group.
    ASSERT_TRUE(rates.AddRateCode(0, "PREMIUM", "CPU")) << rates.LastErrorMessage();
    EXPECT_EQ(rates.GetRateGroupForRateCode("CPU"), group);
}

TEST_P(RateCodes, BlankArgumentsAreRefusedByEveryCodeMember) {
    // Each case blanks one argument and keeps the other valid, so the expected text shows which
    // one was refused.
    for (const auto& [table, code, text] :
         {std::tuple<std::string, std::string, std::string>{"  ", "A", "Rate table cannot be blank."},
          {"STD", " ", "Rate code cannot be blank."}}) {
        RateCodeValues values;
        std::string holder;
        EXPECT_FALSE(rates.AddRateCode(0, table, code));
        EXPECT_EQ(rates.LastErrorMessage(), text);
        EXPECT_FALSE(rates.GetRateCode(table, code, values));
        EXPECT_EQ(rates.LastErrorMessage(), text);
        EXPECT_FALSE(rates.RateCodeExists(table, code));
        EXPECT_EQ(rates.LastErrorMessage(), text);
        EXPECT_FALSE(rates.RateIndexExists(table, code, 1, holder));
        EXPECT_EQ(rates.LastErrorMessage(), text);
        EXPECT_FALSE(rates.UpdateRateCode(table, code, values));
        EXPECT_EQ(rates.LastErrorMessage(), text);
    }
    EXPECT_EQ(rates.GetRateCodeCount(" "), 0);
    EXPECT_EQ(rates.LastErrorMessage(), "Rate table cannot be blank.");
}

TEST_P(RateCodes, ANewCodeReadsBackWithoutDatesAndSavesBackUnchanged) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    RateCodeValues values;
    // A value set beforehand shows that the read overwrites the field even when the column is
    // empty.
    values.Description = "untouched";
    ASSERT_TRUE(rates.GetRateCode("STD", "CPU", values)) << rates.LastErrorMessage();
    EXPECT_EQ(values.RateIndex, 1);
    EXPECT_EQ(values.Description, "");
    EXPECT_EQ(values.RateValue, 0);
    // Flags counts from 0, so entry 4 is the column RateValue5, which a new code holds as 2.
    EXPECT_EQ(values.Flags[4], "2");
    EXPECT_TRUE(values.EffectiveDate.IsNoDate());
    EXPECT_TRUE(values.TerminationDate.IsNoDate());
    ASSERT_TRUE(rates.UpdateRateCode("STD", "CPU", values)) << rates.LastErrorMessage();
    // Dates read as "no date" must go back as NULL, not as some real day.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate WHERE EffDate IS NULL AND TermDate IS NULL"),
              "1");
}

TEST_P(RateCodes, EveryColumnIsWrittenAndReadBackWithQuotesAndADecimalComma) {
    ASSERT_TRUE(rates.AddRateCode(0, "O'STD", "C'PU"));
    // From here on numbers format with a decimal comma, which must not reach the SQL text.
    vb::test::RegionalScope german(vb::test::RegionalScope::German());
    RateCodeValues in;
    in.RateIndex = 5;
    in.Description = "It's CPU";
    in.RateValue = 1.5;
    in.ResourceValue = 2.25;
    in.DiscountDollars = -3.5;
    in.Discount = 0.125;
    in.DiscountIndex = 4;
    in.Factor = 60.5;
    // The eleven flags all differ, so two columns swapped on writing or reading would show. One is
    // a quote, to test the escaping.
    in.Flags = {"F", "M", "#", "N", "3", "S", "$", "'", "x", "y", "Y"};
    in.EffectiveDate = vb::DateSerial(2026, 1, 31);
    in.TerminationDate = vb::DateSerial(2099, 12, 31);
    in.Comments = "note's";
    in.DetailDescription = "detail";
    in.CurrencySymbol = "EU'";
    ASSERT_TRUE(rates.UpdateRateCode("O'STD", "C'PU", in)) << rates.LastErrorMessage();
    RateCodeValues out;
    ASSERT_TRUE(rates.GetRateCode("O'STD", "C'PU", out)) << rates.LastErrorMessage();
    EXPECT_EQ(out.RateIndex, 5);
    EXPECT_EQ(out.Description, in.Description);
    EXPECT_DOUBLE_EQ(out.RateValue, 1.5);
    EXPECT_DOUBLE_EQ(out.ResourceValue, 2.25);
    EXPECT_DOUBLE_EQ(out.DiscountDollars, -3.5);
    EXPECT_DOUBLE_EQ(out.Discount, 0.125);
    EXPECT_DOUBLE_EQ(out.Factor, 60.5);
    EXPECT_EQ(out.Flags, in.Flags);
    EXPECT_EQ(out.EffectiveDate, in.EffectiveDate);
    EXPECT_EQ(out.TerminationDate, in.TerminationDate);
    EXPECT_EQ(out.Comments, in.Comments);
    // Trailing blanks are cut before comparing, so padding by the column does not matter.
    EXPECT_EQ(vb::RTrim(out.CurrencySymbol), "EU'");
    EXPECT_TRUE(rates.RateCodeExists("O'STD", "C'PU"));
    EXPECT_EQ(rates.GetRateCodeCount("O'STD"), 1);
}

TEST_P(RateCodes, AMissingCodeReadsAsAnErrorAndLeavesTheValues) {
    RateCodeValues values;
    values.Description = "kept";
    EXPECT_FALSE(rates.GetRateCode("STD", "NONE", values));
    EXPECT_EQ(rates.LastErrorMessage().rfind("Err#", 0), 0u) << rates.LastErrorMessage();
    EXPECT_EQ(values.Description, "kept");
    // A missing code is an error for GetRateCode, a plain false without a message for
    // RateCodeExists, and a success for UpdateRateCode.
    EXPECT_FALSE(rates.RateCodeExists("STD", "NONE"));
    EXPECT_EQ(rates.LastErrorMessage(), "");
    EXPECT_TRUE(rates.UpdateRateCode("STD", "NONE", values));
}

TEST_P(RateCodes, IndexConflictsAreFoundInEveryRowOfTheTable) {
    for (const char* code : {"A", "B", "C"}) ASSERT_TRUE(rates.AddRateCode(0, "STD", code));
    ASSERT_TRUE(rates.AddRateCode(0, "OTHER", "X"));
    // Two codes hold index 2: the own code B and the code C.
    conn->Execute("UPDATE TAVORate SET RateIndex=2 WHERE RateCode='C'");
    std::string holder;
    // "b " is recognised as the code B despite its case and trailing blank, so B's own row is
    // passed over and C is reported. A search that stopped at the first row with index 2 could
    // miss C.
    EXPECT_TRUE(rates.RateIndexExists("STD", "b ", 2, holder));
    EXPECT_EQ(vb::RTrim(holder), "C");
    EXPECT_TRUE(rates.RateIndexExists("STD", "C", 2, holder));
    EXPECT_EQ(vb::RTrim(holder), "B");

    RateCodeValues values;
    values.RateIndex = -1;
    EXPECT_FALSE(rates.UpdateRateCode("STD", "A", values));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate index must be greater than 0.");
    values.RateIndex = 2;
    EXPECT_FALSE(rates.UpdateRateCode("STD", "A", values));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate index '2' is already used by rate code 'B'");
    values.RateIndex = 0;
    EXPECT_TRUE(rates.UpdateRateCode("STD", "A", values)) << rates.LastErrorMessage();
    values.RateIndex = 1;  // X holds 1 in another rate table only
    EXPECT_TRUE(rates.UpdateRateCode("STD", "A", values)) << rates.LastErrorMessage();
}

TEST_P(RateCodes, RemovingACodeTakesItsShiftsAndTheLinkOfItsLastHolder) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    ASSERT_TRUE(rates.AddRateCode(0, "OTHER", "CPU"));
    RateShiftValues shift;
    ASSERT_TRUE(rates.AddRateShift("STD", "CPU", "2", shift));
    ASSERT_TRUE(rates.AddRateShift("OTHER", "CPU", "2", shift));
    ASSERT_TRUE(rates.RemoveRateCode("STD", "CPU")) << rates.LastErrorMessage();
    // The shifts go with their own rate table only; those of OTHER stay.
    EXPECT_EQ(Query("SELECT RateTable FROM TAVORateShift"), std::vector<std::string>{"OTHER|"});
    // The link stays while OTHER still holds CPU, and goes with the removal below.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup"), "1");
    ASSERT_TRUE(rates.RemoveRateCode("OTHER", "CPU"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup"), "0");
    EXPECT_TRUE(rates.RemoveRateCode("OTHER", "NONE"));
}

TEST_P(RateCodes, ARefusedStepOfARemovalLeavesTheCodeWhole) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    ASSERT_TRUE(rates.AddRateShift("STD", "CPU", "3", RateShiftValues{}));
    // The refusal is set up after the rows exist and hits the deletion of the group link, one step
    // of several in the removal.
    RefuseStatements(GetParam(), *conn, "TAVORateToRateGroup", "DELETE");
    EXPECT_FALSE(rates.RemoveRateCode("STD", "CPU"));
    EXPECT_NE(rates.LastErrorMessage().find("refused by the test"), std::string::npos)
        << rates.LastErrorMessage();
    // Whatever the removal had deleted before the refused step has to be back.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate"), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "1");
}

TEST_P(RateCodes, ATextWithANulCharacterIsRefusedWithAClearText) {
    // The length 3 is needed: without it the string would end at the NUL and be just "A".
    EXPECT_FALSE(rates.AddRateCode(0, "STD", std::string("A\0B", 3)));
    EXPECT_NE(rates.LastErrorMessage().find("NUL character"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate"), "0");
}

TEST_P(RateCodes, BackslashesReachTheDatabaseAsTyped) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    RateCodeValues values;
    values.Description = "C:\\new\\'s \\\\ end\\";
    ASSERT_TRUE(rates.UpdateRateCode("STD", "CPU", values)) << rates.LastErrorMessage();
    RateCodeValues out;
    ASSERT_TRUE(rates.GetRateCode("STD", "CPU", out));
    EXPECT_EQ(out.Description, values.Description);
}

// The TEST_P bodies run only through this instantiation; the plain TEST cases above do not depend
// on it.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateCodes);

}  // namespace
}  // namespace tavo::test
